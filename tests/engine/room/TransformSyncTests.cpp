// The transform synchroniser: interpolation behind the clock, bounded extrapolation, holding,
// out-of-order and non-finite states, the validation hook, and remote copies following owners.

#include "engine/core/Builder.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/platform/room/NetworkTransformSync.h"
#include "engine/scene/Templates.h"
#include "tests/engine/room/RoomTestSupport.h"
#include "tests/support/EngineTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace room_test {
namespace {

// Feeds hand-made states to a NetworkTransformSync and checks the pose it gives for chosen times,
// then runs two clients on a hub to see a real copy trail its owner. States pass from receive,
// through the finite check and the optional validator, into a list kept in order of owner time,
// from which sample computes the pose. Most tests share the synchroniser that SetUp creates, and
// the times given to sample are on the owner's clock.
class TransformSyncTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sync = GameObject::create("Remote")->addComponent<NetworkTransformSync>();
    }
    // Builds a state whose server time is 20 ms after its owner time, so a mix-up of the two
    // clocks shifts the results instead of passing unseen.
    static SyncState at(double t, Vector3 p, Vector3 v = Vector3(0)) {
        SyncState s;
        s.position = p;
        s.velocity = v;
        s.ownerTime = t;
        s.serverTime = t + 0.02;
        return s;
    }
    Vector3 sampled(double t) {
        // Starts from a position that no test expects, so a sample that writes nothing also fails
        // the caller's comparison. EXPECT is used because ASSERT cannot return from a function
        // with a result.
        Vector3 p(-1);
        Quaternion q;
        EXPECT_TRUE(sync->sample(t, p, q));
        return p;
    }
    NetworkTransformSync* sync = nullptr;
};

MATCHER_P(Near, expected, "") { return glm::length(arg - expected) < 1e-4f; }

TEST_F(TransformSyncTest, PosesBetweenStatesAreInterpolatedAndRotationsSlerped) {
    SyncState a = at(1.0, Vector3(0));
    SyncState b = at(1.1, Vector3(10, 0, 0));
    b.rotation = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
    sync->receive(a);
    sync->receive(b);
    Vector3 p;
    Quaternion q;
    // 1.05 is halfway between owner times 1.0 and 1.1, giving x = 5 and 45 of the 90 degrees. Read
    // against the server times 1.02 and 1.12, it would give x = 3.
    ASSERT_TRUE(sync->sample(1.05, p, q));
    EXPECT_THAT(p, Near(Vector3(5, 0, 0)));
    EXPECT_NEAR(glm::degrees(glm::angle(q)), 45.0f, 1e-3f);
}

TEST_F(TransformSyncTest, PastTheNewestStateItExtrapolatesAtMost250MsThenHolds) {
    // With a single state at 10 units a second, 0.1 s ahead gives 1 unit and 0.25 s gives 2.5. At
    // 3.0 the answer is still 2.5, as the time ahead is capped.
    sync->receive(at(1.0, Vector3(0), Vector3(10, 0, 0)));
    EXPECT_THAT(sampled(1.1), Near(Vector3(1, 0, 0)));
    EXPECT_THAT(sampled(1.25), Near(Vector3(2.5f, 0, 0)));
    EXPECT_THAT(sampled(3.0), Near(Vector3(2.5f, 0, 0)));
    // Before the oldest state it shows that state.
    EXPECT_THAT(sampled(0.5), Near(Vector3(0)));
}

TEST_F(TransformSyncTest, LateStatesAreOrderedByTheOwnersTime) {
    // The newer state arrives first. Kept in order of arrival, the list would have its times
    // running backwards and 1.05 would fall between no proper pair.
    sync->receive(at(1.1, Vector3(10, 0, 0)));
    sync->receive(at(1.0, Vector3(0)));
    ASSERT_EQ(sync->states().size(), 2u);
    EXPECT_EQ(sync->states()[0].ownerTime, 1.0);
    EXPECT_THAT(sampled(1.05), Near(Vector3(5, 0, 0)));
}

TEST_F(TransformSyncTest, NonFiniteStatesAreDroppedBeforeTheHook) {
    int asked = 0;
    // The hook would accept everything, so each drop counted below comes from the finite check. It
    // isn't asked about the first state either, as there is no earlier one to compare with.
    sync->setValidator([&](const SyncState&, const SyncState&) {
        ++asked;
        return true;
    });
    sync->receive(at(1.0, Vector3(0)));
    sync->receive(at(1.1, Vector3(NAN, 0, 0)));
    SyncState inf = at(1.2, Vector3(0));
    inf.velocity.z = INFINITY;
    sync->receive(inf);
    // NaN compares false with every number, so a state with such a time has no place in a list
    // ordered by time.
    SyncState badTime = at(NAN, Vector3(0));
    sync->receive(badTime);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(sync->droppedStates(), 3u);
    EXPECT_EQ(sync->states().size(), 1u);
}

