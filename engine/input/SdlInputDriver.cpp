/*
 * Translates SDL events into raw engine events and posts them to Input, where they wait for the
 * next sample. Keys, buttons and finger ids become the engine's own numbers, positions become
 * drawable pixels from the bottom left, and input without a mapping is dropped. Finger slots
 * outlive the single event: a press takes one, and the release or a loss of focus frees it.
 * Minimizing and restoring the window change the runtime's pause state instead.
 */
#include "engine/input/SdlInputDriver.h"

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace engine {
namespace {

KeyCode keyOf(SDL_Keycode k) {
    // Android's back button acts as Escape.
    if (k == SDLK_AC_BACK) return KeyCode::Escape;
    // These SDL codes equal the KeyCode values, so a cast is enough: SDLK_a and KeyCode::A are
    // both 97.
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9) || k == SDLK_SPACE || k == SDLK_ESCAPE ||
        k == SDLK_RETURN || k == SDLK_TAB || k == SDLK_BACKSPACE || k == SDLK_DELETE)
        return static_cast<KeyCode>(k);
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

int32_t buttonOf(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// A window point (top left origin) in drawable pixels from the bottom left.
Vector2 pixelsOf(uint32_t windowId, int32_t x, int32_t y) {
    // The scale stays 1 if the window is unknown. With an 800x600 window and a 1600x1200 screen,
    // the point (100, 50) becomes (200, 1100).
    float sx = 1.0f, sy = 1.0f;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

// SDL's finger ids are large; the game sees small ones, the lowest free first (0 stays with
// the mouse while it reports as a finger).
struct Fingers {
    std::array<SDL_FingerID, 10> ids{};
    std::array<bool, 10> used{};
    int32_t find(SDL_FingerID id) const {
        // A freed slot keeps its old id, so used must be checked as well.
        for (size_t i = 0; i < ids.size(); ++i)
            if (used[i] && ids[i] == id) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t take(SDL_FingerID id) {
        const size_t first = Input::mouseAsTouch() ? 1 : 0;
        for (size_t i = first; i < ids.size(); ++i)
            if (!used[i]) {
                used[i] = true;
                ids[i] = id;
                return static_cast<int32_t>(i);
            }
        // With no slot free the finger gets no id, and its later moves and release are ignored
        // too.
        return -1;
    }
};

Fingers& fingers() {
    static Fingers f;
    return f;
}

}  // namespace

void SdlInputDriver::handle(const SDL_Event& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode k = keyOf(e.key.keysym.sym);
            if (k == KeyCode::None) return;
            Input::post({e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp, k, 0, {}, {}, e.key.repeat != 0});
            return;
        }
        case SDL_MOUSEMOTION:
            // SDL can also report touches as mouse events. The finger events below already cover
            // them, so taking both would count each touch twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            Input::post({T::MouseMove, KeyCode::None, 0, pixelsOf(e.motion.windowID, e.motion.x, e.motion.y)});
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const int32_t b = buttonOf(e.button.button);
            if (b < 0) return;
            Input::post({e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp, KeyCode::None, b,
                         pixelsOf(e.button.windowID, e.button.x, e.button.y)});
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // SDL reports reversed amounts when the direction is flipped; the factor turns them
            // back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::post({T::Scroll, KeyCode::None, 0, {}, {flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)}});
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Fingers& f = fingers();
            int32_t id = f.find(e.tfinger.fingerId);
            if (id < 0 && e.type == SDL_FINGERDOWN) id = f.take(e.tfinger.fingerId);
            if (id < 0) return;
            // SDL gives finger positions as fractions from the top left: y 0.25 on a screen 1000
            // pixels high becomes 750.
            const Vector2 p{e.tfinger.x * static_cast<float>(Screen::width()), (1.0f - e.tfinger.y) * static_cast<float>(Screen::height())};
            const T type = e.type == SDL_FINGERDOWN ? T::FingerDown : e.type == SDL_FINGERUP ? T::FingerUp : T::FingerMove;
            // The slot is free at once, so a new finger may reuse the id before the next sample.
            // Input then holds that press back until the ended touch is gone.
            if (type == T::FingerUp) f.used[static_cast<size_t>(id)] = false;
            Input::post({type, KeyCode::None, id, p});
            return;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: Runtime::instance().setApplicationPaused(true); return;
                case SDL_WINDOWEVENT_RESTORED:
                    // Restoring can also follow a maximized window, when nothing was paused.
                    if (Application::isPaused()) Runtime::instance().setApplicationPaused(false);
                    return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Input cancels its touches on this event. A finger still on the screen then
                    // has no slot, so it is ignored until it presses again.
                    fingers().used = {};
                    Input::post({T::FocusLost});
                    return;
                default: return;
            }
        default: return;
    }
}

}  // namespace engine
