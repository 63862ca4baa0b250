// Input sampling: edges, repeats, focus loss, touch phases, the mouse as finger 0, axes, and the
// SDL driver's y flip.
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInputDriver.h"
#include "tests/support/EngineTest.h"

#include <SDL.h>

using namespace engine;

namespace {

// The tests share one pattern: queue events on the scripted source, then call frame() and read
// Input. nextFrame() splits the queue, so the first frame() sees what stands before the first
// nextFrame(), the second what stands between the first and the second, and so on. A step with
// nothing queued is an idle frame.
class InputTest : public testing_support::EngineTest {
protected:
    ScriptedInput& s = ScriptedInput::instance();
    // The three states of one key read together. The defaulted comparison lets a single EXPECT_EQ
    // check a whole frame, so a wrong edge can't hide behind a right held state.
    struct Edge {
        bool held, down, up;
        bool operator==(const Edge&) const = default;
    };
    static Edge key(KeyCode k) { return {Input::getKey(k), Input::getKeyDown(k), Input::getKeyUp(k)}; }
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndAQuickTapIsNotLost) {
    // Space goes down in frame 1, stays held through the empty frame 2, comes up in frame 3, and
    // frame 4 is empty again. The tap on A is queued for frame 5.
    s.keyDown(KeyCode::Space).nextFrame().nextFrame().keyUp(KeyCode::Space).nextFrame().nextFrame()
        // down and up within one frame: down now, up the next frame
        .keyDown(KeyCode::A).keyUp(KeyCode::A);
    // Held is true in the frame of the press but already false in the frame that reports the
    // release, so held and up don't overlap here.
    const Edge expectSpace[] = {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}};
    for (const Edge& e : expectSpace) {
        frame();
        EXPECT_EQ(key(KeyCode::Space), e);
    }
    frame();
    EXPECT_EQ(key(KeyCode::A), (Edge{true, true, false}));
    // Nothing is queued for this frame: the release is the one held over from the tap, so that
    // code polling once per frame sees both edges.
    frame();
    EXPECT_EQ(key(KeyCode::A), (Edge{false, false, true}));
    frame();
    EXPECT_EQ(key(KeyCode::A), (Edge{false, false, false}));
}

TEST_F(InputTest, RepeatsAreNotPresses) {
    // The second argument marks a key event as an auto-repeat. One repeat arrives while the key is
    // held, in frame 2, and one after its release, in frame 4.
    s.keyDown(KeyCode::Escape).nextFrame().keyDown(KeyCode::Escape, true).nextFrame().keyUp(KeyCode::Escape).nextFrame().keyDown(
        KeyCode::Escape, true);
    frame();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    frame();
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    frame();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));
    frame();
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));  // a repeat after release presses nothing
}

TEST_F(InputTest, FocusLossReleasesKeysButtonsAndCancelsTouches) {
    // Button 1 is used because button 0 would also report as a touch and make the count below 2
    // instead of 1.
    s.keyDown(KeyCode::W).mouseDown(1, {5, 5}).touchDown(3, {10, 10}).nextFrame().focusLost();
    frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    frame();
    EXPECT_EQ(key(KeyCode::W), (Edge{false, false, true}));
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    EXPECT_FALSE(Input::getMouseButton(1));
    // The cancelled touch stays listed for one frame so that game code can react to it, and is
    // gone in the next, just as the key's up edge lasts one frame.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getKeyUp(KeyCode::W));
}

TEST_F(InputTest, TouchPhasesDeltasAndTapCount) {
    // Frame 1 puts the finger down, frame 2 holds both moves, frame 3 is idle, frame 4 lifts it,
    // frame 5 is idle and frame 6 holds the whole second tap.
    s.touchDown(1, {100, 100}).nextFrame().touchMove(1, {110, 95}).touchMove(1, {120, 90}).nextFrame().nextFrame().touchUp(1, {121, 90})
        .nextFrame().nextFrame().touchDown(1, {122, 91}).touchUp(1, {122, 91});
    // What each of the first five frames must show. The two moves of frame 2 merge into one delta
    // from the last frame's position: (120, 90) - (100, 100) = (20, -10). The lift one unit
    // further still carries its own delta of (1, 0).
    struct Step {
        int count;
        TouchPhase phase;
        Vector2 position, delta;
    } steps[] = {
        {1, TouchPhase::Began, {100, 100}, {0, 0}},   {1, TouchPhase::Moved, {120, 90}, {20, -10}},
        {1, TouchPhase::Stationary, {120, 90}, {0, 0}}, {1, TouchPhase::Ended, {121, 90}, {1, 0}},
        {0, TouchPhase::Began, {}, {}},
    };
    for (const Step& st : steps) {
        frame(0.05f);
        ASSERT_EQ(Input::touchCount(), st.count);
        // With no touch there is nothing to read at index 0; the phase in that row is only a
        // filler.
        if (!st.count) continue;
        const Touch& t = Input::getTouch(0);
        EXPECT_EQ(t.fingerId, 1);
        EXPECT_EQ(t.phase, st.phase);
        EXPECT_EQ(t.position, st.position);
        EXPECT_EQ(t.deltaPosition, st.delta);
    }
    frame(0.05f);  // a second tap close by and soon after: tap count 2, then its end
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).tapCount, 2);
    // As with a quick key tap, the lift that came in the same frame as the touch is reported one
    // frame later.
    frame(0.05f);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // The place is the same as before, so only the long frame of 1 s can set the tap count back to
    // 1.
    s.touchDown(1, {122, 91});
    frame(1.0f);  // too late for a double tap
    EXPECT_EQ(Input::getTouch(0).tapCount, 1);
}

