#include "tests/engine/physics/PhysicsFixture.h"

#include <array>

using namespace engine;

namespace physics_test {
namespace {

// Where a body's only collider sits: on the body's node or on a child, with or without a centre.
struct LoneCase {
    const char* name;
    bool onChild;
    Vector3 offset;  // the child's local position, or the collider's centre
};

class LoneColliderTest : public PhysicsTest, public ::testing::WithParamInterface<LoneCase> {};

// The body's shape is the collider's own or a compound of one: hits, resting and events must
// not tell the two apart.
TEST_P(LoneColliderTest, IsHitWhereItIsAndRestsOnTheFloor) {
    const LoneCase c = GetParam();
    staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* go = GameObject::create("Body");
    go->transform()->setPosition({0, 2, 0});
    auto* body = go->addComponent<RigidBody>();
    body->setConstraints(RigidBodyConstraints::FreezeRotation);  // an off-centre box would tip over
    BoxCollider* box = nullptr;
    if (c.onChild) {
        GameObject* child = GameObject::create("Child", go->transform());
        child->transform()->setLocalPosition(c.offset);
        box = child->addComponent<BoxCollider>();
    } else {
        box = go->addComponent<BoxCollider>();
        box->setCenter(c.offset);
    }
    steps(100);
    const Vector3 at = body->position() + c.offset;
    EXPECT_NEAR(at.y, 0.5f, 0.05f) << "the box rests on the floor";
    std::array<RaycastHit, 2> hits;
    ASSERT_EQ(Physics::rayCastAll({at.x, 5, at.z}, {0, -1, 0}, hits, 10.0f), 2);
    EXPECT_EQ(hits[0].collider.get(), box);
    EXPECT_EQ(hits[0].body.get(), body);
    EXPECT_NEAR(hits[0].distance, 4.0f, 0.05f);
    EXPECT_EQ(Physics::rayCastAll({at.x, 5, at.z}, {0, -1, 0}, hits, 10.0f, {.skip = body}), 1)
        << "the skipped body leaves the floor";
    EXPECT_EQ(box->attachedRigidBody(), body);
}

INSTANTIATE_TEST_SUITE_P(Places, LoneColliderTest,
                         ::testing::Values(LoneCase{"AtOrigin", false, Vector3(0.0f)},
                                           LoneCase{"Centred", false, Vector3(0, 0, 2)},
                                           LoneCase{"OnChild", true, Vector3(0, 0, 2)},
                                           LoneCase{"OnChildAtOrigin", true, Vector3(0.0f)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body going from one collider to two and back: each shape change keeps every collider
// where it is, hit and colliding.
TEST_F(PhysicsTest, BodyKeepsItsCollidersThroughGainingAndLosingOne) {
    staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    RigidBody* body = bodyBox("Body", {0, 0.5f, 0});
    auto* own = body->gameObject()->getComponent<BoxCollider>();
    steps(5);
    RaycastHit hit;
    auto hitAt = [&](float z) {
        return Physics::rayCast({0, 5, z}, {0, -1, 0}, hit, 10.0f) ? hit.collider.get() : nullptr;
    };
    ASSERT_EQ(hitAt(0), own);

    GameObject* tail = GameObject::create("Tail", body->transform());
    tail->transform()->setLocalPosition({0, 0, 2});
    auto* tailBox = tail->addComponent<BoxCollider>();
    steps(5);
    EXPECT_EQ(hitAt(0), own);
    EXPECT_EQ(hitAt(2), tailBox);
    EXPECT_NEAR(body->position().y, 0.5f, 0.05f);

    tailBox->setEnabled(false);
    steps(5);
    EXPECT_EQ(hitAt(0), own);
    EXPECT_NE(hitAt(2), tailBox);
    EXPECT_NEAR(body->position().y, 0.5f, 0.05f) << "still standing on the floor";
}

}  // namespace
}  // namespace physics_test
