// Casts walk the world's own trees; Bullet's broadphase walk is kept as the reference. Every
// case casts the same ray both ways and wants the same hits.
#include "engine/core/GameObject.h"
#include "engine/physics/detail/CastPath.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/TerrainMesh.h"

#include <array>
#include <random>
#include <string>

using namespace engine;

namespace physics_test {
namespace {

// One named ray. The name becomes the test's suffix, so GoogleTest needs it to be unique in the
// list and made of letters, digits or underscores.
struct RayCase {
    std::string name;
    Vector3 origin;
    Vector3 direction;
    float distance;
};

// GoogleTest prints the parameter through this when a case fails; without it the report would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const RayCase& c) { return os << c.name; }

class CastPathTest : public PhysicsTest {
protected:
    // The switch is set by a free function and so outlives the fixture. Putting it back here keeps
    // a test that left early, say by an exception between the two casts, from changing which walk
    // later tests use.
    void TearDown() override {
        detail::useBroadphaseCasts(false);
        PhysicsTest::TearDown();
    }

    // Casts both ways into buffers of `size` and compares count, order, colliders, bodies,
    // distances, points and normals.
    void expectSameHits(const Vector3& origin, const Vector3& direction, float distance, const CastOptions& options = {},
                        size_t size = 4, const std::string& what = "") {
        // Both spans point into these arrays, so `size` must not go above 8. The cast is limited
        // by the span's `size`, not by the eight slots behind it.
        std::array<RaycastHit, 8> reference;
        std::array<RaycastHit, 8> own;
        detail::useBroadphaseCasts(true);
        const int32_t n = Physics::rayCastAll(origin, direction, std::span(reference.data(), size), distance, options);
        detail::useBroadphaseCasts(false);
        const int32_t m = Physics::rayCastAll(origin, direction, std::span(own.data(), size), distance, options);
        // With different counts the comparison by index means nothing, so it ends here. ASSERT
        // returns from this helper alone; a caller that loops has to ask HasFatalFailure() itself.
        ASSERT_EQ(m, n) << what;
        for (int32_t i = 0; i < n; ++i) {
            const RaycastHit& a = reference[static_cast<size_t>(i)];
            const RaycastHit& b = own[static_cast<size_t>(i)];
            // Equal pointers at equal indices show that the order agrees too. Distances, points
            // and normals get 1e-4 of slack, as the two walks may round differently.
            EXPECT_EQ(b.collider.get(), a.collider.get()) << what << " hit " << i;
            EXPECT_EQ(b.body.get(), a.body.get()) << what << " hit " << i;
            EXPECT_NEAR(b.distance, a.distance, 1e-4f) << what << " hit " << i;
            EXPECT_LT(glm::length(b.point - a.point), 1e-4f) << what << " hit " << i;
            EXPECT_LT(glm::length(b.normal - a.normal), 1e-4f) << what << " hit " << i;
        }
    }

