/*
 * Keeps started coroutines in slots and drives them: start fills a slot and runs the first step,
 * park records what the slot waits for, and the resume passes walk m_order and call runStep where
 * the wait is over. Nested routines are linked as parent and child, and the end of a child resumes
 * its parent through finish. A routine that ends gives up its frame at once, but its slot index is
 * reused only after compact, which keeps the walks valid. Steps and frame destructors can call
 * back in here and move m_slots, so slots are looked up again by index.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <stdexcept>

namespace engine {

using detail::WaitKind;

RoutineScheduler& RoutineScheduler::instance() {
    static RoutineScheduler s;
    return s;
}

bool RoutineHandle::isRunning() const { return RoutineScheduler::instance().isRunning(*this); }

void detail::park(uint32_t slot, const WaitRequest& request) { RoutineScheduler::instance().park(slot, request); }

bool Routine::NestedAwaiter::await_suspend(Handle parent) {
    parentSlot = parent.promise().slot;
    RoutineScheduler& s = RoutineScheduler::instance();
    // Parked before the child starts, so that a child that outlives its first step finds the
    // parent already waiting. Returning false below resumes the parent on the spot, without a trip
    // through the scheduler.
    s.park(parentSlot, detail::WaitRequest::of(WaitKind::Child));
    const RoutineHandle h = s.start(std::move(child), s.ownerOfSlot(parentSlot), parentSlot);
    if (s.isAlive(h)) return true;
    // The nested routine ended within its first step: go straight on.
    s.cancelWait(parentSlot);
    return false;
}

void Routine::NestedAwaiter::await_resume() {
    // Still unset when await_ready was true for an empty Routine: no child ran, so there is no
    // exception to fetch.
    if (parentSlot == kNoRoutine) return;
    if (std::exception_ptr e = RoutineScheduler::instance().takeChildException(parentSlot)) std::rethrow_exception(e);
}

RoutineHandle RoutineScheduler::start(Routine routine, Component* owner, uint32_t parentSlot) {
    // The slot takes over the frame here, and from now on release() destroys it. An empty Routine
    // yields a handle that tests as false.
    Routine::Handle h = routine.release();
    if (!h) return {};
    uint32_t idx;
    if (!m_free.empty()) {
        idx = m_free.back();
        m_free.pop_back();
    } else {
        idx = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    {
        Slot& s = m_slots[idx];
        // The generation outlives the wipe of the slot; restarting it at 1 could make a handle to
        // an earlier routine match the new one.
        const uint32_t gen = s.generation;
        s = Slot{};
        s.generation = gen;
        s.handle = h;
        s.alive = true;
        s.parent = parentSlot;
    }
    h.promise().slot = idx;
    if (parentSlot != kNoRoutine) m_slots[parentSlot].child = idx;
    linkOwner(idx, owner);
    m_order.push_back(idx);
    ++m_liveCount;
    // Taken before the first step, because a routine that ends within it bumps the generation. The
    // caller then gets a handle that already tests as false.
    const RoutineHandle handle(idx, m_slots[idx].generation);
    runStep(idx);
    return handle;
}

void RoutineScheduler::runStep(uint32_t idx) {
    Routine::Handle h;
    {
        Slot& s = m_slots[idx];
        s.running = true;
        // Cleared before the resume so that None afterwards means the routine suspended without
        // going through park. No pass would ever resume such a routine.
        s.kind = WaitKind::None;
        h = s.handle;
    }
    // The step may start or stop other routines, which can grow m_slots: no references across it.
    h.resume();
    Slot& s = m_slots[idx];
    s.running = false;
    if (h.done()) {
        finish(idx);
    } else if (s.stopRequested) {
        release(idx);
    } else if (s.kind == WaitKind::None) {
        Log::error("a routine waited on something the engine does not know; it is stopped");
        release(idx);
    }
}

void RoutineScheduler::finish(uint32_t idx) {
    // The exception lives in the promise and the link in the slot; release destroys the one and
    // clears the other, so both are read first. The link is checked from both ends, as the parent
    // may have ended meanwhile.
    std::exception_ptr error = m_slots[idx].handle.promise().exception;
    const uint32_t parent = m_slots[idx].parent;
    const bool nested = parent != kNoRoutine && m_slots[parent].alive && m_slots[parent].child == idx;
    release(idx);
    if (nested) {
        Slot& p = m_slots[parent];
        p.child = kNoRoutine;
        // Stored before the parent runs, since await_resume picks it up at the start of that step.
        p.childException = error;
        // A parent that is running is the one that started this routine and is still inside
        // its co_await: it notices the end itself.
        if (!p.running) runStep(parent);
    } else if (error) {
        Log::exception(error);
    }
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!isAlive(handle)) return;
    // Climbs to the outermost routine of the nesting. If A awaits B and B awaits C, stopping C
    // starts from A, and stopChain then releases C, B and A in that order.
    uint32_t top = handle.slot();
    while (m_slots[top].parent != kNoRoutine && m_slots[m_slots[top].parent].alive &&
           m_slots[m_slots[top].parent].child == top) {
        top = m_slots[top].parent;
    }
    stopChain(top);
}

void RoutineScheduler::stopChain(uint32_t idx) {
    if (!m_slots[idx].alive) return;
    if (m_slots[idx].child != kNoRoutine) stopChain(m_slots[idx].child);
    Slot& s = m_slots[idx];
    // Tested again because releasing the child runs its destructors, which may have stopped this
    // routine as well.
    if (!s.alive) return;
    if (s.running) {
        // It cannot be destroyed from inside itself: it ends at its next wait.
        s.stopRequested = true;
        // Unlinked now, although the frame lives on until the step is over, so the slot no longer
        // points at a component that may be gone by then.
        unlinkOwner(idx);
        return;
    }
    release(idx);
}

void RoutineScheduler::stopAllOf(Component* owner) {
    if (!owner) return;
    // The head is read anew each round: one stop can take out several routines of this owner, and
    // their destructors may stop more.
    while (owner->m_routineHead != kNoRoutine) {
        const uint32_t idx = owner->m_routineHead;
        stop(RoutineHandle(idx, m_slots[idx].generation));
        if (owner->m_routineHead == idx) unlinkOwner(idx);  // never spin
    }
}

void RoutineScheduler::release(uint32_t idx) {
    Routine::Handle h;
    {
        Slot& s = m_slots[idx];
        if (!s.alive) return;
        unlinkOwner(idx);
        if (s.parent != kNoRoutine && m_slots[s.parent].child == idx) m_slots[s.parent].child = kNoRoutine;
        h = s.handle;
        s.handle = {};
        s.alive = false;
        s.kind = WaitKind::None;
        s.predicate = nullptr;
        s.context = nullptr;
        s.childException = nullptr;
        s.invokeName.clear();
        // Makes older handles to this slot stale. On overflow 0 is skipped, the generation of a
        // default RoutineHandle.
        if (++s.generation == 0) s.generation = 1;
        // Not put into m_free yet: the index still stands in m_order, and a reuse before compact
        // would list it twice.
        m_released.push_back(idx);
        --m_liveCount;
        ++m_endedCount;
    }
    // Destroying the frame runs the destructors of its locals, which may call back into the
    // scheduler; the slot is already consistent.
    if (h) h.destroy();
}

// The routines of a component form a doubly linked list threaded through the slots, newest first,
// with its head in the component.
void RoutineScheduler::linkOwner(uint32_t idx, Component* owner) {
    Slot& s = m_slots[idx];
    s.owner = owner;
    if (!owner) return;
    s.ownerPrev = kNoRoutine;
    s.ownerNext = owner->m_routineHead;
    if (owner->m_routineHead != kNoRoutine) m_slots[owner->m_routineHead].ownerPrev = idx;
    owner->m_routineHead = idx;
}

void RoutineScheduler::unlinkOwner(uint32_t idx) {
    Slot& s = m_slots[idx];
    // Makes a second call harmless: a routine stopped during its own step is unlinked by stopChain
    // and comes here again from release.
    if (!s.owner) return;
    if (s.ownerPrev != kNoRoutine) m_slots[s.ownerPrev].ownerNext = s.ownerNext;
    else s.owner->m_routineHead = s.ownerNext;
    if (s.ownerNext != kNoRoutine) m_slots[s.ownerNext].ownerPrev = s.ownerPrev;
    s.owner = nullptr;
    s.ownerPrev = s.ownerNext = kNoRoutine;
}

bool RoutineScheduler::isAlive(RoutineHandle handle) const {
    const uint32_t idx = handle.slot();
    // The generation tells apart routines that shared a slot: after slot 3 ends at generation 5 it
    // holds 6, so the handle (3, 5) fails.
    return idx < m_slots.size() && m_slots[idx].alive && m_slots[idx].generation == handle.generation();
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    // A routine stopped in the middle of its step still has its frame, but already counts as ended
    // for callers and waiters.
    return isAlive(handle) && !m_slots[handle.slot()].stopRequested;
}

Component* RoutineScheduler::ownerOf(RoutineHandle handle) const {
    return isAlive(handle) ? m_slots[handle.slot()].owner : nullptr;
}

Component* RoutineScheduler::ownerOfSlot(uint32_t slot) const {
    return slot < m_slots.size() ? m_slots[slot].owner : nullptr;
}

void RoutineScheduler::setInvokeName(RoutineHandle handle, std::string name) {
    if (isAlive(handle)) m_slots[handle.slot()].invokeName = std::move(name);
}

void RoutineScheduler::stopInvokes(Component* owner, std::string_view name, bool all) {
    if (!owner) return;
    uint32_t idx = owner->m_routineHead;
    while (idx != kNoRoutine) {
        // Read before the stop, which unlinks the slot and clears its ownerNext.
        const uint32_t next = m_slots[idx].ownerNext;
        const Slot& s = m_slots[idx];
        if (!s.invokeName.empty() && (all || s.invokeName == name)) stop(RoutineHandle(idx, s.generation));
        idx = next;
    }
}

bool RoutineScheduler::hasInvoke(const Component* owner, std::string_view name) const {
    if (!owner) return false;
    for (uint32_t idx = owner->m_routineHead; idx != kNoRoutine; idx = m_slots[idx].ownerNext) {
        if (m_slots[idx].invokeName == name && !m_slots[idx].stopRequested) return true;
    }
    return false;
}

void RoutineScheduler::park(uint32_t idx, const detail::WaitRequest& request) {
    // A coroutine that was not started has slot kNoRoutine, which lies beyond the slots. The
    // exception surfaces at its co_await.
    if (idx >= m_slots.size() || !m_slots[idx].alive) {
        throw std::logic_error("engine waits can only be awaited inside a started routine");
    }
    const detail::TimeState& t = detail::timeState();
    Slot& s = m_slots[idx];
    s.kind = request.kind;
    s.predicate = request.predicate;
    s.context = request.context;
    s.awaited = request.awaited;
    switch (request.kind) {
        // The mark is the frame of parking and wakeAt an absolute time: 0.5 seconds asked for at
        // time 10.0 gives 10.5. ready needs a later frame too, so even a wait of 0 seconds lasts
        // until the next one.
        case WaitKind::ScaledSeconds: s.wakeAt = t.time + request.seconds; s.mark = static_cast<uint64_t>(t.frameCount); break;
        case WaitKind::RealSeconds: s.wakeAt = t.unscaledTime + request.seconds; s.mark = static_cast<uint64_t>(t.frameCount); break;
        case WaitKind::EndOfFrame: s.mark = t.framesEnded; break;
        case WaitKind::FixedStep: s.mark = t.fixedStepsDone; break;
        default: s.mark = static_cast<uint64_t>(t.frameCount); break;
    }
}

void RoutineScheduler::cancelWait(uint32_t idx) {
    if (idx < m_slots.size()) m_slots[idx].kind = WaitKind::None;
}

std::exception_ptr RoutineScheduler::takeChildException(uint32_t idx) {
    if (idx >= m_slots.size()) return nullptr;
    return std::exchange(m_slots[idx].childException, nullptr);
}

bool RoutineScheduler::ready(const Slot& s) const {
    const detail::TimeState& t = detail::timeState();
    const bool laterFrame = static_cast<uint64_t>(t.frameCount) > s.mark;
    switch (s.kind) {
        case WaitKind::NextFrame: return laterFrame;
        case WaitKind::ScaledSeconds: return laterFrame && t.time >= s.wakeAt;
        case WaitKind::RealSeconds: return laterFrame && t.unscaledTime >= s.wakeAt;
        case WaitKind::Until: return laterFrame && s.predicate(s.context);
        case WaitKind::RoutineEnd: return !isRunning(s.awaited);
        // Child waits end up here: finish resumes the parent, not a pass.
        default: return false;
    }
}

void RoutineScheduler::resumeAfterUpdate() {
    const uint64_t endedBefore = m_endedCount;
    // By index and with the size read each time, since a step may append routines. One that starts
    // here and waits for time or a frame carries the current frame as its mark and is passed over
    // until the next.
    for (size_t i = 0; i < m_order.size(); ++i) {
        const uint32_t idx = m_order[i];
        const Slot& s = m_slots[idx];
        if (!s.alive || s.running || s.stopRequested) continue;
        const WaitKind k = s.kind;
        if (k == WaitKind::None || k == WaitKind::EndOfFrame || k == WaitKind::FixedStep || k == WaitKind::Child) continue;
        bool go = false;
        try {
            go = ready(s);
        } catch (...) {
            // A predicate that throws ends its routine.
            Log::exception(std::current_exception());
            // Looked up again instead of through s, because the predicate may have started
            // routines and moved the slots.
            stop(RoutineHandle(idx, m_slots[idx].generation));
            continue;
        }
        if (go) runStep(idx);
    }
    // A routine that ended in this pass after its waiter was looked at: the waiter goes on in
    // this frame too, not the next one.
    for (int pass = 0; pass < 4 && m_endedCount != endedBefore; ++pass) {
        // Each pass can end routines that others wait for. After four passes the remaining waiters
        // are left to the main loop of the next frame.
        const uint64_t seen = m_endedCount;
        for (size_t i = 0; i < m_order.size(); ++i) {
            const uint32_t idx = m_order[i];
            const Slot& s = m_slots[idx];
            if (s.alive && !s.running && !s.stopRequested && s.kind == WaitKind::RoutineEnd && !isRunning(s.awaited)) {
                runStep(idx);
            }
        }
        if (m_endedCount == seen) break;
    }
}

void RoutineScheduler::resumeCounted(WaitKind kind, uint64_t counter) {
    for (size_t i = 0; i < m_order.size(); ++i) {
        const uint32_t idx = m_order[i];
        const Slot& s = m_slots[idx];
        // Callers pass a counter that was raised just before. Parked at 41, a routine resumes when
        // the counter is 42; one that parks during this walk gets mark 42 and stays until 43.
        if (s.alive && !s.running && !s.stopRequested && s.kind == kind && s.mark < counter) runStep(idx);
    }
}

void RoutineScheduler::resumeAfterFixedStep() { resumeCounted(WaitKind::FixedStep, detail::timeState().fixedStepsDone); }

void RoutineScheduler::resumeAtEndOfFrame() { resumeCounted(WaitKind::EndOfFrame, detail::timeState().framesEnded); }

void RoutineScheduler::compact() {
    if (m_released.empty()) return;
    // Ended slots leave the run order before their indices become free. This shifts m_order, so it
    // must not happen during one of the walks above.
    std::erase_if(m_order, [this](uint32_t idx) { return !m_slots[idx].alive; });
    m_free.insert(m_free.end(), m_released.begin(), m_released.end());
    m_released.clear();
}

void RoutineScheduler::reset() {
    for (uint32_t i = 0; i < m_slots.size(); ++i) {
        // A routine in the middle of its step cannot be destroyed here; it stays alive and its
        // slot is kept off the free list below.
        if (m_slots[i].alive && !m_slots[i].running) release(i);
    }
    m_order.clear();
    m_released.clear();
    m_free.clear();
    // Filled from the highest index down because start takes from the back: with three idle slots
    // the list is 2, 1, 0 and slot 0 is used first.
    for (uint32_t i = static_cast<uint32_t>(m_slots.size()); i-- > 0;) {
        if (!m_slots[i].alive) m_free.push_back(i);
    }
}

}  // namespace engine
