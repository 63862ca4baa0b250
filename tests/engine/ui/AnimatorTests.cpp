// The animator: transitions, parameters, events at 0, at the end, over loops and jumps, scaled
// and unscaled time, re-enabling, and a handler destroying its object.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/EngineTest.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Steps an Animator through one small controller and checks its state, clip time, parameters and
// events. registerPopup stores the controller under a name; SetUp then builds an object with a
// CanvasGroup for the curve to move, an EventLog to receive events and the Animator itself. Events
// travel from a clip through EventLog into this list, which outlives each test, so SetUp empties
// it. The tests advance time with frame and frames and compare what was logged.
std::vector<std::string> g_events;

class EventLog : public Component, public IAnimationEventHandler {
public:
    bool destroyOn = false;
    void onAnimationEvent(std::string_view handler, const AnimationEventArg& arg) override {
        std::string s(handler);
        // Only an integer argument is added to the text: Tick with 1 is logged as "Tick(1)", End
        // without one as "End".
        if (auto* i = std::get_if<int32_t>(&arg)) s += "(" + std::to_string(*i) + ")";
        g_events.push_back(s);
        // The event is recorded before the object is destroyed, and this happens while the
        // animator is still delivering it.
        if (destroyOn && handler == "End") destroy(gameObject());
    }
};

std::shared_ptr<AnimationClip> clip(std::string name, float length, bool loop, std::vector<AnimationEvent> events) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    c->events = std::move(events);
    // Alpha rises evenly from 0 to 1 over the clip, so within one pass it equals the normalised
    // time.
    c->curves.push_back({"", AnimatedProperty::Alpha, {{0, 0}, {length, 1}}});
    return c;
}

// Idle (loop, 1 s, "Tick" at 0 and 0.5) -> Show on the trigger "Show"; Show (0.5 s, "End" at
// 0.5) -> Idle at its end; any state -> Hidden when "Hide" is true.
void registerPopup() {
    AnimatorControllers::add("UI/Popup", [] {
        auto c = std::make_shared<AnimatorController>();
        c->addParameter("Show", AnimatorParameterType::Trigger);
        c->addParameter("Hide", AnimatorParameterType::Bool);
        c->addParameter("Level", AnimatorParameterType::Int, 2);
        // Transitions name their target by index in the order of these addState calls: 0 Idle, 1
        // Show, 2 Hidden. Reordering them would redirect the transitions below.
        c->addState("Idle", clip("IdleClip", 1.0f, true, {{0.0f, "Tick", int32_t(0)}, {0.5f, "Tick", int32_t(1)}}));
        c->addState("Show", clip("ShowClip", 0.5f, false, {{0.5f, "End"}}));
        c->addState("Hidden", clip("HiddenClip", 1.0f, false, {}));
        c->states()[0].addTransition(1).conditions.push_back({AnimatorCondition::Mode::If, "Show"});
        auto& back = c->states()[1].addTransition(0);
        back.hasExitTime = true;
        // Exit time is in clip lengths, so 1.0 means 0.5 s into Show. With no condition added,
        // reaching it is enough to leave.
        back.exitTime = 1.0f;
        c->addAnyStateTransition(2).conditions.push_back({AnimatorCondition::Mode::If, "Hide"});
        return c;
    });
}

class AnimatorTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
        registerPopup();
        go = GameObject::create("Popup");
        group = go->addComponent<CanvasGroup>();
        log = go->addComponent<EventLog>();
        animator = go->addComponent<Animator>();
        // The controller is looked up by name, so registerPopup has to run first.
        ASSERT_TRUE(animator->setController("UI/Popup"));
    }
    GameObject* go = nullptr;
    CanvasGroup* group = nullptr;
    EventLog* log = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, EventsAtZeroOverLoopsAndTheCurveFollowsTime) {
    frame(0.25f);  // enters Idle at 0, then 0.25
    EXPECT_EQ(g_events, (std::vector<std::string>{"Tick(0)"}));
    EXPECT_NEAR(group->alpha(), 0.25f, 1e-5);
    frames(4, 0.25f);  // 0.25 -> 1.25: 0.5, the next pass's 0
    EXPECT_EQ(g_events, (std::vector<std::string>{"Tick(0)", "Tick(1)", "Tick(0)"}));
    EXPECT_NEAR(group->alpha(), 0.25f, 1e-5);
    EXPECT_TRUE(animator->currentStateInfo().isName("Idle"));
    // Normalised time keeps counting passes, 0.25 + 4 * 0.25 = 1.25, while the curve wraps and
    // reads 0.25 again.
    EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 1.25f, 1e-5);
}

