#pragma once
// A piece of work that finishes on a later frame: an asynchronous scene load, a resource
// request, the release of unused assets. Poll it once a frame, or give it a callback:
//
//   auto op = SceneManager::loadSceneAsync("Lobby");
//   while (!op->isDone()) { bar->setFillAmount(op->progress()); co_await wait::nextFrame(); }
//
// An operation never finishes inside the call that started it: the engine advances it from a
// frame hook, at the earliest in the next frame.

#include <cstdint>
#include <functional>

namespace engine {

class AsyncOperation {
public:
    using Callback = std::function<void(AsyncOperation&)>;

    AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation();

    // 0 to 1; 1 once done. A scene load stands at 0.9 between loading and activation.
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }

    // For scene loads: while false, the loaded scene waits at 0.9 and is not built. Other
    // operations ignore it.
    bool allowSceneActivation() const { return m_allowSceneActivation; }
    void setAllowSceneActivation(bool allow) { m_allowSceneActivation = allow; }

    // Called once, when the operation is done (at once when it already is). A new callback
    // replaces the one not yet called. The callback is dropped after its call, so it may hold
    // the operation's own handle.
    void setCompleted(Callback callback);

    // The frame (Time::frameCount) in which the operation was started.
    int32_t startFrame() const { return m_startFrame; }

protected:
    void setProgress(float progress) { m_progress = progress; }
    // Marks the operation done (progress 1) and calls the completion callback.
    void complete();

private:
    Callback m_completed;
    float m_progress = 0.0f;
    int32_t m_startFrame = 0;
    bool m_done = false;
    bool m_allowSceneActivation = true;
};

}  // namespace engine
