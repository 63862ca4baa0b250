/*
 * Coroutines that report a changing value, position, angle or countdown to a callback, with the
 * calls that start and stop them. The frame-based ones share a pattern: add the frame's time,
 * report, wait a frame. Value and position changes close with a separate report flagged true,
 * while the angle and progress routines simply end after reporting their final value. Ping-pong,
 * fades and repeated rattling start an inner routine, on a given component or on the shared
 * instance, and wait for its handle.
 */
#include "foundation/CoroutineHelper.h"

#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KorvaneHelper {

// What a routine waits on is built in a statement of its own, never inside the co_await
// expression: g++ 12 can destroy temporaries of a co_await expression twice.

namespace {

float frameTime(bool isUnscaled) { return isUnscaled ? TimeHelper::unscaledDeltaTime() : TimeHelper::deltaTime(); }

// A default-made handle stands for no routine; the stop functions reset theirs to it.
bool isSet(const engine::RoutineHandle& handle) { return handle != engine::RoutineHandle{}; }

}  // namespace

float CoroutineHelper::lerp(float start, float dest, float t) {
    // start + 1 × (dest − start) can round away from dest; the end of a change is dest itself.
    return t >= 1.0f ? dest : start + t * (dest - start);
}

// Lets a routine run without a component of the caller's own. With no shared instance the result
// is an empty handle and the routine is not started.
engine::RoutineHandle CoroutineHelper::startOnHost(engine::Routine routine) {
    CoroutineHelper* host = instance();
    if (!host) return {};
    return host->startRoutine(std::move(routine));
}

// ---------------------------------------------------------------- value and position tweens

engine::Routine CoroutineHelper::coChangeValue(float start, float dest, ChangeType changeType, ValueCallback callback) {
    float duration = changeType.value;
    // Written as a negation so that NaN also lands here. With a time or speed of 0 or less the
    // change ends at once, in one report.
    if (!(duration > 0.0f)) {
        if (callback) callback(dest, true);
        co_return;
    }
    // For Speed the value is units per second: 0 to 10 at 5 takes 2 seconds. Equal start and dest
    // give a duration of 0, so the loop's first check ends the change.
    if (changeType.type == ChangeType::eType::Speed) duration = std::fabs(start - dest) / changeType.value;
    float elapsed = 0.0f;
    for (;;) {
        // Checked before stepping, so the end report comes one frame after the value arrives. A 1
        // second change with frames of 0.5 reports halfway, then dest with false, then dest with
        // true. The first step is taken on entry, without waiting for a frame.
        if (!(duration > elapsed)) {
            if (callback) callback(dest, true);
            co_return;
        }
        elapsed += frameTime(changeType.isUnscaled);
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        if (callback) callback(lerp(start, dest, t), false);
        co_await engine::wait::nextFrame();
    }
}

engine::RoutineHandle CoroutineHelper::changeValue(float start, float dest, ChangeType changeType, ValueCallback callback) {
    // A null callback is only reported; the routine still runs its time, skipping the calls.
    Logx::assert_(static_cast<bool>(callback), "Invalid changeValue parameter, callback is null");
    return startRoutine(coChangeValue(start, dest, changeType, std::move(callback)));
}

engine::Routine CoroutineHelper::coChangePosition(engine::GameObject* start, engine::GameObject* dest, ChangeType changeType,
                                                  PositionCallback callback) {
    const engine::Ref<engine::GameObject> from(start);
    const engine::Ref<engine::GameObject> to(dest);
    float duration = changeType.value;
    if (!(duration > 0.0f)) {
        if (callback) callback(to->transform()->position(), 1.0f, true);
        co_return;
    }
    if (changeType.type == ChangeType::eType::Speed) {
        // Fixed from the distance at the start. If the objects move apart later, the trip still
        // takes the same time and the pace changes instead.
        duration = glm::distance(from->transform()->position(), to->transform()->position()) / changeType.value;
    }
    float elapsed = 0.0f;
    for (;;) {
        if (!(duration > elapsed)) {
            if (callback) callback(to->transform()->position(), 1.0f, true);
            co_return;
        }
        elapsed += frameTime(changeType.isUnscaled);
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        // Both ends are read again each frame, so the path follows objects that move during the
        // change.
        const engine::Vector3 a = from->transform()->position();
        const engine::Vector3 b = to->transform()->position();
        // Takes b itself at the end, for the same rounding reason as lerp().
        const engine::Vector3 position = t >= 1.0f ? b : a + (b - a) * t;
        if (callback) callback(position, t, false);
        co_await engine::wait::nextFrame();
    }
}

