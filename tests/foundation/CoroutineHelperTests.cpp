/*
 * Checks the routines that change a value over time: value and position tweens, ping-pongs, fades,
 * shakes, progress timers and wall-clock countdowns, and then how routines are started, stopped
 * and disposed of. A routine takes its first step inside the call that starts it, so warmUp() runs
 * a frame beforehand to set the frame time and resets the counter. From there step() numbers the
 * frames, and recorder() stores what a tween reports in each. Routines run either on the host
 * component or on a separate caller; the last tests depend on which of the two owns them.
 */
#include "foundation/CoroutineHelper.h"
#include "foundation/DateTime.h"
#include "foundation/MinMax.h"
#include "foundation/TimeHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::Color;
using engine::LogType;
using engine::Vector3;
using KorvaneHelper::CoroutineHelper;
using KorvaneHelper::DateTime;
using KorvaneHelper::fMinMax;
using KorvaneHelper::TimeHelper;
using ChangeType = CoroutineHelper::ChangeType;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A component with its own routines, standing in for a screen or a car.
class Caller : public engine::Component {};

// Stands in for a sprite renderer: something with a colour that is not a UI image.
class FakeSprite : public engine::Component {
public:
    const Color& color() const { return m_color; }
    void setColor(const Color& color) { m_color = color; }

private:
    Color m_color = Color::white();
};

// One report of a value tween: the frame it came in (0: inside the starting call).
struct Report {
    int frame;
    float value;
    bool isEnd;
    // Floats are compared exactly. Most expected values are binary fractions such as 2.5, and the
    // others repeat the tween's own arithmetic or are the destination itself.
    friend bool operator==(const Report&, const Report&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Report& r) {
        return os << "{frame " << r.frame << ", " << r.value << (r.isEnd ? ", end}" : "}");
    }
};

// Provides two places to run routines: the host, reached directly through m_host, and an unrelated
// component, so that tests can tell where a routine lives.
class CoroutineHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        m_host = engine::GameObject::create("CoroutineHelper")->addComponent<CoroutineHelper>();
        m_caller = engine::GameObject::create("Caller")->addComponent<Caller>();
    }

    // Steps a frame and counts it, so reports know which frame they came in.
    void step(float dt = 0.25f) {
        // Counted before the frame runs, so a report made inside the first step carries frame 1
        // and one made by the starting call carries 0.
        ++m_frame;
        frame(dt);
    }
    void steps(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) step(dt);
    }
    // Frames before a tween starts, so that its first step sees a frame time of `dt`.
    void warmUp(float dt = 0.25f) {
        // Uses frame() directly and then resets the count, so a loop over cases can call it again
        // and have each tween start at frame 0.
        frame(dt);
        m_frame = 0;
    }

    CoroutineHelper::ValueCallback recorder() {
        // Reads m_frame when the report arrives, not when the callback is built. It appends to
        // m_reports, which a test looping over cases has to clear itself.
        return [this](float value, bool isEnd) { m_reports.push_back({m_frame, value, isEnd}); };
    }
    std::vector<float> reportedValues() const {
        std::vector<float> values;
        for (const Report& r : m_reports) values.push_back(r.value);
        return values;
    }
    int endReports() const {
        int n = 0;
        for (const Report& r : m_reports) n += r.isEnd ? 1 : 0;
        return n;
    }

    CoroutineHelper* m_host = nullptr;
    Caller* m_caller = nullptr;
    int m_frame = 0;
    std::vector<Report> m_reports;
};

// ---------------------------------------------------------------- value tween

struct TweenCase {
    // Goes into the trace, so a failure names its row of the table.
    const char* name;
    float start;
    float dest;
    ChangeType changeType;
    // Length of each frame in the case, used both for the warm-up and for the steps.
    float dt;
    std::vector<Report> expected;
};

