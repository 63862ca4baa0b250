// The race's look over the generated tracks: the road drawn with its edge lines, dashes and a
// chequered band at the start and finish; red and white wall blocks by turns; a ground and a
// light; every mesh drawable.
#include "tests/race/RoadTestGraphs.h"

#include "race/track/TrackGenerator.h"
#include "race/track/TrackGeometry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

#include <glm/geometric.hpp>

#include <map>

namespace race_tests {
namespace {

using Dir = eRoadDrivingDirection;
using engine::Color;
using engine::Vector3;

// Compares red, green and blue exactly and ignores alpha. The tests use it to tell the named track
// colours apart, so a tinted or blended vertex would match none of them.
bool same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Feeds generated tracks through the road loader and holds the two mesh checks. wellFormed has to
// pass before facesItsNormal runs, because the second indexes vertices and normals with no bounds
// check.
class TrackLookTest : public RoadTest {
protected:
    GameRoadPathTool& load(const TrackGenerator::Track& t) {
        // The generated road is turned into JSON and loaded back, so the meshes are built from
        // what the loader makes of it.
        GameRoadPathTool* road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(t.road), Dir::Forward, t.startFinish);
        // Throws because a gtest ASSERT needs a void function, and this one returns a reference.
        if (!road) throw std::runtime_error("the generated track does not load");
        return *road;
    }
    static bool wellFormed(const TrackGeometry::RenderMesh& m) {
        if (m.normals.size() != m.vertices.size() || m.colors.size() != m.vertices.size()) return false;
        // Indices come in threes. An empty list is refused too, so a mesh that draws nothing does
        // not pass.
        if (m.triangles.empty() || m.triangles.size() % 3 != 0) return false;
        for (const uint32_t i : m.triangles) {
            if (i >= m.vertices.size()) return false;
        }
        return true;
    }
    // Each triangle faces its vertices' normal (the engine's front: cross(b - a, c - a)).
    static bool facesItsNormal(const TrackGeometry::RenderMesh& m) {
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            const Vector3& a = m.vertices[m.triangles[t]];
            const Vector3 n = glm::cross(m.vertices[m.triangles[t + 1]] - a, m.vertices[m.triangles[t + 2]] - a);
            // Only the first corner's normal is compared. A triangle with no area has a zero cross
            // product, so its dot product is 0 and it fails as well.
            if (glm::dot(n, m.normals[m.triangles[t]]) <= 0.0f) return false;
        }
        return true;
    }
};

TEST_F(TrackLookTest, TheRoadIsGreyWithWhiteEdgeLinesAtBothEdgesAndACheckeredBand) {
    GameRoadPathTool& road = load(TrackGenerator::oval());
    const GameRoadPathNode* start = road.getStartNode(Dir::Forward);
    ASSERT_NE(start, nullptr);
    // The ids of the nodes that get a chequered band, here just the start node.
    const int32_t band[] = {start->id()};
    const TrackGeometry::RenderMesh mesh = TrackGeometry::buildRoadRenderMesh(road.roadPaths(), band);
    ASSERT_TRUE(wellFormed(mesh));
    EXPECT_TRUE(facesItsNormal(mesh));
    std::map<int, int> byKind;  // 0 road, 1 line, 2 black
    int edgeVertices = 0;
    int bandNear = 0;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Color& c = mesh.colors[i];
        if (same(c, TrackGeometry::kRoadColor)) ++byKind[0];
        if (same(c, TrackGeometry::kLineColor)) ++byKind[1];
        // Black is recognised by a red channel below 0.1, not by a named colour.
        if (c.r < 0.1f) {
            ++byKind[2];
            // Near means within the half width plus 3 units of the node: with a half width of 5, a
            // vertex 7 units away counts and one 9 units away does not.
            if (glm::length(mesh.vertices[i] - start->position()) < start->halfWidth() + 3.0f) ++bandNear;
        }
    }
    EXPECT_GT(byKind[0], 0);
    EXPECT_GT(byKind[1], byKind[0]);  // edge lines on every link, dashes on every other
    EXPECT_GT(bandNear, 30);
    EXPECT_EQ(bandNear, byKind[2]) << "the band is at the start node only";
    // A white vertex lies at each edge of the start node's road.
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (!same(mesh.colors[i], TrackGeometry::kLineColor)) continue;
        // Cancels the height difference so the distance is level: a vertex offset by (3, 2, 4)
        // from the node becomes (3, 0, 4), which is 5 across.
        const float across = glm::length(mesh.vertices[i] - start->position() - Vector3(0, mesh.vertices[i].y - start->position().y, 0));
        if (std::fabs(across - start->halfWidth()) < 1e-3f) ++edgeVertices;
    }
    EXPECT_GE(edgeVertices, 2);
}

