/*
 * Checks when routines, which are coroutines started on a component, run, resume and stop as
 * frames are stepped by hand. A parameterised test runs a table of waits at time scales 1 and 0
 * and compares the frame in which each one resumes. The remaining tests start routines on a shared
 * host component, step frames and look at counters or logs that the routines write through
 * pointers. A start call runs the first step at once, so expected counts are one higher than the
 * number of frames stepped. Delayed calls and timed destruction are measured with the same frame
 * steps.
 */
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Adds nothing to Component; it only gives routines an owner, since they are stopped together with
// the object they were started on.
class Host : public Component {};

class RoutineTest : public testing_support::EngineTest {
protected:
    Host* host = nullptr;
    // The base set-up has to come first, because the host object is created in the runtime it
    // prepares.
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::create("host")->addComponent<Host>();
    }
};

// ---- every wait, at time scale 1 and 0 ----

struct WaitCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // GoogleTest accepts there, which rules out spaces.
    const char* name;
    float timeScale;
    // Builds the routine; `flag` is a predicate input the scenario may set, `other` a second
    // routine the waiter may wait for.
    std::function<Routine(bool* flag, RoutineHandle* other)> waiter;
    // Frames (0.125 s each) after the start frame at which the step after the wait has run;
    // -1: never within 12 frames.
    int resumedAfterFrames;
};

// GoogleTest finds this overload by argument lookup and prints the case's name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};


TEST_P(WaitTest, ResumesWhenItsConditionHolds) {
    const WaitCase& c = GetParam();
    Time::setTimeScale(c.timeScale);
    bool flag = false;
    RoutineHandle other;
    // Stands for "not resumed yet" and equals the table's value for "never", so a wait that never
    // ends needs no separate check.
    int resumedAt = -1;
    int frameIndex = 0;
    struct Starter : Component {
        std::function<void()> onStart;
        void start() override { onStart(); }
    };
    // Started from a component's start(), i.e. inside a frame, as game code does.
    auto* starter = GameObject::create("starter")->addComponent<Starter>();
    starter->onStart = [&] {
        // Has to be started before the waiter, because waitOther reads this handle in its first
        // step. It ends after 0.25 s of real time, which is 2 frames of 0.125 s at either time
        // scale.
        other = host->startRoutine([]() -> Routine { co_await wait::realSeconds(0.25f); }());
        // State goes in as parameters rather than captures: a coroutine copies its parameters into
        // its frame, whereas captures stay in the lambda object, which is gone at the end of this
        // statement while the routine is still waiting.
        host->startRoutine([](Routine inner, int* at, int* index) -> Routine {
            // Runs the case's routine as a nested call, so the next line notes the frame index as
            // soon as the wait is over, in that same frame.
            co_await std::move(inner);
            *at = *index;
        }(c.waiter(&flag, &other), &resumedAt, &frameIndex));
    };
    frame();  // frame 0: the routine starts and parks on its wait
    // The routine reads frameIndex through a pointer, so the loop variable must be the outer one.
    // Waits that end inside frame 0 have already set resumedAt, and the loop is then skipped.
    for (frameIndex = 1; frameIndex <= 12 && resumedAt < 0; ++frameIndex) {
        // Set before the third frame runs, so a wait on the flag is expected to resume at index 3.
        if (frameIndex == 3) flag = true;
        frame();
    }
    EXPECT_EQ(resumedAt, c.resumedAfterFrames);
}

Routine waitNext(bool*, RoutineHandle*) { co_await wait::nextFrame(); }
// Half a second at 0.125 s per frame is 4 frames at scale 1. At scale 0 game time stands still and
// the wait never ends.
Routine waitScaled(bool*, RoutineHandle*) { co_await wait::seconds(0.5f); }
Routine waitReal(bool*, RoutineHandle*) { co_await wait::realSeconds(0.5f); }
Routine waitUntil(bool* flag, RoutineHandle*) { co_await wait::until([flag] { return *flag; }); }
Routine waitOther(bool*, RoutineHandle* other) { co_await wait::routine(*other); }
Routine waitEndOfFrame(bool*, RoutineHandle*) { co_await wait::endOfFrame(); }
// At scale 1 the start frame still has fixed steps to run after start(), so the wait ends at index
// 0. At scale 0 no steps run.
Routine waitStep(bool*, RoutineHandle*) { co_await wait::fixedStep(); }

