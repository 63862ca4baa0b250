// The order of lifecycle calls, as one table of scenarios.
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The one log that all Recorders write to. Its order is what the scenarios compare, so hooks of
// different components can be checked against each other.
std::vector<std::string> g_events;

// Logs each lifecycle hook as id.hook, for example "A.awake". The note is written before the
// optional callback runs, so whatever the callback sets off appears after the hook that caused it:
// "A.update", then "B.awake".
class Recorder : public Component {
public:
    // The id tells components apart in the log; scenarios with a single component leave it at "A".
    explicit Recorder(std::string id = "A") : m_id(std::move(id)) {}
    std::function<void(Recorder*)> onAwakeDo;
    // Runs in each update while it is set, so an action meant for one frame only has to clear it.
    std::function<void(Recorder*)> onUpdateDo;

protected:
    void awake() override { note("awake"); if (onAwakeDo) onAwakeDo(this); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); if (onUpdateDo) onUpdateDo(this); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationPause(bool p) override { note(p ? "pause" : "resume"); }
    void onApplicationQuit() override { note("quit"); }

private:
    void note(const char* what) { g_events.push_back(m_id + "." + what); }
    std::string m_id;
};

using Events = std::vector<std::string>;

// One scenario: run is called inside the test body, not when the table is built, and the whole log
// must then equal expected, with nothing missing and nothing extra. A "--" is put in the log by
// run itself, to show which calls came before a certain point and which after.
struct LifecycleCase {
    const char* name;
    std::function<void()> run;
    Events expected;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

// One frame of 0.02 s: exactly one physics step.
void oneFrame() { Runtime::instance().step(0.02f); }

class LifecycleTest : public testing_support::EngineTest, public ::testing::WithParamInterface<LifecycleCase> {
protected:
    // The log is global and outlives each test. It is cleared after the base set-up, so that
    // anything logged up to that point is dropped as well.
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
};

TEST_P(LifecycleTest, CallsHooksInOrder) {
    GetParam().run();
    EXPECT_EQ(g_events, GetParam().expected);
}

const LifecycleCase kCases[] = {
    {"AddToActiveWakesAtOnceAndStartsBeforeFirstStep",
     [] {
         // Awake and enable happen inside addComponent, which is why they stand before the "--".
         // Start waits for the first frame and comes before that frame's fixed step; the second
         // frame has no start.
         GameObject::create("o")->addComponent<Recorder>();
         g_events.push_back("--");
         oneFrame();
         oneFrame();
     },
     {"A.awake", "A.enable", "--", "A.start", "A.fixed", "A.update", "A.late", "A.fixed", "A.update", "A.late"}},
    {"InactiveObjectDefersWakeUntilActivated",
     [] {
         // Created inactive, so neither adding the components nor running a frame logs a thing.
         // Activation then takes the components one by one, awake and enable of A before those of
         // B, while in the frame both starts come before the first fixed step.
         GameObject* go = GameObject::create("o", false);
         go->addComponent<Recorder>("A");
         go->addComponent<Recorder>("B");
         oneFrame();
         g_events.push_back("--");
         go->setActive(true);
         oneFrame();
     },
     {"--", "A.awake", "A.enable", "B.awake", "B.enable", "A.start", "B.start", "A.fixed", "B.fixed", "A.update",
      "B.update", "A.late", "B.late"}},
    {"DisableAndEnableDoNotWakeOrStartAgain",
     [] {
         auto* r = GameObject::create("o")->addComponent<Recorder>();
         oneFrame();
         g_events.clear();
         // The frame spent disabled logs nothing, and enabling again brings onEnable alone: awake
         // and start happen once in a component's life.
         r->setEnabled(false);
         oneFrame();
         r->setEnabled(true);
     },
     {"A.disable", "A.enable"}},
    {"DisabledBeforeFirstFrameStartsOnlyOnceEnabled",
     [] {
         auto* r = GameObject::create("o")->addComponent<Recorder>();
         // Awake has already run by now, but start has not. The frame below must not start a
         // disabled component; start follows in the first frame after it is enabled.
         r->setEnabled(false);
         oneFrame();
         g_events.push_back("--");
         r->setEnabled(true);
         oneFrame();
     },
     {"A.awake", "A.enable", "A.disable", "--", "A.enable", "A.start", "A.fixed", "A.update", "A.late"}},
    {"DestroyIsDeferredToTheEndOfTheFrame",
     [] {
         auto* r = GameObject::create("o")->addComponent<Recorder>();
         oneFrame();
         g_events.clear();
         // The object destroys itself in the middle of its update, yet still gets that frame's
         // lateUpdate. Disable and destroy come after it, and the second frame adds nothing to the
         // log.
         r->onUpdateDo = [](Recorder* self) { destroy(self->gameObject()); };
         oneFrame();
         oneFrame();
     },
     {"A.fixed", "A.update", "A.late", "A.disable", "A.destroy"}},
    {"ComponentAddedDuringUpdateStartsNextFrame",
     [] {
         auto* r = GameObject::create("o")->addComponent<Recorder>();
         oneFrame();
         g_events.clear();
         // Clears itself before adding B, or the second frame would add another one. B wakes at
         // once, inside A's update, but gets no lateUpdate in this frame, because it has not
         // started; its start opens the next frame.
         r->onUpdateDo = [](Recorder* self) {
             self->onUpdateDo = nullptr;
             self->gameObject()->addComponent<Recorder>("B");
         };
         oneFrame();
         oneFrame();
     },
     {"A.fixed", "A.update", "B.awake", "B.enable", "A.late", "B.start", "A.fixed", "B.fixed", "A.update", "B.update",
      "A.late", "B.late"}},
    {"DeactivatingAParentDisablesChildrenParentFirst",
     [] {
         GameObject* parent = GameObject::create("p");
         GameObject* child = GameObject::create("c", parent->transform());
         parent->addComponent<Recorder>("P");
         child->addComponent<Recorder>("C");
         // Drops the awake and enable calls of the set-up, so that only the parent's two changes
         // are compared.
         g_events.clear();
         // Both changes reach the parent's component before the child's; enabling does not run in
         // the reverse order of disabling.
         parent->setActive(false);
         parent->setActive(true);
     },
     {"P.disable", "C.disable", "P.enable", "C.enable"}},
    {"InactiveChildStaysAsleepWhenParentActivates",
     [] {
         GameObject* parent = GameObject::create("p", false);
         // The child is inactive by its own flag, not just through its parent. Activating the
         // parent therefore wakes nothing, and C wakes only when its own object is activated.
         GameObject* child = GameObject::create("c", parent->transform(), false);
         child->addComponent<Recorder>("C");
         parent->setActive(true);
         g_events.push_back("--");
         child->setActive(true);
     },
     {"--", "C.awake", "C.enable"}},
    {"DestroyingANeverActiveObjectCallsNothing",
     [] {
         GameObject* go = GameObject::create("o", false);
         // This component never wakes, so it has no disable or destroy call to receive either:
         // those are for components that have been awake.
         go->addComponent<Recorder>();
         destroy(go);
         oneFrame();
     },
     {}},
    {"DestroyingAParentDestroysChildren",
     [] {
         GameObject* parent = GameObject::create("p");
         GameObject* child = GameObject::create("c", parent->transform());
         parent->addComponent<Recorder>("P");
         child->addComponent<Recorder>("C");
         g_events.clear();
         // Works at once, with no frame needed. All disables come before the first destroy, so in
         // onDisable the other components of the tree have not yet had their onDestroy.
         destroyImmediate(parent);
     },
     {"P.disable", "C.disable", "P.destroy", "C.destroy"}},
    {"DestroyingOneComponentLeavesTheOthers",
     [] {
         GameObject* go = GameObject::create("o");
         auto* a = go->addComponent<Recorder>("A");
         go->addComponent<Recorder>("B");
         oneFrame();
         g_events.clear();
         // Marked before the frame, A still takes part in all of it and is removed at the end. B
         // is on the same object and gets neither a disable nor a destroy.
         destroy(a);
         oneFrame();
     },
     {"A.fixed", "B.fixed", "A.update", "B.update", "A.late", "B.late", "A.disable", "A.destroy"}},
    {"PauseAndQuitReachWokenComponents",
     [] {
         GameObject::create("o")->addComponent<Recorder>();
         // Never woken, so S must not show up in the expected list at all, neither for pause nor
         // for quit.
         GameObject::create("sleeping", false)->addComponent<Recorder>("S");
         g_events.clear();
         Runtime::instance().setApplicationPaused(true);
         Runtime::instance().setApplicationPaused(false);
         // Quitting also takes the objects down: after the quit call, A is disabled and destroyed
         // without a further frame.
         Runtime::instance().quit();
     },
     {"A.pause", "A.resume", "A.quit", "A.disable", "A.destroy"}},
    {"TimeScaleZeroStopsPhysicsStepsOnly",
     [] {
         GameObject::create("o")->addComponent<Recorder>();
         oneFrame();
         g_events.clear();
         // With scaled time standing still no fixed step comes due, so "A.fixed" is missing while
         // update and lateUpdate go on.
         Time::setTimeScale(0.0f);
         oneFrame();
     },
     {"A.update", "A.late"}},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Scenarios, LifecycleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FrameOrderTest : public testing_support::EngineTest {};

TEST_F(FrameOrderTest, PhasesRunInTheDocumentedOrder) {
    std::vector<std::string> order;
    Runtime& rt = Runtime::instance();
    rt.addPhaseHook(FramePhase::Input, [&] { order.push_back("input"); });
    rt.addPhaseHook(FramePhase::FixedStep, [&] { order.push_back("step"); });
    rt.addPhaseHook(FramePhase::Animate, [&] { order.push_back("animate"); });
    rt.addPhaseHook(FramePhase::Layout, [&] { order.push_back("layout"); });
    // Registered before the other Render hook but with order 10 against 0. It has to run second,
    // which shows that the number decides and not the order of registration.
    rt.addPhaseHook(FramePhase::Render, [&] { order.push_back("render-late"); }, 10);
    rt.addPhaseHook(FramePhase::Render, [&] { order.push_back("render"); }, 0);

    // Writes to the same list as the hooks, both from its callbacks and from three endless
    // routines that wait for different points of the frame.
    struct Probe : Component {
        std::vector<std::string>* out = nullptr;
        void fixedUpdate() override { out->push_back("fixedUpdate"); }
        void update() override { out->push_back("update"); }
        void lateUpdate() override { out->push_back("lateUpdate"); }
        void start() override {
            // The list is passed as a parameter, not captured. A coroutine keeps copies of its
            // parameters, but captures stay in the lambda object, which is a temporary here and
            // gone by the time the routine resumes.
            startRoutine([](std::vector<std::string>* o) -> Routine {
                for (;;) {
                    co_await wait::nextFrame();
                    o->push_back("routine");
                }
            }(out));
            startRoutine([](std::vector<std::string>* o) -> Routine {
                for (;;) {
                    co_await wait::fixedStep();
                    o->push_back("afterStep");
                }
            }(out));
            startRoutine([](std::vector<std::string>* o) -> Routine {
                for (;;) {
                    co_await wait::endOfFrame();
                    o->push_back("endOfFrame");
                }
            }(out));
        }
    };
    auto* probe = GameObject::create("probe")->addComponent<Probe>();
    // Must be set before the first frame, since start and the callbacks read it there. Adding the
    // component does not start it yet.
    probe->out = &order;
    frame(0.02f);  // starts the probe: its routines wait from here
    order.clear();
    frame(0.02f);
    // One frame of 0.02 s holds one physics step, so each entry appears once. The step hook falls
    // between fixedUpdate and the routine waiting for the step; the frame routine resumes after
    // update and before the animate hook.
    const std::vector<std::string> expected{"input",  "fixedUpdate", "step",   "afterStep", "update",     "routine",
                                            "animate", "lateUpdate", "layout", "render",    "render-late", "endOfFrame"};
    EXPECT_EQ(order, expected);
}

TEST_F(FrameOrderTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    struct Counter : Component {
        int updates = 0;
        void update() override { ++updates; }
    };
    // The thrower is created first, so the counter's update comes after the exception in the same
    // phase. Two updates show that the exception cost the counter no frame.
    GameObject::create("a")->addComponent<Thrower>();
    auto* counter = GameObject::create("b")->addComponent<Counter>();
    frames(2);
    EXPECT_EQ(counter->updates, 2);
    const auto exceptions = logsOf(LogType::Exception);
    // One entry for each of the two frames: the component goes on being updated after it has
    // thrown. This is an ASSERT because the next line reads the first entry.
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_NE(exceptions[0].find("boom"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(FrameOrderTest, HooksAddedOrRemovedByAHookTakeEffectSafely) {
    Runtime& rt = Runtime::instance();
    std::vector<std::string> calls;
    int added = 0;
    // Captured by reference, so the first hook sees the id assigned further down, before the first
    // frame runs.
    int removable = 0;
    rt.addPhaseHook(FramePhase::Render, [&] {
        calls.push_back("first");
        // Only the first call adds and removes; without this check each frame would add another 64
        // hooks.
        if (added == 0) {
            // Enough hooks to make the list grow while it is being walked.
            for (int i = 0; i < 64; ++i) added = rt.addPhaseHook(FramePhase::Render, [&] { calls.push_back("added"); });
            rt.removePhaseHook(removable);
        }
    });
    removable = rt.addPhaseHook(FramePhase::Render, [&] { calls.push_back("removed"); });
    frame();
    // The 64 new hooks wait for the next frame, while the removal counts at once: the second hook
    // was already in the list when the walk began and is still not called.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    calls.clear();
    frame();
    // The first hook and the 64 added ones, 1 + 64 = 65.
    EXPECT_EQ(calls.size(), 65u);
    EXPECT_EQ(calls.front(), "first");
}

TEST_F(FrameOrderTest, AResetHookMayRegisterAnother) {
    // Reset hooks live for the whole process: keep their state static.
    static int inner = 0;
    // The outer hook runs again at each later reset, so without this flag it would add 32 more
    // hooks every time.
    static bool registered = false;
    Runtime& rt = Runtime::instance();
    rt.addResetHook([] {
        if (!registered) {
            registered = true;
            for (int i = 0; i < 32; ++i) Runtime::instance().addResetHook([] { ++inner; });
        }
    });
    rt.reset();
    rt.reset();
    // The second reset runs all 32 inner hooks. Whether the first one already ran them is left
    // open, hence at least 32 and not an exact number.
    EXPECT_GE(inner, 32);
}

// Moves a child out of its object's tree when that object is being destroyed, as a pooled
// object is given back to its pool.
class HandsBack : public Component {
public:
    Transform* keep = nullptr;
    Transform* shelf = nullptr;

protected:
    void onDisable() override {
        // onDisable also runs when the object is merely switched off, and the child must stay
        // where it is then. Only a pending destroy sends it to the shelf.
        if (!gameObject()->isDestroyPending()) return;
        keep->setParent(shelf);
        keep->gameObject()->setActive(false);
    }
};

// Counts its onDestroy calls, to show whether a component deep in the moved tree was taken down
// with the old parent.
class Counted : public Component {
public:
    int destroys = 0;

protected:
    void onDestroy() override { ++destroys; }
};

TEST_F(FrameOrderTest, AChildMovedOutOfATreeBeingDestroyedLivesOn) {
    GameObject* window = GameObject::create("Window");
    GameObject* shelf = GameObject::create("Shelf");
    GameObject* car = GameObject::create("Car", window->transform());
    GameObject* wheel = GameObject::create("Wheel", car->transform());
    auto* counted = wheel->addComponent<Counted>();
    auto* hands = window->addComponent<HandsBack>();
    hands->keep = car->transform();
    hands->shelf = shelf->transform();
    // Turns false once the object is destroyed, which a raw pointer cannot tell.
    const Ref<GameObject> carRef(car);
    destroy(window);
    frame();
    // An ASSERT, since the lines below use the raw car pointer and must not run if the object is
    // gone.
    ASSERT_TRUE(carRef);
    EXPECT_EQ(car->transform()->parent(), shelf->transform());
    EXPECT_EQ(counted->destroys, 0);
    // HandsBack switched the car off on its way to the shelf. Turning it on again must be enough
    // for the wheel, so the move left the wheel's own state alone.
    car->setActive(true);
    EXPECT_TRUE(wheel->activeInHierarchy());
    // The car now belongs to the shelf in full, so it goes when the shelf goes.
    destroy(shelf);
    frame();
    EXPECT_FALSE(carRef);
}

}  // namespace
