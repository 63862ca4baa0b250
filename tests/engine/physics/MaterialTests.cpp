/*
 * Puts simple bodies on a static floor to check how collider materials act on contacts. A table of
 * friction pairs runs through one parameterised test, which judges the combined friction by the
 * speed a pushed box still has. A separate test gives a ball and its floor full bounciness and
 * samples the ball after each step.
 */
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace physics_test {
namespace {

struct FrictionCase {
    float boxFriction;
    CombineMode boxCombine;
    float floorFriction;
    bool slides;  // still moving after a second
};

class FrictionTest : public PhysicsTest, public ::testing::WithParamInterface<FrictionCase> {};

TEST_P(FrictionTest, CombineRuleDecidesTheFriction) {
    const FrictionCase c = GetParam();
    // The floor is 1 high and centred at -0.5, so its top is at 0 and the unit box centred at 0.5
    // starts just touching it.
    BoxCollider* floor = staticBox("Floor", {0, -0.5f, 0}, {100, 1, 100});
    floor->setMaterial({.friction = c.floorFriction});
    RigidBody* box = bodyBox("Box", {0, 0.5f, 0});
    box->gameObject()->getComponent<BoxCollider>()->setMaterial({.friction = c.boxFriction, .frictionCombine = c.boxCombine});
    steps(5);
    box->setVelocity({5, 0, 0});
    steps(50);
    if (c.slides) {
        EXPECT_GT(box->velocity().x, 4.5f);
    } else {
        EXPECT_LT(box->velocity().x, 0.5f);
    }
}

// The mixed rows use 0 against 1, where the rules part: Maximum gives 1 and stops the box, while
// Minimum and Multiply give 0 and let it slide.
INSTANTIATE_TEST_SUITE_P(Rules, FrictionTest,
                         ::testing::Values(FrictionCase{0.0f, CombineMode::Average, 0.0f, true},
                                           FrictionCase{1.0f, CombineMode::Average, 1.0f, false},
                                           FrictionCase{0.0f, CombineMode::Maximum, 1.0f, false},
                                           FrictionCase{0.0f, CombineMode::Minimum, 1.0f, true},
                                           FrictionCase{0.0f, CombineMode::Multiply, 1.0f, true}));

TEST_F(PhysicsTest, BouncinessMakesABallBounce) {
    staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20})->setMaterial({.bounciness = 1.0f});
    GameObject* go = GameObject::create("Ball");
    go->transform()->setPosition({0, 2, 0});
    go->addComponent<SphereCollider>()->setMaterial({.bounciness = 1.0f});
    auto* ball = go->addComponent<RigidBody>();
    float highestAfterBounce = 0.0f;
    bool bounced = false;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        if (ball->velocity().y > 1.0f) bounced = true;
        // Heights count only once the ball has moved upwards; otherwise its starting height of 2
        // would pass the check without a bounce.
        if (bounced) highestAfterBounce = std::max(highestAfterBounce, ball->position().y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(highestAfterBounce, 1.5f);
}

}  // namespace
}  // namespace physics_test