const WaitCase kWaitCases[] = {
    {"NextFrame", 1.0f, waitNext, 1},
    {"NextFrameAtScaleZero", 0.0f, waitNext, 1},
    {"ScaledSeconds", 1.0f, waitScaled, 4},
    {"ScaledSecondsFreezeAtScaleZero", 0.0f, waitScaled, -1},
    {"RealSeconds", 1.0f, waitReal, 4},
    {"RealSecondsAtScaleZero", 0.0f, waitReal, 4},
    {"Until", 1.0f, waitUntil, 3},
    {"UntilAtScaleZero", 0.0f, waitUntil, 3},
    {"OtherRoutineEnds", 1.0f, waitOther, 2},
    {"OtherRoutineEndsAtScaleZero", 0.0f, waitOther, 2},
    {"EndOfFrameIsTheSameFrame", 1.0f, waitEndOfFrame, 0},
    {"EndOfFrameAtScaleZero", 0.0f, waitEndOfFrame, 0},
    {"FixedStepIsTheNextStepEvenInTheSameFrame", 1.0f, waitStep, 0},
    {"FixedStepNeverAtScaleZero", 0.0f, waitStep, -1},
};

INSTANTIATE_TEST_SUITE_P(Waits, WaitTest, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- starting and stopping ----

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    std::vector<int> steps;
    host->startRoutine([](std::vector<int>* s) -> Routine {
        s->push_back(1);
        co_await wait::nextFrame();
        s->push_back(2);
    }(&steps));
    EXPECT_EQ(steps, std::vector<int>{1});
    // One frame is enough to pass the wait, since the part before it already ran inside the start
    // call.
    frame();
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, BuildingARoutineRunsNothingUntilStarted) {
    int steps = 0;
    Routine r = [](int* s) -> Routine {
        ++*s;
        co_return;
    }(&steps);
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(r.valid());
    RoutineHandle h = host->startRoutine(std::move(r));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(h.isRunning());  // ended within its first step
}

// Counts before it waits, so after the start and n frames the count is n + 1. It never returns and
// ends only by being stopped.
Routine coTicker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await wait::nextFrame();
    }
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsItsRoutines) {
    int ticks = 0;
    RoutineHandle h = host->startRoutine(coTicker(&ticks));
    frames(2);
    EXPECT_EQ(ticks, 3);
    host->gameObject()->setActive(false);
    // Checked without a frame in between: switching the object off stops its routines at once, not
    // at the next update.
    EXPECT_FALSE(h.isRunning());
    host->gameObject()->setActive(true);
    frames(2);
    EXPECT_EQ(ticks, 3);  // a stopped routine does not come back

    RoutineHandle h2 = host->startRoutine(coTicker(&ticks));
    destroy(host->gameObject());
    frame();  // it still ticks in the frame of the destroy call, then goes with the object
    EXPECT_FALSE(h2.isRunning());
    EXPECT_EQ(Runtime::instance().liveRoutineCount(), 0);
}

TEST_F(RoutineTest, DeactivatingAParentStopsRoutinesOfChildren) {
    GameObject* child = GameObject::create("child", host->transform());
    int ticks = 0;
    RoutineHandle h = child->addComponent<Host>()->startRoutine(coTicker(&ticks));
    // The child's own active flag stays on; losing its active parent is enough to stop the
    // routine.
    host->gameObject()->setActive(false);
    EXPECT_FALSE(h.isRunning());
}

