#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/physics/detail/BulletCheck.h"

#include <cmath>

using namespace engine;

namespace physics_test {
namespace {

TEST(BulletBuild, HeadersAndLibraryAgreeOnPrecision) { EXPECT_TRUE(detail::bulletMatchesHeaders()); }

TEST_F(PhysicsTest, BodyFallsUnderGravityAndWritesItsPose) {
    RigidBody* body = bodyBox("Box", {0, 10, 0});
    steps(1);
    EXPECT_NEAR(body->velocity().y, -9.81f * 0.02f, 1e-5f);
    EXPECT_LT(body->transform()->position().y, 10.0f);
}

}  // namespace
}  // namespace physics_test
