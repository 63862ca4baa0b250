// Pooled particle effects: hidden in the pool, shown and played when popped at a position,
// hidden or returned by themselves after their play time, and hidden when disposed.
#include "foundation/Pool.h"
#include "foundation/PoolHelper.h"
#include "foundation/PoolParticle.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Templates.h"

#include <gtest/gtest.h>

#include <vector>

namespace foundation_tests {

using engine::ParticleSystem;
using engine::Vector3;
using KorvaneHelper::Pool;
using KorvaneHelper::PoolHelper;
using KorvaneHelper::PoolParticle;
using ePlay = KorvaneHelper::PoolParticle::ePlay;

namespace {

// The values are captured by copy because the lambda can run after this function has returned,
// when the builder is built. Looping is off, so a system's play time is its duration plus its
// lifetime.
engine::Builder system(const char* name, float duration, float lifetime) {
    return engine::Builder(name).with<ParticleSystem>([duration, lifetime](ParticleSystem& ps) {
        ps.duration = duration;
        ps.startLifetime = lifetime;
        ps.loop = false;
    });
}

// An effect of two systems: the longer one ends after 0.5 + 0.25 s.
engine::GameObject* buildSpark(engine::Transform* parent) {
    // Built inactive so that PoolParticle doesn't wake before its list of systems is filled.
    // Waking is when it hides them, and an empty list would leave them showing.
    engine::GameObject* root = engine::Builder("Spark")
                                   .active(false)
                                   .with<PoolParticle>()
                                   .child(system("Burst", 0.25f, 0.25f))
                                   .child(system("Smoke", 0.5f, 0.25f))
                                   .build(parent);
    auto* particle = root->getComponent<PoolParticle>();
    // The argument true includes inactive objects. Without it the search would find nothing, since
    // the root is still switched off.
    for (ParticleSystem* ps : root->getComponentsInChildren<ParticleSystem>(true)) particle->particleSystems().push_back(ps);
    // Wakes the component now that both systems are in its list.
    root->setActive(true);
    return root;
}

class PoolParticleTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        // Registered as a build function instead of a Builder, since the list of systems has to be
        // filled between building and activation. This must come before createPool, which makes
        // its 2 instances right away.
        engine::Templates::add("Effect/Spark", buildSpark);
        pools = engine::GameObject::create("PoolHelper")->addComponent<PoolHelper>();
        pool = pools->createPool("Effect/Spark", 2, -1, false, false, 2);
    }

    // True when every listed system has the wanted state, and so also true for an empty list. The
    // first test checks the list size for that reason.
    static bool systemsShown(const PoolParticle* p, bool shown) {
        for (const auto& ps : p->particleSystems()) {
            if (ps->gameObject()->activeSelf() != shown) return false;
        }
        return true;
    }

    PoolHelper* pools = nullptr;
    Pool* pool = nullptr;
};

TEST_F(PoolParticleTest, FreeInstancesHaveTheirSystemsHiddenAndAPoppedOneShowsAndPlaysThemWhereAsked) {
    ASSERT_NE(pool, nullptr);
    PoolParticle* p = pools->popParticle<PoolParticle>("Effect/Spark", Vector3(1, 2, 3), ePlay::None);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->particleSystems().size(), 2u);
    EXPECT_EQ(p->transform()->position(), Vector3(1, 2, 3));
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_TRUE(systemsShown(p, true));
    for (const auto& ps : p->particleSystems()) EXPECT_TRUE(ps->isPlaying());
    // Smoke gives 0.5 + 0.25 = 0.75 and Burst 0.25 + 0.25 = 0.5; the longer one counts.
    EXPECT_FLOAT_EQ(p->getPlayTime(), 0.75f);

    // The other instance never played: its systems are still hidden from its wake.
    auto* other = pools->pop<PoolParticle>("Effect/Spark");
    ASSERT_NE(other, nullptr);
    // A plain pop activates the instance but doesn't show or play its systems; popParticle does
    // that.
    EXPECT_TRUE(systemsShown(other, false));

    // Ten frames of 0.125 s make 1.25 s, well past the play time of 0.75 s, so an automatic stop
    // would have shown by now.
    frames(10);
    EXPECT_TRUE(systemsShown(p, true)) << "None starts nothing";
    EXPECT_EQ(pool->popCount(), 2);
}