TEST_F(CoroutineHelperTest, ValueTweenReportsEveryFrameThenEndsExactlyOnce) {
    const auto time = [](float v) { return ChangeType::timeType(v, false); };
    const auto speed = [](float v) { return ChangeType::speedType(v, false); };
    // The starting call already moves by one frame's share: 0.25 s of 1 s from 0 to 10 gives 2.5
    // at frame 0. The destination is reached at frame 3 as an ordinary report, and the end is a
    // separate one a frame later. With a speed, the duration is distance divided by speed, so 10
    // at 5 per second takes 2 s, or eight steps of 1.25. A duration that is zero, negative or not
    // a number, or a speed that gives none, skips straight to a single end report inside the
    // starting call.
    const std::vector<TweenCase> cases = {
        {"time 1 s, 0 to 10", 0, 10, time(1), 0.25f, {{0, 2.5f, false}, {1, 5, false}, {2, 7.5f, false}, {3, 10, false}, {4, 10, true}}},
        {"unscaled time 1 s", 0, 10, ChangeType::timeType(1, true), 0.25f,
         {{0, 2.5f, false}, {1, 5, false}, {2, 7.5f, false}, {3, 10, false}, {4, 10, true}}},
        {"the same built by the host's factory", 0, 10, CoroutineHelper::createTimeType(1, false), 0.25f,
         {{0, 2.5f, false}, {1, 5, false}, {2, 7.5f, false}, {3, 10, false}, {4, 10, true}}},
        {"speed 5 per second over 10 lasts 2 s", 0, 10, speed(5), 0.25f,
         {{0, 1.25f, false}, {1, 2.5f, false}, {2, 3.75f, false}, {3, 5, false}, {4, 6.25f, false}, {5, 7.5f, false},
          {6, 8.75f, false}, {7, 10, false}, {8, 10, true}}},
        {"speed measures the distance downwards too", 10, 0, CoroutineHelper::createSpeedType(20, false), 0.125f,
         {{0, 7.5f, false}, {1, 5, false}, {2, 2.5f, false}, {3, 0, false}, {4, 0, true}}},
        {"a frame longer than the whole tween", 0, 10, time(0.125f), 0.25f, {{0, 10, false}, {1, 10, true}}},
        // 0.7 + 1 × (0.1 − 0.7) is 0.100000024 in single precision; the end is dest itself.
        {"the last value is dest exactly", 0.7f, 0.1f, time(0.5f), 0.25f,
         {{0, 0.7f + 0.5f * (0.1f - 0.7f), false}, {1, 0.1f, false}, {2, 0.1f, true}}},
        {"time 0", 0, 10, time(0), 0.25f, {{0, 10, true}}},
        {"negative time", 0, 10, time(-1), 0.25f, {{0, 10, true}}},
        {"time not a number", 0, 10, time(kNaN), 0.25f, {{0, 10, true}}},
        {"speed with start equal to dest", 3, 3, speed(5), 0.25f, {{0, 3, true}}},
        {"speed 0", 0, 10, speed(0), 0.25f, {{0, 10, true}}},
        {"negative speed", 0, 10, speed(-5), 0.25f, {{0, 10, true}}},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_reports.clear();
        warmUp(c.dt);
        const engine::RoutineHandle h = m_caller->startRoutine(CoroutineHelper::coChangeValue(c.start, c.dest, c.changeType, recorder()));
        // The longest case ends at frame 8; the spare frames would show a second end or a late
        // report.
        steps(12, c.dt);
        EXPECT_EQ(m_reports, c.expected);
        EXPECT_FALSE(h.isRunning());
    }
}

