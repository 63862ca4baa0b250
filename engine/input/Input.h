#pragma once
// Input as the game reads it, sampled once a frame in the input phase: touches, the mouse, the
// scroll wheel, keys, and named axes and buttons. Positions are drawable pixels with the origin
// at the bottom left corner of the screen.
//
//   if (engine::Input::getKeyDown(engine::KeyCode::Escape)) goBack();
//   const float steer = engine::Input::getAxis("Horizontal");
//   for (int i = 0; i < engine::Input::touchCount(); ++i) use(engine::Input::getTouch(i));
//
// Drivers post raw events (InputEvent) between frames; the frame's sample turns them into
// edges. A press and release within one frame show as down in that frame and up in the next,
// so nothing quick is lost. Key repeats are not presses. Losing the focus releases every key
// and button and cancels every touch. With `setMouseAsTouch(true)` (the default) the left mouse
// button also reports as touch finger 0.

#include "engine/core/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    RightShift = 303, LeftShift = 304, RightControl = 305, LeftControl = 306, RightAlt = 307, LeftAlt = 308,
};
constexpr int32_t kKeyCodeCount = 512;

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int32_t fingerId = 0;
    Vector2 position{0.0f, 0.0f};
    Vector2 deltaPosition{0.0f, 0.0f};
    TouchPhase phase = TouchPhase::Began;
    int32_t tapCount = 1;
};

// A raw event as a driver posts it.
struct InputEvent {
    enum class Type : int32_t { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Scroll, FingerDown, FingerMove, FingerUp, FocusLost };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    int32_t button = 0;  // mouse button (0 left, 1 right, 2 middle) or finger id
    Vector2 position{0.0f, 0.0f};
    Vector2 delta{0.0f, 0.0f};  // the scroll amount
    bool repeat = false;
};

// A named axis or button: keys for each direction (two each), or the mouse's movement or wheel.
struct InputAxis {
    enum class Source : int32_t { Keys = 0, MouseX, MouseY, Wheel };
    std::string name;
    Source source = Source::Keys;
    KeyCode positive = KeyCode::None, negative = KeyCode::None;
    KeyCode altPositive = KeyCode::None, altNegative = KeyCode::None;
    float sensitivity = 3.0f;  // units per second towards the raw value (mouse: a factor)
    float gravity = 3.0f;      // units per second back to 0
    bool snap = true;          // a reversal starts from 0
};

class Input {
public:
    Input() = delete;

    // ---- touches ----
    static int32_t touchCount();
    static const Touch& getTouch(int32_t index);  // a default touch outside the range
    static const std::vector<Touch>& touches();
    static bool mouseAsTouch();
    static void setMouseAsTouch(bool on);

    // ---- mouse ----
    static Vector2 mousePosition();
    static bool mousePresent();  // a mouse event has been seen
    static bool getMouseButton(int32_t button);
    static bool getMouseButtonDown(int32_t button);
    static bool getMouseButtonUp(int32_t button);
    // This frame's wheel movement (y up away from the user).
    static Vector2 mouseScrollDelta();
    static Vector2 mouseDelta();

    // ---- keys ----
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // ---- named axes and buttons; an unknown name warns once and reads 0 (false) ----
    static float getAxis(std::string_view name);
    static float getAxisRaw(std::string_view name);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    // Adds or replaces an axis by its name.
    static void setAxis(const InputAxis& axis);
    static const InputAxis* findAxis(std::string_view name);

    // ---- for drivers ----
    // Queues a raw event for the next sample.
    static void post(const InputEvent& event);
    // Turns the queued events into this frame's state (the input phase calls it).
    static void sample(float unscaledDelta);
    // Back to nothing held and the default axes (Runtime::reset() calls it).
    static void reset();
};

}  // namespace engine
