#pragma once
// One running cooldown of the cool-time registry (CoolTimeHelper): it ends at a moment (local
// wall-clock ticks), may start again by itself every `interval` seconds, and tells registered
// callables when a wait starts, once a second while it runs (when update callables are
// registered) and when it ends or is stopped.
//
//   CoolTimeListener::RegistCallback hooks{id, onStart, onEnd, onUpdate};
//   CoolTimeHelper::instance()->regist(hooks);
//   ...
//   CoolTimeHelper::instance()->unregist(hooks);    // the same callables, so they compare equal
//
// Waits run in game time, so a paused game delays every end; end moments and remaining
// seconds come from the wall clock (engine::Clock). Nothing here is saved. Main thread only.

#include "foundation/DateTime.h"
#include "foundation/Disposable.h"

#include "engine/core/Routine.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace KorvaneHelper {

class CoolTimeListener : public Disposable {
public:
    // A registered callable. Copies of one callable compare equal; two made separately do not,
    // even from the same function, so unregister with the callable (or the RegistCallback)
    // that was registered.
    template <class... Args>
    class Callable {
    public:
        Callable() = default;
        Callable(std::nullptr_t) {}
        template <class F>
            requires(!std::is_same_v<std::remove_cvref_t<F>, Callable> && std::is_invocable_v<F&, Args...>)
        Callable(F fn) : m_fn(std::make_shared<const std::function<void(Args...)>>(std::move(fn))) {}

        explicit operator bool() const { return m_fn && *m_fn; }
        void operator()(Args... args) const { (*m_fn)(args...); }
        friend bool operator==(const Callable& a, const Callable& b) { return a.m_fn == b.m_fn; }

    private:
        std::shared_ptr<const std::function<void(Args...)>> m_fn;
    };

    // Callables in the order of registration. A walk calls the callables registered when it
    // began; one removed during a walk is not called after its removal, one added during a
    // walk is first called by the next walk.
    template <class... Args>
    class CallableList {
    public:
        // Appends; an empty callable is not registered.
        void add(const Callable<Args...>& callable) {
            if (!callable) return;
            m_items.push_back(callable);
            ++m_count;
        }
        // Removes the most recent registration equal to `callable`; nothing when there is none.
        void remove(const Callable<Args...>& callable) {
            if (!callable) return;
            for (size_t i = m_items.size(); i-- > 0;) {
                if (!(m_items[i] == callable)) continue;
                --m_count;
                if (m_walks > 0) {
                    m_items[i] = {};  // compacted when the walk ends
                } else {
                    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
        bool empty() const { return m_count == 0; }
        size_t size() const { return m_count; }

        void invoke(Args... args) {
            const WalkScope scope(*this);
            const size_t n = m_items.size();
            for (size_t i = 0; i < n; ++i) {
                if (!m_items[i]) continue;
                const Callable<Args...> callable = m_items[i];  // alive even if it removes itself
                callable(args...);
            }
        }

    private:
        struct WalkScope {
            CallableList& list;
            explicit WalkScope(CallableList& l) : list(l) { ++list.m_walks; }
            ~WalkScope() {
                if (--list.m_walks == 0 && list.m_count != list.m_items.size()) {
                    std::erase_if(list.m_items, [](const Callable<Args...>& c) { return !c; });
                }
            }
        };

        std::vector<Callable<Args...>> m_items;
        size_t m_count = 0;
        int32_t m_walks = 0;
    };

    using IdCallback = Callable<int64_t>;
    using UpdateCallback = Callable<int64_t, int32_t, int32_t, int32_t>;

    // The callables to register with (or unregister from) the listener of `id`; each may be
    // empty.
    struct RegistCallback {
        int64_t id = 0;
        IdCallback start;
        IdCallback end;
        // (id, hours, minutes, seconds): hours are not wrapped at 24.
        UpdateCallback update;
    };

    using Disposable::Dispose;

    // Stores the four values; a positive cool time starts the wait for that moment at once.
    // A cool time of 0 or less waits for start or restart.
    virtual void initialize(int64_t _id, int64_t _coolTime, int32_t _interval, bool _isLoop);

    // Called as start(). When the current cool time still runs, nothing; otherwise a new one
    // of `interval` seconds from now. (The defaulted tag keeps this apart from the engine's
    // lifecycle hook of the same name, which it would otherwise override.)
    struct StartCall {};
    void start(StartCall = {});
    // Sets the end moment; a positive one starts its wait, 0 or less leaves the listener idle
    // without telling the end callables.
    void restart(int64_t coolTime);
    // Stops the wait, clears the cool time and tells the end callables.
    void stop();

    void regist(const RegistCallback& callback);
    void unregist(const RegistCallback& callback);

    // Stops the running wait, tells the start callables, and starts the update routine (when
    // update callables are registered now) or the end routine on this listener.
    void startCoolTimeCoroutine(DateTime coolTimeDate);
    // Stops the running wait; nothing else.
    void stopCoolTimeCoroutine();

    // Waits until the moment in game time (computed once from the wall clock), clears the
    // cool time and tells the end callables; a looping listener then waits `interval` seconds
    // from now again.
    engine::Routine coEndCoolTime(DateTime coolTimeDate);
    // The same, counting down once a second (CoroutineHelper::coUpdateCoolTime) and telling
    // the update callables the remaining hours, minutes and seconds at each count.
    engine::Routine coUpdateCoolTime(DateTime coolTimeDate);

    // The end moment of the running cooldown as ticks; 0 when none.
    int64_t coolTime() const { return m_coolTime; }
    int32_t interval() const { return m_interval; }
    bool isLoop() const { return m_isLoop; }

protected:
    // Also stops the running wait when disposing.
    void Dispose(bool disposing) override;

    CallableList<int64_t, int32_t, int32_t, int32_t> m_updateCallback;
    CallableList<int64_t> m_endCallback;
    CallableList<int64_t> m_startCallback;
    int64_t m_id = 0;
    int64_t m_coolTime = 0;
    int32_t m_interval = 0;
    bool m_isLoop = false;
    engine::RoutineHandle m_coCoolTime;

private:
    // Traces "CoolTime end, id {0}" and calls the end callables, when there are any.
    void callEnd();
    // One report of the countdown of the update routine started as run `run`.
    void onCountdown(uint32_t run, bool isEnd, int32_t remainSecond);

    // Counts the starts and stops of the wait, so that a routine whose callables stopped or
    // restarted this listener leaves the new state alone.
    uint32_t m_run = 0;
};

}  // namespace KorvaneHelper
