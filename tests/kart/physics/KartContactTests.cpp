// The kart's contacts on small fixtures of a kart and boxes: the wall tests, the yaw kick,
// the hit-time gate, stay friction and cancels, traffic impacts and hazards, the spin cycle,
// spinOut(force) and the trigger watch of kart boxes.
#include "tests/kart/physics/KartFixture.h"

#include "kart/physics/F.h"
#include "kart/physics/Wall.h"
#include "kart/physics/WallCollision.h"

#include "data/eTag.h"
#include "engine/core/Random.h"

#include <numbers>
#include <set>

namespace kart_physics_test {
namespace {

using engine::BoxCollider;
using engine::Collider;

// Tests how a kart reacts to contacts by building contact records by hand and passing them
// straight to its begin and stay handlers, with the boxes they name placed far away. Listeners
// count the events, while the kart's fields and the forces pending on its body show the rest. The
// spin tests then run physics steps until the spin ends, because a second spin-out is ignored
// until then. Only the trigger watch at the end relies on real overlaps found by the physics step.
class KartContactTest : public KartTest {
protected:
    void TearDown() override {
        // The loader is static and one test installs a lambda that refers to its own local
        // variables, so it must not survive that test.
        Kart::setSpinOutEffectLoader(nullptr);
        KartTest::TearDown();
    }
    // A static box far from the kart (the contacts below are handed to the kart directly).
    BoxCollider* box(const char* name, engine::Transform* parent = nullptr) {
        GameObject* go = parent ? GameObject::create(name, parent) : GameObject::create(name);
        // Only a box without a parent is moved away; one with a parent is left where its parent
        // puts it.
        if (!parent) go->transform()->setPosition({0, -100, 0});
        return go->addComponent<BoxCollider>();
    }
    // One collision with the kart: its contact points, each naming `other`.
    struct Collision {
        std::vector<engine::ContactPoint> points;
        engine::ColliderInfo info;
        engine::Contact contact;
    };
    std::unique_ptr<Collision> collision(Collider* other, std::initializer_list<std::pair<Vector3, Vector3>> pointsAndNormals,
                                         Vector3 relative) {
        // Allocated on the heap and never moved, because the contact keeps the address of the info
        // beside it; moving the struct would leave that pointer aimed at the old place.
        auto c = std::make_unique<Collision>();
        for (const auto& [p, n] : pointsAndNormals) c->points.push_back({p, n, nullptr, other, 0.0f});
        // The layer and tag are read from the object here, so a test has to set them before it
        // builds the collision.
        c->info = {other, nullptr, other->instanceId(), other->gameObject()->layer(), other->gameObject()->tag()};
        // Filled last, when the points and the info that it refers to are complete.
        c->contact = {nullptr, &c->info, relative, c->points};
        return c;
    }
    // World point at the kart's local (x, 0.5, z).
    static Vector3 at(const Kart* k, float x, float z) { return k->rotator->transformPoint({x, 0.5f, z}); }

