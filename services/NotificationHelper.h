#pragma once
// Local notifications: the notifier of the platform (PlatformNotification; on the phone the
// AndroidPlatformNotification over engine::LocalNotifications) and the scene service
// NotificationHelper that asks for the permission at start-up, schedules on pause and withdraws
// everything on resume. The game's GameNotificationHelper decides what is scheduled.
//
//   NotificationHelper::instance()->requestPermission([] { /* start-up goes on */ });
//
// Every pause replaces what is scheduled: a pause first withdraws the set of the pause before,
// so two pauses without a resume between them leave one set.

#include "foundation/MonoSingleton.h"

#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace KorvaneHelper {

class NotificationHelper;

class PlatformNotification {
public:
    virtual ~PlatformNotification() = default;

    virtual void initialize(const std::string& channelId, const std::string& smallIconId, const std::string& largeIconId);
    // Asks for the permission (through a routine on `host`) and calls back whatever the answer.
    virtual void requestPermission(NotificationHelper* host, std::function<void()> callback);
    virtual void sendNotification(const std::string& title, const std::string& msg, int64_t delay, bool isRepeat);
    virtual void cancelNotifications();

    std::string m_smallIconId = "icon_small";
    std::string m_largeIconId = "icon_large";
    std::string m_channelId = "channel_id";
};

class AndroidPlatformNotification : public PlatformNotification {
public:
    void initialize(const std::string& channelId, const std::string& smallIconId, const std::string& largeIconId) override;
    void requestPermission(NotificationHelper* host, std::function<void()> callback) override;
    void sendNotification(const std::string& title, const std::string& msg, int64_t delay, bool isRepeat) override;
    void cancelNotifications() override;
};

// Never created; the iOS notifier keeps the base behaviour.
class IosPlatformNotification : public PlatformNotification {};

class NotificationHelper : public MonoSingleton<NotificationHelper> {
public:
    void requestPermission(std::function<void()> callback);
    virtual void initialize();
    virtual void sendNotifications();
    void sendNotification(const std::string& title, const std::string& msg, int64_t delay, bool isRepeat);
    void cancelNotifications();
    // Seconds until the next local hour:minute (today when still ahead or now, else tomorrow).
    int64_t getRemainTime(int32_t hour, int32_t minute) const;

    PlatformNotification* platform() const { return m_platform.get(); }
    bool isInitializedNotificationCenter() const { return m_isInitializedNotificationCenter; }

    std::string m_smallIconId = "icon_small";
    std::string m_largeIconId = "icon_large";
    std::string m_channelId = "channel_id";

protected:
    void onSingletonAwake() override;
    void onApplicationPause(bool paused) override;

    bool m_isInitializedNotificationCenter = false;
    std::unique_ptr<PlatformNotification> m_platform;

private:
    friend class AndroidPlatformNotification;
    engine::Routine coRequestPermission(std::function<void()> callback);
};

}  // namespace KorvaneHelper