TEST_F(CoroutineHelperTest, PausedGameHoldsScaledTweensAndRunsUnscaledOnes) {
    struct Case {
        bool isUnscaled;
        std::vector<Report> expected;
    };
    // With the clock held, a scaled tween still reports in every frame, repeating the start value.
    // The six reports are the starting call plus five steps.
    const std::vector<Case> cases = {
        {false, {{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}, {4, 0, false}, {5, 0, false}}},
        {true, {{0, 2.5f, false}, {1, 5, false}, {2, 7.5f, false}, {3, 10, false}, {4, 10, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isUnscaled ? "unscaled" : "scaled");
        m_reports.clear();
        // Paused before the warm-up, so that the frame whose length the tween's first step reads
        // is itself a paused one.
        TimeHelper::pause();
        warmUp();
        m_host->changeValue(0, 10, ChangeType::timeType(1, c.isUnscaled), recorder());
        steps(5);
        EXPECT_EQ(m_reports, c.expected);
        TimeHelper::resume();
        // The scaled tween has not finished and would go on reporting into the next case once the
        // game resumes.
        m_host->Dispose();
    }
}

TEST_F(CoroutineHelperTest, PauseInTheMiddleHoldsTheValueUntilResume) {
    warmUp();
    m_host->changeValue(0, 10, ChangeType::timeType(1, false), recorder());  // 2.5
    step();                                                                   // 5
    TimeHelper::pause();
    steps(3);  // 5, 5, 5
    TimeHelper::resume();
    steps(3);  // 7.5, 10, end
    // The three paused frames repeat the 5 instead of being left out, and the tween goes on from
    // there: no time is caught up after the resume.
    EXPECT_EQ(reportedValues(), (std::vector<float>{2.5f, 5, 5, 5, 5, 7.5f, 10, 10}));
    EXPECT_EQ(endReports(), 1);
    EXPECT_TRUE(m_reports.back().isEnd);
}

TEST_F(CoroutineHelperTest, MissingCallbacksAreAssertedAndTheRoutinesStillRun) {
    warmUp();
    const engine::RoutineHandle tween = m_host->changeValue(0, 1, ChangeType::timeType(1, false), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "Invalid changeValue parameter, callback is null"));
    EXPECT_TRUE(tween.isRunning());
    const engine::RoutineHandle pingPong = m_host->pingPongValue(0, 1, ChangeType::timeType(1, false), false, nullptr, nullptr);
    EXPECT_TRUE(logged(LogType::Error, "Invalid pingPongValue parameter, updateCallback is null"));
    EXPECT_TRUE(pingPong.isRunning());
    // The ping-pong needs the most time, two legs of four 0.25 s steps with an end report after
    // each, and 20 frames cover that with room to spare.
    steps(20);
    EXPECT_FALSE(tween.isRunning());
    EXPECT_FALSE(pingPong.isRunning());
    // A null callback is skipped when the time comes to report, not called and caught.
    EXPECT_TRUE(logsOf(LogType::Exception).empty());
}

// ---------------------------------------------------------------- position tween

TEST_F(CoroutineHelperTest, PositionTweenFollowsBothObjectsAndEndsOnTheDestination) {
    engine::GameObject* a = engine::GameObject::create("A");
    engine::GameObject* b = engine::GameObject::create("B");
    b->transform()->setPosition({10, 0, 0});
    struct Pos {
        Vector3 position;
        float t;
        bool isEnd;
    };
    // Filled through a reference by the routine below, so it must outlive that routine's reports.
    std::vector<Pos> reports;
    warmUp();
    m_caller->startRoutine(CoroutineHelper::coChangePosition(
        a, b, ChangeType::timeType(1, false),
        [&reports](const Vector3& p, float t, bool isEnd) { reports.push_back({p, t, isEnd}); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].position, Vector3(2.5f, 0, 0));
    EXPECT_EQ(reports[0].t, 0.25f);
    // Both ends are read again every frame.
    b->transform()->setPosition({10, 4, 0});
    a->transform()->setPosition({2, 0, 0});
    step();
    // Halfway between the moved ends: x is 2 + 0.5 × (10 − 2) = 6 and y is 0.5 × 4 = 2.
    // Interpolating from positions stored at the start would give (5, 0, 0).
    EXPECT_EQ(reports[1].position, Vector3(6, 2, 0));
    EXPECT_EQ(reports[1].t, 0.5f);
    steps(2);
    EXPECT_EQ(reports[3].position, Vector3(10, 4, 0));
    EXPECT_EQ(reports[3].t, 1.0f);
    EXPECT_FALSE(reports[3].isEnd);
    // Moved after t has reached 1 but before the end report, which must therefore read the target
    // once more instead of repeating the last position.
    b->transform()->setPosition({-1, -1, -1});
    steps(3);
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[4].position, Vector3(-1, -1, -1));
    EXPECT_EQ(reports[4].t, 1.0f);
    EXPECT_TRUE(reports[4].isEnd);
}

TEST_F(CoroutineHelperTest, SpeedPositionTweenMeasuresTheDistanceOnceAtTheStart) {
    engine::GameObject* a = engine::GameObject::create("A");
    engine::GameObject* b = engine::GameObject::create("B");
    b->transform()->setPosition({0, 0, 10});
    // Stays at -1 if no end is reported at all, which the check below would show.
    int frameOfEnd = -1;
    warmUp();
    m_caller->startRoutine(CoroutineHelper::coChangePosition(a, b, ChangeType::speedType(5, false),
                                                             [&](const Vector3&, float, bool isEnd) {
                                                                 if (isEnd) frameOfEnd = m_frame;
                                                             }));
    b->transform()->setPosition({0, 0, 100});  // moving it later does not change the duration
    // The distance of 10 at the start gives 10 / 5 = 2 s. Measured again after the move it would
    // be about 20 s, and no end would come within these twelve frames.
    steps(12);
    EXPECT_EQ(frameOfEnd, 8);  // 2 s of 0.25 s frames
}

TEST_F(CoroutineHelperTest, ADestroyedTargetIsReportedNotACrash) {
    engine::GameObject* a = engine::GameObject::create("A");
    engine::GameObject* b = engine::GameObject::create("B");
    warmUp();
    const engine::RoutineHandle h = m_caller->startRoutine(
        CoroutineHelper::coChangePosition(a, b, ChangeType::timeType(1, false), [](const Vector3&, float, bool) {}));
    engine::destroyImmediate(b);
    // The next step reads the position of the destroyed object. The routine stops there, leaving
    // exactly one logged exception, and does not go on failing in later frames.
    step();
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(logsOf(LogType::Exception).size(), 1u);
}

// ---------------------------------------------------------------- ping-pong

TEST_F(CoroutineHelperTest, PingPongRunsTwoCompleteTweensThenCallsTheEndOnce) {
    std::vector<std::string> events;
    warmUp();
    const engine::RoutineHandle h = m_host->pingPongValue(
        1, 1.1f, ChangeType::timeType(0.5f, false), false,
        [&events](float v, bool isEnd) { events.push_back(std::to_string(v) + (isEnd ? " end" : "")); },
        [&events] { events.push_back("done"); });
    steps(20);
    // Each leg of 0.5 s makes two steps and an end report of its own: 1.05, 1.1, end, then 1.05,
    // 1, end. The callback for the whole comes after the second leg's end.
    EXPECT_EQ(events, (std::vector<std::string>{std::to_string(1.05f), std::to_string(1.1f), std::to_string(1.1f) + " end",
                                                std::to_string(1.05f), std::to_string(1.0f), std::to_string(1.0f) + " end",
                                                "done"}));
    EXPECT_FALSE(h.isRunning());
}

TEST_F(CoroutineHelperTest, LoopingPingPongCallsTheEndAfterEveryThereAndBackAndNeverEnds) {
    int ends = 0;
    int legEnds = 0;
    warmUp();
    const engine::RoutineHandle h = m_caller->startRoutine(CoroutineHelper::coPingPongValue(
        m_caller, 0, 1, ChangeType::timeType(0.25f, false), true, [&legEnds](float, bool isEnd) { legEnds += isEnd ? 1 : 0; },
        [&] {
            ++ends;
            // Checked inside the callback, because a count taken after the run could not show that
            // the callback came too early in a round.
            EXPECT_EQ(legEnds, 2 * ends);  // after both legs of this round, never between
        }));
    // The exact length of a round is deliberately not fixed here; 60 frames have to hold at least
    // five.
    steps(60);
    EXPECT_GE(ends, 5);
    EXPECT_TRUE(h.isRunning());
    // Both the loop and its legs run on this component, so stopping its routines leaves nothing to
    // start another leg.
    m_caller->stopAllRoutines();
    const int endsAtStop = ends;
    steps(20);
    EXPECT_EQ(ends, endsAtStop);
}

TEST_F(CoroutineHelperTest, LoopingPingPongOfZeroDurationGivesTheFrameBack) {
    int ends = 0;
    m_host->pingPongValue(0, 1, ChangeType::timeType(0, false), true, [](float, bool) {}, [&ends] { ++ends; });
    // Legs without duration finish at once, so the first complete round fits inside the starting
    // call.
    EXPECT_EQ(ends, 1);
    // One more round per frame: 1 + 5 = 6. If the loop did not wait between rounds it would run on
    // for ever inside the first call and hang the test.
    steps(5);
    EXPECT_EQ(ends, 6);
}

TEST_F(CoroutineHelperTest, PingPongEndsWhenItsComponentIsGone) {
    auto* legs = engine::GameObject::create("Legs")->addComponent<Caller>();
    int ends = 0;
    warmUp();
    // The outer loop runs on the host while its legs run on another component. Destroying that
    // component does not stop the loop by itself; the loop has to notice and finish.
    const engine::RoutineHandle h = m_host->startRoutine(CoroutineHelper::coPingPongValue(
        legs, 0, 1, ChangeType::timeType(0.5f, false), true, [](float, bool) {}, [&ends] { ++ends; }));
    engine::destroyImmediate(legs->gameObject());
    steps(4);
    EXPECT_FALSE(h.isRunning());
    // An interrupted round does not count as complete, so the end callback stays silent.
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(logsOf(LogType::Exception).empty());
}

// ---------------------------------------------------------------- fades

TEST_F(CoroutineHelperTest, FadeInOfAnImageStartsFromAlphaZeroAndKeepsItsColour) {
    auto* image = engine::GameObject::create("Image")->addComponent<engine::Image>();
    // The alpha of 0.7 is there to be ignored: a fade in begins at 0, and only the other three
    // channels have to survive.
    image->setColor({0.2f, 0.4f, 0.6f, 0.7f});
    int calls = 0;
    // No frame has run yet, so the first report is the start of the fade itself.
    m_host->fadeIn(image, ChangeType::timeType(1, false), [&calls] { ++calls; });
    EXPECT_EQ(image->color(), Color(0.2f, 0.4f, 0.6f, 0.0f));
    std::vector<float> alphas;
    for (int i = 0; i < 6; ++i) {
        step();
        alphas.push_back(image->color().a);
    }
    // Full alpha is reached on the fourth step. The fifth is the end report, which sets 1 again
    // and calls back, and the sixth shows that nothing changes any more.
    EXPECT_EQ(alphas, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 1}));
    EXPECT_EQ(image->color(), Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelperTest, FadeOutOfASpriteGoesFromOneToZeroAndCallsBackAfterTheEnd) {
    auto* sprite = engine::GameObject::create("Sprite")->addComponent<FakeSprite>();
    sprite->setColor({1, 0.5f, 0.25f, 0.3f});
    std::vector<std::string> events;
    warmUp();
    m_caller->startRoutine(CoroutineHelper::coFadeOut(sprite, ChangeType::timeType(0.5f, true), [&] {
        // Captures the alpha at the time of the call, which proves that the final value is written
        // before the callback runs.
        events.push_back("done at " + std::to_string(sprite->color().a));
    }));
    EXPECT_EQ(sprite->color(), Color(1, 0.5f, 0.25f, 0.5f));  // from 1, whatever the alpha was
    steps(4);
    EXPECT_EQ(sprite->color(), Color(1, 0.5f, 0.25f, 0.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"done at " + std::to_string(0.0f)}));
}

