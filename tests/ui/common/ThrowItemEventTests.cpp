/*
 * Checks bursts of pooled icons that fly from a reward to a counter's icon, on radial and Bezier
 * paths. The fixture seeds the random numbers, builds the helpers, places both ends and notes how
 * many routines are running. A test then fills an event, calls run() and lets fly() advance the
 * frames, while WatchedEvent keeps a reference to each icon handed out. Results are read from the
 * landing and completion callbacks, the event's counters, the last positions seen and the pool.
 * Several tests end by comparing the running routines with the noted number, to show that a burst
 * leaves none behind.
 */
#include "ui/common/UIGameGetThrowItemEvent.h"

#include "tests/ui/common/GameUITest.h"

#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Pool.h"

#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace game_ui_tests {
namespace {

using engine::Vector3;

// A power of two, so sums of frames are exact: 32 frames are 1 s, 40 are 1.25 s and 128 are 4 s.
constexpr float kDt = 1.0f / 32.0f;

// Remembers every flying object it hands out.
template <class Base>
class WatchedEvent : public Base {
public:
    // Engine references rather than plain pointers, because an icon can be destroyed with its
    // scene while the test still holds it; the reference then reads as null.
    std::vector<engine::Ref<UIGetThrowItemEventObject>> objects;
    KorvaneHelper::Disposable* createEventObject() override {
        KorvaneHelper::Disposable* o = Base::createEventObject();
        // A creation that fails gives null, and the cast keeps it null. The entry is stored all
        // the same, so the list can hold nulls and its readers have to check.
        objects.emplace_back(dynamic_cast<UIGetThrowItemEventObject*>(o));
        return o;
    }
};
using RadialEvent = WatchedEvent<UIGameGetRadialThrowItemEvent>;
using BezierEvent = WatchedEvent<UIGameGetBezierThrowItemEvent>;

class ThrowItemEventTest : public GameUITest {
protected:
    void SetUp() override {
        GameUITest::SetUp();
        // Delays and paths draw on random numbers; a fixed seed makes each run repeat them.
        engine::Random::seed(7);
        kit = engine::Builder("Kit")
                  .with<KorvaneHelper::CoroutineHelper>()
                  .with<GameResourceHelper>()
                  .with<GamePoolHelper>()
                  .build();
        placeEnds();
        // Taken after the kit is built, so routines that the helpers keep running do not count as
        // left over by a burst.
        baseline = engine::RoutineScheduler::instance().liveCount();
    }

    // The reward (start) and the counter's icon (destination) on the main canvas.
    void placeEnds() {
        // Needs the current scene's canvas. After a scene change it has to run again before a new
        // burst, since both ends belonged to the old one.
        engine::GameObject* layer = ui->getMainLastSafeArea();
        ASSERT_NE(layer, nullptr);
        startObject = engine::GameObject::create("Reward", layer->transform());
        startObject->addComponent<engine::RectTransform>()->setSizeDelta({40.0f, 40.0f});
        startObject->transform()->setPosition({10, 10, 0});
        destObject = engine::GameObject::create("CounterIcon", layer->transform());
        destObject->addComponent<engine::RectTransform>()->setSizeDelta({80.0f, 40.0f});
        // 80 x 40 at scale 0.5 appears as 40 x 20, the size toward which the icons grow. Using the
        // unscaled size would make them land twice as large.
        destObject->transform()->setLocalScale({0.5f, 0.5f, 1.0f});
        // From (10, 10) to (13, 14) is 3 across and 4 up, a distance of 5. At a speed of 10 that
        // is 0.5 s of flight.
        destObject->transform()->setPosition({13, 14, 0});
    }

    std::shared_ptr<RadialEvent> radialFromSettings(int32_t iconId = 0) {
        auto e = std::make_shared<RadialEvent>();
        fillRadialThrowItemEvent(*e, GameSettings::RadialGainItemEvent{}, startObject, destObject, iconId);
        return e;
    }

