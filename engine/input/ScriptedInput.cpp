/*
 * Plays back a script of input events, one list per frame. The builder calls append to the last
 * list, nextFrame() opens another, and a hook in the input phase posts the front list just before
 * Input takes its sample.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {
constexpr int32_t kScriptHookOrder = -60;  // before the sample
}

ScriptedInput& ScriptedInput::instance() {
    static ScriptedInput input;
    return input;
}

ScriptedInput::ScriptedInput() {
    Input::touchCount();  // the sample hook exists before the script's
    auto hook = [this] { Runtime::instance().addPhaseHook(FramePhase::Input, [this] { postNextFrame(); }, kScriptHookOrder); };
    hook();
    // A runtime reset drops the unplayed script and registers the phase hook again. The lambda
    // holds its own copy of hook, because the local one ends with the constructor.
    Runtime::instance().addResetHook([this, hook] {
        m_frames.clear();
        hook();
    });
}

ScriptedInput& ScriptedInput::add(const InputEvent& event) {
    if (m_frames.empty()) m_frames.emplace_back();
    m_frames.back().push_back(event);
    return *this;
}

ScriptedInput& ScriptedInput::nextFrame() {
    // Creates the current frame if nothing was added yet, so a leading nextFrame() leaves one
    // frame without events.
    if (m_frames.empty()) m_frames.emplace_back();
    m_frames.emplace_back();
    return *this;
}

void ScriptedInput::postNextFrame() {
    if (m_frames.empty()) return;
    // A frame without events posts nothing but is still removed, so it delays the script by one
    // sample.
    for (const auto& e : m_frames.front()) Input::post(e);
    m_frames.pop_front();
}

using T = InputEvent::Type;
ScriptedInput& ScriptedInput::keyDown(KeyCode key, bool repeat) { return add({T::KeyDown, key, 0, {}, {}, repeat}); }
ScriptedInput& ScriptedInput::keyUp(KeyCode key) { return add({T::KeyUp, key}); }
ScriptedInput& ScriptedInput::mouseMove(const Vector2& p) { return add({T::MouseMove, KeyCode::None, 0, p}); }
ScriptedInput& ScriptedInput::mouseDown(int32_t b, const Vector2& p) { return add({T::MouseDown, KeyCode::None, b, p}); }
ScriptedInput& ScriptedInput::mouseUp(int32_t b, const Vector2& p) { return add({T::MouseUp, KeyCode::None, b, p}); }
ScriptedInput& ScriptedInput::scroll(const Vector2& d) { return add({T::Scroll, KeyCode::None, 0, {}, d}); }
ScriptedInput& ScriptedInput::touchDown(int32_t f, const Vector2& p) { return add({T::FingerDown, KeyCode::None, f, p}); }
ScriptedInput& ScriptedInput::touchMove(int32_t f, const Vector2& p) { return add({T::FingerMove, KeyCode::None, f, p}); }
ScriptedInput& ScriptedInput::touchUp(int32_t f, const Vector2& p) { return add({T::FingerUp, KeyCode::None, f, p}); }
ScriptedInput& ScriptedInput::focusLost() { return add({T::FocusLost}); }

}  // namespace engine
