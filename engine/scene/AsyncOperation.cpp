/*
 * Completion runs the stored callback at most once; setting one after that calls it at once.
 */
#include "engine/scene/AsyncOperation.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <utility>

namespace engine {

AsyncOperation::AsyncOperation() : m_startFrame(Time::frameCount()) {}

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::setCompleted(Callback callback) {
    if (!m_done) {
        m_completed = std::move(callback);
        return;
    }
    if (callback) detail::guarded([&] { callback(*this); });
}

void AsyncOperation::complete() {
    if (m_done) return;
    m_done = true;
    m_progress = 1.0f;
    if (!m_completed) return;
    // Moved out before the call, because m_done is already set and a callback set from inside runs
    // immediately instead of being stored.
    Callback callback = std::move(m_completed);
    m_completed = nullptr;
    detail::guarded([&] { callback(*this); });
}

}  // namespace engine