TEST_F(CoroutineHelperTest, FadeInToOutRisesThenFallsAndCallsBackOnceAtTheEnd) {
    auto* sprite = engine::GameObject::create("Sprite")->addComponent<FakeSprite>();
    int calls = 0;
    std::vector<float> alphas;
    warmUp();
    m_host->fadeInToOut(sprite, ChangeType::timeType(0.5f, false), [&] { ++calls; });
    // Reads the alpha before each step, so the value set by the starting call is included. The
    // limit of 12 keeps the loop finite if the callback does not come.
    for (int i = 0; i < 12 && calls == 0; ++i) {
        alphas.push_back(sprite->color().a);
        step();
    }
    ASSERT_EQ(calls, 1);
    // Up to 1 and down to 0, in steps of one frame's share.
    EXPECT_EQ(alphas.front(), 0.5f);
    EXPECT_NE(std::find(alphas.begin(), alphas.end(), 1.0f), alphas.end());
    EXPECT_EQ(sprite->color().a, 0.0f);
    const auto top = std::find(alphas.begin(), alphas.end(), 1.0f);
    // Sorted up to and including the first 1, then sorted downwards from it. Equal neighbours
    // pass, which matters because the end report of the first half repeats the peak.
    EXPECT_TRUE(std::is_sorted(alphas.begin(), top + 1));
    EXPECT_TRUE(std::is_sorted(top, alphas.end(), std::greater<float>()));
    steps(8);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelperTest, EmptyListsOfSpritesCallBackAtOnceAndOfImagesAfterTheDuration) {
    int spriteCalls = 0;
    int imageCalls = 0;
    warmUp();
    // The two kinds differ with nothing to fade: an empty list of sprites skips the wait, while an
    // empty list of images still takes its 0.5 s. Code that relies on the callback's timing
    // depends on this.
    m_host->fadeIn(std::vector<FakeSprite*>{}, ChangeType::timeType(0.5f, false), [&] { ++spriteCalls; });
    m_host->fadeOut(std::vector<engine::Image*>{}, ChangeType::timeType(0.5f, false), [&] { ++imageCalls; });
    EXPECT_EQ(spriteCalls, 1);
    EXPECT_EQ(imageCalls, 0);
    steps(1);
    EXPECT_EQ(imageCalls, 0);
    steps(1);  // 0.5 s: the inner tween ends and the fade calls back in the same frame
    EXPECT_EQ(imageCalls, 1);
    steps(3);
    EXPECT_EQ(imageCalls, 1);
    EXPECT_EQ(spriteCalls, 1);
}

