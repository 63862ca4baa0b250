// Skid marks and wheel smoke of one wheel: edges every markGap while sliding, a strip ending
// after markLength and the next continuing it, the transparent ends, reversing, fading, marks
// riding on moving ground, a bad markLength kept in bounds, pooled strips, smoke colours.
#include "kart/physics/KartWheel.h"
#include "kart/physics/TireMarkMaker.h"

#include "data/GameSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace tire_mark_tests {

using DrovaneKartPhysics::KartWheel;
using DrovaneKartPhysics::TireMark;
using DrovaneKartPhysics::TireMarkMaker;
using engine::GameObject;
using engine::Vector3;

// Puts a wheel and its mark maker on one object and plays the part of the kart: the tests set
// contact, sliding and position by hand, then run frames in which the maker reads them.
class TireMarkTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ground = GameObject::create("Ground")->transform();
        GameObject* go = GameObject::create("Wheel");
        wheel = go->addComponent<KartWheel>();
        maker = go->addComponent<TireMarkMaker>();
        maker->wheel = wheel;
        wheel->tireMarkMaker = maker;
        wheel->width = 0.4f;
        wheel->contactNormal = Vector3(0.0f, 1.0f, 0.0f);
        // Marks are parented to the transform the wheel touches, so the maker needs a real one
        // here.
        wheel->contactTr = ground;
        slide(true);
    }
    // Also moves the contact point to 0.3 below the wheel's present position, so it has to be
    // called after each move, or the next edge would be laid at the old place.
    void slide(bool on) {
        wheel->grounded = true;
        wheel->sliding = on;
        wheel->setContactPoint(wheel->transform()->position() - Vector3(0.0f, 0.3f, 0.0f));
    }
    // The strip being laid (or the last one laid).
    TireMark* strip() const { return maker->curMark.get(); }
    // Frames of 1/16 s (exact in binary, so the gap counts down to 0 exactly), the wheel moving
    // 0.1 along z each.
    void drive(int n) {
        for (int i = 0; i < n; ++i) {
            wheel->transform()->setPosition(wheel->transform()->position() + Vector3(0.0f, 0.0f, 0.1f));
            // Passes the current state back in: this call only refreshes the contact point,
            // between the move and the frame that reads it.
            slide(wheel->sliding);
            frame(0.0625f);
        }
    }
    engine::Transform* ground = nullptr;
    KartWheel* wheel = nullptr;
    TireMarkMaker* maker = nullptr;
};

// An edge is a left and a right vertex, so curEdge grows by 2. It stands at 2 after the first
// frame and at 20 after nine more edges, five frames apart: 45 frames, within the loop's limit of
// 60.
TEST_F(TireMarkTest, ASlidingWheelAddsAnEdgeEveryGapAndAFullStripEndsAfterNineEdgesContinuedByTheNext) {
    maker->markGap = 0.25f;
    drive(1);
    ASSERT_TRUE(maker->creatingMark);
    EXPECT_EQ(maker->curEdge, 2);
    TireMark* first = strip();
    // The gap counts down over 4 frames (0.25 s), the edge comes on the 5th.
    std::vector<int> edgeFrames;
    int lastEdge = maker->curEdge;
    for (int f = 1; f <= 60 && strip() == first; ++f) {
        drive(1);
        if (strip() == first && maker->curEdge != lastEdge) {
            edgeFrames.push_back(f);
            lastEdge = maker->curEdge;
        }
    }
    ASSERT_EQ(edgeFrames.size(), 9u) << "from curEdge 2 to 20";
    for (size_t i = 1; i < edgeFrames.size(); ++i) EXPECT_EQ(edgeFrames[i] - edgeFrames[i - 1], 5) << "the gap and the edge frame";
    ASSERT_EQ(strip(), nullptr) << "the full strip ended";
    // The full strip left no current one, so the wheel needs another sliding frame before the next
    // strip exists.
    drive(1);
    ASSERT_NE(strip(), nullptr);
    EXPECT_TRUE(maker->continueMark);
    const auto& fv = first->mesh->vertices();
    // Vertices 20 and 21 are the last pair of the old strip. Starting from the same two points
    // leaves no hole between strips.
    EXPECT_EQ(strip()->mesh->vertices()[0], fv[20]) << "the next strip starts from the last edge";
    EXPECT_EQ(strip()->mesh->vertices()[1], fv[21]);
    // The ends are transparent, the middle visible.
    const auto& c = first->colors;
    for (int e : {4, 6, 20}) EXPECT_EQ(c[static_cast<size_t>(e)].a, 0.0f) << e;
    // Steps by 2 to read the first vertex of each pair; the transparent pairs at 4, 6 and 20 lie
    // outside this range.
    for (int e = 8; e <= 18; e += 2) {
        EXPECT_GE(c[static_cast<size_t>(e)].a, 0.7f) << e;
        EXPECT_LE(c[static_cast<size_t>(e)].a, 1.0f) << e;
    }
}

