/*
 * Connects a component to its object, to the Runtime that runs its lifecycle and to the
 * RoutineScheduler that runs its coroutines. Enabling changes go to the Runtime only once the
 * component is awake on an active object. Delayed calls are ordinary routines with a name
 * attached, so they share the start conditions and the ownership of routines.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::Component() = default;

// Both registries refer to the component by pointer, so it leaves them before its memory goes. An
// index of -1 means it is not in the Runtime's list.
Component::~Component() {
    if (m_routineHead != kNoRoutine) RoutineScheduler::instance().stopAllOf(this);
    if (m_behaviourIndex >= 0) Runtime::instance().forgetBehaviour(this);
}

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

void Component::setEnabled(bool enabled) {
    // The transform is not a behaviour, so its flag cannot be changed. Setting the same value
    // again does nothing, which keeps the Runtime from being told twice.
    if (!m_isBehaviour || m_enabled == enabled) return;
    m_enabled = enabled;
    // Before the component wakes, or while its object is inactive, only the flag changes.
    if (!m_gameObject || !m_gameObject->activeInHierarchy() || !m_awake) return;
    Runtime& rt = Runtime::instance();
    if (enabled) rt.activateComponent(this);
    else rt.deactivateComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->activeInHierarchy();
}

const std::string& Component::tag() const {
    static const std::string none;
    return m_gameObject ? m_gameObject->tag() : none;
}

bool Component::compareTag(std::string_view tag) const { return m_gameObject && m_gameObject->compareTag(tag); }

RoutineHandle Component::startRoutine(Routine routine) {
    if (!routine.valid()) {
        Log::error("startRoutine: the routine is empty or was already started");
        return {};
    }
    if (!m_gameObject || !m_gameObject->activeInHierarchy()) {
        Log::error("Coroutine couldn't be started because the game object '" + (m_gameObject ? m_gameObject->name() : std::string()) +
                   "' is inactive!");
        return {};
    }
    return RoutineScheduler::instance().start(std::move(routine), this);
}

void Component::stopRoutine(RoutineHandle handle) {
    RoutineScheduler& s = RoutineScheduler::instance();
    // The owner check keeps one component from stopping another's routine through a handle it was
    // passed.
    if (s.ownerOf(handle) == this) s.stop(handle);
}

void Component::stopAllRoutines() { RoutineScheduler::instance().stopAllOf(this); }

namespace {
// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle by the time the wait ends.
Routine coInvoke(float delay, std::function<void()> fn) {
    co_await wait::seconds(delay);
    fn();
}
}  // namespace

void Component::invoke(std::string name, float delay, std::function<void()> fn) {
    if (!fn) {
        Log::error("invoke: the call is empty");
        return;
    }
    const RoutineHandle h = startRoutine(coInvoke(delay, std::move(fn)));
    // The name can be set after the start because the first step only runs as far as the wait. A
    // call with an empty name is filed under "invoke".
    RoutineScheduler::instance().setInvokeName(h, name.empty() ? std::string("invoke") : std::move(name));
}

void Component::cancelInvoke(std::string_view name) { RoutineScheduler::instance().stopInvokes(this, name, false); }
void Component::cancelInvoke() { RoutineScheduler::instance().stopInvokes(this, {}, true); }
bool Component::isInvoking(std::string_view name) const { return RoutineScheduler::instance().hasInvoke(this, name); }

}  // namespace engine