TEST_F(CoroutineHelperTest, ListFadesSetEveryMemberAndKeepEachOnesColour) {
    auto* red = engine::GameObject::create("Red")->addComponent<FakeSprite>();
    auto* gone = engine::GameObject::create("Gone")->addComponent<FakeSprite>();
    auto* blue = engine::GameObject::create("Blue")->addComponent<FakeSprite>();
    red->setColor({1, 0, 0, 1});
    blue->setColor({0, 0, 1, 0.2f});
    auto* i1 = engine::GameObject::create("I1")->addComponent<engine::Image>();
    auto* i2 = engine::GameObject::create("I2")->addComponent<engine::Image>();
    i1->setColor({0.5f, 0.5f, 0, 1});
    i2->setColor({0, 0.5f, 0.5f, 1});
    int calls = 0;
    warmUp();
    // Members start from alpha 1 whatever they had: blue's 0.2 becomes 0.75 after the first
    // quarter, the same as red.
    m_host->fadeOut(std::vector<FakeSprite*>{red, gone, blue}, ChangeType::timeType(1, false), [&] { ++calls; });
    m_host->fadeIn(std::vector<engine::Image*>{i1, i2}, ChangeType::timeType(1, false), [&] { ++calls; });
    EXPECT_EQ(red->color(), Color(1, 0, 0, 0.75f));
    EXPECT_EQ(blue->color(), Color(0, 0, 1, 0.75f));
    EXPECT_EQ(i1->color(), Color(0.5f, 0.5f, 0, 0.25f));
    EXPECT_EQ(i2->color(), Color(0, 0.5f, 0.5f, 0.25f));
    // A member's colour changed on the way is kept; a member that is gone is skipped.
    red->setColor({0, 1, 0, 0.75f});
    engine::destroyImmediate(gone->gameObject());
    steps(8);
    // The green set during the fade survives, so red, green and blue are read from the member at
    // each step, not stored at the start. The alpha is still the fade's own.
    EXPECT_EQ(red->color(), Color(0, 1, 0, 0));
    EXPECT_EQ(blue->color(), Color(0, 0, 1, 0));
    EXPECT_EQ(i1->color(), Color(0.5f, 0.5f, 0, 1));
    EXPECT_EQ(i2->color(), Color(0, 0.5f, 0.5f, 1));
    // Both fades share the counter, so 2 means one callback each, even though a member of the
    // first list was destroyed.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(logsOf(LogType::Exception).empty());
}

