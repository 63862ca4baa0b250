/*
 * Checks the answers of rayCast, rayCastAll and lineCast against distances worked out from where
 * the boxes stand. The CastTest cases share a row of four static boxes, built anew for each test,
 * and cast along it with different masks, trigger rules, skipped bodies or a single wanted
 * collider. The cases on plain PhysicsTest build their own scenes. Where they move something that
 * was already cast against, they call steps() before casting again, because the new pose counts
 * from the next step.
 */
#include "tests/engine/physics/PhysicsFixture.h"

#include <array>

using namespace engine;

namespace physics_test {
namespace {

// The boxes' faces toward the origin lie at x = 4.5, 9.5, 14.5 and 19.5, and the expected
// distances follow from those. A box's index in `boxes` is also its layer.
class CastTest : public PhysicsTest {
protected:
    // Boxes along +x at 5, 10, 15, 20 (1 unit cubes), on layers 0..3.
    void SetUp() override {
        PhysicsTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            BoxCollider* b = staticBox("Box" + std::to_string(i), {5.0f * (i + 1), 0, 0}, Vector3(1.0f));
            b->gameObject()->setLayer(i);
            boxes.push_back(b);
        }
    }
    std::vector<BoxCollider*> boxes;
};

TEST_F(CastTest, RayCastHitsTheNearestWithPointNormalAndDistance) {
    RaycastHit hit;
    // The direction has length 2, yet 4.5 is the distance wanted: distances are in world units,
    // not in multiples of the direction.
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {2, 0, 0}, hit, 100.0f));
    EXPECT_EQ(hit.collider.get(), boxes[0]);
    EXPECT_FALSE(hit.body);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_FALSE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 4.0f)) << "short of the first box";
}

// Bit n of the mask stands for layer n, which here is also box n: 0b1110 drops box 0, so box 1
// comes first. 1u << 20 names a layer that none of the boxes is on.
struct MaskCase {
    uint32_t mask;
    int expectedFirst;  // index of the first box hit, -1 for none
};

class CastMaskTest : public CastTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(CastMaskTest, LayerMaskChoosesWhatIsHit) {
    RaycastHit hit;
    const bool any = Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, {.mask = LayerMask{GetParam().mask}});
    if (GetParam().expectedFirst < 0) {
        EXPECT_FALSE(any);
    } else {
        ASSERT_TRUE(any);
        EXPECT_EQ(hit.collider.get(), boxes[static_cast<size_t>(GetParam().expectedFirst)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, CastMaskTest,
                         ::testing::Values(MaskCase{0xFFFFFFFFu, 0}, MaskCase{0b1110u, 1}, MaskCase{0b1000u, 3},
                                           MaskCase{0u, -1}, MaskCase{1u << 20, -1}));

TEST_F(CastTest, RayCastAllKeepsTheNearestInOrderWhenTheBufferIsShort) {
    // Two slots for four boxes on the ray: the count returned is the number of hits stored, not
    // the number of boxes crossed.
    std::array<RaycastHit, 2> hits;
    // Cast from the far end: the nearest two are boxes 3 and 2, however Bullet finds them.
    ASSERT_EQ(Physics::rayCastAll({30, 0, 0}, {-1, 0, 0}, hits, 100.0f), 2);
    EXPECT_EQ(hits[0].collider.get(), boxes[3]);
    EXPECT_EQ(hits[1].collider.get(), boxes[2]);
    std::array<RaycastHit, 8> all;
    ASSERT_EQ(Physics::rayCastAll({0, 0, 0}, {1, 0, 0}, all, 100.0f), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(all[static_cast<size_t>(i)].collider.get(), boxes[static_cast<size_t>(i)]);
    // An empty span has no room for a hit, so the count is 0 although the ray crosses four boxes.
    EXPECT_EQ(Physics::rayCastAll({0, 0, 0}, {1, 0, 0}, std::span<RaycastHit>{}, 100.0f), 0);
}

TEST_F(CastTest, EqualDistancesGoByInstanceId) {
    // Two boxes in the same place: the older (lower id) comes first.
    BoxCollider* twin = staticBox("Twin", {5, 0, 0}, Vector3(1.0f));
    std::array<RaycastHit, 3> hits;
    // A length of 6 ends before box 1 at x = 9.5, so the twins are the whole result; the free
    // third slot shows that the buffer did not limit it to 2.
    ASSERT_EQ(Physics::rayCastAll({0, 0, 0}, {1, 0, 0}, hits, 6.0f), 2);
    EXPECT_EQ(hits[0].collider.get(), boxes[0]);
    EXPECT_EQ(hits[1].collider.get(), twin);
    // Compared exactly, since the id decides only between equal distances: a difference in the
    // last bit would order the two by distance instead.
    EXPECT_EQ(hits[0].distance, hits[1].distance);
}

TEST_F(CastTest, TriggersAreIgnoredUnlessAsked) {
    boxes[0]->setTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f));
    EXPECT_EQ(hit.collider.get(), boxes[1]);
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, {.triggers = QueryTriggers::Collide}));
    EXPECT_EQ(hit.collider.get(), boxes[0]);
}