    // Adds a listener and returns the index of its counter, to be read with value. Listener and
    // fixture share the counter, so it stays valid whichever of them goes first.
    int enterCount(Kart* k) {
        auto n = std::make_shared<int>(0);
        k->contactPointCollisionEnterEvent.AddListener([n](engine::ContactPoint, Vector3) { ++*n; });
        counters.push_back(n);
        return static_cast<int>(counters.size()) - 1;
    }
    int value(int i) const { return *counters[static_cast<size_t>(i)]; }
    std::vector<std::shared_ptr<int>> counters;
};

// ---- wall tests ----

TEST_F(KartContactTest, WallTests) {
    BoxCollider* plain = box("Plain");
    BoxCollider* onLayer = box("OnLayer");
    onLayer->gameObject()->setLayer(9);
    BoxCollider* tagged = box("Tagged");
    tagged->gameObject()->setTag("Barrier");
    GameObject* wallRoot = GameObject::create("WallRoot");
    wallRoot->addComponent<Wall>();
    // Puts an object without a Wall between the root and the box, so the search has to go further
    // up than the direct parent.
    GameObject* middle = GameObject::create("Middle", wallRoot->transform());
    BoxCollider* underWall = box("UnderWall", middle->transform());
    const Vector3 up(0, 1, 0);
    // Against the limit of 0.5, this normal has an upward part of 0.3 / 1.044, about 0.29, and
    // counts as a wall. The flat one below has about 0.995 and counts as ground.
    const Vector3 steep = glm::normalize(Vector3(1, 0.3f, 0));
    const Vector3 flat = glm::normalize(Vector3(0.1f, 1, 0));
    struct Case {
        const char* name;
        WallCollision::CollisionType type;
        Collider* other;
        Vector3 normal;
        engine::LayerMask mask;
        const char* tag;
        bool wall;
    };
    const engine::LayerMask layer9{1u << 9};
    // In the layer, tag and component rows the normal alone would give the opposite answer, a flat
    // one where a wall is expected and a steep one where none is. A test that fell back on the
    // normal would therefore fail.
    const Case cases[] = {
        {"steep normal", WallCollision::CollisionType::Normal, plain, steep, {1u}, "", true},
        {"flat normal", WallCollision::CollisionType::Normal, plain, flat, {1u}, "", false},
        {"layer in mask", WallCollision::CollisionType::Layer, onLayer, flat, layer9, "", true},
        {"layer not in mask", WallCollision::CollisionType::Layer, plain, steep, layer9, "", false},
        {"tag matches", WallCollision::CollisionType::Tag, tagged, flat, {1u}, "Barrier", true},
        {"tag differs", WallCollision::CollisionType::Tag, plain, steep, {1u}, "Barrier", false},
        {"empty tag", WallCollision::CollisionType::Tag, tagged, steep, {1u}, "", false},
        {"Wall on an ancestor", WallCollision::CollisionType::Component, underWall, flat, {1u}, "", true},
        {"no Wall", WallCollision::CollisionType::Component, plain, steep, {1u}, "", false},
        {"unknown type is Normal", static_cast<WallCollision::CollisionType>(7), plain, steep, {0u}, "", true},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<WallCollision> test = WallCollision::CreateFromType(c.type);
        const engine::ContactPoint contact{{0, 0, 0}, c.normal, nullptr, c.other, 0.0f};
        EXPECT_EQ(test->WallTest(WallCollisionProps(contact, up, 0.5f, c.mask, c.tag)), c.wall) << c.name;
    }
}

TEST_F(KartContactTest, EmptyWallTagWarnsOncePerKart) {
    Kart* a = makeKart();
    Kart* b = makeKart({10, 0, 0});
    for (Kart* k : {a, b}) {
        k->wallCollisionProps.wallDetectionType = WallCollision::CollisionType::Tag;
        // The type in the properties and the detector object are stored separately, so both are
        // replaced to keep them in agreement.
        k->wallDetector = WallCollision::CreateFromType(WallCollision::CollisionType::Tag);
    }
    BoxCollider* other = box("Other");
    // Drops whatever was logged while the karts were made, so that only warnings from the contacts
    // are counted.
    clearLogs();
    for (int i = 0; i < 20; ++i) {
        for (Kart* k : {a, b}) {
            auto c = collision(other, {{at(k, 0, 1), {0, 0, -1}}}, {0, 0, 10});
            k->onContactStay(c->contact);
        }
    }
    const auto warnings = logsOf(engine::LogType::Warning);
    // The 40 contacts may leave only 2 warnings, one for each kart: neither one per contact nor
    // one shared by both karts.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Wall tag is null or empty."), 2);
}

TEST(KartUtilities, ContainsAndMaxAbs) {
    // The mask 0b1010 has bits 1 and 3 set, so layer 1 is in it and layer 2 is not.
    EXPECT_TRUE(F::Contains({0b1010u}, 1));
    EXPECT_FALSE(F::Contains({0b1010u}, 2));
    // Layer 32 lies outside a 32-bit mask. Shifting by 32 is undefined in C++, so the range has to
    // be checked and the answer is false even with every bit set.
    EXPECT_FALSE(F::Contains({0xFFFFFFFFu}, 32));
    const float a[] = {0.5f, -2.0f, 2.0f, 1.0f};
    // The value comes back with its sign, and on a tie the earlier one stays: -2 is found before
    // 2. An empty list gives 0.
    EXPECT_EQ(F::MaxAbs(a), -2.0f) << "an equal magnitude does not replace";
    EXPECT_EQ(F::MaxAbs({}), 0.0f);
}

// ---- contact begin ----

struct KickCase {
    float x;
    float sign;
};

class KartKickTest : public KartContactTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(KartKickTest, AHitTurnsTheKartAwayFromItsSide) {
    Kart* k = makeKart();
    steps(2);
    BoxCollider* wall = box("Wall");
    const int enters = enterCount(k);
    // Head-on: the normal points back at the kart.
    auto c = collision(wall, {{at(k, GetParam().x, 1.0f), -k->forwardDir}}, {0, 0, 20});
    k->onContactBegin(c->contact);
    EXPECT_EQ(value(enters), 1);
    // The kick is the collision speed of 20 times the kart's turn amount, negative for a hit on
    // the right and positive for one on the left.
    EXPECT_FLOAT_EQ(k->wallBounceTurn, GetParam().sign * 20.0f * k->wallBounceTurnAmount);
    // The hit time is set to its full duration and runs down from there; until it reaches 0
    // further hits are ignored.
    EXPECT_FLOAT_EQ(k->wallHitTime, k->wallHitDuration);
}

INSTANTIATE_TEST_SUITE_P(Sides, KartKickTest, ::testing::Values(KickCase{0.5f, -1.0f}, KickCase{-0.5f, 1.0f}));

TEST_F(KartContactTest, TwoContactsOfOneCollisionAreHandledOnceAndTheHitTimeGates) {
    Kart* k = makeKart();
    steps(2);
    BoxCollider* wall = box("Wall");
    const int enters = enterCount(k);
    // The two points lie on opposite sides and would kick in opposite directions, so the sign of
    // the result tells which one was handled.
    auto two = collision(wall, {{at(k, 0.5f, 1.0f), -k->forwardDir}, {at(k, -0.5f, 1.0f), -k->forwardDir}}, {0, 0, 20});
    k->onContactBegin(two->contact);
    EXPECT_EQ(value(enters), 1);
    EXPECT_LT(k->wallBounceTurn, 0.0f) << "the first contact's kick";
    // Within the hit time a new collision is ignored; after it, it counts.
    auto again = collision(wall, {{at(k, -0.5f, 1.0f), -k->forwardDir}}, {0, 0, 20});
    steps(2);
    k->onContactBegin(again->contact);
    EXPECT_EQ(value(enters), 1);
    seconds(k->wallHitDuration);
    // Stops the test here if the gate is still closed, as the next check would then fail for the
    // wrong reason.
    ASSERT_EQ(k->wallHitTime, 0.0f);
    auto later = collision(wall, {{at(k, -0.5f, 1.0f), -k->forwardDir}}, {0, 0, 20});
    k->onContactBegin(later->contact);
    EXPECT_EQ(value(enters), 2);
    // Too slow a collision is no hit.
    seconds(k->wallHitDuration);
    auto slow = collision(wall, {{at(k, -0.5f, 1.0f), -k->forwardDir}}, {0, 0, 0.9f * k->minWallHitSpeed});
    k->onContactBegin(slow->contact);
    EXPECT_EQ(value(enters), 2);
}

TEST_F(KartContactTest, StayOnAWallCancelsDriftAndBoostAndDragsTheKart) {
    Kart* k = makeKart();
    steps(2);
    k->rb->setVelocity({3, 0, 12});
    k->drifting = true;
    k->driftDir = 1;
    k->boostCount = 2;
    k->boostTime = 2.0f;
    k->boostReserve = 1.0f;
    k->wallCollisionCancelsBoost = true;
    BoxCollider* wall = box("Wall");
    int stays = 0;
    k->collisionStayEvent.AddListener([&](Vector3, Vector3) { ++stays; });
    // Both points belong to one wall on the kart's right, and the stay event is expected for each
    // of them.
    auto c = collision(wall, {{at(k, 0.6f, 0), {-1, 0, 0}}, {at(k, 0.6f, 0.5f), {-1, 0, 0}}}, {3, 0, 12});
    k->onContactStay(c->contact);
    EXPECT_FALSE(k->drifting);
    EXPECT_EQ(k->driftDir, 0);
    EXPECT_TRUE(k->boostFailed);
    EXPECT_EQ(k->boostCount, 0);
    EXPECT_EQ(k->boostReserve, 0.0f);
    EXPECT_EQ(stays, 2) << "the wall contact and the later one of the same call";
    // Read before any physics step, while the acceleration from the contact is still pending on
    // the body.
    const Vector3 drag = k->rb->pendingForces().acceleration;
    // The drag is the velocity times the wall friction, pointing backwards: -3 times the friction
    // on x and -12 times on z. Applied once in spite of two contact points, and without a vertical
    // part.
    EXPECT_NEAR(drag.x, -3.0f * k->wallFriction, 1e-4f);
    EXPECT_NEAR(drag.y, 0.0f, 1e-6f);
    EXPECT_NEAR(drag.z, -12.0f * k->wallFriction, 1e-4f);
}

TEST_F(KartContactTest, StayOnTheGroundIsNoWall) {
    Kart* k = makeKart();
    steps(2);
    k->drifting = true;
    k->driftDir = 1;
    int stays = 0;
    k->collisionStayEvent.AddListener([&](Vector3, Vector3) { ++stays; });
    // The normal points straight up, so the contact is ground: the drift goes on and no stay event
    // is sent.
    auto c = collision(box("Floor"), {{at(k, 0, 0), {0, 1, 0}}}, {0, 0, 12});
    k->onContactStay(c->contact);
    EXPECT_TRUE(k->drifting);
    EXPECT_EQ(stays, 0);
}

// ---- traffic and hazards ----

struct TrafficCase {
    float reserve;
    float friction;
    bool spins;
};

class KartTrafficTest : public KartContactTest, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(KartTrafficTest, ATrafficCarsBoxSpinsTheKartOutAndBrakesItUnlessItBoosts) {
    Kart* k = makeKart();
    Kart* traffic = makeKart({20, 0, 0});
    // The friction is set on the traffic kart and not on the one that is hit; the braking expected
    // below has to come from there.
    traffic->otherCollisionKartFriction = GetParam().friction;
    GameObject* trafficBox = traffic->rotator->gameObject();
    trafficBox->setTag("NormalBot");
    // Links the box back to its kart, so that a contact with this collider can be traced to the
    // traffic kart and its friction.
    trafficBox->addComponent<KartBoxCollider>()->m_kart = traffic;
    steps(2);
    k->rb->setVelocity({0, 0, 25});
    k->boostReserve = GetParam().reserve;
    int spins = 0;
    k->spinOutEvent.AddListener([&] { ++spins; });
    auto c = collision(trafficBox->getComponent<BoxCollider>(), {{at(k, 0.2f, 1.0f), -k->forwardDir}}, {0, 0, 25});
    k->onContactBegin(c->contact);
    EXPECT_EQ(k->spinningOut, GetParam().spins);
    EXPECT_EQ(spins, GetParam().spins ? 1 : 0);
    const Vector3 brake = k->rb->pendingForces().acceleration;
    // The brake is the kart's velocity times the friction, reversed: 25 times 2 gives -50. Without
    // a spin there is no brake at all.
    EXPECT_NEAR(brake.z, GetParam().spins ? -25.0f * GetParam().friction : 0.0f, 1e-3f);
    EXPECT_NE(k->wallBounceTurn, 0.0f) << "a kart is kicked off either way";
}

// Only the first row spins. The second has the same friction but boost in reserve, and the third
// has no boost but a friction of 0; either is enough to prevent the spin.
INSTANTIATE_TEST_SUITE_P(Impacts, KartTrafficTest,
                         ::testing::Values(TrafficCase{0.0f, 2.0f, true}, TrafficCase{0.5f, 2.0f, false},
                                           TrafficCase{0.0f, 0.0f, false}));

TEST_F(KartContactTest, AHazardSpinsTheKartOutWithItsAxisAndCount) {
    Kart* k = makeKart();
    steps(2);
    BoxCollider* hazardBox = box("Hazard");
    auto* hazard = hazardBox->gameObject()->addComponent<Hazard>();
    hazard->spinAxis = Kart::SpinAxis::Roll;
    hazard->spinCount = 2;
    // Slow: no wall hit, but the hazard still counts.
    auto c = collision(hazardBox, {{at(k, 0, 1), -k->forwardDir}}, {0, 0, 1});
    k->onContactBegin(c->contact);
    EXPECT_TRUE(k->spinningOut);
    float highest = 0.0f;
    int n = 0;
    // The limit of 400 steps keeps a spin that never ends from hanging the test; the check after
    // the loop then reports it.
    for (; n < 400 && k->spinningOut; ++n) {
        steps(1);
        // The peak is recorded during the spin, since the hop is over and the offset back at zero
        // by the time it ends.
        highest = std::max(highest, k->spinOffset.y);
    }
    EXPECT_FALSE(k->spinningOut);
    // Each step turns by at most spinRate times dt, so two full turns of 2 pi need at least this
    // many steps; 2 are taken off for rounding.
    EXPECT_GT(n, static_cast<int>(2 * 2 * std::numbers::pi / (k->spinRate * dt())) - 2) << "two turns";
    EXPECT_NEAR(highest, k->spinHeight, 0.05f) << "a Roll hops";
}

// ---- the spin cycle ----

struct SpinCase {
    Kart::SpinAxis axis;
    int count;
};

class KartSpinTest : public KartContactTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(KartSpinTest, CycleRunsPerPhysicsStepEndsUprightAndTheKartDrivesOn) {
    Kart* k = makeKart();
    steps(5);
    int events = 0;
    k->spinOutEvent.AddListener([&] { ++events; });
    k->drifting = true;
    k->boostReserve = 1.0f;
    k->SpinOut(GetParam().axis, GetParam().count);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(k->drifting);
    EXPECT_EQ(k->boostReserve, 0.0f);
    EXPECT_TRUE(k->boostFailed);
    // A negative count is treated as 0, so the row with -3 takes the same path as the one with 0.
    // Even then the event is sent and the drift and boost are cancelled.
    const int turns = std::max(GetParam().count, 0);
    if (turns == 0) {
        EXPECT_FALSE(k->spinningOut) << "a count of 0 ends at once";
    } else {
        EXPECT_TRUE(k->spinningOut);
        k->SpinOut(Kart::SpinAxis::Yaw, 3);
        EXPECT_EQ(events, 1) << "a second spin-out meanwhile is ignored";
        // At full rate 2 pi / (spinRate dt) steps a turn; the last radian slows down.
        const int fullRate = static_cast<int>(turns * 2 * std::numbers::pi / (k->spinRate * dt()));
        int n = 0;
        for (; n < 1000 && k->spinningOut; ++n) steps(1);
        EXPECT_GE(n, fullRate - 1);
        EXPECT_LE(n, fullRate + 25);
    }
    // Compared exactly: at the end the pose must be set back to upright, not just come close to
    // it, or small errors would add up over repeated spins.
    EXPECT_EQ(k->spinForward, Vector3(0, 0, 1));
    EXPECT_EQ(k->spinUp, Vector3(0, 1, 0));
    EXPECT_EQ(k->spinOffset, Vector3(0.0f));
    k->SetAccel(1.0f);
    seconds(2.0f);
    EXPECT_GT(forwardSpeed(k), 10.0f) << "it drives on";
}

INSTANTIATE_TEST_SUITE_P(AxesAndCounts, KartSpinTest,
                         ::testing::Values(SpinCase{Kart::SpinAxis::Yaw, 0}, SpinCase{Kart::SpinAxis::Yaw, 1},
                                           SpinCase{Kart::SpinAxis::Pitch, 1}, SpinCase{Kart::SpinAxis::Roll, 2},
                                           SpinCase{Kart::SpinAxis::Yaw, -3}));

TEST_F(KartContactTest, SpinDirectionIsTheSeededGeneratorsDraw) {
    Kart* k = makeKart();
    steps(2);
    std::set<float> seen;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        // The seed is set twice, once to predict the draw and once so that SpinOut gets the same
        // number. This holds only while the direction is the first value that SpinOut takes from
        // the generator.
        engine::Random::seed(seed);
        const float expected = engine::Random::value() <= 0.5f ? 1.0f : -1.0f;
        engine::Random::seed(seed);
        k->SpinOut(Kart::SpinAxis::Yaw, 1);
        // The first advance is dt x direction x spinRate.
        EXPECT_NEAR(k->spinForward.x, std::sin(dt() * expected * k->spinRate), 1e-6f) << "seed " << seed;
        seen.insert(expected);
        // The spin has to be finished before the next seed, because a SpinOut during a spin is
        // ignored and would leave the old direction in place.
        for (int n = 0; n < 200 && k->spinningOut; ++n) steps(1);
        ASSERT_FALSE(k->spinningOut);
    }
    // Makes sure that the eight seeds really cover both directions; otherwise a fixed direction
    // could pass.
    EXPECT_EQ(seen.size(), 2u) << "both directions among the seeds";
}

TEST_F(KartContactTest, ADeactivatedKartComesBackUpright) {
    Kart* k = makeKart();
    steps(2);
    k->SpinOut(Kart::SpinAxis::Yaw, 2);
    steps(3);
    // Switched off in the middle of a spin: the spin must be dropped along with its offset, not
    // resumed when the kart comes back.
    k->gameObject()->setActive(false);
    k->gameObject()->setActive(true);
    EXPECT_FALSE(k->spinningOut);
    EXPECT_EQ(k->spinOffset, Vector3(0.0f));
}

struct SpinForceCase {
    float force;
    float maxSpeed;
    int turns;
};

class KartSpinForceTest : public KartContactTest, public ::testing::WithParamInterface<SpinForceCase> {};

// The expected turns fit force / maxSpeed times 3, rounded down and held between 0 and 3. With a
// top speed of 30, 9.9 gives 0.99 and so none, 10 gives 1, 25 gives 2.5 and so 2, and 90 gives 9,
// cut to 3. A positive force at a top speed of 0 gives the full 3, while a negative, infinite or
// NaN force gives none.
TEST_P(KartSpinForceTest, TurnsFromForceOverTopSpeed) {
    Kart* k = makeKart();
    steps(2);
    k->maxSpeed = GetParam().maxSpeed;
    // Stays at -1 if the loader is never called, which tells that case apart from a call with a
    // count of 0.
    int loaded = -1;
    Kart::setSpinOutEffectLoader([&](Kart& kart, int32_t count) {
        EXPECT_EQ(&kart, k);
        loaded = count;
    });
    int events = 0;
    k->spinOutEvent.AddListener([&] { ++events; });
    k->spinOut(GetParam().force);
    EXPECT_EQ(events, GetParam().turns > 0 ? 1 : 0);
    // The loader gets the number of turns, and for no turns it must not be called at all.
    EXPECT_EQ(loaded, GetParam().turns > 0 ? GetParam().turns : -1);
    EXPECT_EQ(k->spinningOut, GetParam().turns > 0);
}

// The settings' maximum spin count is 3.
INSTANTIATE_TEST_SUITE_P(
    Forces, KartSpinForceTest,
    ::testing::Values(SpinForceCase{9.9f, 30.0f, 0}, SpinForceCase{10.0f, 30.0f, 1}, SpinForceCase{25.0f, 30.0f, 2},
                      SpinForceCase{90.0f, 30.0f, 3}, SpinForceCase{5.0f, 0.0f, 3}, SpinForceCase{-5.0f, 30.0f, 0},
                      SpinForceCase{std::numeric_limits<float>::quiet_NaN(), 30.0f, 0},
                      SpinForceCase{std::numeric_limits<float>::infinity(), 30.0f, 0}));

// ---- the trigger watch ----

TEST_F(KartContactTest, TriggerWatchKeepsEveryOverlappedBoxUntilItLeaves) {
    Kart* k = makeKart();
    steps(2);
    auto trigger = [&](const char* name) {
        GameObject* go = GameObject::create(name);
        go->setLayer(static_cast<int32_t>(eLayer::KartBoxCollider));
        // Placed around the kart's position and 3 units wide, so that the kart is inside all the
        // triggers at the same time.
        go->transform()->setPosition(k->tr->position() + Vector3(0, 0.5f, 0));
        auto* c = go->addComponent<BoxCollider>();
        c->setSize({3, 3, 3});
        c->setTrigger(true);
        return go;
    };
    GameObject* a = trigger("A");
    GameObject* b = trigger("B");
    GameObject* other = trigger("OtherLayer");
    // Moved to another layer before the first step runs, so the watch must leave it out although
    // it overlaps the kart as well.
    other->setLayer(0);
    steps(2);
    EXPECT_TRUE(k->isKartBoxTrigger);
    EXPECT_EQ(k->kartBoxTriggerCount(), 2) << "only kart boxes count";
    // Leaving one box must not clear the flag while the kart is still inside the other, so a
    // single flag without a count would not be enough.
    a->transform()->setPosition({500, 0, 0});
    steps(2);
    EXPECT_TRUE(k->isKartBoxTrigger) << "still inside B";
    EXPECT_EQ(k->kartBoxTriggerCount(), 1);
    // The box is destroyed while the kart is still inside it, so the watch has to drop it without
    // the two ever moving apart.
    engine::destroy(b);
    steps(2);
    EXPECT_FALSE(k->isKartBoxTrigger) << "B is gone";
    EXPECT_EQ(k->kartBoxTriggerCount(), 0);
}

}  // namespace
}  // namespace kart_physics_test
