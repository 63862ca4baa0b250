/*
 * Holds the logger's out-of-line parts: the filter search, the coloured traces, the exception
 * report and the one place where lines leave for the console and the file. The coloured traces and
 * the exception report test their own text, then go through trace() or error(), which test again
 * before reaching write().
 */
#include "foundation/Logx.h"

#include <fstream>
#include <stdexcept>

namespace KorvaneHelper {

// An empty filter is found in any text, so callers that have not passed by level check that it is
// set first.
bool Logx::passesFilter(std::string_view text) { return text.find(m_filter) != std::string_view::npos; }

void Logx::traceColor(LogText message, LogText color) {
    if (message.isNull()) return;
    const std::string_view text = message.view();
    if (m_level >= eLevel::Trace || (!m_filter.empty() && passesFilter(text))) {
        trace("<color={0}>{1}</color>", color.isNull() ? std::string_view() : color.view(), text);
    }
}

void Logx::traceColor(LogText format, LogText message, LogText color) {
    if (format.isNull() || message.isNull()) return;
    const auto passes = [](std::string_view text) {
        return m_level >= eLevel::Trace || (!m_filter.empty() && passesFilter(text));
    };
    if (!passes(format.view()) || !passes(message.view())) return;
    const std::string text = StringFormat::format(format.view(), message.view());
    trace("<color={0}>{1}</color>", color.isNull() ? std::string_view() : color.view(), text);
}

void Logx::exception(const std::exception& e) {
    const char* what = e.what();
    // A string_view must not be built from a null pointer, so a null what() becomes empty text.
    const std::string_view text = what ? std::string_view(what) : std::string_view();
    if (m_level >= eLevel::Error || (!m_filter.empty() && passesFilter(text))) {
        error("exception: {0}", text);
        engine::Log::exception(e);
    }
}

void Logx::write(engine::LogType type, std::string_view text) {
    engine::Log::write(type, text);
    // The console has the line by now, so it is kept there even when the file below throws.
    if (m_filename.empty()) return;
    std::ofstream file(m_filename, std::ios::out | std::ios::app | std::ios::binary);
    if (!file.is_open()) throw std::runtime_error("Logx: cannot open the log file '" + m_filename + "'");
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.put('\n');
    file.close();
    // Tested after close(), because buffered text may only fail when closing flushes it.
    if (file.fail()) throw std::runtime_error("Logx: cannot write the log file '" + m_filename + "'");
}

}  // namespace KorvaneHelper