TEST_F(InputTest, LeftMouseButtonReportsAsFingerZeroUnlessSwitchedOff) {
    // One frame each for press, drag and release of the left button, then a press of button 1,
    // which must not make a touch.
    s.mouseDown(0, {30, 40}).nextFrame().mouseMove({35, 40}).nextFrame().mouseUp(0, {35, 40}).nextFrame().mouseDown(1, {1, 1});
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::mousePosition(), Vector2(35, 40));
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);  // other buttons are no finger

    // The switch affects only the touch made from the mouse: the button itself must still read as
    // held.
    Input::setMouseAsTouch(false);
    s.mouseDown(0, {3, 3});
    frame();
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AxesSmoothTowardsRawSnapOnReversalAndFallBackByGravity) {
    s.keyDown(KeyCode::RightArrow);
    // One frame moves the smoothed value by 3 · 0.1 = 0.3 towards the raw 1, while the raw value
    // jumps there at once.
    frame(0.1f);  // sensitivity 3/s
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-5);
    EXPECT_TRUE(Input::getButtonDown("Horizontal"));
    // Five more frames would add 1.5 to the 0.3; the value stops at the raw 1.
    frames(5, 0.1f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
    // Both events fall in one frame, so the raw value flips from 1 to -1. Without the snap to 0
    // the axis would still read 1 - 0.3 = 0.7.
    s.keyUp(KeyCode::RightArrow).keyDown(KeyCode::A);
    frame(0.1f);  // a reversal starts from 0
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5);
    s.keyUp(KeyCode::A);
    // With no key held the value falls back at the same 3 per second: -0.3 + 3 · 0.05 = -0.15.
    frame(0.05f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.15f, 1e-5);
    EXPECT_TRUE(Input::getButtonUp("Horizontal"));

    // Mouse axes are scaled by 0.1 and not smoothed: scroll 2 gives 0.2 and a move of 10 gives 1.
    // mouseMove takes a position, so the second move, to (10, 5), counts as 5 along y only.
    s.scroll({0, 2}).mouseMove({10, 0}).nextFrame().mouseMove({10, 5});
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_FLOAT_EQ(Input::getAxis("Camera X"), 1.0f);
    // The scroll belongs to its own frame and drops straight to 0 without easing out.
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Camera Y"), 0.5f);
}

TEST_F(InputTest, EveryNamedButtonExistsRestartHasNoKeyAndAnUnknownNameWarnsOnce) {
    for (const char* name : {"Horizontal", "Vertical", "Accel", "Brake", "Drift", "Boost", "Item", "Camera X", "Camera Y", "Look Back",
                             "Restart", "Mouse ScrollWheel"})
        EXPECT_NE(Input::findAxis(name), nullptr) << name;
    const InputAxis* restart = Input::findAxis("Restart");
    EXPECT_EQ(restart->positive, KeyCode::None);
    EXPECT_EQ(restart->altPositive, KeyCode::None);
    // An unknown name reads as 0 and as not pressed. It is asked for twice, through two different
    // functions, yet logs a single warning.
    EXPECT_EQ(Input::getAxis("Jump"), 0.0f);
    EXPECT_FALSE(Input::getButtonDown("Jump"));
    EXPECT_EQ(logsOf(engine::LogType::Warning).size(), 1u);
}

TEST_F(InputTest, SdlDriverFlipsYScalesToTheDrawableAndMapsTheBackKey) {
    // The size makes the expected position easy to work out: x is 0.25 · 800 = 200, and y, which
    // SDL counts from the top, is (1 - 0.25) · 600 = 450.
    Screen::setSize(800, 600);
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    // SDL finger ids can be any number; the driver must hand out a small one of its own instead of
    // passing this through.
    e.tfinger.fingerId = 987654;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.25f;
    SdlInputDriver::handle(e);
    // SDL_Event is a union, so it is started afresh before another member is filled in.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    SdlInputDriver::handle(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;  // made up by SDL from the touch: left out
    e.button.button = SDL_BUTTON_LEFT;
    SdlInputDriver::handle(e);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(200, 450));
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);  // 0 stays with the mouse
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::getMouseButton(0));
}

TEST_F(InputTest, SdlMinimisePausesAndRestoreResumes) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SdlInputDriver::handle(e);
    // No frame() is needed: the driver pauses the application while handling the event, not at the
    // next sampling of input.
    EXPECT_TRUE(Application::isPaused());
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    SdlInputDriver::handle(e);
    EXPECT_FALSE(Application::isPaused());
}

}  // namespace
