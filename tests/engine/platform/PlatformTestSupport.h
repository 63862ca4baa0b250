#pragma once
// Fixture of the platform module's tests: a clean engine with the main thread's queue hooked
// in, and a bounded wait that runs frames (with a short real sleep, so other threads and the
// network move) until a condition holds.

#include "engine/platform/services/MainThread.h"

#include "tests/support/EngineTest.h"
#include "tests/support/FrameWait.h"

#include <functional>

namespace platform_tests {

class PlatformTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::MainThread::install();
    }
    // Runs frames until `done` holds or `maxMs` of real time have passed; whether it held.
    bool runUntil(const std::function<bool()>& done, int maxMs = 5000) { return testing_support::runFramesUntil(done, maxMs); }
};

}  // namespace platform_tests
