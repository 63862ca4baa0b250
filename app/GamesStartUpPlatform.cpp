/*
 * Routes the start-up platform's calls to the game's services, each call finding its service anew
 * instead of storing it. Locale and notification permission fall back to the desktop base class
 * when their service is absent, while sign-in answers with a failure. Callbacks are handed on to
 * the service or called here, because InitializeApp waits for them before moving on.
 */
#include "app/GamesStartUpPlatform.h"

#include "services/AndroidAppUpdateHelper.h"
#include "services/AndroidHelper.h"
#include "services/GameFirebaseHelper.h"
#include "services/GameNotificationHelper.h"
#include "services/GameSocialHelper.h"
#include "services/LocalePlugin.h"

#include "engine/platform/services/DeviceBridge.h"

#include "engine/core/Log.h"

using KorvaneHelper::eSocialMedia;

void GamesStartUpPlatform::initializeLocale(KorvaneHelper::eLanguage debugLanguage, std::function<void()> callback) {
    // The callback is moved in one branch or the other, never both, because the plugin branch
    // returns first.
    if (LocalePlugin* plugin = LocalePlugin::current()) {
        plugin->initialize(debugLanguage, std::move(callback));
        return;
    }
    DesktopStartUpPlatform::initializeLocale(debugLanguage, std::move(callback));
}

std::optional<int32_t> GamesStartUpPlatform::apiLevel() const {
    // No OS description means no device to ask, so the level stays empty and callers such as
    // NotificationPermissionChecker do nothing.
    if (!engine::DeviceBridge::instance().osDescription()) return std::nullopt;
    return AndroidHelper::getApiLevel();
}

void GamesStartUpPlatform::requestNotificationPermission(std::function<void()> callback) {
    // Checked first so that instance() is used only when a helper exists.
    if (KorvaneHelper::NotificationHelper::isNullInstance()) {
        DesktopStartUpPlatform::requestNotificationPermission(std::move(callback));
        return;
    }
    KorvaneHelper::NotificationHelper::instance()->requestPermission(std::move(callback));
}

void GamesStartUpPlatform::checkAppUpdate(std::function<void(eUpdateAnswer)> callback) {
    // After OK the helper answers at the app's next return to the foreground, as after Cancel.
    GameAndroidAppUpdateHelper::check(LocalePlugin::current(), [callback = std::move(callback)] {
        // Both outcomes of the helper are passed on as NoUpdate, so InitializeApp's update wait
        // ends through its plain branch and never sees Ok from this platform.
        if (callback) callback(eUpdateAnswer::NoUpdate);
    });
}

void GamesStartUpPlatform::initializeAnalytics() { GameFirebaseHelper::instance()->initialize(); }
bool GamesStartUpPlatform::isAnalyticsInitialized() const { return GameFirebaseHelper::instance()->isInitialized(); }
void GamesStartUpPlatform::logAnalyticsEvent(const std::string& name) { GameFirebaseHelper::instance()->logEvent(name); }

void GamesStartUpPlatform::initializeSocial() {
    GameSocialHelper* social = GameSocialHelper::getInstance();
    if (!social) {
        engine::Log::error("start-up: no sign-in service in the first scene");
        return;
    }
    // An existing media object means the sign-in was set up before, which makes a repeated call
    // harmless to it.
    if (!social->getMedia(GameSocialHelper::mediaType)) social->initialize();
}

bool GamesStartUpPlatform::isSocialLoggedIn(int32_t mediaType) const {
    const GameSocialHelper* social = GameSocialHelper::getInstance();
    // A missing service counts as not signed in. The qualified name calls the base class's check
    // directly, without dispatching to an override.
    return social && social->SocialHelper::isLoggedIn(static_cast<eSocialMedia>(mediaType));
}

void GamesStartUpPlatform::socialLogin(int32_t mediaType, bool isDownloadProfile, std::function<void(bool, std::string)> callback) {
    GameSocialHelper* social = GameSocialHelper::getInstance();
    if (!social) {
        // Answers at once, so the sign-in step does not have to wait out its time bound.
        if (callback) callback(false, "no sign-in service");
        return;
    }
    social->login(static_cast<eSocialMedia>(mediaType), isDownloadProfile, std::move(callback));
}
