#pragma once
// The routine host: value and position tweens, ping-pongs, alpha fades, shakes, progress
// timers and the once-a-second countdown, and starting or stopping routines for components
// that have none of their own.
//
//   auto* host = CoroutineHelper::instance();
//   host->changeValue(0.0f, 10.0f, CoroutineHelper::createTimeType(0.5f, false),
//                     [bar](float v, bool isEnd) { bar->setValue(v); });
//   host->fadeOut(image, CoroutineHelper::ChangeType::timeType(0.3f, true), [] { ... });
//   startRoutine(CoroutineHelper::coUpdateCoolTime(end, onTick));   // runs on this component
//
// Operations named co… build a routine and return it without starting it: start it on a
// component of your choice (it then stops with that component) or co_await it from a routine
// of your own. The other operations start their routine on the host. The tweens nested inside
// fades and shakes always run on the host, so Dispose(true) stops them wherever their outer
// routine runs.
//
// A routine that waits for a tween it started on the host goes on in the frame after the
// tween's last report, and also when the tween is stopped (Dispose): a fade's callback runs
// then too, unless the fade itself was stopped.
//
// Callbacks are owned by the routine that holds them. Targets (images, renderers, scene
// objects) are held by handle: one target, a list of images or a position tween whose object
// is destroyed before the end fails with MissingReferenceError, which the frame loop logs; a
// list of sprite renderers skips its members that are gone.
//
// Frame times: a tween advances by the scaled frame time (standing still at time scale 0), or
// by the unscaled one when its ChangeType says isUnscaled. Main thread only.

#include "foundation/DateTime.h"
#include "foundation/MinMax.h"
#include "foundation/MonoSingleton.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/ui/Image.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace KorvaneHelper {

// What a fade needs of its target: a component whose colour can be read and written (a UI
// image, a sprite renderer).
template <class T>
concept ColorTarget = std::derived_from<T, engine::Component> && requires(T& target, const engine::Color& color) {
    { std::as_const(target).color() } -> std::convertible_to<engine::Color>;
    target.setColor(color);
};
// Lists of UI images set every member; lists of other targets (sprite renderers) skip the
// members that no longer exist.
template <class T>
concept UiImageTarget = ColorTarget<T> && std::derived_from<T, engine::Image>;
template <class T>
concept SpriteTarget = ColorTarget<T> && !std::derived_from<T, engine::Image>;

class CoroutineHelper : public MonoSingleton<CoroutineHelper> {
public:
    // How a tween runs.
    struct ChangeType {
        enum class eType : int32_t { Time = 0, Speed = 1 };

        // Time: `value` is the duration in seconds. Speed: the rate in value units (world
        // units for positions) per second.
        eType type = eType::Time;
        float value = 0.0f;
        // False: advances by the scaled frame time; true: by the unscaled one.
        bool isUnscaled = false;

        ChangeType() = default;
        ChangeType(eType type_, float value_, bool isUnscaled_) : type(type_), value(value_), isUnscaled(isUnscaled_) {}
        static ChangeType timeType(float value, bool isUnscaled) { return {eType::Time, value, isUnscaled}; }
        static ChangeType speedType(float value, bool isUnscaled) { return {eType::Speed, value, isUnscaled}; }
    };

    // A routine started for a caller.
    struct Data {
        // The component the routine runs on; empty means the host.
        engine::Ref<engine::Component> mono;
        // The routine before it is started. Starting it hands it to the engine, so it is empty
        // from then on.
        engine::Routine enumerator;
        // The handle while it runs; empty when not started or stopped.
        engine::RoutineHandle coroutine;

        // When started: stops it on `mono` while that component exists, otherwise on the host,
        // and clears the handle.
        void stop();
    };

    using ValueCallback = std::function<void(float value, bool isEnd)>;
    using PositionCallback = std::function<void(const engine::Vector3& position, float t, bool isEnd)>;
    using EndCallback = std::function<void()>;
    using CoolTimeCallback = std::function<void(bool isEnd, int32_t remainSecond)>;
    using AngleCallback = std::function<void(float angle)>;
    using ProgressCallback = std::function<void(float progress)>;

    static ChangeType createTimeType(float value, bool isUnscaled) { return ChangeType::timeType(value, isUnscaled); }
    static ChangeType createSpeedType(float value, bool isUnscaled) { return ChangeType::speedType(value, isUnscaled); }

    // ---- value and position tweens ----

    // The linear change of a float from `start` to `dest`, reported every frame. The first
    // report comes inside the starting call and is already one frame time along; `dest` is
    // reported with isEnd false, and (dest, true) follows one frame later, exactly once. A
    // duration (or rate) of 0, below 0 or not a number reports (dest, true) at once and ends;
    // so does a Speed tween whose start equals its destination.
    static engine::Routine coChangeValue(float start, float dest, ChangeType changeType, ValueCallback callback);
    // Asserts the callback ("Invalid changeValue parameter, callback is null"), then starts
    // coChangeValue on the host.
    engine::RoutineHandle changeValue(float start, float dest, ChangeType changeType, ValueCallback callback);