TEST_F(RoutineTest, DisablingTheComponentKeepsItsRoutinesRunning) {
    int ticks = 0;
    host->startRoutine(coTicker(&ticks));
    // Disabling differs from deactivating the object: the routine goes on and reaches 1 + 2 = 3
    // ticks.
    host->setEnabled(false);
    frames(2);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFailsWithAnError) {
    host->gameObject()->setActive(false);
    int ticks = 0;
    // The start is refused before the first step, so the counter stays 0, the handle is not
    // running and one error is logged.
    RoutineHandle h = host->startRoutine(coTicker(&ticks));
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
}

TEST_F(RoutineTest, StopByHandleOnlyForItsOwnerAndStopAll) {
    int a = 0, b = 0;
    RoutineHandle ha = host->startRoutine(coTicker(&a));
    RoutineHandle hb = host->startRoutine(coTicker(&b));
    auto* stranger = GameObject::create("other")->addComponent<Host>();
    // A component can stop only routines it started itself; a handle owned by another one is left
    // running.
    stranger->stopRoutine(ha);
    EXPECT_TRUE(ha.isRunning());
    host->stopRoutine(ha);
    EXPECT_FALSE(ha.isRunning());
    EXPECT_TRUE(hb.isRunning());
    host->stopAllRoutines();
    EXPECT_FALSE(hb.isRunning());
    frame();
    // Both routines ticked once in their start calls and not again after being stopped, so the sum
    // is 1 + 1.
    EXPECT_EQ(a + b, 2);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
    std::vector<int> steps;
    host->startRoutine([](Host* h, std::vector<int>* s) -> Routine {
        s->push_back(1);
        // A coroutine may not be destroyed while it is executing, so the stop can only take hold
        // once the routine suspends. That is why 2 is still recorded and 3 is not.
        h->stopAllRoutines();
        s->push_back(2);  // the current step still finishes
        co_await wait::nextFrame();
        s->push_back(3);
    }(host, &steps));
    frames(2);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(Runtime::instance().liveRoutineCount(), 0);
}

TEST_F(RoutineTest, AWaiterGoesOnInTheFrameTheAwaitedRoutineEnds) {
    // The waiter runs before the routine it starts and waits for: it must not lose a frame.
    std::vector<std::string> log;
    host->startRoutine([](Host* h, std::vector<std::string>* l) -> Routine {
        // The inner routine is started second and so comes later in start order. A single pass in
        // that order would look at the waiter too early and let it go on only in frame 2.
        RoutineHandle inner = h->startRoutine([](std::vector<std::string>* l2) -> Routine {
            co_await wait::nextFrame();
            l2->push_back("inner ends in frame " + std::to_string(Time::frameCount()));
        }(l));
        co_await wait::routine(inner);
        l->push_back("waiter goes on in frame " + std::to_string(Time::frameCount()));
    }(host, &log));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"inner ends in frame 1", "waiter goes on in frame 1"}));
}

// ---- nesting and exceptions ----

Routine coChild(std::vector<std::string>* log, bool fail) {
    log->push_back("child-begin");
    co_await wait::nextFrame();
    // Tested after the wait, so the exception is thrown while a frame resumes the routine, not
    // inside the start call.
    if (fail) throw std::runtime_error("child failed");
    log->push_back("child-end");
}