TEST_F(CastTest, SkippedBodyIsNotHitButOthersAre) {
    RigidBody* own = bodyBox("Own", {2, 0, 0}, Vector3(1.0f), false);
    GameObject* trigger = GameObject::create("OwnTrigger", own->transform());
    trigger->addComponent<BoxCollider>()->setTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f));
    EXPECT_EQ(hit.body.get(), own);
    // Triggers are asked for on purpose. Without that the child's trigger would be ignored anyway,
    // and the test could not tell that skip covers the body's children.
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f,
                                 {.triggers = QueryTriggers::Collide, .skip = own}));
    EXPECT_EQ(hit.collider.get(), boxes[0]);
}

TEST_F(CastTest, ACastLimitedToOneColliderSeesOnlyIt) {
    RigidBody* car = bodyBox("Car", {30, 0, 0}, Vector3(1.0f), false);
    GameObject* roof = GameObject::create("Roof", car->transform());
    roof->transform()->setLocalPosition({0, 0, 0});
    auto* sensor = roof->addComponent<BoxCollider>();
    // At 2 units a side the sensor's near face is at x = 29, in front of the car's own at 29.5, so
    // the distances tell the two colliders apart.
    sensor->setSize(Vector3(2.0f));
    sensor->setTrigger(true);
    RaycastHit hit;
    // Past the three nearer boxes to the third; a miss when the one collider is not on the ray.
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, {.only = boxes[2]}));
    EXPECT_EQ(hit.collider.get(), boxes[2]);
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
    EXPECT_FALSE(Physics::rayCast({0, 5, 0}, {1, 0, 0}, hit, 100.0f, {.only = boxes[2]}));
    EXPECT_FALSE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 10.0f, {.only = boxes[2]})) << "beyond the length";
    // A body's solid collider, and a body's trigger when triggers are asked for.
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, {.only = car->getComponent<BoxCollider>()}));
    EXPECT_EQ(hit.body.get(), car);
    EXPECT_NEAR(hit.distance, 29.5f, 1e-4f);
    // Naming a collider in `only` does not lift the trigger rule: without Collide the sensor is
    // still passed over.
    EXPECT_FALSE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, {.only = sensor}));
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f,
                                 {.triggers = QueryTriggers::Collide, .only = sensor}));
    EXPECT_EQ(hit.collider.get(), sensor);
    EXPECT_NEAR(hit.distance, 29.0f, 1e-4f);
}

TEST_F(CastTest, RayStartingInsideABoxDoesNotHitIt) {
    RaycastHit hit;
    // The ray starts at the centre of box 0 and leaves through its far side, which does not count
    // as a hit, so box 1 is the first one reported.
    ASSERT_TRUE(Physics::rayCast({5, 0, 0}, {1, 0, 0}, hit, 100.0f));
    EXPECT_EQ(hit.collider.get(), boxes[1]);
}

