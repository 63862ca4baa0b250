#pragma once
// The analytics service: the start (a dependency check whose answer may come on a worker
// thread; ready either way) and plain events, over engine::Analytics.
//
//   FirebaseHelper::instance()->initialize();           // start-up polls isInitialized() a frame
//   FirebaseHelper::instance()->logEvent("Tutorial_Loading");

#include "foundation/NonMonoSingleton.h"

#include <atomic>
#include <string>

namespace KorvaneHelper {

class FirebaseHelper : public NonMonoSingleton<FirebaseHelper> {
public:
    void initialize();
    // Set by the dependency check's answer, whatever its status; any thread may set it.
    bool isInitialized() const { return m_isInitialized.load(); }
    // Whether the check answered that the dependencies are available.
    bool hasApp() const { return m_app.load(); }
    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);

private:
    friend class NonMonoSingleton<FirebaseHelper>;
    FirebaseHelper() = default;

    std::atomic<bool> m_isInitialized{false};
    std::atomic<bool> m_app{false};
};

}  // namespace KorvaneHelper