    // Runs frames, keeping each handed-out object's last position and size while it is shown.
    void fly(int frames, const std::vector<engine::Ref<UIGetThrowItemEventObject>>& objects) {
        for (int i = 0; i < frames; ++i) {
            frame(kDt);
            // The list is the event's own and grows during frame() as icons are handed out, so its
            // size is read afresh each time.
            for (size_t k = 0; k < objects.size(); ++k) {
                UIGetThrowItemEventObject* o = objects[k].get();
                // Skips icons that were not created, were destroyed or are hidden again. What
                // remains stored for an icon is its last visible position, which is why an icon
                // has to be seen resting at its destination.
                if (!o || !o->gameObject()->activeInHierarchy()) continue;
                if (lastPositions.size() <= k) lastPositions.resize(k + 1);
                lastPositions[k] = o->transform()->position();
                sizes.push_back(o->getComponent<engine::RectTransform>()->sizeDelta());
            }
        }
    }
    KorvaneHelper::Pool* pool() const {
        // The pool is found by the resource path of the icon's template, so bursts that use the
        // same template share one pool.
        return GamePoolHelper::getInstance()->getPool(GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UIGetThrowItemEventObject)));
    }
    int liveRoutines() const { return engine::RoutineScheduler::instance().liveCount(); }

    engine::GameObject* kit = nullptr;
    engine::GameObject* startObject = nullptr;
    engine::GameObject* destObject = nullptr;
    std::vector<Vector3> lastPositions;
    std::vector<engine::Vector2> sizes;
    int baseline = 0;
};

TEST_F(ThrowItemEventTest, TenRadialFlightsLandInOrderAtTheOldDestinationAndComplete) {
    auto e = radialFromSettings();
    std::vector<std::pair<int32_t, float>> landings;
    float completedAt = -1.0f;
    e->setOneEventEndCallback([&](int32_t count) { landings.push_back({count, engine::Time::time()}); });
    e->setCompleteCallback([&] { completedAt = engine::Time::time(); });
    const float startedAt = engine::Time::time();
    e->run();
    // The destination is read when the burst starts. Moving it now must not bend the flights,
    // which still end at (13, 14).
    destObject->transform()->setPosition({200, 200, 0});  // not followed
    fly(128, e->objects);

    ASSERT_EQ(landings.size(), 10u);
    // The callback gets the running number of landings, counted from 1, not the index of the icon.
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(landings[i].first, i + 1);
    ASSERT_GE(completedAt, 0.0f);
    EXPECT_GE(completedAt, landings.back().second);
    // Completion is noticed by a check made every 0.1 s, so it can trail the last landing by that
    // plus one frame: 0.1 + 0.03125 = 0.13125 s.
    EXPECT_LE(completedAt - landings.back().second, 0.1f + kDt);
    // Delays of 0.1 to 0.3 s, a burst, a wait of 0.5 s and 0.5 s of flight.
    EXPECT_GT(landings.front().second - startedAt, 1.0f);
    ASSERT_EQ(lastPositions.size(), 10u);
    for (const Vector3& p : lastPositions) {
        EXPECT_NEAR(p.x, 13.0f, 1e-3f);
        EXPECT_NEAR(p.y, 14.0f, 1e-3f);
    }
    EXPECT_EQ(liveRoutines(), baseline);
}

TEST_F(ThrowItemEventTest, LandedIconsAreBackInThePoolAtTheirSizeWithTheTemplateIcon) {
    auto e = radialFromSettings(0);
    e->run();
    fly(128, e->objects);
    // Has to hold first: the pool checks below mean something once the last icon has landed.
    ASSERT_EQ(e->completeEventCount(), 10);
    // On the way they grew from 32 x 32 toward the counter icon's scaled 40 x 20.
    bool resized = false;
    for (const engine::Vector2& s : sizes) resized = resized || s != engine::Vector2(32.0f, 32.0f);
    EXPECT_TRUE(resized);
    KorvaneHelper::Pool* p = pool();
    ASSERT_NE(p, nullptr);
    // No icon is still out of the pool.
    EXPECT_EQ(p->popCount(), 0);
    for (const auto& ref : e->objects) {
        UIGetThrowItemEventObject* o = ref.get();
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->gameObject()->activeSelf());
        // The size is put back on return; otherwise the next burst would start with icons already
        // grown to the counter's size.
        EXPECT_EQ(o->getComponent<engine::RectTransform>()->sizeDelta(), engine::Vector2(32.0f, 32.0f));
        // Icon id 0 means no icon of its own, so the template's sprite stays.
        EXPECT_EQ(o->m_icon->sprite(), KorvaneHelper::UIArt::Button);
        EXPECT_FALSE(o->m_text->gameObject()->activeSelf());
    }
}

