#pragma once
// The drawable screen: its size in pixels, its dots per inch and the safe area inside it.
// Screen coordinates run from the bottom left corner (0, 0) to (width, height).
//
//   const float aspect = float(engine::Screen::width()) / float(engine::Screen::height());
//
// Headless the screen is 1280×720 at 96 dpi unless told otherwise (the game's --size); the
// window's driver sets the size of the window's drawable. The safe area is the whole screen
// until a platform sets one. Runtime::reset() puts every value back.

#include <cstdint>

namespace engine {

// A rectangle in floats: position of the bottom left corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const Rect&) const = default;
};

// A rectangle in whole pixels: the bottom left corner and the size.
struct RectInt {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const RectInt&) const = default;
};

class Screen {
public:
    Screen() = delete;

    static constexpr int32_t kDefaultWidth = 1280;
    static constexpr int32_t kDefaultHeight = 720;
    static constexpr float kDefaultDpi = 96.0f;

    static int32_t width();
    static int32_t height();
    static float dpi();
    // The safe area in screen pixels; the whole screen unless one was set.
    static Rect safeArea();

    // Sets the drawable size; negative values are taken as 0 (a minimised window).
    static void setSize(int32_t width, int32_t height);
    static void setDpi(float dpi);
    static void setSafeArea(const Rect& area);
    // Back to the whole screen.
    static void clearSafeArea();
};

}  // namespace engine
