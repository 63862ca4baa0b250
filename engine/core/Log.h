#pragma once
// The engine console: every message has a severity, goes to the console sink and raises the
// message event, to which services such as the crash reporter subscribe.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType : int32_t { Info = 0, Warning = 1, Error = 2, Exception = 3 };

const char* logTypeName(LogType type);

struct LogMessage {
    std::string_view text;
    std::string_view stackTrace;
    LogType type;
};

class Log {
public:
    using Listener = std::function<void(const LogMessage&)>;
    using Sink = std::function<void(LogType, std::string_view text)>;

    static void info(std::string_view text) { write(LogType::Info, text); }
    static void warning(std::string_view text) { write(LogType::Warning, text); }
    static void error(std::string_view text) { write(LogType::Error, text); }
    // Reports an exception at exception severity: "<type>: <what>".
    static void exception(const std::exception& e);
    static void exception(std::exception_ptr e);
    static void write(LogType type, std::string_view text);

    // The message event. Listeners may subscribe and unsubscribe from inside a listener.
    static int addListener(Listener listener);
    static void removeListener(int id);

    // Where the console text goes; by default info to stdout, the rest to stderr.
    static void setSink(Sink sink);
    static void resetSink();
    // Turns the console output off or on (the message event is raised either way).
    static void setEcho(bool echo);

    // A text of the current call stack, one frame a line.
    static std::string captureStackTrace(int skipFrames = 1);
};

// Holds back every message written while it lives: they reach neither the console nor the
// listeners, and are kept here in order, so that the code that opened it can report them as
// it sees fit. Captures nest; the innermost one takes the messages. Main thread only.
class LogCapture {
public:
    struct Entry {
        LogType type;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    friend class Log;
    std::vector<Entry> m_entries;
    LogCapture* m_outer = nullptr;
};

}  // namespace engine
