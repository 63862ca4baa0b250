// Recycled routine frames: a routine's frame goes back to its size class when the routine ends
// or is stopped, and the next routine of that size takes it instead of a new allocation; frames
// of different sizes stay apart, and a routine's locals are its own in a reused frame.
#include "engine/core/RoutineFrames.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineTest.h"

#include <array>
#include <cstdint>
#include <set>

using namespace engine;

namespace {

class Host : public Component {};

Routine small(int* out, int value) {
    *out = value;
    co_await wait::nextFrame();
    *out = value + 1;
}

Routine large(int* out) {
    std::array<int, 300> buffer{};
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<int>(i);
    co_await wait::nextFrame();
    *out = buffer[299];
}

class RoutineFramesTest : public testing_support::EngineTest {};

TEST_F(RoutineFramesTest, AnEndedRoutinesFrameIsTakenByTheNextOfItsSize) {
    Host* host = GameObject::create("host")->addComponent<Host>();
    int a = 0;
    RoutineHandle h = host->startRoutine(small(&a, 10));
    frame();
    frame();
    EXPECT_EQ(a, 11);
    const size_t kept = routine_frames::keptCount();
    EXPECT_GE(kept, 1u) << "the ended routine's frame waits in its list";
    host->startRoutine(small(&a, 20));
    EXPECT_EQ(routine_frames::keptCount(), kept - 1) << "taken again";
    EXPECT_EQ(a, 20);
    // Stopped mid-way: the frame goes back all the same.
    host->stopAllRoutines();
    frame();
    EXPECT_EQ(routine_frames::keptCount(), kept);
    (void)h;
}

TEST_F(RoutineFramesTest, FramesOfAnotherSizeAreNotShared) {
    Host* host = GameObject::create("host")->addComponent<Host>();
    int a = 0;
    int b = 0;
    host->startRoutine(small(&a, 1));
    host->startRoutine(large(&b));
    frame();
    frame();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 299) << "the large routine's locals are intact in its own frame";
    // Many at once and again: the lists hold what was freed and serve it back.
    std::array<int, 40> outs{};
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < outs.size(); ++i) host->startRoutine(small(&outs[i], static_cast<int>(i)));
        frame();
        frame();
        for (size_t i = 0; i < outs.size(); ++i) EXPECT_EQ(outs[i], static_cast<int>(i) + 1);
    }
    EXPECT_LE(routine_frames::keptCount(), routine_frames::kMaxKeptPerClass * (routine_frames::kMaxRecycledSize / routine_frames::kClassSize));
}

TEST(RoutineFrames, ASizeClassHandsOutRoomForTheWholeSizeAndLargeFramesGoToTheHeap) {
    void* p = routine_frames::allocate(100);
    ASSERT_NE(p, nullptr);
    static_cast<char*>(p)[127] = 1;  // the class of 100 is 128 bytes
    routine_frames::release(p, 100);
    void* q = routine_frames::allocate(120);
    EXPECT_EQ(q, p) << "same class";
    routine_frames::release(q, 120);
    void* big = routine_frames::allocate(routine_frames::kMaxRecycledSize + 1);
    ASSERT_NE(big, nullptr);
    const size_t before = routine_frames::keptCount();
    routine_frames::release(big, routine_frames::kMaxRecycledSize + 1);
    EXPECT_EQ(routine_frames::keptCount(), before) << "not kept";
}

}  // namespace
