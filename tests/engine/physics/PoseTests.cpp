#include "tests/engine/physics/PhysicsFixture.h"

#include <functional>
#include <ostream>
#include <string>

using namespace engine;

namespace physics_test {
namespace {

// Physics takes a node's pose again only when the node or one of its ancestors changed. These
// scenes stay still for many steps, then one node is moved by code: the collider must be found
// at its new place from the next step on, whichever node of its chain moved.
struct MoveCase {
    const char* name;
    // Builds the scene with its collider around x = 0 and returns the node to move.
    std::function<Transform*(PhysicsTest&, Collider*&)> build;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PoseMoveTest : public PhysicsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PoseMoveTest, ColliderIsFoundWhereItsNodeWasMovedAfterManyStillSteps) {
    Collider* collider = nullptr;
    Transform* moved = GetParam().build(*this, collider);
    ASSERT_NE(collider, nullptr);
    steps(60);
    const CastOptions any{.triggers = QueryTriggers::Collide};
    RaycastHit hit;
    ASSERT_TRUE(Physics::rayCast({0, 5, 0}, {0, -1, 0}, hit, 10.0f, any));
    EXPECT_EQ(hit.collider.get(), collider);

    moved->setLocalPosition(moved->localPosition() + Vector3(10, 0, 0));
    steps(1);
    ASSERT_TRUE(Physics::rayCast({10, 5, 0}, {0, -1, 0}, hit, 10.0f, any)) << "not at its new place";
    EXPECT_EQ(hit.collider.get(), collider);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(Physics::rayCast({0, 5, 0}, {0, -1, 0}, hit, 10.0f, any)) << "still at its old place";

    // And it keeps following after more still steps.
    steps(30);
    moved->setLocalPosition(moved->localPosition() + Vector3(0, 0, 10));
    steps(1);
    EXPECT_TRUE(Physics::rayCast({10, 5, 10}, {0, -1, 0}, hit, 10.0f, any));
    EXPECT_FALSE(Physics::rayCast({10, 5, 0}, {0, -1, 0}, hit, 10.0f, any));
}

// A unit box at the origin on `node`.
Collider* unitBox(GameObject* node) {
    auto* box = node->addComponent<BoxCollider>();
    box->setSize(Vector3(1.0f));
    return box;
}

RigidBody* kinematicBody(const std::string& name) {
    GameObject* go = GameObject::create(name);
    auto* body = go->addComponent<RigidBody>();
    body->setKinematic(true);
    return body;
}

const MoveCase kMoveCases[] = {
    {"StaticNode",
     [](PhysicsTest&, Collider*& c) {
         GameObject* go = GameObject::create("Sign");
         c = unitBox(go);
         return go->transform();
     }},
    {"StaticChildUnderStillParent",
     [](PhysicsTest&, Collider*& c) {
         GameObject* rack = GameObject::create("Rack");
         GameObject* child = GameObject::create("Sign", rack->transform());
         c = unitBox(child);
         return child->transform();
     }},
    {"StaticParentWithStillChild",
     [](PhysicsTest&, Collider*& c) {
         GameObject* rack = GameObject::create("Rack");
         GameObject* child = GameObject::create("Sign", rack->transform());
         c = unitBox(child);
         return rack->transform();
     }},
    {"StaticGrandparentWithStillChildren",
     [](PhysicsTest&, Collider*& c) {
         GameObject* track = GameObject::create("Track");
         GameObject* rack = GameObject::create("Rack", track->transform());
         GameObject* child = GameObject::create("Sign", rack->transform());
         c = unitBox(child);
         return track->transform();
     }},
    {"KinematicBodyNode",
     [](PhysicsTest&, Collider*& c) {
         RigidBody* body = kinematicBody("Lift");
         c = unitBox(body->gameObject());
         return body->transform();
     }},
    {"ChildColliderUnderStillKinematicBody",
     [](PhysicsTest&, Collider*& c) {
         RigidBody* body = kinematicBody("Lift");
         GameObject* child = GameObject::create("Platform", body->transform());
         child->transform()->setLocalPosition({0, 0, 0});
         c = unitBox(child);
         return child->transform();
     }},
    {"ParentOfKinematicBodyWithStillBody",
     [](PhysicsTest&, Collider*& c) {
         GameObject* rig = GameObject::create("Rig");
         RigidBody* body = kinematicBody("Lift");
         body->transform()->setParent(rig->transform());
         c = unitBox(body->gameObject());
         return rig->transform();
     }},
    {"BodyTriggerUnderStillKinematicBody",
     [](PhysicsTest&, Collider*& c) {
         RigidBody* body = kinematicBody("Lift");
         GameObject* child = GameObject::create("Gate", body->transform());
         c = unitBox(child);
         c->setTrigger(true);
         return child->transform();
     }},
};

INSTANTIATE_TEST_SUITE_P(Nodes, PoseMoveTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Contacts see the moved place too: a floor whose parent is moved away from under a resting
// box after many still steps lets the box fall; moved back under a still falling box, it is
// met again.
TEST_F(PhysicsTest, BodyOnAStaticFloorFallsWhenTheFloorsParentIsMovedAway) {
    GameObject* ground = GameObject::create("Ground");
    GameObject* floorNode = GameObject::create("Floor", ground->transform());
    floorNode->transform()->setLocalPosition({0, -0.5f, 0});
    floorNode->addComponent<BoxCollider>()->setSize({4, 1, 4});
    RigidBody* box = bodyBox("Box", {0, 0.5f, 0});
    steps(100);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f) << "rests on the floor";

    ground->transform()->setPosition({50, 0, 0});
    steps(25);
    const float fallen = box->transform()->position().y;
    EXPECT_LT(fallen, 0.0f) << "the floor left from under it";

    // Put the floor back just below the falling box: it lands there.
    floorNode->transform()->setPosition({0, fallen - 2.0f, 0});
    steps(100);
    EXPECT_NEAR(box->transform()->position().y, fallen - 1.0f, 0.05f);
}

}  // namespace
}  // namespace physics_test
