// The road's collision geometry over the generated tracks: a ray down at every node meets the
// road at the node's height, walls stand at both edges, and the mouths of the fork and the
// merge are open between the branches.
#include "tests/race/RoadTestGraphs.h"

#include "race/track/TrackGeometry.h"
#include "race/track/TrackGenerator.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

#include <glm/geometric.hpp>

namespace race_tests {
namespace {

using Dir = eRoadDrivingDirection;

// Builds collision geometry from a road and probes it with physics rays, over the generated oval
// and figure eight, then checks exact mesh and wall numbers on a small straight road. In the ray
// tests a track is loaded as the current road, its geometry is created from the road's paths, rays
// are cast from points near the nodes, and the geometry is destroyed before another track is
// built. That last step matters because the rays hit whatever colliders exist at the time.
class TrackGeometryTest : public RoadTest {
protected:
    // RoadTest::load takes a TestGraph, so a generated track goes to the road reader directly,
    // along with its own start and finish. Throwing ends the test before a null road is used.
    GameRoadPathTool& loadTrack(const TrackGenerator::Track& t) {
        GameRoadPathTool* road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(t.road), Dir::Forward, t.startFinish);
        if (!road) throw std::runtime_error("the generated track does not load");
        return *road;
    }
    // The distance to the first wall (not the road) along a horizontal ray, or -1.
    static float wallDistance(const engine::Vector3& from, const engine::Vector3& direction, float maxDistance) {
        engine::RaycastHit hit;
        if (!engine::Physics::rayCast(from, direction, hit, maxDistance)) return -1.0f;
        // A ray that meets the road first gives -1 even if a wall stands behind it, so a caller
        // expecting about 8 fails in that case as well as on a miss.
        return hit.collider->gameObject()->name() == "Wall" ? hit.distance : -1.0f;
    }
};

TEST_F(TrackGeometryTest, ARayDownAtEveryNodeMeetsTheRoadAtTheNodesHeight) {
    for (const TrackGenerator::Track& t : {TrackGenerator::oval(), TrackGenerator::figureEight()}) {
        GameRoadPathTool& road = loadTrack(t);
        engine::GameObject* geometry = TrackGeometry::create(road.roadPaths());
        ASSERT_EQ(geometry->name(), "TrackGeometry");
        const engine::LayerMask wheels{1u};  // layer 0 alone
        for (const GameRoadPathNode& node : road.roadPaths().nodes()) {
            engine::RaycastHit hit;
            // The ray runs from 5 above the node to 5 below it, so a road passing more than 5
            // overhead does not get in its way. A miss must stop the test, since hit is read next.
            ASSERT_TRUE(engine::Physics::rayCast(node.position() + engine::Vector3(0, 5, 0), {0, -1, 0}, hit, 10.0f,
                                                 {.mask = wheels}))
                << t.name << " node " << node.id();
            EXPECT_NEAR(hit.point.y, node.position().y, 1e-3f) << t.name << " node " << node.id();
            EXPECT_EQ(hit.collider->gameObject()->name(), "Road") << t.name << " node " << node.id();
            EXPECT_EQ(hit.collider->gameObject()->layer(), 0);
            // A normal with y above 0.98 leans at most about 11 degrees from vertical.
            EXPECT_GT(hit.normal.y, 0.98f) << "the surface faces up";
        }
        engine::destroyImmediate(geometry);
    }
}

TEST_F(TrackGeometryTest, WallsStandAtBothEdgesAwayFromTheMouths) {
    for (const TrackGenerator::Track& t : {TrackGenerator::oval(), TrackGenerator::figureEight()}) {
        GameRoadPathTool& road = loadTrack(t);
        engine::GameObject* geometry = TrackGeometry::create(road.roadPaths());
        const GameRoadPaths& paths = road.roadPaths();
        // Nodes on the fork's branches and the few before the fork and after the merge have a
        // branch beside them.
        std::set<int32_t> nearMouth;
        for (const GameRoadPathNode& node : paths.nodes()) {
            if (!node.isCrossing()) continue;
            // The range may include ids that no node has; the set is just looked up, so they do no
            // harm.
            for (int32_t id = node.id() - 12; id <= node.id() + 12; ++id) nearMouth.insert(id);
        }
        for (const GameRoadPath& path : paths.gamePaths()) {
            // Searching backwards from position 0 can match at the very start alone, so this tests
            // for the prefix "Fork".
            if (path.m_name.rfind("Fork", 0) == 0) {
                for (int32_t id = path.m_firstNodeId; id <= path.m_lastNodeId; ++id) nearMouth.insert(id);
            }
        }
        int checked = 0;
        for (const GameRoadPathNode& node : paths.nodes()) {
            if (nearMouth.contains(node.id())) continue;
            // The height is dropped and the length restored to 1, which keeps the ray level on
            // sloping road and its distances in world units.
            const engine::Vector3 right = glm::normalize(engine::Vector3(node.getRightDir(Dir::Forward).x, 0,
                                                                         node.getRightDir(Dir::Forward).z));
            const engine::Vector3 from = node.position() + engine::Vector3(0, 1, 0);
            // The inner face of a wall stands at the road's edge, half a width of 8 from the
            // centre line. The 12 lets the ray reach past it, and 0.3 allows for bends.
            EXPECT_NEAR(wallDistance(from, right, 12.0f), 8.0f, 0.3f) << t.name << " right of node " << node.id();
            EXPECT_NEAR(wallDistance(from, -right, 12.0f), 8.0f, 0.3f) << t.name << " left of node " << node.id();
            ++checked;
        }
        // Guards against the exclusions above growing until hardly a node is tested.
        EXPECT_GT(checked, 100);
        engine::destroyImmediate(geometry);
    }
}

TEST_F(TrackGeometryTest, TheForkAndMergeMouthsAreOpenBetweenTheBranches) {
    GameRoadPathTool& road = loadTrack(TrackGenerator::figureEight());
    engine::GameObject* geometry = TrackGeometry::create(road.roadPaths());
    const GameRoadPaths& paths = road.roadPaths();
    const GameRoadPath* straight = nullptr;
    const GameRoadPath* side = nullptr;
    for (const GameRoadPath& path : paths.gamePaths()) {
        if (path.m_name == "ForkStraight") straight = &path;
        if (path.m_name == "ForkSide") side = &path;
    }
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(side, nullptr);
    int open = 0;
    for (int32_t id = side->m_firstNodeId; id <= side->m_lastNodeId; ++id) {
        const engine::Vector3 from = paths.findNode(id)->position() + engine::Vector3(0, 1, 0);
        // The nearest node of the straight branch.
        const GameRoadPathNode* nearest = nullptr;
        for (int32_t other = straight->m_firstNodeId; other <= straight->m_lastNodeId; ++other) {
            const GameRoadPathNode* candidate = paths.findNode(other);
            if (!nearest || glm::length(candidate->position() - from) < glm::length(nearest->position() - from)) {
                nearest = candidate;
            }
        }
        const engine::Vector3 to = nearest->position() + engine::Vector3(0, 1, 0);
        // Away from the other branch the side branch keeps its wall, mouth or not.
        const engine::Vector3 right = glm::normalize(engine::Vector3(paths.findNode(id)->getRightDir(Dir::Forward).x, 0,
                                                                     paths.findNode(id)->getRightDir(Dir::Forward).z));
        // A positive dot product means the straight branch lies to the right, so the outer wall is
        // looked for on the left.
        const engine::Vector3 away = glm::dot(right, to - from) > 0.0f ? -right : right;
        EXPECT_NEAR(wallDistance(from, away, 12.0f), 8.0f, 0.3f) << "outer wall beside side node " << id;
        // 16 is two half widths of 8: below that distance the two road surfaces overlap and a wall
        // at either edge would stand on the other branch.
        if (glm::length(to - from) >= 16.0f) continue;  // the branches apart: a wall between
        engine::RaycastHit hit;
        // The line must meet no collider at all, whatever its name.
        EXPECT_FALSE(engine::Physics::lineCast(from, to, hit)) << "a wall across the mouth beside side node " << id;
        ++open;
    }
    // Shows that enough side nodes got past the distance check for the open mouths to have been
    // tested.
    EXPECT_GE(open, 8) << "both mouths";
    engine::destroyImmediate(geometry);
}

TEST_F(TrackGeometryTest, TheMeshHasTwoTrianglesPerLinkAndTheWallsAreTwoByTwo) {
    GameRoadPathTool& road = load(twoPathsInARow());
    const TrackGeometry::RoadMesh mesh = TrackGeometry::buildRoadMesh(road.roadPaths());
    // Six nodes in a row make five links, counting the one from node 3 to node 4 that joins the
    // two paths. A link has four vertices of its own and two triangles of three indices.
    EXPECT_EQ(mesh.indices.size(), 5u * 6u);
    EXPECT_EQ(mesh.vertices.size(), 5u * 4u);
    // Node 1 is at x = 15 with half width 8, so its edges are at 7 and 23, left before right.
    EXPECT_EQ(mesh.vertices[0], engine::Vector3(7, 0, 5)) << "node 1's left edge";
    EXPECT_EQ(mesh.vertices[1], engine::Vector3(23, 0, 5));
    const std::vector<TrackGeometry::WallBlock> walls = TrackGeometry::buildWalls(road.roadPaths());
    // One wall on either side of the five links; the check must stop the test because walls[0] is
    // read next.
    ASSERT_EQ(walls.size(), 10u);
    // The link is 5 long and the block 6, so it reaches half a unit past both nodes, from z 4.5 to
    // 10.5. Centred at x = 6 and 2 wide, its inner face is at 7, the road's left edge, and centred
    // at y = 1 it stands on the road.
    EXPECT_EQ(walls[0].size, engine::Vector3(2, 2, 6));
    EXPECT_NEAR(walls[0].center.x, 6.0f, 1e-5f);
    EXPECT_NEAR(walls[0].center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(walls[0].center.z, 7.5f, 1e-5f);
}

}  // namespace
}  // namespace race_tests
