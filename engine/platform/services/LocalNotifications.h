#pragma once
// The phone's local-notification service: the notification centre, the permission request,
// a channel group and channels, scheduling and cancelling.
//
//   auto& n = engine::LocalNotifications::instance();
//   n.initializeCenter("channel_id", "Notifications", "Main notifications");
//   auto request = n.requestPermission();     // wait until !request->isPending()
//   n.send({.title = "Hi", .text = "...", .fireTimeTicks = engine::Clock::nowTicks() + ...});
//
// DesktopNotifications keeps what is scheduled in "notifications.json" in the persistent data
// folder (rewritten whole on every change: a temporary file, then a rename) and grants the
// permission at once; RecordingNotifications keeps it in memory, with a permission answer the
// test chooses.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class NotificationPermission : int32_t { Pending = 0, Granted = 1, Denied = 2 };

const char* toString(NotificationPermission status);

// A permission request; its status leaves Pending once the user answered (any thread).
class NotificationPermissionRequest {
public:
    explicit NotificationPermissionRequest(NotificationPermission status = NotificationPermission::Pending) : m_status(status) {}
    NotificationPermission status() const { return m_status.load(); }
    bool isPending() const { return status() == NotificationPermission::Pending; }
    void answer(NotificationPermission status) { m_status.store(status); }

private:
    std::atomic<NotificationPermission> m_status;
};

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    std::string group;
    int32_t importance = 3;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<int64_t> vibrationPattern;
    int32_t lockScreenVisibility = 0;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    int64_t fireTimeTicks = 0;                  // local time (engine::Clock)
    std::optional<int64_t> repeatIntervalSeconds;  // none: fires once
    std::string channelId;

    bool operator==(const LocalNotification&) const = default;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    static LocalNotifications& instance();
    static void set(std::unique_ptr<LocalNotifications> service);
    static void reset();

    virtual void initializeCenter(const std::string& channelId, const std::string& channelName, const std::string& description) = 0;
    virtual std::shared_ptr<NotificationPermissionRequest> requestPermission() = 0;
    virtual void registerChannelGroup(const std::string& id, const std::string& name) = 0;
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    virtual void send(const LocalNotification& notification) = 0;
    // Withdraws every notification, scheduled and shown.
    virtual void cancelAll() = 0;
    // What is scheduled now, in scheduling order.
    virtual std::vector<LocalNotification> scheduled() const = 0;
};

class RecordingNotifications : public LocalNotifications {
public:
    // The answer the next permission requests get; Pending leaves them for answerPermission.
    NotificationPermission permissionAnswer = NotificationPermission::Granted;

    void initializeCenter(const std::string& channelId, const std::string& channelName, const std::string& description) override;
    std::shared_ptr<NotificationPermissionRequest> requestPermission() override;
    void registerChannelGroup(const std::string& id, const std::string& name) override;
    void registerChannel(const NotificationChannel& channel) override;
    void send(const LocalNotification& notification) override { m_scheduled.push_back(notification); }
    void cancelAll() override;
    std::vector<LocalNotification> scheduled() const override { return m_scheduled; }

    // Answers the requests still pending.
    void answerPermission(NotificationPermission status);

    std::vector<std::string> calls;  // "center channel_id/Notifications/Main notifications", "group ...", "channel ...", "cancel"
    std::vector<NotificationChannel> channels;
    int32_t cancelCount = 0;

private:
    std::vector<LocalNotification> m_scheduled;
    std::vector<std::shared_ptr<NotificationPermissionRequest>> m_requests;
};

class DesktopNotifications : public LocalNotifications {
public:
    // Keeps the schedule in `file` (by default "notifications.json" in the data folder).
    explicit DesktopNotifications(std::filesystem::path file = defaultFile());
    static std::filesystem::path defaultFile();

    void initializeCenter(const std::string&, const std::string&, const std::string&) override {}
    std::shared_ptr<NotificationPermissionRequest> requestPermission() override;
    void registerChannelGroup(const std::string&, const std::string&) override {}
    void registerChannel(const NotificationChannel&) override {}
    void send(const LocalNotification& notification) override;
    void cancelAll() override;
    std::vector<LocalNotification> scheduled() const override;

    // Reads a schedule file; an absent file is an empty schedule, a malformed one is reported
    // in `error` and gives none.
    static std::optional<std::vector<LocalNotification>> read(const std::filesystem::path& file, std::string* error = nullptr);
    // One line per entry: "<fire time> (in N s)\trepeat <none|N s>\t<channel>\t<title>\t<text>".
    static std::vector<std::string> describe(const std::vector<LocalNotification>& entries, int64_t nowTicks);

private:
    bool write(const std::vector<LocalNotification>& entries) const;
    std::filesystem::path m_file;
};

}  // namespace engine
