/*
 * Provides the process-wide notification service, created on first use, with one implementation
 * that records calls in memory and one that keeps its schedule in a JSON file. The file-backed one
 * caches no list: send reads the file, appends and rewrites it, and scheduled reads it afresh. An
 * entry stays listed after its fire time passes, until cancelAll empties the schedule. Reading is
 * strict and writing goes through one function, so both must agree on the keys.
 */
#include "engine/platform/services/LocalNotifications.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/AppFolders.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace {
std::unique_ptr<LocalNotifications>& installed() {
    static std::unique_ptr<LocalNotifications> service;
    return service;
}

// "YYYY-MM-DD hh:mm:ss" of a local-time tick count.
std::string formatTicks(int64_t ticks) {
    // Integer division truncates toward zero, so a time before 1970 with a leftover fraction needs
    // one second less to round down. One tick before the epoch gives 0, corrected to -1.
    int64_t seconds = (ticks - kUnixEpochTicks) / kTicksPerSecond;
    if (ticks - kUnixEpochTicks < 0 && (ticks - kUnixEpochTicks) % kTicksPerSecond != 0) --seconds;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Borrows a day so the time of day stays within 0 to 86399: -1 second becomes day -1 with rest
    // 86399, which prints as 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    const int64_t z = days + 719468;
    // Years are counted from 1 March here, which puts the leap day last, and an era is 400 years
    // or 146097 days. For day 0, z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10,
    // giving d 1, m 1 and y 369 + 1600 + 1 = 1970.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return buffer;
}
}  // namespace

