#pragma once
// The desktop start-up platform with the game's services: the sign-in goes through the first
// scene's GameSocialHelper (over engine::GamesService, by default the folder stand-in
// LocalGamesService); the locale through the first scene's LocalePlugin, the notification
// permission through the NotificationHelper, the update check through
// GameAndroidAppUpdateHelper and analytics through GameFirebaseHelper (over the engine's
// platform services). Where a first-scene service is missing, the desktop stand-in answers.

#include "game/StartUpPlatform.h"

class GamesStartUpPlatform : public DesktopStartUpPlatform {
public:
    void initializeLocale(KorvaneHelper::eLanguage debugLanguage, std::function<void()> callback) override;
    std::optional<int32_t> apiLevel() const override;
    void requestNotificationPermission(std::function<void()> callback) override;
    void checkAppUpdate(std::function<void(eUpdateAnswer)> callback) override;
    void initializeAnalytics() override;
    bool isAnalyticsInitialized() const override;
    void logAnalyticsEvent(const std::string& name) override;

    // Creates the sign-in media (once).
    void initializeSocial() override;
    bool isSocialLoggedIn(int32_t mediaType) const override;
    void socialLogin(int32_t mediaType, bool isDownloadProfile, std::function<void(bool, std::string)> callback) override;
};
