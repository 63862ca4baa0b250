#pragma once
// Runs frames until a condition holds, sleeping a millisecond between them so that other
// threads (workers, sockets) move; bounded by real time so that no test can hang.

#include "engine/core/Runtime.h"

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Whether `done` held before `maxMs` of real time had passed.
inline bool runFramesUntil(const std::function<bool()>& done, int maxMs = 5000, float dt = 0.016f) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        engine::Runtime::instance().step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testing_support
