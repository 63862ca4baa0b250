// Gauges and the level bar: values, maxima and both text forms (a maximum of 0, truncation,
// above the maximum, huge and non-numbers), the three bar kinds, animations on active and
// inactive objects, replaced and of no distance; the level bar across levels, within one, with
// a maximum or an animation time of 0, inactive, and replaced.
#include "tests/ui/kit/WidgetTest.h"

#include <cmath>
#include <limits>

namespace kit_tests {

class GaugeTest : public WidgetTest {
protected:
    // The bar is 100 wide, so for the size kind the width in units equals the percentage filled,
    // up to 100.
    UIGauge* gauge(UIGaugeImage::eType type = UIGaugeImage::eType::SizeDelta,
                   UIGauge::eValueDisplay display = UIGauge::eValueDisplay::Percentage) {
        return buildGauge(parent(), type, display, {100.0f, 10.0f})->getComponent<UIGauge>();
    }
    static std::string text(UIGauge* g) { return g->m_value->text(); }
    static engine::RectTransform* barRect(UIGauge* g) { return g->m_bar->getComponent<engine::RectTransform>(); }
};

TEST_F(GaugeTest, ValuesMaximaAndTheirTexts) {
    using D = UIGauge::eValueDisplay;
    struct Case {
        float value, max;
        D display;
        const char* shown;
        float width;  // of the size kind's bar (100 wide)
        // True where setValue must log an error; the other rows must log none.
        bool reports;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Texts are cut, not rounded: 2 of 3 is 66.67 and shows 66%, and 2.9 of 3.7 shows 2/3 while
    // the bar keeps the exact ratio. Above the maximum the text goes on (250%) but the bar stops
    // at 100. 1e12f is stored as 999999995904, the nearest float. 1e30 does not fit 64 bits and
    // shows the largest signed value. NaN counts as 0 and is the one input here that is reported.
    const Case cases[] = {
        {5.0f, 0.0f, D::Percentage, "0%", 0.0f, false},
        {5.0f, 0.0f, D::CurrentMax, "5/0", 0.0f, false},
        {2.0f, 3.0f, D::Percentage, "66%", 100.0f * (2.0f / 3.0f), false},
        {2.9f, 3.7f, D::CurrentMax, "2/3", 100.0f * (2.9f / 3.7f), false},
        {5.0f, 2.0f, D::Percentage, "250%", 100.0f, false},
        {1e12f, 1e12f, D::CurrentMax, "999999995904/999999995904", 100.0f, false},
        {1e12f, 1.0f, D::Percentage, "100000000376832%", 100.0f, false},
        {1e30f, 1.0f, D::Percentage, "9223372036854775807%", 100.0f, false},
        {1e30f, 1e30f, D::CurrentMax, "9223372036854775807/9223372036854775807", 100.0f, false},
        {nan, 3.0f, D::Percentage, "0%", 0.0f, true},
        {nan, 3.0f, D::CurrentMax, "0/3", 0.0f, true},
    };
    for (const Case& c : cases) {
        UIGauge* g = gauge(UIGaugeImage::eType::SizeDelta, c.display);
        // Emptied after the gauge is built and before the value is set, so the error check sees
        // only what this case logged.
        clearLogs();
        g->setValue(c.value, c.max);
        EXPECT_EQ(text(g), c.shown) << c.value << " of " << c.max;
        EXPECT_NEAR(barRect(g)->sizeDelta().x, c.width, 1e-3f) << c.value << " of " << c.max;
        EXPECT_EQ(!logsOf(engine::LogType::Error).empty(), c.reports) << c.value << " of " << c.max;
        engine::destroy(g->gameObject());
    }
}

TEST_F(GaugeTest, NegativesAreReportedAndInitializeFills) {
    UIGauge* g = gauge();
    g->setValue(-1.0f, 4.0f);
    EXPECT_TRUE(logged(engine::LogType::Error, "Invalid value -1"));
    g->setMaxValue(-2.0f);
    EXPECT_TRUE(logged(engine::LogType::Error, "Invalid max value -2"));
    // One argument sets both the maximum and the value: 8 of 8 is full and reads 100%, whatever
    // the rejected negatives before it left behind.
    g->initialize(8.0f);
    EXPECT_EQ(g->curValue(), 8.0f);
    EXPECT_TRUE(g->isFull());
    EXPECT_EQ(text(g), "100%");
    // Switching the gauge off must reach the background and the value text, each of which has an
    // active flag of its own.
    g->setActive(false);
    EXPECT_FALSE(g->m_bg->activeSelf());
    EXPECT_FALSE(g->m_value->gameObject()->activeSelf());
}

TEST_F(GaugeTest, TheThreeBarKinds) {
    UIGauge* fill = gauge(UIGaugeImage::eType::FillAmount);
    UIGauge* size = gauge(UIGaugeImage::eType::SizeDelta);
    UIGauge* slide = gauge(UIGaugeImage::eType::LocalPosition);
    // The pivots decide which edge stays put. The size kind hangs on its left edge, so a smaller
    // width shortens it from the right. The sliding kind is placed by its right edge, so at 0.25
    // an x of 25 shows a quarter of a bar that is still 100 wide.
    EXPECT_EQ(barRect(size)->pivot(), engine::Vector2(0.0f, 0.5f));
    EXPECT_EQ(barRect(slide)->pivot(), engine::Vector2(1.0f, 0.5f));
    for (UIGauge* g : {fill, size, slide}) g->setValue(0.25f, 1.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
    EXPECT_EQ(barRect(fill)->sizeDelta(), engine::Vector2(100.0f, 10.0f));
    EXPECT_EQ(size->fillAmount(), 1.0f) << "the size kind leaves the image full";
    EXPECT_EQ(barRect(size)->sizeDelta(), engine::Vector2(25.0f, 10.0f));
    EXPECT_EQ(barRect(slide)->anchoredPosition(), engine::Vector2(25.0f, 0.0f));
    EXPECT_EQ(barRect(slide)->sizeDelta(), engine::Vector2(100.0f, 10.0f));
    // 3 of 1 is a ratio of 3; each kind must cap it at 1, or the bar would grow or slide past its
    // frame.
    for (UIGauge* g : {fill, size, slide}) g->setValue(3.0f, 1.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
    EXPECT_EQ(barRect(size)->sizeDelta().x, 100.0f) << "capped at a full bar";
    EXPECT_EQ(barRect(slide)->anchoredPosition().x, 100.0f);
}

TEST_F(GaugeTest, AnAnimationRunsItsTimeAndEndsOnTheTarget) {
    UIGauge* g = gauge();
    g->setValue(0.0f, 10.0f);
    g->setAnimationTime(0.5f);
    int done = 0;
    std::vector<float> seen;
    g->setAnimation(10.0f, [&] { ++done; }, [&](float v) { seen.push_back(v); });
    float t = 0.0f;
    // The time limit ends the loop if the callback never comes; the check on done then fails
    // instead of the test hanging.
    while (done == 0 && t < 2.0f) {
        frame(0.05f);
        t += 0.05f;
    }
    EXPECT_EQ(done, 1);
    // Ten frames of 0.05 make up the 0.5 s and one more brings the report; the tolerance allows
    // one frame either way.
    EXPECT_NEAR(t, 0.55f, 0.051f) << "0.5 s, and the end report a frame later";
    EXPECT_EQ(g->curValue(), 10.0f);
    ASSERT_GE(seen.size(), 9u);
    // Going up from 0 to 10, no update may be lower than the one before it, and the last one must
    // be the target itself, not a value close to it.
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], seen[i - 1]);
    }
    EXPECT_EQ(seen.back(), 10.0f);
    frames(5, 0.05f);
    EXPECT_EQ(done, 1);
}

TEST_F(GaugeTest, InactiveReplacedAndEqualAnimations) {
    UIGauge* g = gauge();
    g->setValue(1.0f, 10.0f);
    int done = 0, updates = 0;
    // An inactive object does not animate: the value jumps to 6 and the end callback comes once
    // within the call, with no update callback. The frames after it make sure that no second
    // report follows.
    g->gameObject()->setActive(false);
    g->setAnimation(6.0f, [&] { ++done; }, [&](float) { ++updates; });
    EXPECT_EQ(g->curValue(), 6.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(updates, 0);
    frames(3, 0.1f);
    EXPECT_EQ(done, 1);

    g->gameObject()->setActive(true);
    int first = 0, second = 0;
    g->setAnimation(10.0f, [&] { ++first; }, nullptr);
    // After 0.3 s the value must lie strictly between 6 and 10, which proves that the first
    // animation is still running when the second one replaces it.
    frames(3, 0.1f);
    const float where = g->curValue();
    EXPECT_GT(where, 6.0f);
    EXPECT_LT(where, 10.0f);
    g->setAnimation(2.0f, [&] { ++second; }, nullptr);
    frames(15, 0.1f);
    // A replaced animation is dropped without its end callback, so code that waits for that
    // callback must not count on it after starting another animation.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(g->curValue(), 2.0f);

    int equal = 0, equalUpdates = 0;
    // The gauge already stands at 2, so there is no distance to cover. Both callbacks come once
    // inside the call, with no frame run in between.
    g->setAnimation(2.0f, [&] { ++equal; }, [&](float v) {
        ++equalUpdates;
        EXPECT_EQ(v, 2.0f);
    });
    EXPECT_EQ(equal, 1) << "a single final report, at once";
    EXPECT_EQ(equalUpdates, 1);
}

class LevelBarTest : public GaugeTest {
protected:
    void SetUp() override {
        GaugeTest::SetUp();
        bar = buildLevelBar(parent(), {190.0f, 18.0f})->getComponent<UILevelExp>();
        // The tests start from level 3 with 40 of 200 experience, which leaves 160 to the end of
        // the bar.
        bar->setImmediately(LevelExp(3, 40), 200);
    }
    UIGauge* g() const { return bar->m_exp[0].get(); }
    // Runs frames of dt until the callback or `limit` seconds; records when each level was first seen.
    float runUntilDone(int& done, float dt, float limit, std::map<int32_t, float>* firstSeen = nullptr) {
        float t = 0.0f;
        // The callback raises done from inside frame(), which is why it is passed by reference. A
        // returned time at or past the limit can mean that the callback never came.
        while (done == 0 && t < limit) {
            frame(dt);
            t += dt;
            if (firstSeen && !firstSeen->count(bar->level())) (*firstSeen)[bar->level()] = t;
        }
        return t;
    }
    UILevelExp* bar = nullptr;
};

TEST_F(LevelBarTest, ThreeToFiveFillsEachLevelInItsShare) {
    int done = 0;
    std::map<int32_t, float> firstSeen;
    // Steps of exactly 4 land on 200 exactly: the level is still complete, and levels 4 and 5
    // follow instead of being passed over.
    frame(0.01f);  // the first step, taken at once, uses the last frame's time
    // Each bar fills its own maximum in 0.5 s, so the speed changes with the level: 400 a second
    // for 200, 200 for 100, 800 for 400. At 400 a second a frame of 0.01 s adds the steps of 4.
    // The whole way takes about 0.4 + 0.5 + 0.04 = 0.94 s, well inside the limit of 3.
    bar->setAnimation(LevelExp(5, 30), 400, [&] { ++done; });
    EXPECT_EQ(bar->m_levelText->text(), "Lv 3");
    float lastExp = g()->curValue();
    int32_t lastLevel = 3;
    float t = 0.0f;
    while (done == 0 && t < 3.0f) {
        frame(0.01f);
        t += 0.01f;
        if (!firstSeen.count(bar->level())) firstSeen[bar->level()] = t;
        // Compared only within one level, because the experience drops back when the next level
        // begins.
        if (bar->level() == lastLevel) {
            EXPECT_GE(g()->curValue(), lastExp) << t;
        }
        // Level 4 is neither the start nor the target, so neither record gives its maximum.
        if (bar->level() == 4) {
            EXPECT_EQ(g()->maxValue(), 100.0f) << "levels between are bars of 100";
        }
        lastExp = g()->curValue();
        lastLevel = bar->level();
    }
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(firstSeen[4], 0.40f, 0.015f) << "40 to 200 at 400 a second";
    EXPECT_NEAR(firstSeen[5] - firstSeen[4], 0.5f, 0.015f) << "a full bar in 0.5 s";
    EXPECT_NEAR(t - firstSeen[5], 0.04f, 0.015f) << "30 of 400 at 800 a second";
    EXPECT_EQ(bar->level(), 5);
    EXPECT_EQ(g()->curValue(), 30.0f);
    EXPECT_EQ(g()->maxValue(), 400.0f);
    EXPECT_EQ(bar->m_levelText->text(), "Lv 5");
    frames(10, 0.05f);
    EXPECT_EQ(done, 1);
}

TEST_F(LevelBarTest, WithinOneLevelItGoesOnFromTheShownExperience) {
    int done = 0;
    std::vector<float> seen;
    bar->setAnimation(LevelExp(3, 150), 200, [&] { ++done; });
    float t = 0.0f;
    while (done == 0 && t < 2.0f) {
        frame(0.01f);
        t += 0.01f;
        seen.push_back(g()->curValue());
    }
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(t, 0.275f, 0.015f) << "110 at 400 a second";
    // The bar must start from the shown 40. Starting from 0 would give a first value near 4 and
    // fail here.
    for (float v : seen) EXPECT_GE(v, 40.0f) << "never back to 0";
    EXPECT_EQ(g()->curValue(), 150.0f);
}

TEST_F(LevelBarTest, RecordsThatCannotMoveAreShownAtOnceAndTheCallbackStillComes) {
    struct Case {
        const char* what;
        LevelExp target;
        int64_t max;
        float aniTime;
        // The longest time the callback may take; a slack of 0.03 s, three frames, is added when
        // it is checked.
        float within;  // seconds
    };
    // In the first row nothing can fill, so the end comes nearly at once. In the second, levels 3
    // and 4 still run for 0.4 + 0.5 s before the level with no maximum, hence the limit of 1 s.
    // With a time of 0 or below there is no speed to work with, and the target is shown straight
    // away.
    const Case cases[] = {
        {"a maximum of 0 within the level", LevelExp(3, 50), 0, 0.5f, 0.05f},
        {"a maximum of 0 at the last level", LevelExp(5, 30), 0, 0.5f, 1.0f},
        {"an animation time of 0", LevelExp(5, 30), 400, 0.0f, 0.0f},
        {"a negative animation time", LevelExp(5, 30), 400, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        bar->setImmediately(LevelExp(3, 40), 200);
        // Set anew for each case, since the bar is shared and would otherwise keep the time of the
        // case before.
        bar->m_aniTime = c.aniTime;
        int done = 0;
        bar->setAnimation(c.target, c.max, [&] { ++done; });
        // The callback may already have come inside setAnimation; running frames then would add
        // nothing to the time.
        const float t = done ? 0.0f : runUntilDone(done, 0.01f, 5.0f);
        EXPECT_EQ(done, 1) << c.what;
        EXPECT_LE(t, c.within + 0.03f) << c.what;
        EXPECT_EQ(bar->level(), c.target.level) << c.what;
        EXPECT_EQ(g()->curValue(), float(c.target.exp)) << c.what;
        frames(5, 0.05f);
        EXPECT_EQ(done, 1) << c.what;
    }
}

TEST_F(LevelBarTest, InactiveShowsTheEndAndCallsNothingAndANewAnimationReplaces) {
    int done = 0;
    bar->gameObject()->setActive(false);
    // This differs from the single gauge: the level bar shows the end record but never calls back
    // when inactive, not even after it is switched on again.
    bar->setAnimation(LevelExp(5, 30), 400, [&] { ++done; });
    EXPECT_EQ(bar->level(), 5);
    EXPECT_EQ(g()->curValue(), 30.0f);
    bar->gameObject()->setActive(true);
    frames(20, 0.05f);
    EXPECT_EQ(done, 0);

    bar->setImmediately(LevelExp(3, 40), 200);
    int first = 0, second = 0;
    bar->setAnimation(LevelExp(4, 10), 100, [&] { ++first; });
    // After 0.15 s the first animation is still filling level 3, which needs 0.4 s, so it is
    // replaced midway and its callback must stay away.
    frames(3, 0.05f);
    bar->setAnimation(LevelExp(4, 20), 100, [&] { ++second; });
    frames(40, 0.05f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    clearLogs();
    // An empty list is an error and ends there: the callback is not called, so the count stays at
    // 1.
    bar->setAnimation(std::vector<UILevelExp::Data>{}, [&] { ++second; });
    EXPECT_TRUE(logged(engine::LogType::Error, "Data is empty"));
    EXPECT_EQ(second, 1);
}

}  // namespace kit_tests
