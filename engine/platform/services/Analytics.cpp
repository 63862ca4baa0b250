/*
 * Keeps one process-wide analytics object and implements its two variants, one appending to a file
 * and one recording in memory. The object is built as the desktop variant on first use, and set()
 * or reset() destroys the current one, so references from instance() must not be kept across them.
 * In the recorder a mutex guards the event list and the answering thread's id, since the answer
 * arrives on another thread.
 */
#include "engine/platform/services/Analytics.h"

#include "engine/core/Log.h"
#include "engine/storage/AppFolders.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace engine {

namespace {
std::unique_ptr<Analytics>& installed() {
    static std::unique_ptr<Analytics> analytics;
    return analytics;
}
}  // namespace

Analytics& Analytics::instance() {
    auto& analytics = installed();
    if (!analytics) analytics = std::make_unique<DesktopAnalytics>();
    return *analytics;
}

void Analytics::set(std::unique_ptr<Analytics> analytics) { installed() = std::move(analytics); }
void Analytics::reset() { installed().reset(); }

ThreadedDependencyCheck::~ThreadedDependencyCheck() {
    // Waits for callbacks still running, so whatever they use must live until then.
    // RecordingAnalytics declares its check last and so destroys it first, while the mutex its
    // threads lock still exists.
    for (std::thread& t : m_threads) {
        if (t.joinable()) t.join();
    }
}

void ThreadedDependencyCheck::answer(int status, Analytics::DependencyCallback callback) {
    m_threads.emplace_back([status, callback = std::move(callback)] {
        if (callback) callback(status);
    });
}

void DesktopAnalytics::checkDependencies(DependencyCallback callback) {
    // Answered on a worker thread, as the device's service does, but waited for here: the
    // headless game's frames take no real time, and its runs stay the same every time.
    std::thread worker([callback = std::move(callback)] {
        if (callback) callback(0);
    });
    worker.join();
}

void DesktopAnalytics::logEvent(const std::string& name, const Parameters& parameters) {
    nlohmann::ordered_json line;
    line["event"] = name;
    if (!parameters.empty()) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        // A repeated key keeps its first position but takes the last value.
        for (const auto& [key, value] : parameters) params[key] = value;
        line["parameters"] = std::move(params);
    }
    const std::filesystem::path path = AppFolders::persistentDataFolder() / "analytics.jsonl";
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        Log::error("analytics: cannot write " + path.string());
        return;
    }
    // Invalid UTF-8 is replaced instead of making dump throw. An event "Race" with lap 2 becomes
    // {"event":"Race","parameters":{"lap":"2"}}.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void RecordingAnalytics::checkDependencies(DependencyCallback callback) {
    {
        std::lock_guard lock(m_mutex);
        ++m_checks;
    }
    m_check.answer(m_status, [this, callback = std::move(callback)](int status) {
        {
            std::lock_guard lock(m_mutex);
            m_answerThread = std::this_thread::get_id();
        }
        // Called with the lock released, so the callback may log or read events here; the mutex is
        // not recursive and would deadlock.
        if (callback) callback(status);
    });
}

void RecordingAnalytics::logEvent(const std::string& name, const Parameters& parameters) {
    std::lock_guard lock(m_mutex);
    m_events.push_back({name, parameters});
}

std::vector<RecordingAnalytics::Event> RecordingAnalytics::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> RecordingAnalytics::names() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const Event& e : m_events) out.push_back(e.name);
    return out;
}

// Only the events go; the check count and the answering thread's id stay.
void RecordingAnalytics::clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

std::thread::id RecordingAnalytics::answerThread() const {
    std::lock_guard lock(m_mutex);
    return m_answerThread;
}

}  // namespace engine
