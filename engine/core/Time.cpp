/*
 * Gives access to one shared clock record, held in doubles and mostly handed out as floats. The
 * setters change the physics step, the time scale and the longest frame, each with a lower bound;
 * nothing here advances the clock.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

detail::TimeState& detail::timeState() {
    static TimeState s;
    return s;
}

using detail::timeState;

float Time::deltaTime() {
    const auto& t = timeState();
    return static_cast<float>(t.inFixedStep ? t.fixedDelta : t.delta);
}
float Time::unscaledDeltaTime() { return static_cast<float>(timeState().unscaledDelta); }
float Time::smoothDeltaTime() { return static_cast<float>(timeState().smoothDelta); }
float Time::fixedDeltaTime() { return static_cast<float>(timeState().fixedDelta); }
// Keeps the step above zero: 0, a negative value or NaN becomes 0.0001, since std::max returns its
// first argument when the comparison fails.
void Time::setFixedDeltaTime(float seconds) { timeState().fixedDelta = std::max(0.0001, static_cast<double>(seconds)); }
float Time::time() { return static_cast<float>(timeState().time); }
// A float near 262144 seconds moves in steps of 0.03125, coarser than the default 0.02 physics
// step.
double Time::timeAsDouble() { return timeState().time; }
float Time::unscaledTime() { return static_cast<float>(timeState().unscaledTime); }
double Time::unscaledTimeAsDouble() { return timeState().unscaledTime; }
float Time::fixedTime() { return static_cast<float>(timeState().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(timeState().unscaledTime); }
int32_t Time::frameCount() { return timeState().frameCount; }
float Time::timeScale() { return static_cast<float>(timeState().timeScale); }
void Time::setTimeScale(float scale) { timeState().timeScale = std::max(0.0, static_cast<double>(scale)); }
float Time::maximumDeltaTime() { return static_cast<float>(timeState().maximumDelta); }
void Time::setMaximumDeltaTime(float seconds) { timeState().maximumDelta = std::max(0.0001, static_cast<double>(seconds)); }
bool Time::inFixedTimeStep() { return timeState().inFixedStep; }

}  // namespace engine
