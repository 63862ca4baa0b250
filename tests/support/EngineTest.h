#pragma once
// Base fixture for tests that use the engine: a clean runtime, a seeded generator, and the
// log captured (and kept off the console) so tests can assert on what was reported.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

struct CapturedLog {
    engine::LogType type;
    std::string text;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Steps `frames` frames of `dt` seconds each.
    void frames(int frames, float dt = 0.125f) { engine::Runtime::instance().stepFrames(frames, dt); }
    void frame(float dt = 0.125f) { engine::Runtime::instance().step(dt); }

    const std::vector<CapturedLog>& logs() const { return m_logs; }
    // Messages of one severity, in order.
    std::vector<std::string> logsOf(engine::LogType type) const;
    bool logged(engine::LogType type, const std::string& text) const;
    void clearLogs() { m_logs.clear(); }

private:
    std::vector<CapturedLog> m_logs;
    int m_listener = 0;
};

}  // namespace testing_support