    // The object gets no RigidBody, so the mesh is static. Its position is set before the collider
    // is added, so a first cast finds it in place without a step.
    MeshCollider* mesh(const std::string& name, const TerrainMesh& m, const Vector3& position = Vector3(0.0f)) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(position);
        auto* c = go->addComponent<MeshCollider>();
        c->setMesh(m.vertices, m.indices);
        return c;
    }
};

// A flat grid of 2-unit cells at y = 0 from -10 to 10: every triangle has the same normal, so
// rays through shared edges and vertices must agree whichever triangle reports them.
class FlatGridCastTest : public CastPathTest, public ::testing::WithParamInterface<RayCase> {
protected:
    void SetUp() override {
        CastPathTest::SetUp();
        TerrainMesh flat = makeTerrain(10, 10, 2.0f);
        // The heights are cleared and the indices kept, so the grid still has its cells and
        // diagonals to aim at.
        for (Vector3& v : flat.vertices) v.y = 0.0f;
        mesh("Flat", flat);
    }
};

// No case says how many hits it wants: a ray that misses passes when both walks return 0.
TEST_P(FlatGridCastTest, SameHitsAsTheBroadphaseWalk) {
    const RayCase& c = GetParam();
    expectSameHits(c.origin, c.direction, c.distance);
}

// Cells are 2 wide, so x = 2 lies on a cell edge, (2, 4) on a vertex and x = 10 on the rim. From y
// = 3 a length of 2.9 stops at y = 0.1, while 3.0 ends exactly on the surface. Slanted comes down
// 4 in 8 times its direction, about 13.7 units, and lands at (-1, 0, 1.4). Grazing drops 0.01 over
// 10 units of x and meets the plane near x = -2.
INSTANTIATE_TEST_SUITE_P(
    Rays, FlatGridCastTest,
    ::testing::Values(RayCase{"InsideACell", {0.7f, 3, 0.3f}, {0, -1, 0}, 10},
                      RayCase{"ThroughADiagonal", {0.5f, 3, 0.5f}, {0, -1, 0}, 10},
                      RayCase{"ThroughACellEdge", {2.0f, 3, 0.5f}, {0, -1, 0}, 10},
                      RayCase{"ThroughAVertex", {2.0f, 3, 4.0f}, {0, -1, 0}, 10},
                      RayCase{"ThroughTheOuterEdge", {10.0f, 3, 1.0f}, {0, -1, 0}, 10},
                      RayCase{"ThroughTheCorner", {-10.0f, 3, -10.0f}, {0, -1, 0}, 10},
                      RayCase{"JustOutside", {10.001f, 3, 1.0f}, {0, -1, 0}, 10},
                      RayCase{"Slanted", {-9, 4, -9}, {1, -0.5f, 1.3f}, 20},
                      RayCase{"FromBelow", {1.1f, -2, 1.3f}, {0, 1, 0}, 10},
                      RayCase{"Grazing", {-12, 0.01f, 0.3f}, {1, -0.001f, 0}, 30},
                      RayCase{"InThePlane", {-12, 0, 0.3f}, {1, 0, 0}, 30},
                      RayCase{"AboveAndParallel", {-12, 0.5f, 0.3f}, {1, 0, 0}, 30},
                      RayCase{"PointingAway", {0.3f, 3, 0.3f}, {0, 1, 0}, 10},
                      RayCase{"ShortOfTheSurface", {0.3f, 3, 0.3f}, {0, -1, 0}, 2.9f},
                      RayCase{"StartingOnTheSurface", {0.3f, 0, 0.3f}, {0, -1, 0}, 10},
                      RayCase{"EndingOnTheSurface", {0.3f, 3, 0.3f}, {0, -1, 0}, 3.0f}),
    [](const auto& info) { return info.param.name; });

// A bumpy terrain moved and turned, boxes standing on it, a sphere, triggers, a body with a
// turned child box and a trigger of its own: many rays, every option.
class MixedSceneCastTest : public CastPathTest {
protected:
    void SetUp() override {
        CastPathTest::SetUp();
        MeshCollider* t = mesh("Terrain", makeTerrain(20, 20, 1.5f), {1.0f, -0.5f, 2.0f});
        // Turned shapes leave empty corners in bounds that follow the world's axes, so a ray can
        // enter the bounds and still miss the shape.
        t->transform()->setRotation(glm::angleAxis(0.3f, Vector3(0, 1, 0)));
        for (int i = 0; i < 12; ++i) {
            BoxCollider* b = staticBox("Box" + std::to_string(i), {-12.0f + 2.0f * i, 0.3f, 0.7f * i - 4.0f},
                                       {1.0f, 0.6f + 0.1f * i, 1.4f});
            b->transform()->setRotation(glm::angleAxis(0.2f * i, Vector3(0, 1, 0)));
            // The twelve boxes are spread over layers 0, 1 and 2, and boxes 3, 7 and 11 become
            // triggers, so the mask and the trigger option both have something to leave out.
            b->gameObject()->setLayer(i % 3);
            if (i % 4 == 3) b->setTrigger(true);
        }
        GameObject* ball = GameObject::create("Ball");
        ball->transform()->setPosition({3, 1, -3});
        ball->addComponent<SphereCollider>()->setRadius(0.8f);

        body = bodyBox("Body", {-2, 2, 1}, {1.2f, 0.5f, 2.0f}, false);
        GameObject* child = GameObject::create("Child", body->transform());
        child->transform()->setLocalPosition({0, 0.5f, 0.5f});
        child->transform()->setLocalRotation(glm::angleAxis(0.5f, Vector3(1, 0, 0)));
        child->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
        GameObject* sensor = GameObject::create("Sensor", body->transform());
        auto* trigger = sensor->addComponent<BoxCollider>();
        // At 3 units a side the trigger reaches well past the body's solid box, so a ray can meet
        // it and miss the rest.
        trigger->setSize({3, 3, 3});
        trigger->setTrigger(true);
        body->setVelocity({1.0f, 0.0f, 0.5f});
        steps(3);  // the body has moved since its bounds were last taken by Bullet
    }

    void castMany(const CastOptions& options, size_t size, const std::string& what) {
        // The fixed seed gives the same rays on every run of one build, so the ray number in a
        // message leads back to the same ray.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-14.0f, 14.0f);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < 150; ++i) {
            const Vector3 origin(across(random), 3.0f + unit(random), across(random));
            // Every third ray goes straight down, with two zeros in its direction; the others lean
            // by up to 1 in x and z for each unit down. Origins lie 2 to 4 above y = 0, so a
            // vertical ray of length 6 ends between y = -2 and y = -4.
            const Vector3 direction = i % 3 == 0 ? Vector3(0, -1, 0) : Vector3(unit(random), -1.0f, unit(random));
            expectSameHits(origin, direction, 6.0f, options, size, what + " ray " + std::to_string(i));
            // The ASSERT inside expectSameHits left only that call. Stopping here keeps one wrong
            // count from being followed by the remaining rays.
            if (HasFatalFailure()) return;
        }
        // Through the body, from beside it and from inside its trigger.
        expectSameHits(body->position() + Vector3(-5, 0.2f, 0.1f), {1, 0, 0}, 20.0f, options, size, what + " across the body");
        expectSameHits(body->position() + Vector3(0, 3, 0.3f), {0, -1, 0}, 10.0f, options, size, what + " down the body");
    }