TEST_F(CoroutineHelperTest, PlainValueFadesGoToOneOrZero) {
    struct Case {
        bool isIn;
        std::vector<float> expected;
    };
    // The full duration is spent on the remaining distance: from 0.5 to 1 in 1 s is 0.125 per
    // frame, not 0.25. The repeated last value is the end report.
    const std::vector<Case> cases = {
        {true, {0.625f, 0.75f, 0.875f, 1, 1}},
        {false, {0.375f, 0.25f, 0.125f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isIn ? "in" : "out");
        m_reports.clear();
        warmUp();
        const ChangeType type = ChangeType::timeType(1, false);
        const engine::RoutineHandle h = m_caller->startRoutine(c.isIn ? CoroutineHelper::coFadeIn(0.5f, type, recorder())
                                                                      : CoroutineHelper::coFadeOut(0.5f, type, recorder()));
        steps(6);
        EXPECT_EQ(reportedValues(), c.expected);
        EXPECT_EQ(endReports(), 1);
        EXPECT_FALSE(h.isRunning());
    }
    // Without a callback the fade only takes its time.
    const engine::RoutineHandle h = m_caller->startRoutine(CoroutineHelper::coFadeIn(0, ChangeType::timeType(0.5f, false), nullptr));
    // Half a second is two steps, so it has to be running now and finished well within the four
    // that follow.
    EXPECT_TRUE(h.isRunning());
    steps(4);
    EXPECT_FALSE(h.isRunning());
}

// ---------------------------------------------------------------- shakes and progress timers

TEST_F(CoroutineHelperTest, ShakeWithoutSwingsOnlyWaitsItsDelay) {
    int reports = 0;
    warmUp();
    const engine::RoutineHandle h = m_caller->startRoutine(
        CoroutineHelper::coRattling(fMinMax(-5, 5), fMinMax(10, 20), 0.5f, 0, 0.5f, [&reports](float) { ++reports; }));
    step();
    EXPECT_TRUE(h.isRunning());
    step();
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(reports, 0);
}

TEST_F(CoroutineHelperTest, ShakeAlternatesBetweenTheRangesFromWhereEachSwingEnded) {
    std::vector<float> angles;
    warmUp();
    // The ranges do not overlap, so an end value shows clearly which of them it was drawn from.
    const fMinMax first(10, 20);
    const fMinMax second(-20, -10);
    const engine::RoutineHandle h = m_caller->startRoutine(
        CoroutineHelper::coRattling(first, second, 0.5f, 4, 0, [&angles](float a) { angles.push_back(a); }));
    steps(30);
    EXPECT_FALSE(h.isRunning());
    // Two reports a swing (0.5 s of 0.25 s frames): halfway, then the swing's end.
    ASSERT_EQ(angles.size(), 8u);
    // End of the previous swing, which the next one must start from.
    float from = 0;
    for (size_t swing = 0; swing < 4; ++swing) {
        SCOPED_TRACE(swing);
        const float half = angles[2 * swing];
        const float end = angles[2 * swing + 1];
        // The shake starts inside the first range, so swing 0 heads for the second, swing 1 for
        // the first, and so on in turn.
        EXPECT_TRUE((swing % 2 == 0 ? second : first).isIn(end));
        // The start is not reported, so it is worked out from the halfway value: half = (start +
        // end) / 2. With a half of -2 and an end of -16, the start was 12. The rounding in this
        // sum is why the checks below allow 1e-4.
        const float start = 2 * half - end;
        if (swing == 0) {
            EXPECT_TRUE(first.isIn(start) || std::fabs(start - first.clamp(start)) < 1e-4f);
        } else {
            EXPECT_NEAR(start, from, 1e-4f);
        }
        from = end;
    }
    // The caller's ranges are its own.
    EXPECT_EQ(first.min, 10);
    EXPECT_EQ(second.min, -20);
}

TEST_F(CoroutineHelperTest, OneSwingEndsExactlyOnItsDestinationAndZeroTimeReportsNothing) {
    std::vector<float> angles;
    warmUp();
    m_caller->startRoutine(CoroutineHelper::coRattling(0.7f, 0.1f, 0.5f, [&angles](float a) { angles.push_back(a); }));
    steps(4);
    // A swing has no separate end report, so 0.5 s gives two values, and the last must be the
    // destination itself and not the rounded result of the interpolation.
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_EQ(angles.back(), 0.1f);
    angles.clear();
    const engine::RoutineHandle h =
        m_caller->startRoutine(CoroutineHelper::coRattling(0.0f, 1.0f, 0.0f, [&angles](float a) { angles.push_back(a); }));
    // With no time to swing in, the routine is over when the starting call returns, without even
    // reporting its destination.
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(angles.empty());
}

TEST_F(CoroutineHelperTest, ProgressTimersReportUpToExactlyOne) {
    struct Case {
        const char* name;
        float updateTime;
        bool unscaled;
        bool paused;
        std::vector<float> expected;
    };
    // Progress is elapsed time over duration, held at 1: with 0.6 s the third frame reaches 0.75 s
    // and would give 1.25. The 1 is reported once, with no end report after it, and a duration of
    // zero or less reports nothing.
    const std::vector<Case> cases = {
        {"1 s of smoothed time", 1, false, false, {0.25f, 0.5f, 0.75f, 1}},
        {"a duration that frames do not divide", 0.6f, false, false, {0.25f / 0.6f, 0.5f / 0.6f, 1}},
        {"unscaled time runs during a pause", 1, true, true, {0.25f, 0.5f, 0.75f, 1}},
        {"0 s", 0, false, false, {}},
        {"0 s unscaled", 0, true, false, {}},
        {"negative", -1, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the warm-up, so the frame time that the first step sees already belongs to
        // the pause.
        if (c.paused) TimeHelper::pause();
        warmUp();
        warmUp();  // the smoothed frame time settles on the frame time
        std::vector<float> progress;
        const auto record = [&progress](float p) { progress.push_back(p); };
        const engine::RoutineHandle h = m_caller->startRoutine(c.unscaled ? CoroutineHelper::coUpdateUnscaledTime(c.updateTime, record)
                                                                          : CoroutineHelper::coUpdateTime(c.updateTime, record));
        steps(8);
        EXPECT_EQ(progress, c.expected);
        EXPECT_FALSE(h.isRunning());
        if (c.paused) TimeHelper::resume();
    }
}

// ---------------------------------------------------------------- countdown

class CountdownTest : public CoroutineHelperTest {
protected:
    void SetUp() override {
        CoroutineHelperTest::SetUp();
        m_clock = std::make_shared<engine::FakeClock>(DateTime(2024, 3, 5, 10, 0, 0).ticks());
        engine::Clock::setSource(m_clock);
        warmUp();
    }
    // A frame in which the wall clock moves on with real time.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first, so a count made in this frame already reflects the frame's
            // own quarter second.
            m_clock->advanceSeconds(0.25);
            step();
        }
    }
    // Measured from the clock's present moment; a negative argument gives a moment already past.
    DateTime inSeconds(double s) const {
        return DateTime(m_clock->localNowTicks() + static_cast<int64_t>(s * static_cast<double>(DateTime::kTicksPerSecond)));
    }

    struct Count {
        int frame;
        bool isEnd;
        int32_t remain;
        // Compares frame, flag and seconds together, so a right count in the wrong frame fails.
        friend bool operator==(const Count&, const Count&) = default;
        friend std::ostream& operator<<(std::ostream& os, const Count& c) {
            return os << "{frame " << c.frame << (c.isEnd ? ", end, " : ", ") << c.remain << "}";
        }
    };
    CoroutineHelper::CoolTimeCallback counter() {
        return [this](bool isEnd, int32_t remain) { m_counts.push_back({m_frame, isEnd, remain}); };
    }

    std::shared_ptr<engine::FakeClock> m_clock;
    std::vector<Count> m_counts;
};

