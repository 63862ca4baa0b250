// Boxes on static triangle meshes meet them through the world's own box-versus-triangle test;
// Bullet's general convex test is kept as the reference. Every case runs the same scene both
// ways and wants the same outcome within a tolerance.
#include "engine/core/Component.h"
#include "engine/physics/detail/CastPath.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/TerrainMesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

using namespace engine;

namespace physics_test {
namespace {

// Counts the box's contact events and keeps the last normal heard.
class ContactCounter : public Component, public PhysicsListener {
public:
    // The counts run over the whole scene: a box that loses the ground for a single step shows up
    // as an extra end and begin, even if its final position looks right.
    int begins = 0;
    int ends = 0;
    Vector3 normal{0.0f};
    void onContactBegin(const Contact& c) override {
        ++begins;
        if (!c.points.empty()) normal = c.points[0].normal;
    }
    // Updating on every stay leaves the normal of the settled contact at the end, not that of the
    // first touch, which may have been on a corner. An event without points keeps the last one.
    void onContactStay(const Contact& c) override {
        if (!c.points.empty()) normal = c.points[0].normal;
    }
    void onContactEnd(const Contact&) override { ++ends; }
};

// Plain values copied out of the world, because the next run starts with a reset and the body and
// its counter don't last beyond it.
struct Outcome {
    Vector3 position{0.0f};
    Vector3 up{0.0f};
    Vector3 velocity{0.0f};
    int begins = 0;
    int ends = 0;
    Vector3 normal{0.0f};
    // Starts far above any scene, so the first step's height replaces it.
    float lowest = 1e9f;  // the box's lowest centre height over the run
};

// Declared ahead because the two types need each other: a case's scene takes the fixture, and the
// fixture takes the case as its parameter.
class BoxOnMeshTest;

struct BoxCase {
    std::string name;
    // Builds the ground and returns the box's body.
    std::function<RigidBody*(BoxOnMeshTest&)> scene;
    int steps;
    float positionTolerance;  // against Bullet's outcome
    // Where the box must come to rest when Bullet's outcome is off by more (it drifts or
    // loses contact for a step on some seams), and then its events: one begin, no end.
    std::optional<Vector3> rest = std::nullopt;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the case as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const BoxCase& c) { return os << c.name; }

// The helpers are public because the scenes are lambdas outside the class and call them on the
// fixture they are given.
class BoxOnMeshTest : public PhysicsTest, public ::testing::WithParamInterface<BoxCase> {
public:
    MeshCollider* ground(const TerrainMesh& m, const Vector3& at = Vector3(0.0f)) {
        GameObject* go = GameObject::create("Ground");
        go->transform()->setPosition(at);
        auto* c = go->addComponent<MeshCollider>();
        c->setMesh(m.vertices, m.indices);
        return c;
    }
    // Levels a generated terrain but keeps its triangles, so the seams between them are still
    // there for a box to catch on.
    static TerrainMesh flat(int cells, float size) {
        TerrainMesh m = makeTerrain(cells, cells, size);
        for (Vector3& v : m.vertices) v.y = 0.0f;
        return m;
    }
    RigidBody* box(const Vector3& at, const Vector3& size, const Vector3& euler = Vector3(0.0f)) {
        RigidBody* b = bodyBox("Box", at, size);
        b->transform()->setEulerAngles(euler);
        // The counter is added before the first step, so it hears the first contact too.
        b->gameObject()->addComponent<ContactCounter>();
        return b;
    }

protected:
    void TearDown() override {
        // The switch is global and outlives the fixture, so it is put back here for the tests that
        // follow.
        detail::useBulletBoxTriangle(false);
        PhysicsTest::TearDown();
    }

