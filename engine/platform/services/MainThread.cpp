#include "engine/platform/services/MainThread.h"

#include "engine/core/Runtime.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
    // Bumped by every reset, so a drain that a reset interrupted stops.
    std::atomic<uint64_t> generation{0};
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
    bool hooked = false;          // main thread only
    bool resetHookAdded = false;  // main thread only
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThread::post(std::function<void()> fn) {
    if (!fn) return;
    Queue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        q.items.push_back(std::move(fn));
    }
    if (isMainThread()) install();
}

void MainThread::install() {
    Queue& q = queue();
    q.mainThread = std::this_thread::get_id();
    Runtime& runtime = Runtime::instance();
    if (!q.resetHookAdded) {
        q.resetHookAdded = true;
        // The reset clears every phase hook, so the drain hooks itself in again on next use.
        runtime.addResetHook([] {
            Queue& rq = queue();
            std::lock_guard lock(rq.mutex);
            rq.items.clear();
            rq.generation.fetch_add(1);
            rq.hooked = false;
        });
    }
    if (q.hooked) return;
    q.hooked = true;
    runtime.addPhaseHook(FramePhase::Input, [] { drain(); }, std::numeric_limits<int32_t>::min());
}

void MainThread::drain() {
    Queue& q = queue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.items);
    }
    const uint64_t generation = q.generation.load();
    for (auto& fn : batch) {
        if (q.generation.load() != generation) return;  // a reset dropped the rest
        detail::guarded(fn);
    }
}

bool MainThread::isMainThread() { return queue().mainThread.load() == std::this_thread::get_id(); }

size_t MainThread::pending() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

}  // namespace engine
