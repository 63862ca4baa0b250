#pragma once
// The analytics event service: a dependency check answered asynchronously (possibly on a
// worker thread), then events by name, with one text parameter or with a list of them.
//
//   engine::Analytics::instance().checkDependencies([](int status) { ready = true; });  // any thread
//   engine::Analytics::instance().logEvent("Tutorial_Loading");
//
// DesktopAnalytics answers the check with status 0 from a worker thread that it waits for
// (the answer is in before the call returns), and appends one JSON line per event to "analytics.jsonl" in the persistent data folder. RecordingAnalytics keeps
// what was logged and answers the check with a status the test chose, from a worker thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class Analytics {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    // 0: every dependency available.
    using DependencyCallback = std::function<void(int status)>;

    virtual ~Analytics() = default;

    static Analytics& instance();
    static void set(std::unique_ptr<Analytics> analytics);
    static void reset();

    // Calls back once, maybe on another thread.
    virtual void checkDependencies(DependencyCallback callback) = 0;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue) = 0;
    virtual void logEvent(const std::string& name, const Parameters& parameters) = 0;
};

// Answers the dependency check on a worker thread it joins when it goes.
class ThreadedDependencyCheck {
public:
    ~ThreadedDependencyCheck();
    void answer(int status, Analytics::DependencyCallback callback);

private:
    std::vector<std::thread> m_threads;
};

class DesktopAnalytics : public Analytics {
public:
    void checkDependencies(DependencyCallback callback) override;
    void logEvent(const std::string& name) override { logEvent(name, Parameters{}); }
    void logEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue) override {
        logEvent(name, Parameters{{parameterName, parameterValue}});
    }
    void logEvent(const std::string& name, const Parameters& parameters) override;
};

class RecordingAnalytics : public Analytics {
public:
    struct Event {
        std::string name;
        Parameters parameters;
        bool operator==(const Event&) const = default;
    };

    explicit RecordingAnalytics(int dependencyStatus = 0) : m_status(dependencyStatus) {}

    void checkDependencies(DependencyCallback callback) override;
    void logEvent(const std::string& name) override { logEvent(name, Parameters{}); }
    void logEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue) override {
        logEvent(name, Parameters{{parameterName, parameterValue}});
    }
    void logEvent(const std::string& name, const Parameters& parameters) override;

    std::vector<Event> events() const;
    // The names of the events, in order.
    std::vector<std::string> names() const;
    void clear();
    int checks() const { return m_checks; }
    // The thread that ran the last answer.
    std::thread::id answerThread() const;

private:
    int m_status;
    int m_checks = 0;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::thread::id m_answerThread;
    ThreadedDependencyCheck m_check;
};

}  // namespace engine