TEST_F(TrackLookTest, WallBlocksAreRedAndWhiteByTurnsAlongTheRoad) {
    for (const TrackGenerator::Track& t : {TrackGenerator::oval(), TrackGenerator::figureEight()}) {
        GameRoadPathTool& road = load(t);
        const std::vector<TrackGeometry::WallBlock> walls = TrackGeometry::buildWalls(road.roadPaths());
        // Keeps the loops below from passing with hardly a block to check.
        ASSERT_GT(walls.size(), 10u);
        const TrackGeometry::RenderMesh mesh = TrackGeometry::buildWallRenderMesh(walls);
        ASSERT_TRUE(wellFormed(mesh));
        EXPECT_TRUE(facesItsNormal(mesh));
        // The fixed 20 vertices a block let the checks below find block b at vertex b * 20: block
        // 2 starts at vertex 40.
        ASSERT_EQ(mesh.vertices.size(), walls.size() * 20u);  // five faces of four vertices
        int red = 0, white = 0;
        for (size_t b = 0; b < walls.size(); ++b) {
            const Color& c = mesh.colors[b * 20];
            // The colour follows the parity of the link, not of the block: blocks on link 4 are
            // red and those on link 5 white, whichever side they stand on.
            EXPECT_TRUE(same(c, walls[b].linkIndex % 2 == 0 ? TrackGeometry::kWallRed : TrackGeometry::kWallWhite));
            (same(c, TrackGeometry::kWallRed) ? red : white)++;
        }
        // Red may take from 45 to 55 percent, which leaves room for an odd number of links.
        EXPECT_NEAR(static_cast<float>(red) / static_cast<float>(red + white), 0.5f, 0.05f);
        // Blocks of neighbouring links on one side differ.
        for (size_t b = 2; b < walls.size(); ++b) {
            // Looks two entries back for the block before on the same side. The link step of one
            // and the 7 unit limit drop pairs that are not neighbours.
            if (walls[b].linkIndex == walls[b - 2].linkIndex + 1 &&
                glm::length(walls[b].center - walls[b - 2].center) < 7.0f) {
                EXPECT_FALSE(same(mesh.colors[b * 20], mesh.colors[(b - 2) * 20])) << b;
            }
        }
    }
}

TEST_F(TrackLookTest, TheGeometryDrawsItsRoadWallsAndGroundUnderASun) {
    GameRoadPathTool& road = load(TrackGenerator::figureEight());
    engine::GameObject* root = TrackGeometry::create(road.roadPaths());
    for (const char* name : {"Road", "Walls", "Ground"}) {
        engine::Transform* t = root->transform()->find(name);
        ASSERT_NE(t, nullptr) << name;
        auto* renderer = t->gameObject()->getComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr) << name;
        ASSERT_NE(renderer->mesh, nullptr);
        std::string why;
        EXPECT_TRUE(renderer->mesh->isValid(&why)) << name << ": " << why;
    }
    engine::Transform* sun = root->transform()->find("Sun");
    ASSERT_NE(sun, nullptr);
    // The sun must also be the light the engine treats as its main one, not merely exist under the
    // root.
    EXPECT_EQ(engine::Light::main(), sun->gameObject()->getComponent<engine::Light>());
    // For a unit direction, a y below -0.5 means the light falls at more than 30 degrees below the
    // horizontal.
    EXPECT_LT(engine::Light::main()->direction().y, -0.5f);
    // The ground lies under every node.
    const auto& ground = root->transform()->find("Ground")->gameObject()->getComponent<engine::MeshRenderer>()->mesh;
    for (const GameRoadPathNode& node : road.roadPaths().nodes()) {
        ASSERT_LT(ground->bounds().max().y, node.position().y);
        // The ground has to reach 100 units past the road: a node at x = 50 needs the ground to
        // start below x = -50.
        ASSERT_LT(ground->bounds().min().x, node.position().x - 100.0f);
        ASSERT_GT(ground->bounds().max().z, node.position().z + 100.0f);
    }
}

}  // namespace
}  // namespace race_tests
