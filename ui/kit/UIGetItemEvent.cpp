/*
 * Runs a burst as coroutines on the shared host: one watcher starts the flights and then polls two
 * counters, landed and ended, until their sum reaches the event count. Each flight adds to one of
 * the two counters, which is what lets the watcher finish. The routines and the arrival callback
 * hold a shared pointer to the event, so it outlives its caller's reference.
 */
#include "ui/kit/UIGetItemEvent.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/PoolObject.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace KorvaneHelper {

namespace {
// What one flight's callbacks share with the routine that watches it.
struct FlightState {
    bool landed = false;
};

// Includes the local scale: 50 by 50 at scale 2 counts as 100 by 100. Without a rectangle the size
// is zero, and the flying object shrinks to nothing on the way.
engine::Vector2 sizeOf(engine::GameObject* object) {
    auto* rt = object->getComponent<engine::RectTransform>();
    if (!rt) return engine::Vector2(0.0f);
    const engine::Vector3 scale = object->transform()->localScale();
    return rt->size() * engine::Vector2(scale.x, scale.y);
}
}  // namespace

void UIGetItemEvent::run() {
    CoroutineHelper* host = CoroutineHelper::instance();
    if (!host) return;
    // lock() yields null, where shared_from_this() would throw, for an event no shared pointer
    // owns; its owner must then keep it alive until the burst completes.
    host->startRoutine(coRun(weak_from_this().lock()));
}

float UIGetItemEvent::getRunDelay() const { return engine::Random::range(m_runDelay.x, m_runDelay.y); }

engine::Routine UIGetItemEvent::coRun(std::shared_ptr<UIGetItemEvent> self) {
    CoroutineHelper* host = CoroutineHelper::instance();
    for (int32_t i = 0; i < m_eventCount && host; ++i) host->startRoutine(coFlight(self));
    for (;;) {
        // An event count of 0 completes on the first pass, without a wait.
        if (m_completeEventCount + m_endedEventCount >= m_eventCount) {
            if (m_completeCallback) m_completeCallback();
            co_return;
        }
        co_await engine::wait::realSeconds(0.1f);
    }
}

engine::Routine UIGetItemEvent::coFlight(std::shared_ptr<UIGetItemEvent> self) {
    engine::GameObject* startObject = m_startObject.get();
    engine::GameObject* destObject = m_destObject.get();
    if (!startObject || !destObject) {
        ++m_endedEventCount;
        co_return;
    }
    // Copied before the delay, so the flight needs neither object afterwards.
    const engine::Vector3 start = startObject->transform()->position();
    const engine::Vector3 dest = destObject->transform()->position();
    const engine::Vector2 destSize = sizeOf(destObject);

    const float delay = getRunDelay();
    if (delay > 0.0f) co_await engine::wait::seconds(delay);
    if (m_runDelayCallback) m_runDelayCallback();

    Disposable* object = createEventObject();
    std::shared_ptr<BaseMove> mover = object ? createMover() : nullptr;
    if (!mover) {
        if (object) disposeObject(object);
        ++m_endedEventCount;
        co_return;
    }
    const engine::Ref<Disposable> objectRef = object;
    const engine::Ref<engine::RectTransform> rect = object->getComponent<engine::RectTransform>();
    const engine::Vector2 recordedSize = rect ? rect->sizeDelta() : engine::Vector2(0.0f);
    auto state = std::make_shared<FlightState>();

    mover->setMoveObject(object->gameObject());
    mover->setStartPosition(start);
    mover->setDestPosition(dest);
    mover->setMoveCallback([rect, recordedSize, destSize](float t) {
        // A recorded width of 100 and a destination width of 40 give 70 at t = 0.5; the clamp
        // keeps a mover's overshoot from passing the destination size.
        if (engine::RectTransform* rt = rect.get()) rt->setSizeDelta(glm::mix(recordedSize, destSize, engine::Clamp01(t)));
    });
    mover->setArriveCallback([this, self, state, objectRef, rect, recordedSize] {
        if (state->landed) return;
        // Set first: it keeps a repeated arrival from counting twice, and the loop below tests it
        // before the object, so disposing the object here does not count as an ended flight.
        state->landed = true;
        ++m_completeEventCount;
        // Restored before disposal, so a pooled object does not start its next use at the
        // destination's size.
        if (engine::RectTransform* rt = rect.get()) rt->setSizeDelta(recordedSize);
        if (Disposable* o = objectRef.get()) disposeObject(o);
        if (m_oneEventEndCallback) m_oneEventEndCallback(m_completeEventCount);
    });
    mover->move();

    // The mover ends quietly when its object is destroyed on the way: that flight has ended.
    while (!state->landed) {
        if (!objectRef.get()) {
            mover->stop();
            ++m_endedEventCount;
            co_return;
        }
        co_await engine::wait::nextFrame();
    }
}

void UIGetItemEvent::disposeObject(Disposable* object) {
    if (auto* pooled = dynamic_cast<PoolObject*>(object)) pooled->Dispose();
    else object->Dispose();
}

}  // namespace KorvaneHelper
