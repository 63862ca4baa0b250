#pragma once
// Scripted input for tests: events queued frame by frame, each frame's events posted at the
// start of that frame's input phase.
//
//   auto& s = engine::ScriptedInput::instance();
//   s.touchDown(0, {100, 50});
//   s.nextFrame().touchMove(0, {140, 50});
//   s.nextFrame().touchUp(0);
//   frames(3);

#include "engine/input/Input.h"

#include <deque>
#include <vector>

namespace engine {

class ScriptedInput {
public:
    static ScriptedInput& instance();

    // Events for the frame being written (the next frame sampled until nextFrame()).
    ScriptedInput& keyDown(KeyCode key, bool repeat = false);
    ScriptedInput& keyUp(KeyCode key);
    ScriptedInput& mouseMove(const Vector2& position);
    ScriptedInput& mouseDown(int32_t button, const Vector2& position);
    ScriptedInput& mouseUp(int32_t button, const Vector2& position);
    ScriptedInput& scroll(const Vector2& delta);
    ScriptedInput& touchDown(int32_t finger, const Vector2& position);
    ScriptedInput& touchMove(int32_t finger, const Vector2& position);
    ScriptedInput& touchUp(int32_t finger, const Vector2& position);
    ScriptedInput& focusLost();
    ScriptedInput& add(const InputEvent& event);
    // Starts the script's next frame.
    ScriptedInput& nextFrame();
    // Frames queued and not yet sampled.
    size_t pendingFrames() const { return m_frames.size(); }
    void clear() { m_frames.clear(); }

    // Posts the first queued frame's events (the input phase calls it).
    void postNextFrame();

private:
    ScriptedInput();
    std::deque<std::vector<InputEvent>> m_frames;
};

}  // namespace engine
