#pragma once
// Runs the started routines: one slot per routine, resumed in start order in the phase of the
// frame that its wait names. Slots are generation-checked, so handles to ended routines stay
// harmless. Internal to the engine; game code uses Component::startRoutine and engine::wait.

#include "engine/core/Routine.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

class RoutineScheduler {
public:
    static RoutineScheduler& instance();

    // Starts a routine owned by `owner` and runs its first step before returning.
    RoutineHandle start(Routine routine, Component* owner, uint32_t parentSlot = kNoRoutine);
    // Stops a routine (with the routines nested in it, and the ones it is nested in).
    void stop(RoutineHandle handle);
    void stopAllOf(Component* owner);
    bool isRunning(RoutineHandle handle) const;
    Component* ownerOf(RoutineHandle handle) const;
    void setInvokeName(RoutineHandle handle, std::string name);
    void stopInvokes(Component* owner, std::string_view name, bool all);
    bool hasInvoke(const Component* owner, std::string_view name) const;

    void park(uint32_t slot, const detail::WaitRequest& request);
    // Returns the exception of a nested routine that just ended into `slot`, if any.
    std::exception_ptr takeChildException(uint32_t slot);
    Component* ownerOfSlot(uint32_t slot) const;
    bool isAlive(RoutineHandle handle) const;
    void cancelWait(uint32_t slot);

    // The phases of the frame that resume routines.
    void resumeAfterUpdate();
    void resumeAfterFixedStep();
    void resumeAtEndOfFrame();
    // Drops ended routines from the run order; slots are reused only after this.
    void compact();
    // Destroys every routine without resuming it.
    void reset();
    int32_t liveCount() const { return m_liveCount; }

private:
    struct Slot {
        Routine::Handle handle{};
        Component* owner = nullptr;
        uint32_t generation = 1;
        uint32_t ownerPrev = kNoRoutine;
        uint32_t ownerNext = kNoRoutine;
        uint32_t parent = kNoRoutine;
        uint32_t child = kNoRoutine;
        detail::WaitKind kind = detail::WaitKind::None;
        uint64_t mark = 0;
        double wakeAt = 0.0;
        bool (*predicate)(void*) = nullptr;
        void* context = nullptr;
        RoutineHandle awaited;
        std::exception_ptr childException;
        std::string invokeName;
        bool alive = false;
        bool running = false;
        bool stopRequested = false;
    };

    void runStep(uint32_t slot);
    void finish(uint32_t slot);
    void stopChain(uint32_t slot);
    void release(uint32_t slot);
    void linkOwner(uint32_t slot, Component* owner);
    void unlinkOwner(uint32_t slot);
    bool ready(const Slot& s) const;
    // Resumes the routines parked on a wait of `kind` whose mark is below `counter`.
    void resumeCounted(detail::WaitKind kind, uint64_t counter);

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_order;
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_released;
    int32_t m_liveCount = 0;
    uint64_t m_endedCount = 0;  // routines ended so far
};

}  // namespace engine