engine::Routine CoroutineHelper::coPingPongValue(engine::Component* mono, float curValue, float maxValue, ChangeType changeType,
                                                 bool isLoop, ValueCallback updateCallback, EndCallback endCallback) {
    const engine::Ref<engine::Component> owner(mono);
    // Remembered up front, because an empty owner later on means a destroyed component, which must
    // end the routine rather than move it to the shared instance.
    const bool onHost = mono == nullptr;
    for (;;) {
        const int32_t frameAtStart = engine::Time::frameCount();
        for (int leg = 0; leg < 2; ++leg) {
            engine::Component* runner = onHost ? static_cast<engine::Component*>(instance()) : owner.get();
            if (!runner) co_return;  // the component of the legs is gone
            const float from = leg == 0 ? curValue : maxValue;
            const float to = leg == 0 ? maxValue : curValue;
            // The callback is passed as a copy, since the second leg and later rounds need it
            // again. Each leg sends its own end report, so updateCallback sees true twice per
            // round.
            const engine::RoutineHandle tween = runner->startRoutine(coChangeValue(from, to, changeType, updateCallback));
            co_await engine::wait::routine(tween);
        }
        // Called once per round, after the way out and the way back, and again for each round when
        // looping.
        if (endCallback) endCallback();
        if (!isLoop) co_return;
        // Legs that end inside their starting call (a duration of 0) would otherwise loop
        // without ever giving the frame back.
        if (engine::Time::frameCount() == frameAtStart) co_await engine::wait::nextFrame();
    }
}

engine::RoutineHandle CoroutineHelper::pingPongValue(float curValue, float maxValue, ChangeType changeType, bool isLoop,
                                                     ValueCallback updateCallback, EndCallback endCallback) {
    Logx::assert_(static_cast<bool>(updateCallback), "Invalid pingPongValue parameter, updateCallback is null");
    return startRoutine(
        coPingPongValue(this, curValue, maxValue, changeType, isLoop, std::move(updateCallback), std::move(endCallback)));
}

// ---------------------------------------------------------------- plain-value fades

engine::Routine CoroutineHelper::coFadeIn(float start, ChangeType changeType, ValueCallback callback) {
    // The change runs on the shared instance, not inside this routine. With a Speed of 0.5, fading
    // in from 0.75 takes half a second.
    const engine::RoutineHandle tween = startOnHost(coChangeValue(start, 1.0f, changeType, std::move(callback)));
    co_await engine::wait::routine(tween);
}

engine::Routine CoroutineHelper::coFadeOut(float start, ChangeType changeType, ValueCallback callback) {
    const engine::RoutineHandle tween = startOnHost(coChangeValue(start, 0.0f, changeType, std::move(callback)));
    co_await engine::wait::routine(tween);
}

// ---------------------------------------------------------------- timed routines

engine::Routine CoroutineHelper::coUpdateCoolTime(DateTime coolTimeDate, CoolTimeCallback callback) {
    const auto oneSecond = engine::wait::seconds(1.0f);
    bool isFinished = false;
    for (;;) {
        // The ticks form gives 0 for a moment outside the calendar.
        const int64_t remain64 = TimeHelper::getRemainSecond(coolTimeDate.ticks());
        // Cutting a larger count straight to 32 bits could turn it negative and end the countdown
        // early; clamped, it stays at the int32_t maximum until fewer seconds remain.
        const auto remain = static_cast<int32_t>(std::clamp<int64_t>(remain64, std::numeric_limits<int32_t>::min(),
                                                                     std::numeric_limits<int32_t>::max()));
        // The last count is still reported and given its full second before the end report. With 2
        // seconds left and both clocks in step, the reports are 2, 1, 0 and then the end, about 3
        // seconds after the first. A moment already past takes one report and one second.
        if (remain <= 0) isFinished = true;
        if (callback) callback(false, remain);
        co_await oneSecond;
        if (isFinished) {
            if (callback) callback(true, 0);
            co_return;
        }
    }
}

