/*
 * Keeps one process-wide record of the drawable's size, dpi and optional safe area, which the
 * getters read and the setters change. The first setter call also registers a hook with the
 * runtime that restores the defaults on reset.
 */
#include "engine/core/Screen.h"

#include "engine/core/Runtime.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

struct ScreenState {
    int32_t width = Screen::kDefaultWidth;
    int32_t height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
    std::optional<Rect> safeArea;
};

ScreenState& state() {
    static ScreenState s;
    return s;
}

// The static's initialiser runs once, so repeated setter calls add one hook. clearSafeArea needs
// none: an area can only come from setSafeArea.
void addResetHookOnce() {
    static const bool added = [] {
        Runtime::instance().addResetHook([] { state() = ScreenState{}; });
        return true;
    }();
    (void)added;
}

}  // namespace

int32_t Screen::width() { return state().width; }
int32_t Screen::height() { return state().height; }
float Screen::dpi() { return state().dpi; }

Rect Screen::safeArea() {
    const ScreenState& s = state();
    if (s.safeArea) return *s.safeArea;
    return Rect{0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Screen::setSize(int32_t width, int32_t height) {
    addResetHookOnce();
    state().width = std::max(width, 0);
    state().height = std::max(height, 0);
}

void Screen::setDpi(float dpi) {
    addResetHookOnce();
    state().dpi = dpi;
}

void Screen::setSafeArea(const Rect& area) {
    addResetHookOnce();
    state().safeArea = area;
}

void Screen::clearSafeArea() { state().safeArea.reset(); }

}  // namespace engine
