#pragma once
// The game's logger: messages pass by a global level or by a filter text, go to the engine
// console at their severity and, when a file name is set, are appended to that file.
//
//   Logx::trace("loaded");                          // plain text, braces are not format items
//   Logx::warn("{0} rows in {1}", count, name);     // formatted once, only when it passes
//   Logx::assert_(callback != nullptr, "callback is null");
//
// A call that does not pass costs a test of the level and of the filter and builds nothing.
// Call sites that would build a message first still test isActive() before building it.
// (`assert` is a macro in C++, hence `assert_`.)

#include "foundation/StringFormat.h"

#include "engine/core/Log.h"

#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

namespace KorvaneHelper {

// The text of a message. A null C string is no message at all: it is never logged.
class LogText {
public:
    LogText(const char* text) : m_data(text), m_size(text ? kUnknownSize : 0), m_isNull(text == nullptr) {}
    LogText(std::string_view text) : m_data(text.data()), m_size(text.size()) {}
    LogText(const std::string& text) : m_data(text.data()), m_size(text.size()) {}

    bool isNull() const { return m_isNull; }
    std::string_view view() const {
        if (m_size == kUnknownSize) m_size = std::strlen(m_data);
        return {m_data, m_size};
    }

private:
    static constexpr size_t kUnknownSize = static_cast<size_t>(-1);
    const char* m_data;
    mutable size_t m_size;  // measured when first needed, so a dropped C string costs nothing
    bool m_isNull = false;
};

// Integers logged as numbers; bool and the character types are not numbers here.
template <class T>
concept LogInteger = std::integral<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                     !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                     !std::is_same_v<T, wchar_t>;

class Logx {
public:
    enum class eLevel : int32_t { Off = 0, Error = 1, Warn = 2, Trace = 3, All = 4 };

    Logx() = delete;

    // The least severe level still logged; starts as All.
    static eLevel level() { return m_level; }
    static void setLevel(eLevel level) { m_level = level; }
    // While not empty, a message whose text contains it is logged whatever the level.
    static const std::string& filter() { return m_filter; }
    static void setFilter(std::string filter) { m_filter = std::move(filter); }
    // While not empty, every logged line is also appended to this file (opened and closed for
    // each line). A file that cannot be written throws std::runtime_error to the caller.
    static const std::string& filename() { return m_filename; }
    static void setFilename(std::string filename) { m_filename = std::move(filename); }
    static bool isActive() { return m_level != eLevel::Off; }

    // ---- trace (console: information) ----
    static void trace(LogText text) { plain(eLevel::Trace, engine::LogType::Info, text); }
    template <HasToString T>
    static void trace(const T& object) { plainObject(eLevel::Trace, engine::LogType::Info, object); }
    template <HasToString T>
    static void trace(const T* object) {
        if (object) plainObject(eLevel::Trace, engine::LogType::Info, *object);
    }
    template <LogInteger T>
    static void trace(T value) { plainInteger(eLevel::Trace, engine::LogType::Info, value); }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void trace(LogText format, const Args&... args) {
        formatted(eLevel::Trace, engine::LogType::Info, format, args...);
    }

    // Traces "<color=COLOR>MESSAGE</color>"; the wrapper is tested again as a format.
    static void traceColor(LogText message, LogText color);
    // Applies `format` to the one message, then traces it in colour; both texts must pass.
    static void traceColor(LogText format, LogText message, LogText color);

    // ---- warn (console: warning) ----
    static void warn(LogText text) { plain(eLevel::Warn, engine::LogType::Warning, text); }
    template <HasToString T>
    static void warn(const T& object) { plainObject(eLevel::Warn, engine::LogType::Warning, object); }
    template <HasToString T>
    static void warn(const T* object) {
        if (object) plainObject(eLevel::Warn, engine::LogType::Warning, *object);
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void warn(LogText format, const Args&... args) {
        formatted(eLevel::Warn, engine::LogType::Warning, format, args...);
    }

    // ---- error (console: error) ----
    static void error(LogText text) { plain(eLevel::Error, engine::LogType::Error, text); }
    template <HasToString T>
    static void error(const T& object) { plainObject(eLevel::Error, engine::LogType::Error, object); }
    template <HasToString T>
    static void error(const T* object) {
        if (object) plainObject(eLevel::Error, engine::LogType::Error, *object);
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void error(LogText format, const Args&... args) {
        formatted(eLevel::Error, engine::LogType::Error, format, args...);
    }

    // Logs "exception: WHAT" as an error and then hands `e` to the engine's exception report.
    static void exception(const std::exception& e);

    // ---- assertions: a failed one is one error line, and the program goes on ----
    static void assert_(bool condition) {
        if (!condition) error("Assertion failed");
    }
    static void assert_(bool condition, LogText message) {
        if (!condition) error(message);
    }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void assert_(bool condition, LogText format, const Args&... args) {
        if (!condition) error(format, args...);
    }

private:
    // The filter test; only reached while a filter is set.
    static bool passesFilter(std::string_view text);

    static void plain(eLevel form, engine::LogType type, LogText text) {
        if (text.isNull()) return;
        if (m_level >= form || (!m_filter.empty() && passesFilter(text.view()))) write(type, text.view());
    }

    template <class T>
    static void plainObject(eLevel form, engine::LogType type, const T& object) {
        if (m_level >= form || !m_filter.empty()) writeObject(form, type, object);
    }
    template <class T>
    [[gnu::noinline]] static void writeObject(eLevel form, engine::LogType type, const T& object) {
        const std::string text = object.toString();
        if (m_level >= form || passesFilter(text)) write(type, text);
    }

    template <class T>
    static void plainInteger(eLevel form, engine::LogType type, T value) {
        if (m_level >= form || !m_filter.empty()) writeInteger(form, type, value);
    }
    template <class T>
    [[gnu::noinline]] static void writeInteger(eLevel form, engine::LogType type, T value) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        const std::string_view text(buf, static_cast<size_t>(end - buf));
        if (m_level >= form || passesFilter(text)) write(type, text);
    }

    template <class... Args>
    static void formatted(eLevel form, engine::LogType type, LogText format, const Args&... args) {
        if (format.isNull()) return;
        if (m_level >= form || (!m_filter.empty() && passesFilter(format.view()))) writeFormatted(type, format.view(), args...);
    }
    // Kept out of line so that a call that does not pass is only its tests.
    template <class... Args>
    [[gnu::noinline]] static void writeFormatted(engine::LogType type, std::string_view format, const Args&... args) {
        write(type, StringFormat::format(format, args...));
    }

    // The console line, and the file line when a file is set.
    static void write(engine::LogType type, std::string_view text);

    static inline eLevel m_level = eLevel::All;
    static inline std::string m_filter;
    static inline std::string m_filename;
};

}  // namespace KorvaneHelper