TEST_F(ThrowItemEventTest, CountZeroCompletesAtOnceWithoutObjects) {
    auto e = radialFromSettings();
    e->setEventCount(0);
    int completes = 0;
    e->setCompleteCallback([&] { ++completes; });
    e->run();
    // No frame has run, so the callback came from within run() itself.
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(e->objects.empty());
    EXPECT_EQ(liveRoutines(), baseline);
}

TEST_F(ThrowItemEventTest, AMissingTemplateEndsEachFlightAndTheBurst) {
    auto e = radialFromSettings();
    // No template has this id, so creating an icon fails for each of the ten flights.
    e->setResourceId(987654);
    int completes = 0;
    int landings = 0;
    e->setCompleteCallback([&] { ++completes; });
    e->setOneEventEndCallback([&](int32_t) { ++landings; });
    e->run();
    fly(32, e->objects);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(landings, 0);
    // Ended and landed are counted apart: a flight that could not start still counts as ended, so
    // the burst can complete, but it does not report a landing.
    EXPECT_EQ(e->endedEventCount(), 10);
    EXPECT_FALSE(logsOf(engine::LogType::Error).empty());
    EXPECT_EQ(liveRoutines(), baseline);
}

TEST_F(ThrowItemEventTest, ASceneChangeMidBurstEndsTheFlightsQuietlyAndThePoolStaysUsable) {
    auto e = radialFromSettings();
    int completes = 0;
    e->setCompleteCallback([&] { ++completes; });
    e->run();
    fly(40, e->objects);  // 1.25 s: every icon is out, none has landed
    ASSERT_EQ(e->completeEventCount(), 0);
    // Drops earlier messages so that the checks below speak for the scene change and what follows
    // it.
    clearLogs();
    changeScene("BuildCarAssemble");
    fly(128, e->objects);
    // Completion is still reported once, so a caller waiting for the burst is not left hanging.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(e->endedEventCount(), 10);  // every icon was destroyed on the way
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
    EXPECT_TRUE(logsOf(engine::LogType::Exception).empty());
    EXPECT_EQ(liveRoutines(), baseline);

    // A burst in the new scene takes live icons from the same pool and lands them all.
    placeEnds();
    auto again = radialFromSettings();
    again->setEventCount(3);
    again->run();
    lastPositions.clear();
    fly(128, again->objects);
    EXPECT_EQ(again->completeEventCount(), 3);
    for (const auto& ref : again->objects) {
        // An icon destroyed with the old scene would read as null here; the pool must not hand
        // such a one out.
        ASSERT_NE(ref.get(), nullptr);
        EXPECT_FALSE(ref->gameObject()->activeSelf());  // back in the pool
    }
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
}

TEST_F(ThrowItemEventTest, BezierFlightsRunOnRealTimeWhilePaused) {
    auto e = std::make_shared<BezierEvent>();
    e->setStartObject(startObject);
    e->setDestObject(destObject);
    e->setEventCount(4);
    e->setSpeed(10.0f);
    e->setCenterCurveScale({0.0f, 5.0f});
    e->setCenterPositionRate({0.4f, 0.6f});
    int completes = 0;
    e->setCompleteCallback([&] { ++completes; });
    // Game time stands still from here on, so flights timed by it would not move at all.
    engine::Time::setTimeScale(0.0f);
    e->run();
    fly(48, e->objects);  // 1.5 s: 0.5 s of flight, the resting frame, the 0.1 s check
    // The time scale is global; it is put back before the checks so that it cannot leak into later
    // tests.
    engine::Time::setTimeScale(1.0f);
    EXPECT_EQ(e->completeEventCount(), 4);
    EXPECT_EQ(completes, 1);
    for (const Vector3& p : lastPositions) {
        EXPECT_NEAR(p.x, 13.0f, 1e-3f);
        EXPECT_NEAR(p.y, 14.0f, 1e-3f);
    }
}

TEST_F(ThrowItemEventTest, AZeroSpeedFromTheSettingsLandsAtOnceInsteadOfHanging) {
    auto e = radialFromSettings();
    // At speed 0 the distance of 5 would take forever. The flight has to land at once instead, so
    // that after the delays and the wait the burst is over within 32 frames, 1 s.
    e->setSpeed(0.0f);
    int completes = 0;
    e->setCompleteCallback([&] { ++completes; });
    e->run();
    fly(32, e->objects);
    EXPECT_EQ(e->completeEventCount(), 10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(pool()->popCount(), 0);
}

}  // namespace
}  // namespace game_ui_tests
