/*
 * Checks which contact and trigger callbacks listeners get, in what order and with what data. A
 * Recorder on an object copies each callback into its list while steps() runs; a test then changes
 * the scene, steps again and compares the list, often with repeated stays folded, to what it
 * wants. EventTest supplies a box resting on a floor with a recorder on both, and EndTest runs one
 * check over several ways for the floor to leave the pair.
 */
#include "tests/engine/physics/PhysicsFixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace physics_test {
namespace {

// Holds copies taken inside the callback, so a test can still read the other's tag and id after
// that collider is destroyed. otherAlive tells whether the handle was valid during the callback,
// not when the test reads it.
struct Heard {
    std::string what;   // "begin", "stay", "end", "enter", "stayT", "exit"
    std::string other;  // the other collider's tag
    int32_t otherId = 0;
    bool otherAlive = false;
    Vector3 normal{0.0f};
    Vector3 relativeVelocity{0.0f};
    size_t points = 0;
};

class Recorder : public Component, public PhysicsListener {
public:
    std::vector<Heard> heard;
    // The sequence with repeated stays folded into one.
    std::vector<std::string> sequence() const {
        std::vector<std::string> out;
        for (const Heard& h : heard) {
            // Drops a stay only when it directly follows the same kind of stay: begin, stay, stay,
            // end becomes begin, stay, end. A doubled begin or end is kept, so an event raised
            // twice still shows. Events about different colliders share the one list.
            if (!out.empty() && out.back() == h.what && (h.what == "stay" || h.what == "stayT")) continue;
            out.push_back(h.what);
        }
        return out;
    }