// The race's rule: a jump of more than 9000 units within half a second of the last accepted state
// is refused.
bool raceRule(const SyncState& received, const SyncState& validated) {
    // Both comparisons are strict: exactly 9000 units, or exactly half a second, is accepted. The
    // time runs from the accepted state's server time to the new state's owner time.
    return !(glm::distance(received.position, validated.position) > 9000.0f &&
             received.ownerTime - validated.serverTime < 0.5);
}

TEST_F(TransformSyncTest, TheHookRefusesStatesAndComparesWithTheLastAcceptedOne) {
    struct Case {
        float distance;
        double after;  // owner time after the validated state's server time
        bool accepted;
    };
    const Case cases[] = {{9001, 0.4, false}, {9001, 0.5, true}, {9000, 0.1, true}, {100, 0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // A new object for each case, so that an accepted state doesn't become the base of the
        // next comparison.
        auto* s = GameObject::create("Remote")->addComponent<NetworkTransformSync>();
        s->setValidator(raceRule);
        SyncState first = at(1.0, Vector3(0));
        s->receive(first);
        // The first server time is 1.02, so 0.5 gives an owner time of 1.52. Adding 0.5 here is
        // exact in a double, so the difference is 0.5 and not slightly less.
        SyncState next = at(first.serverTime + c.after, Vector3(c.distance, 0, 0));
        s->receive(next);
        EXPECT_EQ(s->states().size(), c.accepted ? 2u : 1u);
        EXPECT_EQ(s->lastValidated().position.x, c.accepted ? c.distance : 0.0f);
    }
}

TEST_F(TransformSyncTest, ARefusedStateDoesNotBecomeTheComparisonBase) {
    sync->setValidator(raceRule);
    sync->receive(at(1.0, Vector3(0)));
    sync->receive(at(1.1, Vector3(20000, 0, 0)));  // refused
    // Measured from the refused 20000 this would be a jump of 19990 within 0.08 s and would be
    // refused too. Measured from the accepted 0 it is 10 units.
    sync->receive(at(1.2, Vector3(10, 0, 0)));     // near the accepted one
    EXPECT_EQ(sync->droppedStates(), 1u);
    EXPECT_EQ(sync->lastValidated().position.x, 10.0f);
}

// Remote copies on a hub: the owner's object moves, the other client's copy follows it about
// 100 ms behind, and its body is kinematic.
TEST_F(TransformSyncTest, ARemoteCopyFollowsTheOwnerAndItsBodyIsKinematic) {
    Templates::add("Net/Kart", Builder("Kart")
                                   .with<NetworkView>()
                                   .with<RigidBody>([](RigidBody& b) { b.setUseGravity(false); })
                                   .with<NetworkTransformSync>());
    RoomHub hub;
    RoomService& a = hub.addClient("Ann", RoomLinkOptions{0.02, 0.0, 0.0});
    RoomService& b = hub.addClient("Ben", RoomLinkOptions{0.02, 0.0, 0.0});
    for (RoomService* s : {&a, &b}) {
        // Both clients register the template under the same path before connecting, since the copy
        // on Ben's side is made from that path.
        s->registerNetworkTemplate("Net/Kart");
        s->connect();
    }
    // Gives the connection time to complete before the room is created; the later runs do the same
    // for creating and joining.
    hub.run(0.5);
    a.createRoom("r1", RoomOptions{});
    hub.run(0.5);
    b.joinRoom("r1");
    hub.run(0.5);
    NetworkView* mine = a.instantiate("Net/Kart", Vector3(0), Quaternion(1, 0, 0, 0));
    ASSERT_NE(mine, nullptr);
    auto* body = mine->gameObject()->getComponent<RigidBody>();
    body->setKinematic(true);  // the test moves it by hand
    const float dt = Time::fixedDeltaTime();
    const float speed = 10.0f;
    double t = 0.0;
    for (int i = 0; i < 120; ++i) {
        t += dt;
        mine->transform()->setPosition(Vector3(speed * static_cast<float>(t), 0, 0));
        // The hub advances before the frame, so each frame works with the messages delivered up to
        // that time.
        hub.step(dt);
        frame(dt);
    }
    NetworkView* copy = b.findView(mine->viewId());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->gameObject()->getComponent<RigidBody>()->isKinematic());
    EXPECT_FALSE(copy->isMine());
    ASSERT_NE(copy->transformSync(), nullptr);
    EXPECT_GT(copy->transformSync()->states().size(), 1u);
    // Shown 100 ms behind the owner's clock, give or take a frame and a send period.
    const float behind = mine->transform()->position().x - copy->transform()->position().x;
    // At 10 units a second, 100 ms is 1 unit; the bounds allow 0.5 to 2.5 units, or 50 to 250 ms.
    EXPECT_GT(behind, speed * 0.05f);
    EXPECT_LT(behind, speed * 0.25f);
    // The owner sent about 15 state messages a second.
    const std::string log = hub.logText();
    size_t sent = 0;
    for (size_t at = log.find("> Sync"); at != std::string::npos; at = log.find("> Sync", at + 1)) ++sent;
    EXPECT_NEAR(static_cast<double>(sent), t * 15.0, 2.0);
}

}  // namespace
}  // namespace room_test
