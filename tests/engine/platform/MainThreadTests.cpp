// The main thread's queue: posts from several threads run on the main thread at the next
// drain, each thread's in order; a post made during a drain waits a frame; nothing runs inside
// post(); a reset drops what is left; a throwing function does not stop the rest.
#include "engine/platform/services/MainThread.h"

#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace platform_tests {
namespace {

using engine::MainThread;

class MainThreadTest : public PlatformTest {};

TEST_F(MainThreadTest, PostsFromSeveralThreadsRunOnTheMainThreadAtTheNextDrainEachThreadsInOrder) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;  // (thread, index), written on the main thread only
    bool offMain = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ran, &offMain, mainId] {
            for (int i = 0; i < kPosts; ++i) {
                MainThread::post([t, i, &ran, &offMain, mainId] {
                    if (std::this_thread::get_id() != mainId) offMain = true;
                    ran.emplace_back(t, i);
                });
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
    EXPECT_EQ(MainThread::pending(), static_cast<size_t>(kThreads * kPosts));

    frame();
    EXPECT_FALSE(offMain);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPosts)) << "all ran in the one drain";
    std::map<int, int> next;
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        next[t] = i + 1;
    }
}

TEST_F(MainThreadTest, APostMadeDuringADrainRunsInTheNextFrameAndNoneRunsInsidePost) {
    std::vector<std::string> ran;
    MainThread::post([&ran] {
        ran.push_back("first");
        MainThread::post([&ran] { ran.push_back("posted by first"); });
        EXPECT_EQ(ran.size(), 1u) << "not run inside post";
    });
    MainThread::post([&ran] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());

    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
    frame();
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(MainThreadTest, AResetDropsWhatIsQueuedAndTheRestOfARunningDrain) {
    std::vector<std::string> ran;
    MainThread::post([&ran] { ran.push_back("dropped"); });
    engine::Runtime::instance().reset();
    frame();
    EXPECT_TRUE(ran.empty());

    // After a reset the queue hooks itself in again on the next post.
    MainThread::post([&ran] {
        ran.push_back("resets");
        engine::Runtime::instance().reset();
    });
    MainThread::post([&ran] { ran.push_back("after the reset"); });
    MainThread::drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"resets"}));
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"resets"}));

    MainThread::post([&ran] { ran.push_back("hooked again"); });
    frame();
    EXPECT_EQ(ran.back(), "hooked again");
}

TEST_F(MainThreadTest, AThrowingFunctionIsLoggedAndTheNextOnesStillRun) {
    bool after = false;
    MainThread::post([] { throw std::runtime_error("posted failure"); });
    MainThread::post([&after] { after = true; });
    frame();
    EXPECT_TRUE(after);
    EXPECT_FALSE(logsOf(engine::LogType::Exception).empty());
}

}  // namespace
}  // namespace platform_tests