    // Moves a reported position from `start`'s world position to `dest`'s, both read again
    // every frame; the final report is (dest's world position, 1, true). A Speed tween
    // measures the distance once, at the start. Both objects must exist until it ends.
    static engine::Routine coChangePosition(engine::GameObject* start, engine::GameObject* dest, ChangeType changeType,
                                            PositionCallback callback);

    // Tweens `curValue` to `maxValue` and back, each leg a complete value tween started on
    // `mono` (empty: the host) and reporting to `updateCallback`; then calls `endCallback`.
    // A looping ping-pong goes on until stopped, and calls `endCallback` after every
    // there-and-back. It ends when `mono` is destroyed.
    static engine::Routine coPingPongValue(engine::Component* mono, float curValue, float maxValue, ChangeType changeType,
                                           bool isLoop, ValueCallback updateCallback, EndCallback endCallback);
    // Asserts the update callback ("Invalid pingPongValue parameter, updateCallback is
    // null"), then starts coPingPongValue on the host with the host as `mono`.
    engine::RoutineHandle pingPongValue(float curValue, float maxValue, ChangeType changeType, bool isLoop,
                                        ValueCallback updateCallback, EndCallback endCallback);

    // ---- fades ----
    // A fade in sets alpha from 0 to 1, a fade out from 1 to 0, whatever the alpha was, by a
    // value tween on the host; `callback` (may be empty) runs once when it has ended. One
    // target keeps the red, green and blue it had when the fade began; list members keep
    // theirs as they are at each report.

    template <ColorTarget T>
    static engine::Routine coFadeIn(T* target, ChangeType changeType, EndCallback callback) {
        return coFadeTarget(engine::Ref<T>(target), 0.0f, 1.0f, changeType, std::move(callback));
    }
    template <ColorTarget T>
    static engine::Routine coFadeOut(T* target, ChangeType changeType, EndCallback callback) {
        return coFadeTarget(engine::Ref<T>(target), 1.0f, 0.0f, changeType, std::move(callback));
    }
    // Fades in, then out; `callback` runs once, after the fade out.
    template <ColorTarget T>
    static engine::Routine coFadeInToOut(T* target, ChangeType changeType, EndCallback callback) {
        engine::Routine fade = coFadeIn(target, changeType, nullptr);
        co_await std::move(fade);
        fade = coFadeOut(target, changeType, nullptr);
        co_await std::move(fade);
        if (callback) callback();
    }

    // UI images: every member is set, so the caller keeps each image alive until the fade
    // ends. An empty list still runs the tween and calls back when it ends.
    template <UiImageTarget T>
    static engine::Routine coFadeIn(std::vector<T*> images, ChangeType changeType, EndCallback callback) {
        return coFadeImages(toRefs(images), 0.0f, 1.0f, changeType, std::move(callback));
    }
    template <UiImageTarget T>
    static engine::Routine coFadeOut(std::vector<T*> images, ChangeType changeType, EndCallback callback) {
        return coFadeImages(toRefs(images), 1.0f, 0.0f, changeType, std::move(callback));
    }
    // Sprite renderers: members that no longer exist are skipped. An empty list starts no
    // tween and calls back at once.
    template <SpriteTarget T>
    static engine::Routine coFadeIn(std::vector<T*> renderers, ChangeType changeType, EndCallback callback) {
        return coFadeSprites(toRefs(renderers), 0.0f, 1.0f, changeType, std::move(callback));
    }
    template <SpriteTarget T>
    static engine::Routine coFadeOut(std::vector<T*> renderers, ChangeType changeType, EndCallback callback) {
        return coFadeSprites(toRefs(renderers), 1.0f, 0.0f, changeType, std::move(callback));
    }

    // A plain value from `start` to 1 (fade in) or to 0 (fade out), by a value tween on the
    // host whose every report goes to `callback` (may be empty); ends when that tween ends.
    static engine::Routine coFadeIn(float start, ChangeType changeType, ValueCallback callback);
    static engine::Routine coFadeOut(float start, ChangeType changeType, ValueCallback callback);

    // The same fades started on the host.
    template <ColorTarget T>
    engine::RoutineHandle fadeIn(T* target, ChangeType changeType, EndCallback callback) {
        return startRoutine(coFadeIn(target, changeType, std::move(callback)));
    }
    template <ColorTarget T>
    engine::RoutineHandle fadeOut(T* target, ChangeType changeType, EndCallback callback) {
        return startRoutine(coFadeOut(target, changeType, std::move(callback)));
    }
    template <ColorTarget T>
    engine::RoutineHandle fadeInToOut(T* target, ChangeType changeType, EndCallback callback) {
        return startRoutine(coFadeInToOut(target, changeType, std::move(callback)));
    }
    template <ColorTarget T>
    engine::RoutineHandle fadeIn(std::vector<T*> targets, ChangeType changeType, EndCallback callback) {
        return startRoutine(coFadeIn(std::move(targets), changeType, std::move(callback)));
    }
    template <ColorTarget T>
    engine::RoutineHandle fadeOut(std::vector<T*> targets, ChangeType changeType, EndCallback callback) {
        return startRoutine(coFadeOut(std::move(targets), changeType, std::move(callback)));
    }

