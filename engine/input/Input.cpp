/*
 * Turns queued raw events into held states, one-frame edges, touches and axis values, all kept in
 * one shared state that the getters read. Posting only appends to a queue; the sample does the
 * work. It clears the last frame's edges, replays the events that had to wait, then the new ones,
 * and updates the axes last because they read the key states. An event that would undo an edge set
 * in the same sample waits for the next one, and later events of the same key, button or finger
 * line up behind it.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr int32_t kMouseButtons = 3;
// Shares its number range with real fingers: a driver's finger 0 would land on the same Touch as
// the mouse.
constexpr int32_t kMouseFinger = 0;
// Must stay above the script hook's -60, so that scripted events are posted before the sample that
// should contain them.
constexpr int32_t kSampleHookOrder = -50;
constexpr float kMultiTapSeconds = 0.3f;

// An axis definition with its current readings. For keys, value eases towards raw; held, down and
// up treat the axis's keys together as one button.
struct AxisState {
    InputAxis axis;
    float value = 0.0f;
    float raw = 0.0f;
    bool held = false, down = false, up = false;
};

std::vector<InputAxis> defaultAxes() {
    using K = KeyCode;
    using S = InputAxis::Source;
    // The keys are positional: positive, negative, altPositive, altNegative. In "Horizontal", D is
    // therefore the second key for +1 and A the second key for -1.
    return {
        {"Horizontal", S::Keys, K::RightArrow, K::LeftArrow, K::D, K::A},
        {"Vertical", S::Keys, K::UpArrow, K::DownArrow, K::W, K::S},
        {"Accel", S::Keys, K::UpArrow, K::None, K::W, K::None},
        {"Brake", S::Keys, K::DownArrow, K::None, K::S, K::None},
        {"Drift", S::Keys, K::Space, K::None, K::None, K::None},
        {"Boost", S::Keys, K::LeftShift, K::None, K::RightShift, K::None},
        {"Item", S::Keys, K::LeftControl, K::None, K::E, K::None},
        {"Camera X", S::MouseX, K::None, K::None, K::None, K::None, 0.1f, 0.0f, false},
        {"Camera Y", S::MouseY, K::None, K::None, K::None, K::None, 0.1f, 0.0f, false},
        {"Look Back", S::Keys, K::B, K::None, K::None, K::None},
        // No default key: a key that reloads the race by accident would lose it.
        {"Restart", S::Keys, K::None, K::None, K::None, K::None},
        {"Mouse ScrollWheel", S::Wheel, K::None, K::None, K::None, K::None, 0.1f, 0.0f, false},
    };
}

// pending receives posted events, deferred keeps those that must wait, and working is scratch
// space for one sample, empty between samples. Clearing and swapping them keeps their reserved
// storage.
struct State {
    std::array<bool, kKeyCodeCount> held{}, down{}, up{};
    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    Vector2 mousePosition{0.0f, 0.0f}, mouseDelta{0.0f, 0.0f}, scroll{0.0f, 0.0f};
    bool mousePresent = false;
    bool mouseAsTouch = true;
    std::vector<Touch> touches;
    std::vector<InputEvent> pending, working, deferred;
    std::vector<AxisState> axes;
    std::vector<std::string> warned;
    double time = 0.0;
    // Negative means that no finger has been lifted since the reset, so the next touch counts as a
    // first tap.
    double lastTapTime = -1.0;
    Vector2 lastTapPosition{0.0f, 0.0f};
    int32_t lastTapCount = 0;
    int32_t hook = 0;

    // Runs on the first call of state(), and that is when the phase hook is registered: the
    // runtime samples nothing until some Input function has reached state().
    State() {
        pending.reserve(64);
        working.reserve(64);
        deferred.reserve(16);
        touches.reserve(10);
        resetValues();
        registerHook();
        Runtime::instance().addResetHook([this] {
            resetValues();
            registerHook();
        });
    }
    void registerHook() {
        // The 0 makes sample() take its time step from Time::unscaledDeltaTime().
        hook = Runtime::instance().addPhaseHook(FramePhase::Input, [] { Input::sample(0.0f); }, kSampleHookOrder);
    }
    // Rebuilds the default axes, so axes added or replaced with setAxis() are lost.
    // lastTapPosition can keep its old value because it counts only while lastTapTime is not
    // negative.
    void resetValues() {
        held = {};
        down = {};
        up = {};
        mouseHeld = {};
        mouseDown = {};
        mouseUp = {};
        mousePosition = mouseDelta = scroll = Vector2(0.0f);
        mousePresent = false;
        mouseAsTouch = true;
        touches.clear();
        pending.clear();
        deferred.clear();
        axes.clear();
        for (auto& a : defaultAxes()) axes.push_back({a});
        warned.clear();
        time = 0.0;
        lastTapTime = -1.0;
        lastTapCount = 0;
    }
};

State& state() {
    static State s;
    return s;
}

// Rejects None and codes outside the key arrays. Check this before using keyIndex(), which does no
// checking of its own.
bool validKey(KeyCode k) { return static_cast<int32_t>(k) > 0 && static_cast<int32_t>(k) < kKeyCodeCount; }
size_t keyIndex(KeyCode k) { return static_cast<size_t>(k); }

// The pointer goes into the touches vector, so adding or erasing a touch can invalidate it.
Touch* findTouch(State& s, int32_t finger) {
    for (auto& t : s.touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

// Greatest distance in pixels between two taps of one series: a fifth of an inch, but at least 10.
// At 160 dpi it is 32; at 40 dpi the 8 is raised to 10.
float tapSlop() { return std::max(10.0f, Screen::dpi() * 0.2f); }

// True when the event must wait for the next sample: it undoes an edge of this frame.
bool mustWait(State& s, const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::KeyDown: return validKey(e.key) && s.up[keyIndex(e.key)];
        case InputEvent::Type::KeyUp: return validKey(e.key) && s.down[keyIndex(e.key)];
        case InputEvent::Type::MouseDown:
            return e.button >= 0 && e.button < kMouseButtons && s.mouseUp[static_cast<size_t>(e.button)];
        case InputEvent::Type::MouseUp:
            return e.button >= 0 && e.button < kMouseButtons && s.mouseDown[static_cast<size_t>(e.button)];
        // The lifted finger's Touch stays listed until the next sample. A new press with the same
        // id, applied now, would be taken for a repeated press and lost.
        case InputEvent::Type::FingerDown: {
            const Touch* t = findTouch(s, e.button);
            return t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
        }
        case InputEvent::Type::FingerUp: {
            const Touch* t = findTouch(s, e.button);
            return t && t->phase == TouchPhase::Began;
        }
        default: return false;
    }
}

void fingerDown(State& s, int32_t finger, const Vector2& p) {
    if (Touch* t = findTouch(s, finger)) {
        t->position = p;  // already down: a repeated press
        return;
    }
    Touch t;
    t.fingerId = finger;
    t.position = p;
    t.phase = TouchPhase::Began;
    const bool near = glm::length(p - s.lastTapPosition) <= tapSlop();
    // The interval runs from the last lift to this press. After a lift at 1.00 s with count 1, a
    // press close by at 1.25 s gets count 2, and one at 1.40 s starts again at 1.
    t.tapCount = (s.lastTapTime >= 0.0 && s.time - s.lastTapTime <= kMultiTapSeconds && near) ? s.lastTapCount + 1 : 1;
    s.touches.push_back(t);
}

void fingerMove(State& s, int32_t finger, const Vector2& p) {
    Touch* t = findTouch(s, finger);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    // Several moves in one sample add up: going from 100 to 110 and then to 140 gives a delta of
    // 40.
    t->deltaPosition += p - t->position;
    t->position = p;
    // A touch that begins and moves in the same sample stays Began, so the game still sees its
    // start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

// Leaves the touch in the list as Ended for this frame and records its time, place and count, from
// which fingerDown() works out the next tap count.
void fingerUp(State& s, int32_t finger, const Vector2& p) {
    Touch* t = findTouch(s, finger);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    t->deltaPosition += p - t->position;
    t->position = p;
    t->phase = TouchPhase::Ended;
    s.lastTapTime = s.time;
    s.lastTapPosition = p;
    s.lastTapCount = t->tapCount;
}

// Releases everything held, with the usual up edges. Focus loss does not wait, so a key pressed
// earlier in the same sample shows both down and up in this frame.
void loseFocus(State& s) {
    for (size_t k = 0; k < s.held.size(); ++k) {
        if (s.held[k]) s.up[k] = true;
        s.held[k] = false;
    }
    for (size_t b = 0; b < s.mouseHeld.size(); ++b) {
        if (s.mouseHeld[b]) s.mouseUp[b] = true;
        s.mouseHeld[b] = false;
    }
    // Touches that already ended keep that phase. Canceled ones do not update the last tap, so
    // they cannot start a multi-tap.
    for (auto& t : s.touches)
        if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
    // Waiting events are older than the focus loss. A waiting press, if kept, would leave its key
    // held in the next sample.
    s.deferred.clear();
}

void apply(State& s, const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
            // Only a change from released to held makes an edge, so key repeats and duplicate
            // presses do nothing.
            if (!validKey(e.key) || e.repeat || s.held[keyIndex(e.key)]) return;
            s.held[keyIndex(e.key)] = true;
            s.down[keyIndex(e.key)] = true;
            return;
        case T::KeyUp:
            // A release that arrives after focus loss has already let go of the key finds it not
            // held and makes no second up edge.
            if (!validKey(e.key) || !s.held[keyIndex(e.key)]) return;
            s.held[keyIndex(e.key)] = false;
            s.up[keyIndex(e.key)] = true;
            return;
        case T::MouseMove:
            s.mousePresent = true;
            s.mouseDelta += e.position - s.mousePosition;
            s.mousePosition = e.position;
            if (s.mouseAsTouch && s.mouseHeld[0]) fingerMove(s, kMouseFinger, e.position);
            return;
        case T::MouseDown:
        case T::MouseUp: {
            s.mousePresent = true;
            // Moves the pointer first, so the jump counts in mouseDelta and a held mouse touch
            // follows it before the button changes. The recursion is one level deep, because a
            // MouseMove does not call apply() again.
            if (e.position != s.mousePosition) apply(s, InputEvent{T::MouseMove, KeyCode::None, 0, e.position});
            if (e.button < 0 || e.button >= kMouseButtons) return;
            const auto b = static_cast<size_t>(e.button);
            const bool press = e.type == T::MouseDown;
            // A button already in the requested state makes no edge and no touch.
            if (s.mouseHeld[b] == press) return;
            s.mouseHeld[b] = press;
            (press ? s.mouseDown : s.mouseUp)[b] = true;
            if (s.mouseAsTouch && b == 0) {
                if (press) fingerDown(s, kMouseFinger, e.position);
                else fingerUp(s, kMouseFinger, e.position);
            }
            return;
        }
        case T::Scroll: s.scroll += e.delta; return;
        case T::FingerDown: fingerDown(s, e.button, e.position); return;
        case T::FingerMove: fingerMove(s, e.button, e.position); return;
        case T::FingerUp: fingerUp(s, e.button, e.position); return;
        case T::FocusLost: loseFocus(s); return;
    }
}

bool keyHeld(const State& s, KeyCode k) { return validKey(k) && s.held[keyIndex(k)]; }

// Runs after the sample's events are applied, so each axis sees the final key states of the frame.
void updateAxes(State& s, float dt) {
    for (auto& a : s.axes) {
        const InputAxis& d = a.axis;
        // The edges compare the whole group with the previous sample. Releasing D and pressing the
        // right arrow within one sample keeps "Horizontal" held, with neither up nor down. Mouse
        // and wheel axes without keys never count as held.
        const bool held = keyHeld(s, d.positive) || keyHeld(s, d.altPositive) || keyHeld(s, d.negative) || keyHeld(s, d.altNegative);
        a.down = held && !a.held;
        a.up = !held && a.held;
        a.held = held;
        switch (d.source) {
            case InputAxis::Source::Keys: {
                const float pos = (keyHeld(s, d.positive) || keyHeld(s, d.altPositive)) ? 1.0f : 0.0f;
                const float neg = (keyHeld(s, d.negative) || keyHeld(s, d.altNegative)) ? 1.0f : 0.0f;
                // Opposite keys cancel to 0: value then falls back at the gravity rate, although
                // the axis still reads as held.
                a.raw = pos - neg;
                // With sensitivity 3 and dt 0.1, a value of 0.6 that meets raw -1 drops to 0 here
                // and ends the sample at -0.3. Without snap it would only come down to 0.3.
                if (d.snap && a.raw != 0.0f && a.value * a.raw < 0.0f) a.value = 0.0f;
                if (a.raw != 0.0f) {
                    const float step = d.sensitivity * dt;
                    // min and max stop the step at raw, so a long frame cannot overshoot it.
                    a.value = a.raw > a.value ? std::min(a.raw, a.value + step) : std::max(a.raw, a.value - step);
                } else {
                    const float step = d.gravity * dt;
                    a.value = a.value > 0.0f ? std::max(0.0f, a.value - step) : std::min(0.0f, a.value + step);
                }
                break;
            }
            // Mouse and wheel readings are already amounts for this frame, so they are scaled by
            // sensitivity alone and not by dt.
            case InputAxis::Source::MouseX: a.raw = a.value = s.mouseDelta.x * d.sensitivity; break;
            case InputAxis::Source::MouseY: a.raw = a.value = s.mouseDelta.y * d.sensitivity; break;
            case InputAxis::Source::Wheel: a.raw = a.value = s.scroll.y * d.sensitivity; break;
        }
    }
}

const AxisState* axisNamed(std::string_view name) {
    State& s = state();
    for (const auto& a : s.axes)
        if (a.axis.name == name) return &a;
    // Remembers the names already reported, so a getter called each frame with a wrong name logs
    // once until the next reset.
    if (std::find(s.warned.begin(), s.warned.end(), name) == s.warned.end()) {
        s.warned.emplace_back(name);
        Log::warning(std::string("Input: no axis or button named \"").append(name).append("\""));
    }
    return nullptr;
}

// What an event presses or releases: a key, a mouse button or a finger; -1 for the others.
int32_t channelOf(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp: return static_cast<int32_t>(e.key);
        case T::MouseDown:
        // The offsets keep the channels apart: keys lie below 512, the left button is 512 and
        // finger 2 is 1026. Finger moves have a channel so that they stay in order behind a
        // waiting press or release.
        case T::MouseUp: return kKeyCodeCount + e.button;
        case T::FingerDown:
        case T::FingerMove:
        case T::FingerUp: return 2 * kKeyCodeCount + e.button;
        default: return -1;
    }
}

bool validButton(int32_t b) { return b >= 0 && b < kMouseButtons; }

}  // namespace

int32_t Input::touchCount() { return static_cast<int32_t>(state().touches.size()); }
// The reference points into the live touch list, so copy the touch to keep it beyond the next
// sample.
const Touch& Input::getTouch(int32_t index) {
    static const Touch none{};
    const auto& t = state().touches;
    return index >= 0 && index < static_cast<int32_t>(t.size()) ? t[static_cast<size_t>(index)] : none;
}
const std::vector<Touch>& Input::touches() { return state().touches; }
bool Input::mouseAsTouch() { return state().mouseAsTouch; }
void Input::setMouseAsTouch(bool on) { state().mouseAsTouch = on; }

Vector2 Input::mousePosition() { return state().mousePosition; }
bool Input::mousePresent() { return state().mousePresent; }
bool Input::getMouseButton(int32_t b) { return validButton(b) && state().mouseHeld[static_cast<size_t>(b)]; }
bool Input::getMouseButtonDown(int32_t b) { return validButton(b) && state().mouseDown[static_cast<size_t>(b)]; }
bool Input::getMouseButtonUp(int32_t b) { return validButton(b) && state().mouseUp[static_cast<size_t>(b)]; }
Vector2 Input::mouseScrollDelta() { return state().scroll; }
Vector2 Input::mouseDelta() { return state().mouseDelta; }

bool Input::getKey(KeyCode k) { return validKey(k) && state().held[keyIndex(k)]; }
bool Input::getKeyDown(KeyCode k) { return validKey(k) && state().down[keyIndex(k)]; }
bool Input::getKeyUp(KeyCode k) { return validKey(k) && state().up[keyIndex(k)]; }
// Mouse buttons count as keys here; touches from real fingers do not.
bool Input::anyKey() {
    const auto& s = state();
    return std::find(s.held.begin(), s.held.end(), true) != s.held.end() ||
           std::find(s.mouseHeld.begin(), s.mouseHeld.end(), true) != s.mouseHeld.end();
}
bool Input::anyKeyDown() {
    const auto& s = state();
    return std::find(s.down.begin(), s.down.end(), true) != s.down.end() ||
           std::find(s.mouseDown.begin(), s.mouseDown.end(), true) != s.mouseDown.end();
}

float Input::getAxis(std::string_view name) {
    const AxisState* a = axisNamed(name);
    return a ? a->value : 0.0f;
}
float Input::getAxisRaw(std::string_view name) {
    const AxisState* a = axisNamed(name);
    return a ? a->raw : 0.0f;
}
bool Input::getButton(std::string_view name) {
    const AxisState* a = axisNamed(name);
    return a && a->held;
}
bool Input::getButtonDown(std::string_view name) {
    const AxisState* a = axisNamed(name);
    return a && a->down;
}
bool Input::getButtonUp(std::string_view name) {
    const AxisState* a = axisNamed(name);
    return a && a->up;
}
// Replacing an axis starts its readings afresh: if one of its keys is held at that moment, the
// next sample reports down again. Adding one can move the list, which invalidates pointers from
// findAxis().
void Input::setAxis(const InputAxis& axis) {
    auto& axes = state().axes;
    for (auto& a : axes)
        if (a.axis.name == axis.name) {
            a = AxisState{axis};
            return;
        }
    axes.push_back(AxisState{axis});
}
// Does not warn on an unknown name, unlike the getters, so it suits testing whether an axis
// exists. The pointer holds until an axis is added or the axes are reset.
const InputAxis* Input::findAxis(std::string_view name) {
    for (const auto& a : state().axes)
        if (a.axis.name == name) return &a.axis;
    return nullptr;
}

// Changes nothing that the getters report until the next sample. The queue has no lock, so posting
// must not overlap with sampling.
void Input::post(const InputEvent& event) { state().pending.push_back(event); }

void Input::sample(float unscaledDelta) {
    State& s = state();
    const float dt = unscaledDelta > 0.0f ? unscaledDelta : Time::unscaledDeltaTime();
    s.time += dt;
    s.down = {};
    s.up = {};
    s.mouseDown = {};
    s.mouseUp = {};
    s.mouseDelta = s.scroll = Vector2(0.0f);
    // Ended and canceled touches were visible for one frame. They must go before the replay, so
    // that a waiting press with the same id can start a new touch.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.0f);
    }
    // Events waiting from the last sample come first, then the new ones, in order; once one
    // event of a key, button or finger waits, its later ones wait behind it.
    s.working.swap(s.deferred);
    s.working.insert(s.working.end(), s.pending.begin(), s.pending.end());
    s.pending.clear();
    s.deferred.clear();
    for (const InputEvent& e : s.working) {
        const int32_t ch = channelOf(e);
        // If down, up, down, up of one key arrive together, the first down is applied and the
        // other three wait, so the sequence takes four samples. Without this check the second down
        // would meet a key still held and be dropped.
        const bool queuedBehind =
            ch >= 0 && std::any_of(s.deferred.begin(), s.deferred.end(), [&](const InputEvent& d) { return channelOf(d) == ch; });
        if (e.type != InputEvent::Type::FocusLost && (queuedBehind || mustWait(s, e))) {
            s.deferred.push_back(e);
            continue;
        }
        apply(s, e);
    }
    s.working.clear();
    updateAxes(s, dt);
}

// Resets the values only; the phase hook stays registered.
void Input::reset() { state().resetValues(); }

}  // namespace engine