TEST_F(CountdownTest, ReportsOnceASecondThenTheEndASecondAfterZero) {
    enum Form { Routine, Ticks, Moment };
    // Three ways to ask for the same countdown: as a routine on the caller, and on the host with
    // either ticks or a DateTime. They must behave alike.
    for (const Form form : {Routine, Ticks, Moment}) {
        SCOPED_TRACE(form);
        m_counts.clear();
        m_frame = 0;
        // Worked out anew in each pass, since the clock has moved on by the 5 s of the previous
        // one.
        const DateTime end = inSeconds(2.5);
        if (form == Routine) m_caller->startRoutine(CoroutineHelper::coUpdateCoolTime(end, counter()));
        if (form == Ticks) m_host->updateCoolTime(end.ticks(), counter());
        if (form == Moment) m_host->updateCoolTime(end, counter());
        tick(20);
        // 2.5 s left reads 2, then 1.5 reads 1 and 0.5 reads 0. The end waits one more second
        // after the 0, so it comes at 3 s, frame 12, not at 2.5 s.
        EXPECT_EQ(m_counts, (std::vector<Count>{{0, false, 2}, {4, false, 1}, {8, false, 0}, {12, true, 0}}));
    }
}

TEST_F(CountdownTest, AMomentAlreadyPastGivesOneCountThenTheEnd) {
    m_caller->startRoutine(CoroutineHelper::coUpdateCoolTime(inSeconds(-3.9), counter()));
    tick(8);
    // The fraction is dropped towards zero, so -3.9 reads -3, not -4. The end still takes its
    // second of waiting and reports 0, not the negative remainder.
    EXPECT_EQ(m_counts, (std::vector<Count>{{0, false, -3}, {4, true, 0}}));
}

TEST_F(CountdownTest, APauseHoldsTheCountButTheSecondsComeFromTheWallClock) {
    m_caller->startRoutine(CoroutineHelper::coUpdateCoolTime(inSeconds(2.5), counter()));
    tick(2);
    TimeHelper::pause();
    tick(4);  // one wall-clock second passes, no game time
    TimeHelper::resume();
    tick(10);
    // The first game second is done at frame 8: two frames before the pause, none during its four,
    // two after. By then 2 s have gone on the wall clock, 0.5 s is left, and the count goes from 2
    // straight to 0.
    EXPECT_EQ(m_counts, (std::vector<Count>{{0, false, 2}, {8, false, 0}, {12, true, 0}}));
}

TEST_F(CountdownTest, NegativeTicksAreAssertedAndCountAsNoMoment) {
    m_host->updateCoolTime(int64_t{-1}, counter());
    EXPECT_TRUE(logged(LogType::Error, "Invalid coolTime -1"));
    tick(8);
    // The negative value is replaced by no remaining time, so the first count is 0 rather than a
    // huge negative number, and the end follows a second later.
    EXPECT_EQ(m_counts, (std::vector<Count>{{0, false, 0}, {4, true, 0}}));
}

TEST_F(CountdownTest, WithoutACallbackItOnlyTakesItsTime) {
    const engine::RoutineHandle h = m_caller->startRoutine(CoroutineHelper::coUpdateCoolTime(inSeconds(1.5), nullptr));
    // 1.5 s is counted as 1, then 0 at frame 4, then the end at frame 8. After seven frames it
    // must still be running, although the moment itself passed at frame 6.
    tick(7);
    EXPECT_TRUE(h.isRunning());
    tick(1);
    EXPECT_FALSE(h.isRunning());
}