TEST_F(TireMarkTest, ReversingSwapsTheEdgeSidesAndTheStripKeepsItsWinding) {
    drive(1);
    const Vector3 forwardLeft = maker->leftPoint, forwardRight = maker->rightPoint;
    wheel->rotationRate = -10.0f;
    // drive only goes forward, so the backward step is made by hand in the same order: move,
    // refresh the contact, run a frame.
    wheel->transform()->setPosition(wheel->transform()->position() - Vector3(0.0f, 0.0f, 0.1f));
    slide(true);
    frame(0.0625f);
    // The sides follow the direction of travel. Backwards, the left point lies where the right one
    // was, which keeps the triangles facing the same way.
    EXPECT_NEAR(maker->leftPoint.x, forwardRight.x, 1e-5f);
    EXPECT_NEAR(maker->rightPoint.x, forwardLeft.x, 1e-5f);
    // Shows that the two sides really differ; with equal points the swap checks above would pass
    // without a swap.
    EXPECT_LT(forwardLeft.x, forwardRight.x);
}

TEST_F(TireMarkTest, AFinishedMarkFadesAfterItsLifetimeAndGoesBackToThePool) {
    drive(12);
    // Taken while the wheel still slides, since the maker lets go of the strip when the slide
    // ends.
    TireMark* mark = strip();
    slide(false);
    frame(0.0625f);
    EXPECT_FALSE(maker->creatingMark);
    EXPECT_FALSE(maker->continueMark);
    EXPECT_NEAR(mark->lifeTime, 5.0f, 0.0625f) << "the maker's lifeTime (its first frame may have counted)";
    // The pool is shared by all makers, so the test compares with the count at this moment and not
    // with a fixed number.
    const int32_t pooled = TireMark::pooledCount();
    // lifeTime 5 and fadeRate 1: gone about 6 s after it ended.
    for (int i = 0; i < 88; ++i) frame(0.0625f);
    // At 5.5 s the lifetime of 5 is over but the fade is only about half done, so the object must
    // still be active.
    EXPECT_TRUE(mark->gameObject()->activeSelf()) << "5.5 s";
    for (int i = 0; i < 10; ++i) frame(0.0625f);
    EXPECT_FALSE(mark->gameObject()->activeSelf()) << "6.125 s";
    EXPECT_EQ(TireMark::pooledCount(), pooled + 1);
    // The next slide takes it again: no new strip.
    slide(true);
    drive(1);
    // The same object comes back from the pool, and the count drops to where it was before the
    // mark was returned.
    EXPECT_EQ(strip(), mark);
    EXPECT_EQ(TireMark::pooledCount(), pooled);
}

TEST_F(TireMarkTest, MarksRideOnTheGroundTheyWereLaidOn) {
    drive(8);
    TireMark* mark = strip();
    EXPECT_EQ(mark->transform()->parent(), ground);
    // Vertices are stored relative to the mark, so they are turned into world points. Moving the
    // ground by 5 must then move the mark by 5 without touching the mesh.
    const Vector3 before = mark->transform()->transformPoint(mark->mesh->vertices()[4]);
    ground->setPosition(Vector3(5.0f, 0.0f, 0.0f));
    const Vector3 after = mark->transform()->transformPoint(mark->mesh->vertices()[4]);
    EXPECT_NEAR(after.x - before.x, 5.0f, 1e-5f);
}

