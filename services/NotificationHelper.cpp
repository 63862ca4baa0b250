/*
 * Schedules and withdraws local notifications as the app pauses and resumes. The helper owns one
 * platform notifier and passes its work on to it, and the Android notifier turns each call into
 * calls on engine::LocalNotifications. requestPermission comes first: it sets up the notification
 * center and waits for the answer, and only then does initialize hand the channel and icon ids to
 * the notifier. Until it has been called, cancelNotifications does nothing.
 */
#include "services/NotificationHelper.h"

#include "foundation/Debugx.h"
#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Clock.h"
#include "engine/platform/services/LocalNotifications.h"

namespace KorvaneHelper {

// ---- notifiers ----

void PlatformNotification::initialize(const std::string& channelId, const std::string& smallIconId, const std::string& largeIconId) {
    m_channelId = channelId;
    m_smallIconId = smallIconId;
    m_largeIconId = largeIconId;
}

void PlatformNotification::requestPermission(NotificationHelper*, std::function<void()>) {}
void PlatformNotification::sendNotification(const std::string&, const std::string&, int64_t, bool) {}
void PlatformNotification::cancelNotifications() {}

// The base call comes first because the channel below takes its id from m_channelId. The group
// "Main" is registered before the channel that refers to it by name.
void AndroidPlatformNotification::initialize(const std::string& channelId, const std::string& smallIconId,
                                             const std::string& largeIconId) {
    PlatformNotification::initialize(channelId, smallIconId, largeIconId);
    engine::LocalNotifications& service = engine::LocalNotifications::instance();
    service.registerChannelGroup("Main", "Main notifications");
    engine::NotificationChannel channel;
    channel.id = m_channelId;
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.group = "Main";
    channel.importance = 3;
    service.registerChannel(channel);
}

// The waiting needs a component to run the routine on, so without a host the callback is answered
// at once.
void AndroidPlatformNotification::requestPermission(NotificationHelper* host, std::function<void()> callback) {
    if (!host) {
        if (callback) callback();
        return;
    }
    host->startRoutine(host->coRequestPermission(std::move(callback)));
}

void AndroidPlatformNotification::sendNotification(const std::string& title, const std::string& msg, int64_t delay, bool isRepeat) {
    engine::LocalNotification n;
    n.title = title;
    n.text = msg;
    n.smallIcon = m_smallIconId;
    n.largeIcon = m_largeIconId;
    // The delay is in seconds and the fire time in ticks, hence the factor. A repeating
    // notification uses the same delay as its interval: with delay 10 it first fires 10 seconds
    // from now and then repeats at 10-second intervals.
    n.fireTimeTicks = engine::Clock::nowTicks() + delay * engine::kTicksPerSecond;
    if (isRepeat) n.repeatIntervalSeconds = delay;
    n.channelId = m_channelId;
    engine::LocalNotifications::instance().send(n);
    Logx::trace("setNotification {0}, {1}, {2} {3}", title, msg, delay, n.fireTimeTicks);
}

void AndroidPlatformNotification::cancelNotifications() { engine::LocalNotifications::instance().cancelAll(); }

// ---- the service ----

void NotificationHelper::onSingletonAwake() { m_platform = std::make_unique<AndroidPlatformNotification>(); }

void NotificationHelper::requestPermission(std::function<void()> callback) {
    engine::LocalNotifications::instance().initializeCenter(m_channelId, "Notifications", "Main notifications");
    // From here on cancelNotifications reaches the notifier; initialize, run after the answer,
    // depends on that for its first step.
    m_isInitializedNotificationCenter = true;
    if (!m_platform) m_platform = std::make_unique<AndroidPlatformNotification>();
    m_platform->requestPermission(this, [this, callback = std::move(callback)] {
        initialize();
        if (callback) callback();
    });
}

// The callback is a by-value parameter, so it lives in the routine's frame across the wait. It
// runs whether the permission was granted or not.
engine::Routine NotificationHelper::coRequestPermission(std::function<void()> callback) {
    std::shared_ptr<engine::NotificationPermissionRequest> request = engine::LocalNotifications::instance().requestPermission();
    // The raw pointer captured below stays valid because the shared pointer beside it is held in
    // the same frame until the routine ends.
    engine::NotificationPermissionRequest* r = request.get();
    auto answered = engine::wait::until([r] { return !r || !r->isPending(); });
    // A request that is missing or already answered skips the wait; a missing one is logged as
    // Denied.
    if (r && r->isPending()) co_await answered;
    Logx::trace(std::string("Permission result: ") + engine::toString(r ? r->status() : engine::NotificationPermission::Denied));
    if (callback) callback();
}

void NotificationHelper::initialize() {
    cancelNotifications();
    if (m_platform) m_platform->initialize(m_channelId, m_smallIconId, m_largeIconId);
}

void NotificationHelper::sendNotifications() {
    // These are samples for debug runs; without Debugx::isActive this version schedules nothing. A
    // subclass overrides it to supply its own set.
    if (!Debugx::isActive) return;
    sendNotification("Test Title", "Test Msg", 5, false);
    sendNotification("Test Schedule Title", "Test Schedule Msg", 10, true);
}

void NotificationHelper::sendNotification(const std::string& title, const std::string& msg, int64_t delay, bool isRepeat) {
    if (m_platform) m_platform->sendNotification(title, msg, delay, isRepeat);
}

void NotificationHelper::cancelNotifications() {
    if (!m_isInitializedNotificationCenter || !m_platform) return;
    m_platform->cancelNotifications();
}

// Works in ticks: the remainder of now by a full day is cut off to reach midnight, then the wanted
// time is added. At 10:00, a call with 9 and 30 gives a target half an hour in the past, so one
// day is added and 23.5 hours remain, 84600 seconds. A target equal to now is kept for today.
int64_t NotificationHelper::getRemainTime(int32_t hour, int32_t minute) const {
    const int64_t now = engine::Clock::nowTicks();
    const int64_t day = 86400 * engine::kTicksPerSecond;
    const int64_t midnight = now - now % day;
    int64_t target = midnight + (static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60) * engine::kTicksPerSecond;
    if (target < now) target += day;
    const int64_t remain = TimeHelper::getRemainSecond(target);
    Logx::trace("setNotification remainTime {0}, notiDate {1}", remain, target);
    return remain;
}

void NotificationHelper::onApplicationPause(bool paused) {
    if (paused) {
        Logx::trace("-----------------> pause setNotification");
        // One set at a time: what an earlier pause scheduled goes first.
        cancelNotifications();
        sendNotifications();
    } else {
        Logx::trace("-----------------> unpause setNotification");
        cancelNotifications();
    }
}

}  // namespace KorvaneHelper
