#pragma once
// What start-up and the start scene ask of the phone: the locale, the notification permission,
// the store's update check with its box, the games-service client and sign-in, analytics, the
// ad and consent start, and the tutorial helper. Answers come through callbacks on a later
// frame; the platform's queue is pumped once a frame by StartUpPlatformDriver.
//
//   StartUpPlatform::instance().requestNotificationPermission([this] { m_done = true; });
//
// DesktopStartUpPlatform is the stand-in used on the desktop; tests install a scriptable one.

#include "foundation/LanguageHelper.h"

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class StartUpPlatform {
public:
    // The answer of the store's update check: no update to offer, or the player's answer to
    // the update box.
    enum class eUpdateAnswer : int32_t { NoUpdate = 0, Cancel = 1, Ok = 2 };

    virtual ~StartUpPlatform() = default;

    // The installed platform (the desktop stand-in unless one was set).
    static StartUpPlatform& instance();
    static void set(std::unique_ptr<StartUpPlatform> platform);
    static void reset();

    // Sets the game language (limited to the supported ones) and calls back.
    virtual void initializeLocale(KorvaneHelper::eLanguage debugLanguage, std::function<void()> callback) = 0;
    // The platform API level; none where there is no such level.
    virtual std::optional<int32_t> apiLevel() const = 0;
    virtual bool isNotificationPermissionGranted(const std::string& permission) const = 0;
    // Asks the user for a permission without waiting for the answer.
    virtual void askPermission(const std::string& permission) = 0;
    // Initialises the notification centre, asks for permission and calls back when done.
    virtual void requestNotificationPermission(std::function<void()> callback) = 0;
    // The store's update check; calls back with NoUpdate, or with the player's answer to the
    // update box (Ok opens the store page).
    virtual void checkAppUpdate(std::function<void(eUpdateAnswer)> callback) = 0;
    // Games service.
    virtual void initializeSocial() = 0;
    virtual int32_t socialMediaType() const { return 1; }
    virtual bool isSocialLoggedIn(int32_t mediaType) const = 0;
    virtual void socialLogin(int32_t mediaType, bool isDownloadProfile, std::function<void(bool success, std::string error)> callback) = 0;
    // Analytics.
    virtual void initializeAnalytics() = 0;
    virtual bool isAnalyticsInitialized() const = 0;
    virtual void logAnalyticsEvent(const std::string& name) = 0;
    // The consent flow, then advertising; calls back once advertising is set up.
    virtual void initializeAds(std::function<void()> callback) = 0;
    // The tutorial UI, when there is none yet.
    virtual void createTutorialHelper() = 0;
    // Whether no tutorial is running: true until the tutorial UI is made, and again once the
    // tutorial's race has led back to the lobby.
    virtual bool isTutorialInactive() const { return !m_isTutorialRunning; }
    void setTutorialRunning(bool isRunning) { m_isTutorialRunning = isRunning; }

    // Runs the answers that are due; called once a frame.
    void pump();

protected:
    // Runs `answer` in the `frames`-th frame after this one (1: the next frame); never when
    // frames is negative.
    void answerAfter(int32_t frames, std::function<void()> answer);

private:
    struct Pending {
        int32_t frames;
        int32_t queuedFrame;
        std::function<void()> answer;
    };
    std::vector<Pending> m_pending;
    bool m_isTutorialRunning = false;
};

// The desktop stand-in: every answer comes on the next frame. The device language, or the
// debug language in a debug run; permission granted; no update; no games service (sign-in
// fails); analytics ready; ads done; no API level.
class DesktopStartUpPlatform : public StartUpPlatform {
public:
    void initializeLocale(KorvaneHelper::eLanguage debugLanguage, std::function<void()> callback) override;
    std::optional<int32_t> apiLevel() const override { return std::nullopt; }
    bool isNotificationPermissionGranted(const std::string&) const override { return true; }
    void askPermission(const std::string&) override {}
    void requestNotificationPermission(std::function<void()> callback) override;
    void checkAppUpdate(std::function<void(eUpdateAnswer)> callback) override;
    void initializeSocial() override {}
    bool isSocialLoggedIn(int32_t) const override { return false; }
    void socialLogin(int32_t mediaType, bool isDownloadProfile, std::function<void(bool, std::string)> callback) override;
    void initializeAnalytics() override;
    bool isAnalyticsInitialized() const override { return m_analyticsReady; }
    void logAnalyticsEvent(const std::string& name) override;
    void initializeAds(std::function<void()> callback) override;
    void createTutorialHelper() override { setTutorialRunning(true); }

private:
    bool m_analyticsReady = false;
};

// Pumps the platform's answers once a frame; lives on the services' object.
class StartUpPlatformDriver : public engine::Component {
protected:
    void update() override { StartUpPlatform::instance().pump(); }
};
