/*
 * Holds the installed start-up platform and the queue that delivers its answers on later frames.
 * Requests put a callback in the queue through answerAfter, and pump(), called once a frame,
 * counts the entries down and runs those that are due. The desktop platform answers its requests
 * through this queue, so callers meet the same asynchronous order as on a phone.
 */
#include "game/StartUpPlatform.h"

#include "foundation/Debugx.h"
#include "foundation/Logx.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

std::unique_ptr<StartUpPlatform>& installed() {
    static std::unique_ptr<StartUpPlatform> platform;
    return platform;
}

}  // namespace

StartUpPlatform& StartUpPlatform::instance() {
    // Created on first use, so after reset() or set(nullptr) the next call installs a new desktop
    // platform.
    if (!installed()) installed() = std::make_unique<DesktopStartUpPlatform>();
    return *installed();
}

// Replacing the platform destroys the old one with its unanswered requests; references obtained
// from instance() earlier are then dangling.
void StartUpPlatform::set(std::unique_ptr<StartUpPlatform> platform) { installed() = std::move(platform); }
void StartUpPlatform::reset() { installed().reset(); }

void StartUpPlatform::answerAfter(int32_t frames, std::function<void()> answer) {
    // An empty callback is dropped here, which lets callers pass theirs on unchecked.
    if (frames < 0 || !answer) return;
    m_pending.push_back({frames, engine::Time::frameCount(), std::move(answer)});
}

void StartUpPlatform::pump() {
    // Answers may queue more answers: take the due ones out first.
    std::vector<std::function<void()>> due;
    const int32_t now = engine::Time::frameCount();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Without this skip, a request made before the pump in the same frame would be answered at
        // once. With frames 2 queued in frame 10, the pump passes over it in 10, counts to 1 in 11
        // and runs it in 12.
        if (it->queuedFrame == now) {  // asked this frame: counts from the next one
            ++it;
            continue;
        }
        if (--it->frames <= 0) {
            due.push_back(std::move(it->answer));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& answer : due) answer();
}

void DesktopStartUpPlatform::initializeLocale(KorvaneHelper::eLanguage debugLanguage, std::function<void()> callback) {
    answerAfter(1, [debugLanguage, callback = std::move(callback)] {
        using KorvaneHelper::LanguageHelper;
        KorvaneHelper::eLanguage language = LanguageHelper::getDeviceLanguage();
        // The debug choice is made before the fallback, so a debug language without texts also
        // ends up as English.
        if (KorvaneHelper::Debugx::isActive && debugLanguage != KorvaneHelper::eLanguage::None) language = debugLanguage;
        // Hindi and Burmese have no texts; they fall back to English.
        if (language == KorvaneHelper::eLanguage::Hi || language == KorvaneHelper::eLanguage::My ||
            language == KorvaneHelper::eLanguage::None) {
            language = KorvaneHelper::eLanguage::En;
        }
        // Set before the callback, which can then already read the final language.
        LanguageHelper::language = language;
        if (callback) callback();
    });
}

void DesktopStartUpPlatform::requestNotificationPermission(std::function<void()> callback) { answerAfter(1, std::move(callback)); }

void DesktopStartUpPlatform::checkAppUpdate(std::function<void(eUpdateAnswer)> callback) {
    answerAfter(1, [callback = std::move(callback)] {
        if (callback) callback(eUpdateAnswer::NoUpdate);
    });
}

void DesktopStartUpPlatform::socialLogin(int32_t mediaType, bool, std::function<void(bool, std::string)> callback) {
    answerAfter(1, [mediaType, callback = std::move(callback)] {
        if (callback) callback(false, "Failed find media " + std::to_string(mediaType));
    });
}

void DesktopStartUpPlatform::initializeAnalytics() {
    // Until that pump isAnalyticsInitialized() stays false. Capturing this is sound because the
    // queue belongs to the same object.
    answerAfter(1, [this] { m_analyticsReady = true; });
}

void DesktopStartUpPlatform::logAnalyticsEvent(const std::string& name) { KorvaneHelper::Logx::trace("analytics: " + name); }

void DesktopStartUpPlatform::initializeAds(std::function<void()> callback) { answerAfter(1, std::move(callback)); }