    // ---- timed routines ----

    // A countdown to `coolTimeDate`, reported once a second of game time: callback(false,
    // remaining whole seconds) at once and after every second, until the remaining seconds
    // are 0 or less; a second after that report, callback(true, 0), and the routine ends. The
    // remaining seconds are always measured on the wall clock (truncated toward zero; a moment
    // outside the calendar counts as 0). `callback` may be empty.
    static engine::Routine coUpdateCoolTime(DateTime coolTimeDate, CoolTimeCallback callback);
    // Starts the countdown on the host. The ticks form asserts "Invalid coolTime {0}" for
    // ticks below 0.
    void updateCoolTime(int64_t coolTime, CoolTimeCallback callback);
    void updateCoolTime(DateTime coolTimeDate, CoolTimeCallback callback);

    // A shake of `count` swings of `t` seconds, each started on the host: from a random angle
    // of `startAngleRange` to one of `destAngleRange`, back to a new one of the start range,
    // and so on, each swing starting where the previous one ended; then waits `delay` seconds
    // of game time when it is above 0. `callback` (may be empty) gets every angle.
    static engine::Routine coRattling(fMinMax startAngleRange, fMinMax destAngleRange, float t, int32_t count, float delay,
                                      AngleCallback callback);
    // One swing from `startAngle` to `destAngle` over `t` seconds of scaled time; the last
    // report is exactly `destAngle`. A `t` of 0 or less reports nothing.
    static engine::Routine coRattling(float startAngle, float destAngle, float t, AngleCallback callback);

    // Progress from 0 to 1 over `updateTime` seconds of the smoothed scaled frame time
    // (coUpdateTime) or of the unscaled frame time (coUpdateUnscaledTime), reported every
    // frame; the last report is exactly 1. An `updateTime` of 0 or less reports nothing.
    static engine::Routine coUpdateTime(float updateTime, ProgressCallback callback);
    static engine::Routine coUpdateUnscaledTime(float updateTime, ProgressCallback callback);

    // ---- routine control ----

    // Starts `data.enumerator` on the host and keeps the handle in `data.coroutine`
    // (`data.mono` is not consulted).
    void start(Data& data);
    // Starts the routine on the host: a Data with no `mono`, and the handle.
    Data start(engine::Routine enumerator);
    // When `data.coroutine` is set: stops it on the host and clears it.
    void stop(Data& data);

    // Dispose(true). (A subclass that overrides one of the two brings the other back into its
    // scope with `using CoroutineHelper::Dispose;`.)
    virtual void Dispose();
    // When disposing: stops every routine running on the host. A world scene calls it when it
    // ends.
    virtual void Dispose(bool disposing);

private:
    // Starts a routine on the registered host; an empty handle when there is none.
    static engine::RoutineHandle startOnHost(engine::Routine routine);
    // start + t × (dest − start), and exactly `dest` once t reaches 1.
    static float lerp(float start, float dest, float t);
    static engine::Color withAlpha(const engine::Color& color, float alpha) { return {color.r, color.g, color.b, alpha}; }

    // The routines below build what they wait on in statements of their own: g++ 12 can
    // destroy temporaries of a co_await expression twice.

    template <class T>
    static std::vector<engine::Ref<T>> toRefs(const std::vector<T*>& targets) {
        return std::vector<engine::Ref<T>>(targets.begin(), targets.end());
    }

    template <class T>
    static engine::Routine coFadeTarget(engine::Ref<T> target, float from, float to, ChangeType changeType,
                                        EndCallback callback) {
        const engine::Color color = target->color();
        const engine::RoutineHandle tween = startOnHost(coChangeValue(
            from, to, changeType, [target, color](float value, bool) { target->setColor(withAlpha(color, value)); }));
        co_await engine::wait::routine(tween);
        if (callback) callback();
    }

    template <class T>
    static engine::Routine coFadeImages(std::vector<engine::Ref<T>> images, float from, float to, ChangeType changeType,
                                        EndCallback callback) {
        const engine::RoutineHandle tween =
            startOnHost(coChangeValue(from, to, changeType, [list = std::move(images)](float value, bool) {
                for (const engine::Ref<T>& image : list) image->setColor(withAlpha(image->color(), value));
            }));
        co_await engine::wait::routine(tween);
        if (callback) callback();
    }

    template <class T>
    static engine::Routine coFadeSprites(std::vector<engine::Ref<T>> renderers, float from, float to, ChangeType changeType,
                                         EndCallback callback) {
        if (!renderers.empty()) {
            const engine::RoutineHandle tween =
                startOnHost(coChangeValue(from, to, changeType, [list = std::move(renderers)](float value, bool) {
                    for (const engine::Ref<T>& renderer : list) {
                        if (T* r = renderer.get()) r->setColor(withAlpha(r->color(), value));
                    }
                }));
            co_await engine::wait::routine(tween);
        }
        if (callback) callback();
    }
};

}  // namespace KorvaneHelper
