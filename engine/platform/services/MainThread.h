#pragma once
// The main thread's queue: any thread posts a function, and the main thread runs the queue at
// the start of each frame (the first hook of the input phase), in post order. A post made while
// the queue runs waits for the next frame; nothing runs inside post(); Runtime::reset() drops
// whatever is still queued, also the rest of a queue that is running.
//
//   std::thread([] { auto bytes = readFile(); engine::MainThread::post([bytes] { use(bytes); }); }).detach();
//
// Every notice of a platform stand-in reaches game code this way. install() (main thread)
// hooks the drain into the frame; the services call it when they are made, and post() from
// the main thread does it too.

#include <cstdint>
#include <functional>
#include <thread>

namespace engine {

class MainThread {
public:
    MainThread() = delete;

    // Queues `fn` for the main thread's next drain. Any thread; an empty function is ignored.
    static void post(std::function<void()> fn);
    // Hooks the drain into the frame (once per runtime) and takes the calling thread as the
    // main thread. Main thread only.
    static void install();
    // Runs what was queued before this call, in post order; exceptions are logged. Main thread
    // only; called by the frame hook.
    static void drain();
    // Whether the calling thread is the one that installed the queue.
    static bool isMainThread();
    // Functions queued and not yet run.
    static size_t pending();
};

}  // namespace engine