TEST_F(TireMarkTest, AMarkLengthBelowFourOrOddStaysInBoundsWithOneWarning) {
    // 3 is below the minimum and 21 is odd. The length in use must be even, at least 4 and never
    // shorter than asked, so 21 needs 22 or more.
    for (int32_t length : {3, 21}) {
        maker->markLength = length;
        // Ends the strip in progress, so that the new length applies from a fresh start and not in
        // the middle of arrays sized for the old one.
        maker->creatingMark = false;
        maker->continueMark = false;
        clearLogs();
        drive(200);  // several strips
        const int32_t used = maker->usedMarkLength();
        EXPECT_EQ(used % 2, 0);
        EXPECT_GE(used, 4);
        EXPECT_GE(used, length);
        EXPECT_EQ(maker->verts.size(), static_cast<size_t>(2 * used));
        // An index at or past the vertex count would make the mesh read outside its arrays.
        for (uint32_t index : maker->tris) EXPECT_LT(index, maker->verts.size());
        // The 200 frames lay several strips, so a warning given per strip would exceed this limit.
        EXPECT_LE(logsOf(engine::LogType::Warning).size(), 1u);
    }
}

// The colours changed here belong to the shared settings, so the restoring line at the end has to
// be reached. EXPECT carries on after a failure; an ASSERT would return early and leave the
// colours to later tests.
TEST_F(TireMarkTest, SmokeTakesTheRaceColoursByWheelAndTerrainAndTheStartSmokeIsRearOnly) {
    // The settings have no setter: change them for this test and put them back.
    auto& effect = const_cast<GameSettings::Race::Effect&>(GameSettings::instance().race().effect);
    const GameSettings::Race::Effect saved = effect;
    // Four different colours, so that mixing up front and rear or road and terrain cannot go
    // unseen.
    effect.frontBrakeSmokeColor = engine::Color(1, 0, 0, 1);
    effect.backBrakeSmokeColor = engine::Color(0, 1, 0, 1);
    effect.frontBrakeTerrainSmokeColor = engine::Color(0, 0, 1, 1);
    effect.backBrakeTerrainSmokeColor = engine::Color(1, 1, 0, 1);
    struct Case {
        DrovaneKartPhysics::eWheel type;
        bool terrain;
        engine::Color color;
        bool startSmoke;
    };
    // The four rows pair both axles with both surfaces; only the two rear wheels expect start
    // smoke.
    const Case cases[] = {{DrovaneKartPhysics::eWheel::FR, false, effect.frontBrakeSmokeColor, false},
                          {DrovaneKartPhysics::eWheel::FL, true, effect.frontBrakeTerrainSmokeColor, false},
                          {DrovaneKartPhysics::eWheel::BR, false, effect.backBrakeSmokeColor, true},
                          {DrovaneKartPhysics::eWheel::BL, true, effect.backBrakeTerrainSmokeColor, true}};
    for (const Case& k : cases) {
        GameObject* go = GameObject::create("W");
        auto* w = go->addComponent<KartWheel>();
        auto* m = go->addComponent<TireMarkMaker>();
        m->wheel = w;
        m->wheelType = k.type;
        auto* smoke = GameObject::create("Smoke")->addComponent<engine::ParticleSystem>();
        m->smokeParticle = smoke;
        m->terrainParticle = GameObject::create("Terrain")->addComponent<engine::ParticleSystem>();
        frame(0.0625f);
        m->setTerrainHit(k.terrain);
        m->beginRacing(reinterpret_cast<DrovaneKartPhysics::Kart*>(go));  // any non-null kart: only checked for presence
        EXPECT_EQ(m->isStartSmokeRunning(), k.startSmoke);
        // Emission must match the start smoke from the outset: on at the rear, off at the front.
        EXPECT_EQ(smoke->emissionEnabled(), k.startSmoke);
        for (int i = 0; i < 32; ++i) frame(0.0625f);  // 2 s: the 1.5 s start smoke is over
        EXPECT_FALSE(m->isStartSmokeRunning());
        EXPECT_FALSE(smoke->emissionEnabled());
        // Switched on only after the start smoke has ended, so the emission seen next comes from
        // this call alone.
        m->setActiveSmokeParticle(true);
        EXPECT_TRUE(smoke->emissionEnabled());
        EXPECT_EQ(smoke->startColor, k.color);
        m->setActiveTerrainParticle(true);
        EXPECT_TRUE(m->terrainParticle->emissionEnabled());
        m->endRacing();
        EXPECT_FALSE(smoke->gameObject()->activeSelf());
    }
    effect = saved;
}

}  // namespace tire_mark_tests