    RigidBody* body = nullptr;
};

TEST_F(MixedSceneCastTest, DefaultOptions) { castMany({}, 4, "default"); }
// With a single slot both walks must settle on the same nearest hit, whatever order they meet the
// colliders in.
TEST_F(MixedSceneCastTest, ShortBuffer) { castMany({}, 1, "one"); }
TEST_F(MixedSceneCastTest, TriggersIncluded) { castMany({.triggers = QueryTriggers::Collide}, 8, "triggers"); }
// Bits 0 and 2 are set, so boxes 1, 4, 7 and 10, which are on layer 1, drop out.
TEST_F(MixedSceneCastTest, LayerMask) { castMany({.mask = LayerMask{0b101u}}, 4, "mask"); }
// Triggers are on so that skip has to leave out the body's sensor as well as its solid boxes.
TEST_F(MixedSceneCastTest, BodySkipped) { castMany({.triggers = QueryTriggers::Collide, .skip = body}, 4, "skip"); }

// The world's trees follow what changes between casts.
TEST_F(CastPathTest, StaticCollidersAddedMovedAndDestroyedAreSeenAtOnce) {
    BoxCollider* a = staticBox("A", {0, 0, 0}, Vector3(1.0f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::rayCast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    // Added after the first cast.
    BoxCollider* b = staticBox("B", {4, 0, 0}, Vector3(1.0f));
    ASSERT_TRUE(Physics::rayCast({4, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.collider.get(), b);
    // Moved: seen from the next step, as Bullet sees it.
    a->transform()->setPosition({8, 0, 0});
    steps(1);
    EXPECT_FALSE(Physics::rayCast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    ASSERT_TRUE(Physics::rayCast({8, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.collider.get(), a);
    expectSameHits({8, 5, 0}, {0, -1, 0}, 10.0f);
    // Destroyed: no stale entry is walked.
    destroyImmediate(b->gameObject());
    EXPECT_FALSE(Physics::rayCast({4, 5, 0}, {0, -1, 0}, hit, 10.0f));
    expectSameHits({4, 5, 0}, {0, -1, 0}, 10.0f);
}

TEST_F(CastPathTest, AMovedGroundMeshIsHitWhereItWentAfterTheStep) {
    // A ground spanning the scene, tested apart from the tree, and a few small boxes.
    MeshCollider* ground = mesh("Ground", makeTerrain(10, 10, 4.0f));
    // The boxes stand at z = 15, far from the rays at z = 2.1, so the ground is what those rays
    // can hit.
    for (int i = 0; i < 4; ++i) staticBox("Box" + std::to_string(i), {-15.0f + 10.0f * i, 3, 15}, Vector3(1.0f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::rayCast({1.3f, 10, 2.1f}, {0, -1, 0}, hit, 20.0f));
    const float before = hit.point.y;
    ground->transform()->setPosition({50, -2, 0});
    steps(1);
    // 51.3 is 1.3 plus the ground's move of 50, so the ray strikes the same spot of the mesh, and
    // the height there differs by the move of -2 alone.
    ASSERT_TRUE(Physics::rayCast({51.3f, 10, 2.1f}, {0, -1, 0}, hit, 20.0f));
    EXPECT_EQ(hit.collider.get(), ground);
    EXPECT_NEAR(hit.point.y, before - 2.0f, 1e-4f);
    expectSameHits({51.3f, 10, 2.1f}, {0, -1, 0}, 20.0f);
    // Ten cells of 4 reach 20 from the centre, so the moved ground begins at x = 30 and nothing is
    // left under the first ray.
    EXPECT_FALSE(Physics::rayCast({1.3f, 10, 2.1f}, {0, -1, 0}, hit, 20.0f));
}

TEST_F(CastPathTest, AFallingBodyIsHitWhereItIsAfterEachStep) {
    staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    RigidBody* body = bodyBox("Falling", {0, 5, 0});
    for (int i = 0; i < 40; ++i) {
        steps(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::rayCast({0.2f, 10, 0.1f}, {0, -1, 0}, hit, 20.0f));
        EXPECT_EQ(hit.body.get(), body) << "step " << i;
        // The box is 1 unit high, so its top is 0.5 above the body's position. A cast that used
        // the pose of an earlier step would fall behind while the body gathers speed.
        EXPECT_NEAR(hit.point.y, body->position().y + 0.5f, 1e-2f) << "step " << i;
    }
}

}  // namespace
}  // namespace physics_test