TEST_F(CastTest, LineCastStopsAtItsEnd) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::lineCast({0, 0, 0}, {4, 0, 0}, hit));
    // This line runs toward -x. Box 1 spans 9.5 to 10.5, so from 12 it is met after 1.5.
    ASSERT_TRUE(Physics::lineCast({12, 0, 0}, {6, 0, 0}, hit));
    EXPECT_EQ(hit.collider.get(), boxes[1]);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    // Start and end coincide, which leaves no direction to cast along; the answer wanted is a
    // plain miss.
    EXPECT_FALSE(Physics::lineCast({3, 0, 0}, {3, 0, 0}, hit));
}

TEST_F(PhysicsTest, ChildColliderTurnedWithItsNodeIsHitWhereTheTurnedShapeIs) {
    RigidBody* body = bodyBox("Body", {0, 0, 0}, Vector3(0.2f), false);
    GameObject* child = GameObject::create("Plank", body->transform());
    child->transform()->setLocalPosition({0, 0, 0});
    child->addComponent<BoxCollider>()->setSize({4, 0.2f, 0.2f});  // a plank along x
    steps(1);
    RaycastHit hit;
    // Along x the plank reaches 2; along z only the small box (0.1).
    ASSERT_TRUE(Physics::rayCast({0, 0, -5}, {0, 0, 1}, hit, 10.0f));
    // The small box and the plank both have their near face at z = -0.1 here, so the distance is
    // checked but not which of the two was hit.
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    ASSERT_TRUE(Physics::rayCast({1.5f, 0, -5}, {0, 0, 1}, hit, 10.0f));
    EXPECT_EQ(hit.collider.get(), child->getComponent<BoxCollider>());
    child->transform()->setLocalEulerAngles({0, 90, 0});  // now along z
    // The step carries the child's turn into the physics shape. The plank then spans z = -2 to 2,
    // so the ray from z = -5 meets it after 3.
    steps(1);
    EXPECT_FALSE(Physics::rayCast({1.5f, 0, -5}, {0, 0, 1}, hit, 10.0f));
    ASSERT_TRUE(Physics::rayCast({0, 0, -5}, {0, 0, 1}, hit, 10.0f));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_EQ(hit.collider.get(), child->getComponent<BoxCollider>());
    EXPECT_EQ(hit.body.get(), body);
}

TEST_F(PhysicsTest, TriangleMeshIsHitOnceAtASharedEdge) {
    // A 2x2 quad of two triangles in the y = 0 plane; the ray hits their shared diagonal.
    GameObject* road = GameObject::create("Road");
    auto* mesh = road->addComponent<MeshCollider>();
    // Vertices 0 and 2 are in both triangles, so the shared edge passes through the origin, right
    // under the ray. One hit is wanted, not one for each triangle.
    mesh->setMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});
    std::array<RaycastHit, 4> hits;
    ASSERT_EQ(Physics::rayCastAll({0, 5, 0}, {0, -1, 0}, hits, 10.0f), 1);
    EXPECT_NEAR(hits[0].distance, 5.0f, 1e-4f);
    // The cross product of the first triangle's edges 0-1 and 1-2 is (0, -4, 0), which points
    // down. The +1 wanted here faces the start of the ray instead.
    EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(Physics::rayCastAll({0, 5, 3}, {0, -1, 0}, hits, 10.0f), 0);
}

TEST_F(PhysicsTest, TriangleMeshOnABodyIsRefused) {
    RigidBody* body = bodyBox("Body", {0, 0, 0});
    auto* mesh = body->gameObject()->addComponent<MeshCollider>();
    mesh->setMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}}, {0, 1, 2});
    steps(1);
    // The step logs one error for a mesh that is not convex and sits on a body. Making the same
    // component convex is enough for the next step to attach it; it need not be added again.
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    mesh->setConvex(true);
    steps(1);
    EXPECT_EQ(mesh->attachedRigidBody(), body);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, StaticColliderFollowsItsNodeFromTheNextStep) {
    BoxCollider* box = staticBox("Sign", {5, 0, 0}, Vector3(1.0f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f));
    box->transform()->setPosition({8, 0, 0});
    steps(1);
    ASSERT_TRUE(Physics::rayCast({0, 0, 0}, {1, 0, 0}, hit, 100.0f));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
