#pragma once
// The frame clock. Scaled time follows the time scale (0 freezes it); unscaled time does not.

#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled duration of this frame; inside a physics step, the step's duration.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled frame duration smoothed over recent frames.
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    // Scaled seconds since start.
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    // Scaled time at the latest physics step.
    static float fixedTime();
    static float realtimeSinceStartup();
    // Frames begun since start; 1 during the first frame.
    static int32_t frameCount();
    static float timeScale();
    // Negative values are taken as 0.
    static void setTimeScale(float scale);
    // The longest scaled frame: a longer real frame is cut to this before scaling.
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);
    static bool inFixedTimeStep();
};

namespace detail {
struct TimeState {
    double delta = 0.0;
    double unscaledDelta = 0.0;
    double smoothDelta = 0.0;
    double fixedDelta = 0.02;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double fixedAccumulator = 0.0;
    double timeScale = 1.0;
    double maximumDelta = 1.0 / 3.0;
    int32_t frameCount = 0;
    uint64_t fixedStepsDone = 0;   // physics steps whose end has been reached
    uint64_t framesEnded = 0;      // frames whose end-of-frame phase has begun
    bool inFixedStep = false;
};
TimeState& timeState();
}  // namespace detail

}  // namespace engine