    Outcome run(bool bullet) {
        // The reset gives both runs the same empty world, and the switch is set before the scene
        // is built, so no contact is ever made with the other test.
        Runtime::instance().reset();
        detail::useBulletBoxTriangle(bullet);
        RigidBody* body = GetParam().scene(*this);
        Outcome o;
        // Stepping one at a time is what allows the height to be sampled after each step; the
        // final state alone would not show a box that sank in and was pushed out again.
        for (int i = 0; i < GetParam().steps; ++i) {
            steps(1);
            o.lowest = std::min(o.lowest, body->position().y);
        }
        o.position = body->position();
        o.up = body->transform()->up();
        o.velocity = body->velocity();
        auto* counter = body->gameObject()->getComponent<ContactCounter>();
        o.begins = counter->begins;
        o.ends = counter->ends;
        o.normal = counter->normal;
        return o;
    }
};

TEST_P(BoxOnMeshTest, EndsAsWithBulletsConvexTest) {
    // Both runs build the same scene from the same case; only the box-versus-triangle test
    // differs.
    const Outcome reference = run(true);
    const Outcome own = run(false);
    const float tol = GetParam().positionTolerance;
    EXPECT_LT(glm::length(own.position - reference.position), tol)
        << "own " << own.position.x << " " << own.position.y << " " << own.position.z << ", Bullet's "
        << reference.position.x << " " << reference.position.y << " " << reference.position.z;
    // A dot product of 0.999 allows the two up axes to differ by about 2.6 degrees.
    EXPECT_GT(glm::dot(own.up, reference.up), 0.999f);
    EXPECT_LT(glm::length(own.velocity - reference.velocity), 0.05f + tol);
    // With a known resting place the box is held to that within 0.05, and to one unbroken contact.
    // Bullet's event counts are left out here, since a contact it loses on a seam would become the
    // demand.
    if (GetParam().rest) {
        EXPECT_LT(glm::length(own.position - *GetParam().rest), 0.05f)
            << "own " << own.position.x << " " << own.position.y << " " << own.position.z;
        EXPECT_EQ(own.begins, 1);
        EXPECT_EQ(own.ends, 0);
    } else {
        // Equal counts would also hold if neither box ever touched the ground, so the reference
        // must have landed at least once.
        EXPECT_GT(reference.begins, 0);
        EXPECT_EQ(own.begins, reference.begins);
        EXPECT_EQ(own.ends, reference.ends);
    }
    EXPECT_GT(glm::dot(own.normal, reference.normal), 0.99f) << "the ground's normal toward the box: own " << own.normal.x << " " << own.normal.y << " " << own.normal.z << ", Bullet's " << reference.normal.x << " " << reference.normal.y << " " << reference.normal.z;
    // Nothing sinks in deeper on the way than Bullet lets it.
    EXPECT_GT(own.lowest, reference.lowest - 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BoxOnMeshTest,
    ::testing::Values(
        BoxCase{"RestingOnAFlatGrid",
                [](BoxOnMeshTest& t) {
                    t.ground(BoxOnMeshTest::flat(10, 2.0f));
                    return t.box({0.3f, 0.6f, 0.2f}, {1.2f, 0.5f, 2.0f});
                },
                100, 0.01f},
        BoxCase{"DroppedTurnedOntoAFlatGrid",
                [](BoxOnMeshTest& t) {
                    t.ground(BoxOnMeshTest::flat(10, 2.0f));
                    // Turned by 20 degrees, the box has edges that run across the grid lines
                    // instead of along them. At rest its centre is half its height up, at 0.5.
                    return t.box({0.3f, 2.0f, 0.7f}, {1.0f, 1.0f, 1.0f}, {0.0f, 20.0f, 0.0f});
                },
                150, 0.05f, Vector3(0.3f, 0.5f, 0.7f)},
        BoxCase{"OnItsEdgeTippingOver",
                [](BoxOnMeshTest& t) {
                    t.ground(BoxOnMeshTest::flat(10, 2.0f));
                    // At 40 degrees, short of the balance at 45, the box falls back onto a face.
                    // Its lowest edge is 0.5 · (cos 40° + sin 40°) = 0.70 below the centre, so it
                    // starts about 0.1 above the ground.
                    return t.box({0.0f, 0.8f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 40.0f});
                },
                150, 0.1f},
        BoxCase{"SlidingToAStop",
                [](BoxOnMeshTest& t) {
                    t.ground(BoxOnMeshTest::flat(10, 2.0f));
                    // The box is 0.5 high, so it starts just 0.01 above the ground and slides
                    // nearly at once, crossing seams on its way.
                    RigidBody* b = t.box({-5.0f, 0.26f, 0.5f}, {1.2f, 0.5f, 2.0f});
                    b->setVelocity({4.0f, 0.0f, 0.0f});
                    b->setConstraints(RigidBodyConstraints::FreezeRotation);
                    return b;
                },
                // Friction 0.6: it stops after 4² / (2 · 0.6 · 9.81) = 1.36 units. Bullet's test
                // loses the ground for a step on a seam and stops short, at 1.14.
                120, 0.25f, Vector3(-5.0f + 1.36f, 0.25f, 0.5f)},
        BoxCase{"RestingOnBumps",
                [](BoxOnMeshTest& t) {
                    t.ground(makeTerrain(20, 20, 2.0f));
                    RigidBody* b = t.box({1.0f, 0.8f, 1.0f}, {1.2f, 0.5f, 2.0f});
                    b->setConstraints(RigidBodyConstraints::FreezeRotation);
                    return b;
                },
                100, 0.01f},
        BoxCase{"LargeBoxOnSmallTriangles",
                [](BoxOnMeshTest& t) {
                    // The box covers about 6 by 6 cells, so one body meets many triangles at once
                    // and their contacts must still act as one flat floor.
                    t.ground(BoxOnMeshTest::flat(20, 0.5f));
                    return t.box({0.1f, 0.6f, 0.1f}, {3.0f, 0.5f, 3.0f});
                },
                100, 0.01f},
        BoxCase{"SmallBoxOnALargeTriangle",
                [](BoxOnMeshTest& t) {
                    // The opposite case: a single cell, whose corners all lie far outside the box,
                    // so contacts must come from the box's own corners.
                    t.ground(BoxOnMeshTest::flat(1, 40.0f));
                    return t.box({3.0f, 0.5f, -2.0f}, {0.4f, 0.4f, 0.4f});
                },
                // Bullet's test lets it wander 0.11 as it lands.
                100, 0.15f, Vector3(3.0f, 0.2f, -2.0f)},
        BoxCase{"AcrossARidge",
                [](BoxOnMeshTest& t) {
                    // Two slopes of 15 degrees meeting along z at x = 0.
                    const float rise = std::tan(glm::radians(15.0f)) * 5.0f;
                    TerrainMesh roof;
                    roof.vertices = {{-5, 0, -5}, {0, rise, -5}, {5, 0, -5}, {-5, 0, 5}, {0, rise, 5}, {5, 0, 5}};
                    // Two triangles for each slope, wound so that their normals point up; both
                    // slopes share the ridge from vertex 1 to vertex 4.
                    roof.indices = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};
                    t.ground(roof);
                    // Half the height is 0.2, so the underside starts 0.1 above the ridge.
                    RigidBody* b = t.box({0.0f, rise + 0.3f, 0.0f}, {1.0f, 0.4f, 3.0f});
                    // Balanced on the ridge, the box would tip or slide down one side on the
                    // smallest difference, so only its height is left to compare.
                    b->setConstraints(RigidBodyConstraints::FreezeRotation | RigidBodyConstraints::FreezePositionX);
                    return b;
                },
                100, 0.02f},
        BoxCase{"HangingOverTheMeshsEdge",
                [](BoxOnMeshTest& t) {
                    t.ground(BoxOnMeshTest::flat(4, 2.0f));
                    // The ground ends at x = 4 and the box reaches from 3.2 to 4.2: its outer 0.2
                    // has nothing below it, while its centre is still supported.
                    RigidBody* b = t.box({3.7f, 0.3f, 0.0f}, {1.0f, 0.5f, 1.0f});
                    b->setConstraints(RigidBodyConstraints::FreezeRotation);
                    return b;
                },
                80, 0.01f},
        BoxCase{"FallingFastOntoBumps",
                [](BoxOnMeshTest& t) {
                    t.ground(makeTerrain(20, 20, 2.0f));
                    RigidBody* b = t.box({0.5f, 1.5f, 0.5f}, {1.0f, 0.5f, 1.0f});
                    // At 12 units per second the box moves 0.24 a step, about half its height, so
                    // it can be well into the bumps before the first contact is found. The lowest
                    // height matters most in this scene.
                    b->setVelocity({0.0f, -12.0f, 0.0f});
                    b->setConstraints(RigidBodyConstraints::FreezeRotation);
                    return b;
                },
                80, 0.03f}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace physics_test
