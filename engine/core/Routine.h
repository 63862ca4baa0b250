#pragma once
// Resumable routines: C++20 coroutines run by the frame loop.
//
//   engine::Routine coBlink(Image* img) {
//       for (;;) { img->toggle(); co_await engine::wait::seconds(0.5f); }
//   }
//   RoutineHandle h = component->startRoutine(coBlink(img));   // first step runs here
//
// A routine is lazy: calling coBlink() only builds it; starting it on a component runs its
// first step at once, inside the start call, up to its first wait. `co_await coOther()` runs
// another routine nested, as a call: the outer one goes on when the inner one ends, and an
// exception of the inner one is rethrown at the co_await.

#include "engine/core/RoutineFrames.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

inline constexpr uint32_t kNoRoutine = 0xFFFFFFFFu;

// Names one started routine; tests as false once it has ended or been stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(uint32_t slot, uint32_t generation) : m_slot(slot), m_generation(generation) {}

    bool isRunning() const;
    explicit operator bool() const { return isRunning(); }
    uint32_t slot() const { return m_slot; }
    uint32_t generation() const { return m_generation; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    uint32_t m_slot = kNoRoutine;
    uint32_t m_generation = 0;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        uint32_t slot = kNoRoutine;
        std::exception_ptr exception;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
        // Frames come from the recycled size classes (RoutineFrames.h).
        static void* operator new(std::size_t size) { return routine_frames::allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { routine_frames::release(frame, size); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    // True while it holds a routine that has not been started.
    bool valid() const { return static_cast<bool>(m_handle); }
    Handle release() { return std::exchange(m_handle, {}); }

    struct NestedAwaiter;
    NestedAwaiter operator co_await() &&;

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// Awaiting a routine runs it nested in the awaiting one.
struct Routine::NestedAwaiter {
    Routine child;
    uint32_t parentSlot = kNoRoutine;
    bool await_ready() const noexcept { return !child.valid(); }
    bool await_suspend(Handle parent);
    void await_resume();
};
inline Routine::NestedAwaiter Routine::operator co_await() && { return NestedAwaiter{std::move(*this)}; }

namespace detail {
enum class WaitKind : uint8_t {
    None,
    NextFrame,
    ScaledSeconds,
    RealSeconds,
    Until,
    RoutineEnd,
    EndOfFrame,
    FixedStep,
    Child,
};

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    bool (*predicate)(void*) = nullptr;
    void* context = nullptr;
    RoutineHandle awaited;

    static WaitRequest of(WaitKind kind, double seconds = 0.0) {
        WaitRequest r;
        r.kind = kind;
        r.seconds = seconds;
        return r;
    }
};

// Parks the routine of `slot` on a wait; called from the awaiters below.
void park(uint32_t slot, const WaitRequest& request);
}  // namespace detail

namespace wait {

struct Simple {
    detail::WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::park(h.promise().slot, request); }
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after the updates.
inline Simple nextFrame() { return {detail::WaitRequest::of(detail::WaitKind::NextFrame)}; }
// Resumes after `s` seconds of game time; stands still while the time scale is 0.
inline Simple seconds(float s) { return {detail::WaitRequest::of(detail::WaitKind::ScaledSeconds, s)}; }
// Resumes after `s` seconds of real (unscaled) time.
inline Simple realSeconds(float s) { return {detail::WaitRequest::of(detail::WaitKind::RealSeconds, s)}; }
// Resumes at the end of this frame, after rendering.
inline Simple endOfFrame() { return {detail::WaitRequest::of(detail::WaitKind::EndOfFrame)}; }
// Resumes after the next physics step (its simulation and contact events).
inline Simple fixedStep() { return {detail::WaitRequest::of(detail::WaitKind::FixedStep)}; }

// Goes on at once when the routine has already ended; otherwise checked once a frame.
struct RoutineEnd {
    RoutineHandle awaited;
    bool await_ready() const { return !awaited.isRunning(); }
    void await_suspend(Routine::Handle h) const {
        auto r = detail::WaitRequest::of(detail::WaitKind::RoutineEnd);
        r.awaited = awaited;
        detail::park(h.promise().slot, r);
    }
    void await_resume() const noexcept {}
};
inline RoutineEnd routine(RoutineHandle handle) { return {handle}; }

// Goes on at once when the predicate already holds; otherwise tested once a frame, after the
// updates. The predicate lives in the awaiting routine's frame: nothing is allocated.
template <class Predicate>
struct Until {
    Predicate predicate;
    bool await_ready() { return static_cast<bool>(predicate()); }
    void await_suspend(Routine::Handle h) {
        auto r = detail::WaitRequest::of(detail::WaitKind::Until);
        r.predicate = [](void* ctx) -> bool { return static_cast<bool>((*static_cast<Predicate*>(ctx))()); };
        r.context = &predicate;
        detail::park(h.promise().slot, r);
    }
    void await_resume() const noexcept {}
};
template <class Predicate>
Until<std::decay_t<Predicate>> until(Predicate&& predicate) {
    return {std::forward<Predicate>(predicate)};
}

}  // namespace wait

}  // namespace engine