TEST_F(AnimatorTest, TriggerTransitionEndEventAndExitTimeBack) {
    frame(0.1f);
    animator->setTrigger("Show");
    frame(0.1f);
    EXPECT_TRUE(animator->currentStateInfo().isName("Show"));
    EXPECT_FALSE(animator->getBool("Show"));  // consumed
    g_events.clear();
    // Two steps of 0.25 s cover Show's whole 0.5 s, which fires End and reaches the exit time in
    // the same frame.
    frames(2, 0.25f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"End", "Tick(0)"}));  // back to Idle at its exit time, entered at 0
    EXPECT_TRUE(animator->currentStateInfo().isName("Idle"));
}

TEST_F(AnimatorTest, PlayFromNormalisedOneStillEndsAndAnyStateNeverReentersItself) {
    // Starting at the very end must not skip the event placed there; it fires inside play, before
    // any frame.
    animator->play("Show", 0, 1.0f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"End"}));
    animator->setBool("Hide", true);
    frame(0.1f);
    EXPECT_TRUE(animator->currentStateInfo().isName("Hidden"));
    frame(0.1f);
    frame(0.1f);
    // The frame that enters Hidden leaves it at 0, and the two after it add 0.1 each. Re-entering
    // through the any-state transition would keep it at 0, as Hide stays true.
    EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 0.2f, 1e-5);  // not restarted every frame
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesScaledButNotUnscaled) {
    frame(0.1f);
    Time::setTimeScale(0.0f);
    frame(0.2f);
    EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 0.1f, 1e-5);
    animator->updateMode = Animator::UpdateMode::UnscaledTime;
    frame(0.2f);
    EXPECT_NEAR(animator->currentStateInfo().normalizedTime, 0.3f, 1e-5);
    Time::setTimeScale(1.0f);
}

TEST_F(AnimatorTest, ReenablingGoesBackToDefaultsUnlessToldToKeepThem) {
    frame(0.1f);
    animator->setInteger("Level", 7);
    animator->setTrigger("Show");
    frame(0.1f);
    animator->setEnabled(false);
    // Both the parameters and the state are reset: Level returns from 7 to its default 2, and the
    // animator, which was in Show, starts again in Idle.
    animator->setEnabled(true);
    EXPECT_EQ(animator->getInteger("Level"), 2);
    frame(0.1f);
    EXPECT_TRUE(animator->currentStateInfo().isName("Idle"));

    animator->keepStateOnDisable = true;
    animator->setInteger("Level", 7);
    animator->setEnabled(false);
    animator->setEnabled(true);
    EXPECT_EQ(animator->getInteger("Level"), 7);
}

TEST_F(AnimatorTest, UnknownParameterWarnsAndReadsZeroAndClipsByName) {
    EXPECT_EQ(animator->getFloat("Nope"), 0.0f);
    animator->setBool("Nope", true);
    // One warning comes from the read and one from the write. The lookups of missing names follow
    // after the count, so nothing they log can change it.
    EXPECT_EQ(logsOf(LogType::Warning).size(), 2u);
    ASSERT_NE(animator->clip("ShowClip"), nullptr);
    EXPECT_FLOAT_EQ(animator->clip("ShowClip")->length, 0.5f);
    EXPECT_EQ(animator->clip("Missing"), nullptr);
    EXPECT_FALSE(animator->setController("UI/Missing"));
}

TEST_F(AnimatorTest, AHandlerDestroyingItsObjectIsSafe) {
    log->destroyOn = true;
    animator->play("Show", 0, 0.0f);
    // End is due in the second frame, at 0.5 s; the third runs with the object gone. The fixture's
    // pointers dangle by then, so the checks use only the name lookup and the event list.
    frames(3, 0.25f);
    EXPECT_EQ(GameObject::find("Popup"), nullptr);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "End"), 1);
}

}  // namespace