TEST_F(PoolParticleTest, AutoStopHidesTheSystemsAfterThePlayTimeAndStaysHandedOut) {
    PoolParticle* p = pools->popParticle<PoolParticle>("Effect/Spark", Vector3(0), ePlay::AutoStop);
    ASSERT_NE(p, nullptr);
    frames(5);  // 0.625 s
    EXPECT_TRUE(systemsShown(p, true));
    frames(1);  // 0.75 s
    EXPECT_TRUE(systemsShown(p, false));
    // AutoStop switches off the systems but not the effect's own object, which stays out of the
    // pool until someone disposes it.
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_EQ(pool->popCount(), 1);
    EXPECT_EQ(pool->freeCount(), 1);
}

TEST_F(PoolParticleTest, AutoDestroyReturnsItselfToItsPoolAfterThePlayTime) {
    engine::GameObject* track = engine::GameObject::create("Track");
    PoolParticle* p = pools->popParticle<PoolParticle>("Effect/Spark", Vector3(4, 0, 0), ePlay::AutoDestroy);
    ASSERT_NE(p, nullptr);
    // Moved to another parent so that the check further down proves the automatic return puts it
    // back under the pool.
    p->transform()->setParent(track->transform(), true);
    frames(5);
    EXPECT_EQ(pool->popCount(), 1);
    frames(1);
    EXPECT_EQ(pool->popCount(), 0);
    EXPECT_EQ(pool->freeCount(), 2);
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_TRUE(systemsShown(p, false));
    EXPECT_EQ(p->transform()->parent(), pool->transform());

    // Out again, it plays and returns again.
    EXPECT_EQ(pools->popParticle<PoolParticle>("Effect/Spark", Vector3(0), ePlay::AutoDestroy), p);
    // Six frames reach 0.75 s again, so the timer starts afresh with each popParticle and doesn't
    // carry over from the first play.
    frames(6);
    EXPECT_EQ(pool->popCount(), 0);
    EXPECT_TRUE(logsOf(engine::LogType::Warning).empty());
}

TEST_F(PoolParticleTest, DisposingAHandedOutEffectHidesItsSystemsAndReturnsIt) {
    PoolParticle* p = pools->popParticle<PoolParticle>("Effect/Spark", Vector3(0), ePlay::AutoDestroy);
    ASSERT_NE(p, nullptr);
    // Only 0.25 s of 0.75 s have passed, so the automatic return is still pending when Dispose is
    // called.
    frames(2);
    p->Dispose();
    EXPECT_TRUE(systemsShown(p, false));
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_EQ(pool->popCount(), 0);
    EXPECT_EQ(pool->freeCount(), 2);

    // The pending AutoDestroy was stopped with the push: it does not push a free instance again.
    frames(10);
    // A second push of a free instance would log a warning, so an empty log shows that the pending
    // return never fired.
    EXPECT_TRUE(logsOf(engine::LogType::Warning).empty());
    EXPECT_EQ(pool->freeCount(), 2);
}

TEST_F(PoolParticleTest, ThePlayTimeIsTheLongestDurationPlusLifetime) {
    auto* go = engine::GameObject::create("Fx");
    auto* p = go->addComponent<PoolParticle>();
    // With no systems in the list the play time is zero.
    EXPECT_EQ(p->getPlayTime(), 0.0f);
    struct Case {
        float duration, lifetime;
    };
    // The sums are 1.5, 2.25 and 1.5. The longest duration belongs to another case than the
    // longest lifetime, so adding the two maxima would give 3.5 instead of 2.25.
    for (Case c : std::vector<Case>{{1.0f, 0.5f}, {0.25f, 2.0f}, {1.5f, 0.0f}}) {
        auto* ps = engine::GameObject::create("S", go->transform())->addComponent<ParticleSystem>();
        ps->duration = c.duration;
        ps->startLifetime = c.lifetime;
        // Added to the list by hand, as in buildSpark: being a child object isn't what the tests
        // rely on to have a system counted.
        p->particleSystems().push_back(ps);
    }
    EXPECT_FLOAT_EQ(p->getPlayTime(), 2.25f);
}

}  // namespace
}  // namespace foundation_tests