void CoroutineHelper::updateCoolTime(int64_t coolTime, CoolTimeCallback callback) {
    Logx::assert_(coolTime >= 0, "Invalid coolTime {0}", coolTime);
    updateCoolTime(DateTime(coolTime), std::move(callback));
}

void CoroutineHelper::updateCoolTime(DateTime coolTimeDate, CoolTimeCallback callback) {
    startRoutine(coUpdateCoolTime(coolTimeDate, std::move(callback)));
}

engine::Routine CoroutineHelper::coRattling(fMinMax startAngleRange, fMinMax destAngleRange, float t, int32_t count,
                                            float delay, AngleCallback callback) {
    float from = startAngleRange.value();
    float to = destAngleRange.value();
    for (int32_t i = 0; i < count; ++i) {
        // The callback is copied for each swing because the next one needs it too.
        const engine::RoutineHandle swing = startOnHost(coRattling(from, to, t, callback));
        co_await engine::wait::routine(swing);
        // The swapped ranges make the swings alternate, and starting from the angle just reached
        // avoids a jump: a first swing from a1 to b1 is followed by b1 to a2, with a2 taken from
        // the start range.
        std::swap(startAngleRange, destAngleRange);
        from = to;
        to = destAngleRange.value();
    }
    // Waited once after the last swing, not between swings. A count of 0 or less goes straight to
    // it.
    if (delay > 0.0f) co_await engine::wait::seconds(delay);
}

engine::Routine CoroutineHelper::coRattling(float startAngle, float destAngle, float t, AngleCallback callback) {
    float elapsed = 0.0f;
    while (elapsed < t) {
        // Capped at t so that the last report is exactly destAngle, however long the frame was.
        // With t of 0 or less the loop is not entered and nothing is reported.
        elapsed = std::min(elapsed + TimeHelper::deltaTime(), t);
        if (callback) callback(lerp(startAngle, destAngle, std::clamp(elapsed / t, 0.0f, 1.0f)));
        co_await engine::wait::nextFrame();
    }
}

// Reports progress above 0 up to exactly 1 as smoothed time passes. An updateTime of 0 or less
// gives no report at all, so callers cannot count on a final 1 in that case.
engine::Routine CoroutineHelper::coUpdateTime(float updateTime, ProgressCallback callback) {
    float elapsed = 0.0f;
    while (elapsed < updateTime) {
        elapsed += TimeHelper::smoothDeltaTime();
        if (elapsed > updateTime) elapsed = updateTime;
        if (callback) callback(elapsed / updateTime);
        co_await engine::wait::nextFrame();
    }
}

// Same steps as coUpdateTime(), but on unscaled time, so the game's time scale does not slow it.
engine::Routine CoroutineHelper::coUpdateUnscaledTime(float updateTime, ProgressCallback callback) {
    float elapsed = 0.0f;
    while (elapsed < updateTime) {
        elapsed += TimeHelper::unscaledDeltaTime();
        if (elapsed > updateTime) elapsed = updateTime;
        if (callback) callback(elapsed / updateTime);
        co_await engine::wait::nextFrame();
    }
}

// ---------------------------------------------------------------- routine control

void CoroutineHelper::start(Data& data) { data.coroutine = startRoutine(std::move(data.enumerator)); }

CoroutineHelper::Data CoroutineHelper::start(engine::Routine enumerator) {
    Data data;
    data.coroutine = startRoutine(std::move(enumerator));
    return data;
}

void CoroutineHelper::stop(Data& data) {
    if (!isSet(data.coroutine)) return;
    stopRoutine(data.coroutine);
    // Cleared so that a second stop() returns early instead of handing on a handle already
    // stopped.
    data.coroutine = {};
}

void CoroutineHelper::Data::stop() {
    if (!isSet(coroutine)) return;
    // Goes to the component held in mono while it exists, and otherwise to the shared instance.
    // The handle is cleared even when neither is there.
    if (engine::Component* owner = mono.get()) {
        owner->stopRoutine(coroutine);
    } else if (CoroutineHelper* host = CoroutineHelper::instance()) {
        host->stopRoutine(coroutine);
    }
    coroutine = {};
}

void CoroutineHelper::Dispose() { Dispose(true); }

void CoroutineHelper::Dispose(bool disposing) {
    // Ends the routines running on this component, including those other code placed here through
    // startOnHost() when this is the shared instance.
    if (disposing) stopAllRoutines();
}

}  // namespace KorvaneHelper
