/*
 * Starts analytics through a dependency check answered by callback, and forwards events to
 * engine::Analytics, tracing each one first. The check's answer leaves two atomic flags behind for
 * pollers; logEvent does not wait for them.
 */
#include "services/FirebaseHelper.h"

#include "foundation/Logx.h"

#include "engine/core/Log.h"
#include "engine/platform/services/Analytics.h"
#include "engine/platform/services/MainThread.h"

#include <string>

namespace KorvaneHelper {

void FirebaseHelper::initialize() {
    // The answer may come on another thread: it only sets the two flags (logging goes through
    // the main thread's queue).
    engine::Analytics::instance().checkDependencies([this](int status) {
        // m_app is stored before m_isInitialized, so a poller that sees isInitialized() turn true
        // already reads the final hasApp().
        if (status == 0) m_app.store(true);
        m_isInitialized.store(true);
        engine::MainThread::post([status] {
            if (status == 0) {
                Logx::trace("Firebase initialize success {0}", status);
            } else {
                Logx::error("Could not resolve all Firebase dependencies: " + std::to_string(status));
            }
        });
    });
}

void FirebaseHelper::logEvent(const std::string& name) {
    Logx::trace("logEvent " + name);
    engine::Analytics::instance().logEvent(name);
}

void FirebaseHelper::logEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue) {
    Logx::trace("logEvent " + name + " " + parameterName + " " + parameterValue);
    engine::Analytics::instance().logEvent(name, parameterName, parameterValue);
}

}  // namespace KorvaneHelper
