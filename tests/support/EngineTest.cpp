/*
 * Starts the log listener after the runtime reset and removes it after the next one, so a test's
 * log leaves out the first reset but holds what the second reports. The query methods filter that
 * one list, matching text exactly.
 */
#include "tests/support/EngineTest.h"

namespace testing_support {

void EngineTest::SetUp() {
    engine::Runtime::instance().reset();
    engine::Log::setEcho(false);
    m_listener = engine::Log::addListener([this](const engine::LogMessage& m) { m_logs.push_back({m.type, std::string(m.text)}); });
}

void EngineTest::TearDown() {
    engine::Runtime::instance().reset();
    engine::Log::removeListener(m_listener);
    engine::Log::setEcho(true);
}

std::vector<std::string> EngineTest::logsOf(engine::LogType type) const {
    std::vector<std::string> out;
    for (const auto& l : m_logs) {
        if (l.type == type) out.push_back(l.text);
    }
    return out;
}

bool EngineTest::logged(engine::LogType type, const std::string& text) const {
    for (const auto& l : m_logs) {
        if (l.type == type && l.text == text) return true;
    }
    return false;
}

}  // namespace testing_support
