/*
 * Runs one scene twice, with a runtime reset between, and compares the recorded numbers bit for
 * bit. run() builds the scene and appends the state of all boxes after each of 200 steps, so a
 * difference that arises on the way shows up even if the final poses agree.
 */
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/TerrainMesh.h"

#include <cstring>
#include <vector>

using namespace engine;

namespace physics_test {
namespace {

class DeterminismTest : public PhysicsTest {
protected:
    // Eight boxes dropped turning onto a bumpy mesh; every pose and velocity of every step.
    std::vector<float> run() {
        GameObject* ground = GameObject::create("Ground");
        const TerrainMesh terrain = makeTerrain(20, 20, 2.0f);
        ground->addComponent<MeshCollider>()->setMesh(terrain.vertices, terrain.indices);
        std::vector<RigidBody*> boxes;
        for (int i = 0; i < 8; ++i) {
            RigidBody* b = bodyBox("Box" + std::to_string(i), {(i % 4) * 1.1f - 1.6f, 2.0f + i * 0.7f, (i / 4) * 1.2f});
            b->transform()->setEulerAngles({i * 17.0f, i * 31.0f, i * 7.0f});
            b->setAngularVelocity({0.3f * i, 1.0f, -0.2f * i});
            boxes.push_back(b);
        }
        std::vector<float> trace;
        for (int s = 0; s < 200; ++s) {
            steps(1);
            for (RigidBody* b : boxes) {
                const Vector3 p = b->transform()->position();
                const Quaternion q = b->transform()->rotation();
                const Vector3 v = b->velocity();
                const Vector3 w = b->angularVelocity();
                // 13 floats a box: 3 for position, 4 for rotation, 3 for each velocity. The height
                // check at the end of the test relies on this count and on position coming first.
                trace.insert(trace.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z});
            }
        }
        return trace;
    }
};

TEST_F(DeterminismTest, SameInputsGiveBitIdenticalRunsAcrossAReset) {
    const std::vector<float> first = run();
    Runtime::instance().reset();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The boxes did tumble and come to the ground.
    EXPECT_LT(first[first.size() - 13 + 1], 2.0f);
}

}  // namespace
}  // namespace physics_test