// ---------------------------------------------------------------- routine control

engine::Routine coForever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await engine::wait::nextFrame();
    }
}

TEST_F(CoroutineHelperTest, StartAndStopThroughData) {
    int ticks = 0;
    CoroutineHelper::Data data = m_host->start(coForever(&ticks));
    EXPECT_FALSE(data.mono);
    ASSERT_TRUE(data.coroutine.isRunning());
    step();
    // One from the starting call and one from the step.
    EXPECT_EQ(ticks, 2);
    m_host->stop(data);
    EXPECT_EQ(data.coroutine, engine::RoutineHandle{});
    step();
    EXPECT_EQ(ticks, 2);
    // The handle was emptied by the first stop, and a second one must accept that.
    m_host->stop(data);  // nothing left to stop

    CoroutineHelper::Data later;
    later.enumerator = coForever(&ticks);
    m_host->start(later);
    EXPECT_TRUE(later.coroutine.isRunning());
    // Starting takes the routine out of the data and leaves a handle in its place, so the same
    // data cannot start the same routine twice.
    EXPECT_FALSE(later.enumerator.valid());
    later.stop();  // no mono: stopped on the host
    EXPECT_EQ(later.coroutine, engine::RoutineHandle{});
    step();
    // The starting call made the third count; the step after the stop added none.
    EXPECT_EQ(ticks, 3);
}

TEST_F(CoroutineHelperTest, DataStopUsesItsComponentWhileItExists) {
    int ticks = 0;
    CoroutineHelper::Data onCaller;
    onCaller.mono = m_caller;
    onCaller.coroutine = m_caller->startRoutine(coForever(&ticks));
    onCaller.stop();
    EXPECT_EQ(onCaller.coroutine, engine::RoutineHandle{});
    step();
    EXPECT_EQ(ticks, 1);

    // The component is gone: the handle is stopped on the host.
    auto* gone = engine::GameObject::create("Gone")->addComponent<Caller>();
    CoroutineHelper::Data onHost = m_host->start(coForever(&ticks));
    // Names a component that did not start this routine, so when that component dies the routine
    // on the host lives on and still has to be stopped.
    onHost.mono = gone;
    engine::destroyImmediate(gone->gameObject());
    onHost.stop();
    step();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(onHost.coroutine, engine::RoutineHandle{});
}

TEST_F(CoroutineHelperTest, DisposeStopsEveryRoutineOnTheHostAndNoOther) {
    int hostTicks = 0;
    int callerTicks = 0;
    auto* sprite = engine::GameObject::create("Sprite")->addComponent<FakeSprite>();
    int fadeCalls = 0;
    warmUp();
    // The returned data is dropped. The routine keeps running without it, and Dispose has to find
    // it regardless.
    m_host->start(coForever(&hostTicks));
    m_caller->startRoutine(coForever(&callerTicks));
    // Ten seconds, like the fade below, so neither can finish by itself during the test.
    m_host->changeValue(0, 1, ChangeType::timeType(10, false), recorder());
    // The fade runs on the caller; its tween runs on the host.
    const engine::RoutineHandle fade =
        m_caller->startRoutine(CoroutineHelper::coFadeIn(sprite, ChangeType::timeType(10, false), [&] { ++fadeCalls; }));
    // With false nothing is stopped: the host's counter still goes from 1 to 2 in the next step.
    m_host->Dispose(false);
    step();
    EXPECT_EQ(hostTicks, 2);
    const float alpha = sprite->color().a;
    const size_t reports = m_reports.size();

    m_host->Dispose();
    steps(3);
    EXPECT_EQ(hostTicks, 2);
    // One from the start, one from the step after Dispose(false) and three from the steps after
    // the full Dispose.
    EXPECT_EQ(callerTicks, 5);
    EXPECT_EQ(m_reports.size(), reports);
    EXPECT_EQ(sprite->color().a, alpha);
    EXPECT_EQ(engine::Runtime::instance().liveRoutineCount(), 1);  // the caller's own
    // The fade waits for its tween on the host. When the tween is stopped the wait is over, so the
    // fade finishes and calls back with the alpha left where it was, not at 1.
    EXPECT_FALSE(fade.isRunning());
    EXPECT_EQ(fadeCalls, 1);  // the fade saw its tween end
}

TEST_F(CoroutineHelperTest, HostOperationsNeedTheHost) {
    // The fade runs on the caller but needs the host for its tween. With no host it logs the
    // error, gets no tween to wait for and goes on to its callback within the starting call, so
    // whoever waits for the callback is not left hanging.
    engine::destroyImmediate(m_host->gameObject());
    int calls = 0;
    auto* sprite = engine::GameObject::create("Sprite")->addComponent<FakeSprite>();
    m_caller->startRoutine(CoroutineHelper::coFadeIn(sprite, ChangeType::timeType(1, false), [&] { ++calls; }));
    EXPECT_TRUE(logged(LogType::Error, "m_instance is null"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(logsOf(LogType::Exception).empty());
}

}  // namespace
}  // namespace foundation_tests