TEST_F(RoutineTest, NestedRoutineRunsAsACall) {
    std::vector<std::string> log;
    host->startRoutine([](std::vector<std::string>* l) -> Routine {
        l->push_back("parent-begin");
        // The child's first step runs right here, without a frame passing. When the child ends,
        // the parent goes on in the same frame.
        co_await coChild(l, false);
        l->push_back("parent-end");
    }(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent-begin", "child-begin"}));
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end"}));
}

TEST_F(RoutineTest, ExceptionOfANestedRoutineReachesItsParent) {
    std::vector<std::string> log;
    host->startRoutine([](std::vector<std::string>* l) -> Routine {
        try {
            // The child's exception comes out of this co_await and can be caught like that of a
            // normal call; being handled, it is not logged.
            co_await coChild(l, true);
        } catch (const std::runtime_error& e) {
            l->push_back(std::string("caught ") + e.what());
        }
    }(&log));
    frame();
    EXPECT_EQ(log.back(), "caught child failed");
    EXPECT_TRUE(logsOf(LogType::Exception).empty());
}

TEST_F(RoutineTest, UncaughtExceptionIsLoggedAndOthersGoOn) {
    int ticks = 0;
    host->startRoutine(coTicker(&ticks));
    RoutineHandle failing = host->startRoutine([]() -> Routine {
        co_await wait::nextFrame();
        throw std::runtime_error("routine failed");
    }());
    frames(3);
    EXPECT_FALSE(failing.isRunning());
    // One tick at the start and three in the frames: the failing routine cost the other one
    // nothing.
    EXPECT_EQ(ticks, 4);
    const auto exceptions = logsOf(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("routine failed"), std::string::npos);
}

TEST_F(RoutineTest, StoppingAParentStopsItsNestedRoutine) {
    std::vector<std::string> log;
    RoutineHandle h = host->startRoutine([](std::vector<std::string>* l) -> Routine {
        co_await coChild(l, false);
        l->push_back("parent-end");
    }(&log));
    // Stopped while the child is parked on its wait. Neither child-end nor parent-end may appear,
    // and the live count must return to 0, so the nested frame is not left behind.
    host->stopRoutine(h);
    frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"child-begin"});
    EXPECT_EQ(Runtime::instance().liveRoutineCount(), 0);
}

TEST_F(RoutineTest, WaitOutsideARoutineIsAProgrammingError) {
    // A routine resumed by hand rather than started on a component.
    Routine r = []() -> Routine { co_await wait::nextFrame(); }();
    // release hands the coroutine over to the test, which then has to destroy it itself.
    Routine::Handle h = r.release();
    // With no owning component the wait throws inside the routine. The promise stores the
    // exception, so resume returns normally and the error is read from there.
    h.resume();
    EXPECT_TRUE(h.done());
    EXPECT_TRUE(h.promise().exception != nullptr);
    h.destroy();
}

// ---- delayed calls and timed destruction ----

TEST_F(RoutineTest, InvokeRunsAfterGameSecondsAndCanBeCancelled) {
    int calls = 0;
    host->invoke("a", 0.5f, [&] { ++calls; });
    // Adds 10 rather than 1, so a cancelled call that still ran would show up as 11 instead of 1.
    host->invoke("b", 0.5f, [&] { calls += 10; });
    EXPECT_TRUE(host->isInvoking("a"));
    host->cancelInvoke("b");
    EXPECT_FALSE(host->isInvoking("b"));
    // Three frames make 0.375 s, short of the 0.5 s delay; the fourth reaches it. The call runs
    // once and its name is then no longer pending.
    frames(3);
    EXPECT_EQ(calls, 0);
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(host->isInvoking("a"));
}

TEST_F(RoutineTest, InvokeWaitsWhileTimeScaleIsZero) {
    int calls = 0;
    Time::setTimeScale(0.0f);
    host->invoke("a", 0.25f, [&] { ++calls; });
    // Eight frames are a full second of real time, but no game time passes. After the scale
    // returns to 1, two frames supply the whole 0.25 s.
    frames(8);
    EXPECT_EQ(calls, 0);
    Time::setTimeScale(1.0f);
    frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, TimedDestroyHappensAfterGameSeconds) {
    GameObject* go = GameObject::create("doomed");
    Ref<GameObject> ref(go);
    destroy(go, 0.5f);
    // The object outlives 0.375 s of game time and is gone by the end of the fourth frame, at 0.5
    // s.
    frames(3);
    EXPECT_TRUE(ref);
    frame();
    EXPECT_FALSE(ref);
}

}  // namespace