const char* toString(NotificationPermission status) {
    switch (status) {
        case NotificationPermission::Pending: return "Pending";
        case NotificationPermission::Granted: return "Granted";
        case NotificationPermission::Denied: return "Denied";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

LocalNotifications& LocalNotifications::instance() {
    auto& service = installed();
    // Also runs after reset() or set(nullptr), so the next caller gets a new desktop service.
    if (!service) service = std::make_unique<DesktopNotifications>();
    return *service;
}

// The previous service is destroyed here, so a reference obtained from instance() must not be kept
// across set or reset.
void LocalNotifications::set(std::unique_ptr<LocalNotifications> service) { installed() = std::move(service); }
void LocalNotifications::reset() { installed().reset(); }

// ---- recording ----

void RecordingNotifications::initializeCenter(const std::string& channelId, const std::string& channelName,
                                              const std::string& description) {
    calls.push_back("center " + channelId + "/" + channelName + "/" + description);
}

std::shared_ptr<NotificationPermissionRequest> RecordingNotifications::requestPermission() {
    calls.push_back("permission");
    auto request = std::make_shared<NotificationPermissionRequest>(permissionAnswer);
    // The list shares ownership with the caller, so a later answerPermission changes the very
    // object the caller is polling.
    if (request->isPending()) m_requests.push_back(request);
    return request;
}

void RecordingNotifications::registerChannelGroup(const std::string& id, const std::string& name) {
    calls.push_back("group " + id + "/" + name);
}

void RecordingNotifications::registerChannel(const NotificationChannel& channel) {
    calls.push_back("channel " + channel.id + "/" + channel.name + "/" + channel.description + "/" + channel.group);
    // The text line holds only four of the fields; the full copy lets a test check the rest, such
    // as importance.
    channels.push_back(channel);
}

// Empties the schedule only; calls and channels keep their history, and cancelCount rises even if
// nothing was scheduled.
void RecordingNotifications::cancelAll() {
    calls.push_back("cancel");
    ++cancelCount;
    m_scheduled.clear();
}

void RecordingNotifications::answerPermission(NotificationPermission status) {
    for (auto& request : m_requests) request->answer(status);
    // Answered requests are forgotten, so a second call cannot change them.
    m_requests.clear();
}

// ---- desktop ----

DesktopNotifications::DesktopNotifications(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path DesktopNotifications::defaultFile() { return AppFolders::persistentDataFolder() / "notifications.json"; }

std::shared_ptr<NotificationPermissionRequest> DesktopNotifications::requestPermission() {
    return std::make_shared<NotificationPermissionRequest>(NotificationPermission::Granted);
}

// An empty list means nothing is scheduled, while nullopt means the content is unusable. One bad
// entry rejects the whole file, including entries already parsed.
std::optional<std::vector<LocalNotification>> DesktopNotifications::read(const std::filesystem::path& file, std::string* error) {
    std::vector<LocalNotification> out;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return out;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad syntax yields a discarded value; empty text ends up there too and
    // is reported below.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    auto fail = [&](const std::string& why) -> std::optional<std::vector<LocalNotification>> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    if (json.is_discarded() || !json.is_array()) return fail("not a JSON list");
    for (const auto& entry : json) {
        if (!entry.is_object()) return fail("an entry is not an object");
        LocalNotification n;
        // A missing key takes its default, but a present key of the wrong type throws.
        try {
            n.title = entry.value("title", "");
            n.text = entry.value("text", "");
            n.smallIcon = entry.value("smallIcon", "");
            n.largeIcon = entry.value("largeIcon", "");
            n.channelId = entry.value("channel", "");
            n.fireTimeTicks = entry.value("fireTimeTicks", int64_t{0});
            // Null counts as no repeat, matching what write stores for a one-time notification.
            if (auto it = entry.find("repeatSeconds"); it != entry.end() && !it->is_null()) n.repeatIntervalSeconds = it->get<int64_t>();
        } catch (const nlohmann::json::exception& e) {
            return fail(std::string("an entry has a value of the wrong kind: ") + e.what());
        }
        out.push_back(std::move(n));
    }
    return out;
}

bool DesktopNotifications::write(const std::vector<LocalNotification>& entries) const {
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const LocalNotification& n : entries) {
        nlohmann::ordered_json e;
        // Only for people reading the file: read ignores it and takes fireTimeTicks.
        e["fireTime"] = formatTicks(n.fireTimeTicks);
        e["fireTimeTicks"] = n.fireTimeTicks;
        e["repeatSeconds"] = n.repeatIntervalSeconds ? nlohmann::ordered_json(*n.repeatIntervalSeconds) : nlohmann::ordered_json();
        e["channel"] = n.channelId;
        e["title"] = n.title;
        e["text"] = n.text;
        e["smallIcon"] = n.smallIcon;
        e["largeIcon"] = n.largeIcon;
        json.push_back(std::move(e));
    }
    std::error_code ec;
    // The result goes unchecked because a missing folder shows up as a failed write of the
    // temporary file.
    std::filesystem::create_directories(m_file.parent_path(), ec);
    const std::filesystem::path temp = m_file.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename, which Windows may refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // Invalid UTF-8 is replaced rather than making dump throw.
        out << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushing brings out buffered write errors, and a failed open also lands here, so the old
        // schedule is left untouched.
        if (!out.flush()) {
            Log::error("notifications: cannot write " + temp.string());
            return false;
        }
    }
    std::filesystem::rename(temp, m_file, ec);
    if (ec) {
        Log::error("notifications: cannot replace " + m_file.string() + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void DesktopNotifications::send(const LocalNotification& notification) {
    std::string error;
    std::optional<std::vector<LocalNotification>> entries = read(m_file, &error);
    // A malformed file is overwritten by a list holding just the new notification.
    if (!entries) {
        Log::warning("notifications: " + error + "; the schedule starts anew");
        entries.emplace();
    }
    entries->push_back(notification);
    write(*entries);
}

void DesktopNotifications::cancelAll() {
    std::error_code ec;
    // Avoids creating a file merely to record an empty schedule.
    if (std::filesystem::exists(m_file, ec)) write({});
}

// Malformed content looks like an empty schedule here, without the warning send logs.
std::vector<LocalNotification> DesktopNotifications::scheduled() const { return read(m_file).value_or(std::vector<LocalNotification>{}); }

std::vector<std::string> DesktopNotifications::describe(const std::vector<LocalNotification>& entries, int64_t nowTicks) {
    std::vector<std::string> lines;
    for (const LocalNotification& n : entries) {
        // Whole seconds, truncated toward zero and negative once the time has passed: 1.5 s ago
        // gives -1.
        const int64_t ahead = (n.fireTimeTicks - nowTicks) / kTicksPerSecond;
        std::string line = formatTicks(n.fireTimeTicks) + " (in " + std::to_string(ahead) + " s)\trepeat ";
        line += n.repeatIntervalSeconds ? std::to_string(*n.repeatIntervalSeconds) + " s" : std::string("none");
        line += "\t" + n.channelId + "\t" + n.title + "\t" + n.text;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace engine
