#pragma once
// Fly-to-counter bursts: a number of flights from a start object to a destination object, each
// after a random delay, each with its own flying object and mover, the flying object sized
// toward the destination's size on the way.
//
//   auto event = std::make_shared<MyThrowEvent>();   // overrides createEventObject/createMover
//   event->setStartObject(rewardIcon);
//   event->setDestObject(counterIcon);
//   event->setEventCount(10);
//   event->setRunDelay({0.1f, 0.3f});
//   event->setOneEventEndCallback([](int32_t landed) { ... });
//   event->run();                                     // on the shared routine host
//
// An event made with make_shared keeps itself alive while its routines run. Positions and the destination size are
// read once, when each flight starts. A flight counts as ended, without a landing, when its
// start or destination object is gone at that moment, when no flying object could be made, or
// when the flying object is destroyed on the way (a scene change); the burst completes once
// every flight has landed or ended. Delays run on scaled time; the burst checks its flights
// every 0.1 s of real time. Main thread only.

#include "ui/kit/UIMoves.h"

#include "foundation/Disposable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KorvaneHelper {

// The empty base of UI event records. (UIEvent itself is the kit's listener list.)
struct UIEventRecord {
    virtual ~UIEventRecord() = default;
};

class UIGetItemEvent : public UIEventRecord, public std::enable_shared_from_this<UIGetItemEvent> {
public:
    using CompleteCallback = std::function<void()>;
    using RunDelayCallback = std::function<void()>;
    using OneEventEndCallback = std::function<void(int32_t completeEventCount)>;

    void setStartObject(engine::GameObject* object) { m_startObject = object; }
    void setDestObject(engine::GameObject* object) { m_destObject = object; }
    void setEventCount(int32_t count) { m_eventCount = count; }
    void setRunDelay(const engine::Vector2& minMax) { m_runDelay = minMax; }
    void setCompleteCallback(CompleteCallback callback) { m_completeCallback = std::move(callback); }
    void setRunDelayCallback(RunDelayCallback callback) { m_runDelayCallback = std::move(callback); }
    void setOneEventEndCallback(OneEventEndCallback callback) { m_oneEventEndCallback = std::move(callback); }

    int32_t eventCount() const { return m_eventCount; }
    int32_t completeEventCount() const { return m_completeEventCount; }
    // Flights that ended without landing.
    int32_t endedEventCount() const { return m_endedEventCount; }

    // Starts the burst on the shared routine host.
    void run();
    // A random value in the delay range, both ends included.
    float getRunDelay() const;

    // The flying object (normally pooled); none ends the flight.
    virtual Disposable* createEventObject() { return nullptr; }
    // The mover of one flight; none ends the flight.
    virtual std::shared_ptr<BaseMove> createMover() { return nullptr; }

protected:
    engine::Ref<engine::GameObject> m_startObject;
    engine::Ref<engine::GameObject> m_destObject;
    int32_t m_eventCount = 0;
    int32_t m_completeEventCount = 0;
    engine::Vector2 m_runDelay{0.0f, 0.0f};
    CompleteCallback m_completeCallback;
    RunDelayCallback m_runDelayCallback;
    OneEventEndCallback m_oneEventEndCallback;

private:
    engine::Routine coRun(std::shared_ptr<UIGetItemEvent> self);
    engine::Routine coFlight(std::shared_ptr<UIGetItemEvent> self);
    // Back to its pool when pooled, else the plain dispose.
    static void disposeObject(Disposable* object);

    int32_t m_endedEventCount = 0;
};

}  // namespace KorvaneHelper