    void onContactBegin(const Contact& c) override { record("begin", c); }
    void onContactStay(const Contact& c) override { record("stay", c); }
    void onContactEnd(const Contact& c) override { record("end", c); }
    void onTriggerEnter(const ColliderInfo& o) override { record("enter", o); }
    void onTriggerStay(const ColliderInfo& o) override { record("stayT", o); }
    void onTriggerExit(const ColliderInfo& o) override { record("exit", o); }

private:
    void record(const char* what, const Contact& c) {
        Heard h = info(what, *c.other);
        h.relativeVelocity = c.relativeVelocity;
        h.points = c.points.size();
        // Without points, as at the end of a contact, the normal keeps the zero it was made with.
        if (!c.points.empty()) {
            h.normal = c.points[0].normal;
            EXPECT_EQ(c.points[0].thisCollider, c.thisCollider);
        }
        heard.push_back(h);
    }
    void record(const char* what, const ColliderInfo& o) { heard.push_back(info(what, o)); }
    static Heard info(const char* what, const ColliderInfo& o) {
        Heard h;
        h.what = what;
        h.other = o.tag;
        h.otherId = o.instanceId;
        h.otherAlive = static_cast<bool>(o.collider);
        return h;
    }
};

using Sequence = std::vector<std::string>;

class EventTest : public PhysicsTest {
protected:
    // A floor (tag "Floor") and a box resting on it (tag "Box"), each with a recorder.
    void SetUp() override {
        PhysicsTest::SetUp();
        // The floor's top is at y = 0, just where the bottom of the box is, so the two touch from
        // the first step and no test has to wait for a fall.
        floor = staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
        floor->gameObject()->setTag("Floor");
        floorHears = floor->gameObject()->addComponent<Recorder>();
        box = bodyBox("Box", {0, 0.5f, 0});
        box->gameObject()->setTag("Box");
        boxHears = box->gameObject()->addComponent<Recorder>();
    }

public:
    // Public because the lambdas in EndCase are not members and reach these fields through an
    // EventTest&.
    BoxCollider* floor = nullptr;
    Recorder* floorHears = nullptr;
    RigidBody* box = nullptr;
    Recorder* boxHears = nullptr;
};

TEST_F(EventTest, ContactBeginsStaysAndEnds) {
    steps(5);
    EXPECT_EQ(boxHears->sequence(), (Sequence{"begin", "stay"}));
    ASSERT_FALSE(boxHears->heard.empty());
    EXPECT_EQ(boxHears->heard[0].other, "Floor");
    EXPECT_GT(boxHears->heard[0].points, 0u);
    // The raw list, not the folded one: one begin and four stays for five steps.
    EXPECT_EQ(boxHears->heard.size(), 5u) << "one event a step";
    box->transform()->setPosition({0, 5, 0});
    steps(2);
    EXPECT_EQ(boxHears->sequence(), (Sequence{"begin", "stay", "end"}));
    EXPECT_EQ(boxHears->heard.back().points, 0u);
}

TEST_F(EventTest, BothSidesHearWithOppositeNormals) {
    steps(2);
    ASSERT_FALSE(boxHears->heard.empty());
    ASSERT_FALSE(floorHears->heard.empty());
    EXPECT_EQ(floorHears->heard[0].other, "Box");
    // The normal points from the other collider toward this one.
    EXPECT_NEAR(boxHears->heard[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(floorHears->heard[0].normal.y, -1.0f, 1e-3f);
    // Compared exactly: both sides are to get the same value with its sign turned.
    EXPECT_EQ(boxHears->heard[0].relativeVelocity, -floorHears->heard[0].relativeVelocity);
}

TEST_F(EventTest, WallHitReportsTheSpeedBeforeTheStop) {
    BoxCollider* wall = staticBox("Wall", {0, 0.5f, 3}, {10, 3, 1});
    wall->gameObject()->setTag("Wall");
    // With gravity off, the floor disabled and the box lifted clear of it, the wall alone can act
    // on the box. The wall's near face is at z = 2.5, so they meet when the box's centre is at z =
    // 2.
    box->setUseGravity(false);
    box->transform()->setPosition({0, 0.6f, 0});
    floor->setEnabled(false);
    box->setVelocity({0, 0, 10});
    steps(20);
    const Heard* hit = nullptr;
    for (const Heard& h : boxHears->heard) {
        if (h.what == "begin" && h.other == "Wall") hit = &h;
    }
    ASSERT_NE(hit, nullptr);
    // The box's 10 less the wall's 0. The event keeps the speed from before the contact was
    // solved, though the body has been stopped by the time this is read.
    EXPECT_NEAR(hit->relativeVelocity.z, 10.0f, 1e-3f);
    EXPECT_LT(std::abs(box->velocity().z), 1.0f) << "the wall stopped it";
}

// One way for the floor to leave the pair. `act` is a plain function pointer, so its lambdas
// cannot capture and work on the test they are handed. otherAlive is false for destruction alone;
// in the other cases the floor still exists when the end is heard.
struct EndCase {
    const char* name;
    void (*act)(EventTest&);
    bool otherAlive;
};

class EndTest : public EventTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, PairEndsWhenTheOtherLeaves) {
    steps(3);
    // Read before `act`, since one case destroys the floor and it could not be asked for its id
    // afterwards.
    const int32_t floorId = floor->instanceId();
    GetParam().act(*this);
    steps(2);
    const auto seq = boxHears->sequence();
    // At least three, not exactly three: after MadeTrigger the box can go on to enter the trigger
    // once the contact has ended.
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ(seq[0], "begin");
    EXPECT_EQ(seq[2], "end");
    // The raw list still holds repeated stays, so after three steps the end is at index 3 there,
    // not at 2 as in `seq`, and has to be searched for.
    const Heard& end = boxHears->heard[static_cast<size_t>(
        std::find_if(boxHears->heard.begin(), boxHears->heard.end(), [](const Heard& h) { return h.what == "end"; }) -
        boxHears->heard.begin())];
    EXPECT_EQ(end.otherId, floorId);
    EXPECT_EQ(end.other, "Floor");
    EXPECT_EQ(end.otherAlive, GetParam().otherAlive);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, EndTest,
    ::testing::Values(
        EndCase{"Destroyed", [](EventTest& t) { destroyImmediate(t.floor); }, false},
        EndCase{"Disabled", [](EventTest& t) { t.floor->setEnabled(false); }, true},
        EndCase{"Deactivated", [](EventTest& t) { t.floor->gameObject()->setActive(false); }, true},
        EndCase{"MadeTrigger", [](EventTest& t) { t.floor->setTrigger(true); }, true},
        EndCase{"LayerExcluded",
                [](EventTest& t) {
                    // Here the floor changes layer before the pair of layers is excluded; in the
                    // next case the exclusion comes first. The contact has to end either way
                    // round.
                    t.floor->gameObject()->setLayer(8);
                    Physics::setLayerCollision(0, 8, false);
                },
                true},
        EndCase{"MovedToExcludedLayer",
                [](EventTest& t) {
                    Physics::setLayerCollision(0, 9, false);
                    t.floor->gameObject()->setLayer(9);
                },
                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, SwitchToTriggerEndsTheContactAndEntersTheTrigger) {
    // Without gravity the box stays in place once the floor, as a trigger, no longer holds it up.
    box->setUseGravity(false);
    steps(2);
    floor->setTrigger(true);
    steps(2);
    EXPECT_EQ(boxHears->sequence(), (Sequence{"begin", "stay", "end", "enter", "stayT"}));
}

TEST_F(EventTest, ExcludedLayersNeitherTouchNorReport) {
    box->gameObject()->setLayer(3);
    Physics::setLayerCollision(0, 3, false);
    steps(30);
    EXPECT_TRUE(boxHears->heard.empty());
    EXPECT_LT(box->transform()->position().y, 0.0f) << "fell through the floor";
}

TEST_F(PhysicsTest, TriggerEntersStaysAndExits) {
    // The gate spans z = 1.5 to 2.5 and the car reaches 0.5 each way, so they overlap while the
    // car's centre is between 1 and 3. It starts outside at 0 and passes right through.
    BoxCollider* gate = staticBox("Gate", {0, 0, 2}, {4, 4, 1});
    gate->setTrigger(true);
    auto* gateHears = gate->gameObject()->addComponent<Recorder>();
    RigidBody* car = bodyBox("Car", {0, 0, 0}, Vector3(1.0f), false);
    car->gameObject()->setTag("Car");
    auto* carHears = car->gameObject()->addComponent<Recorder>();
    car->setVelocity({0, 0, 10});
    steps(30);
    EXPECT_EQ(carHears->sequence(), (Sequence{"enter", "stayT", "exit"}));
    EXPECT_EQ(gateHears->sequence(), (Sequence{"enter", "stayT", "exit"}));
    EXPECT_EQ(gateHears->heard[0].other, "Car");
    EXPECT_NEAR(car->velocity().z, 10.0f, 1e-4f) << "a trigger pushes nothing";
}

TEST_F(PhysicsTest, CollidersOfOneBodyNeverPairAndTheBodyHearsItsChildren) {
    RigidBody* kart = bodyBox("Kart", {0, 0.5f, 0});
    auto* kartHears = kart->gameObject()->addComponent<Recorder>();
    GameObject* inner = GameObject::create("Inner", kart->transform());
    inner->addComponent<BoxCollider>()->setSize(Vector3(0.5f));
    GameObject* sensor = GameObject::create("Sensor", kart->transform());
    sensor->addComponent<BoxCollider>()->setTrigger(true);
    auto* sensorHears = sensor->addComponent<Recorder>();
    // The three colliders overlap at the body's centre and nothing else is in the scene yet, so an
    // event here could only be a pair within the body.
    steps(5);
    EXPECT_TRUE(kartHears->heard.empty());
    EXPECT_TRUE(sensorHears->heard.empty());
    BoxCollider* floor = staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    floor->gameObject()->setTag("Floor");
    // The kart has been falling with no floor under it, so it is put back where its bottom meets
    // the floor's top.
    kart->transform()->setPosition({0, 0.5f, 0});
    steps(3);
    EXPECT_FALSE(sensorHears->heard.empty()) << "the sensor reaches the floor";
    // The body's object hears its own box, its inner box and its sensor.
    bool heardTrigger = false;
    bool heardContact = false;
    for (const Heard& h : kartHears->heard) {
        // The sensor is the one trigger in this scene, so an enter must have come from it, up to a
        // recorder that sits on the body's object and not on the sensor's. A begin must come from
        // a solid box.
        heardTrigger |= h.what == "enter";
        heardContact |= h.what == "begin";
        EXPECT_EQ(h.other, "Floor");
    }
    EXPECT_TRUE(heardTrigger);
    EXPECT_TRUE(heardContact);
}

TEST_F(PhysicsTest, KinematicAgainstStaticRaisesNothing) {
    staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    // At this height the platform's bottom is at y = -0.3, inside the floor, so the silence is not
    // for want of an overlap.
    RigidBody* platform = bodyBox("Platform", {0, 0.2f, 0});
    platform->setKinematic(true);
    auto* hears = platform->gameObject()->addComponent<Recorder>();
    steps(5);
    EXPECT_TRUE(hears->heard.empty());
}

TEST_F(EventTest, ListenerThrowingIsLoggedAndOthersStillHear) {
    // Sits on the box, beside its recorder. The floor's recorder is on the other side of the pair
    // and must still be called, while the exception ends up in the log instead of leaving steps().
    struct Thrower : Component, PhysicsListener {
        void onContactBegin(const Contact&) override { throw std::runtime_error("boom"); }
    };
    box->gameObject()->addComponent<Thrower>();
    steps(2);
    EXPECT_FALSE(floorHears->heard.empty());
    EXPECT_FALSE(logsOf(LogType::Exception).empty());
}

}  // namespace
}  // namespace physics_test
