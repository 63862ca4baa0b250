/*
 * Turns a road graph into collision shapes and drawn meshes. The road and wall builders flatten
 * the graph into a list of links, find the road's edges at both ends of a link from the nodes'
 * right directions and half widths, and return plain arrays without touching the scene. create()
 * then runs the builders and hands their results to colliders and renderers; wall colliders and
 * wall mesh come from one list of blocks, so they agree. Wall colours and lane dashes alternate by
 * a link's place in the list, so the order of the graph's nodes decides the pattern.
 */
#include "race/track/TrackGeometry.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

using engine::Vector3;

// Used for every right direction here, so which side of a node is left or right does not depend on
// the direction raced.
constexpr eRoadDrivingDirection kForward = eRoadDrivingDirection::Forward;

// A link of the road: from one node to one of its next nodes.
struct Link {
    // Both ends are borrowed from the graph, so a list of links must not outlive the graph or a
    // change to its nodes.
    const GameRoadPathNode* from;
    const GameRoadPathNode* to;
};

// Keeps the order of the nodes and, within a node, of its next ids. A fork gives one link per
// branch; an id that finds no node gives none, so neither pointer of a link is null.
std::vector<Link> linksOf(const GameRoadPaths& paths) {
    std::vector<Link> links;
    for (const GameRoadPathNode& node : paths.nodes()) {
        for (const int32_t id : node.nextIds()) {
            if (const GameRoadPathNode* next = paths.findNode(id)) links.push_back({&node, next});
        }
    }
    return links;
}

// The node's horizontal unit right direction; a node without a direction takes the link's.
Vector3 rightOf(const GameRoadPathNode& node, const Link& link) {
    Vector3 right = node.getRightDir(kForward);
    // The height goes before the length is tested, so a right direction pointing straight up or
    // down also falls back to the link.
    right.y = 0.0f;
    if (glm::length(right) <= 1e-5f) {
        const Vector3 d = link.to->position() - link.from->position();
        // A quarter turn in the xz plane: a link with d = (0, 0, 5) gives (5, 0, 0), so right of
        // +z is +x.
        right = Vector3(d.z, 0.0f, -d.x);
    }
    const float length = glm::length(right);
    // A vertical link or one without length leaves nothing to normalise. The zero vector then puts
    // both road edges on the node itself instead of dividing by zero.
    return length <= 1e-5f ? Vector3(0.0f) : right / length;
}

// Heights are ignored, so a caller has to compare levels itself, as buildWalls does.
float xzDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const glm::vec2 p2(p.x, p.z), a2(a.x, a.z), ab(b.x - a.x, b.z - a.z);
    const float lengthSq = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment, not on its endless line. In x and z, with p
    // (3, 4), a (0, 0) and b (0, 10), t is 40 / 100 = 0.4, the nearest point (0, 4) and the
    // distance 3. A segment without length counts as the point a.
    const float t = lengthSq <= 1e-10f ? 0.0f : std::clamp(glm::dot(p2 - a2, ab) / lengthSq, 0.0f, 1.0f);
    return glm::length(p2 - (a2 + ab * t));
}

// The links up to `depth` links ahead of or behind `link` along the road (not its siblings at
// a fork or a merge), and the link itself.
std::set<std::pair<int32_t, int32_t>> inSeries(const GameRoadPaths& paths, const Link& link, int depth) {
    std::set<std::pair<int32_t, int32_t>> found{{link.from->id(), link.to->id()}};
    std::vector<const GameRoadPathNode*> ahead{link.to};
    std::vector<const GameRoadPathNode*> behind{link.from};
    // Each step goes one link further both ways and takes in every branch it meets. The fixed
    // number of steps also ends the walk on a closed loop.
    for (int step = 0; step < depth; ++step) {
        std::vector<const GameRoadPathNode*> nextAhead, nextBehind;
        for (const GameRoadPathNode* node : ahead) {
            for (const int32_t id : node->nextIds()) {
                if (const GameRoadPathNode* next = paths.findNode(id)) {
                    found.insert({node->id(), id});
                    nextAhead.push_back(next);
                }
            }
        }
        for (const GameRoadPathNode* node : behind) {
            for (const int32_t id : node->prevIds()) {
                if (const GameRoadPathNode* prev = paths.findNode(id)) {
                    // Walking back, the previous node is the start of the link, so the pair keeps
                    // the (from, to) order that buildWalls looks up.
                    found.insert({id, node->id()});
                    nextBehind.push_back(prev);
                }
            }
        }
        ahead = std::move(nextAhead);
        behind = std::move(nextBehind);
    }
    return found;
}

// Box rotation whose forward runs along `direction` (3D, following the slope).
engine::Quaternion alongDirection(const Vector3& direction) {
    const float horizontal = glm::length(glm::vec2(direction.x, direction.z));
    // Yaw runs from +z towards +x: a direction of (1, 0, 0) gives 90 degrees.
    const float yaw = std::atan2(direction.x, direction.z);
    // A positive turn about x tips +z downwards, hence the minus sign for a climb.
    const float pitch = -std::atan2(direction.y, horizontal);
    // The right-hand factor acts first: pitch, then yaw. The box therefore never rolls, and its
    // thickness stays horizontal on a slope.
    return glm::angleAxis(yaw, Vector3(0, 1, 0)) * glm::angleAxis(pitch, Vector3(1, 0, 0));
}

// Appends the quad a-b-c-d (in order round its edge) facing `normal`.
void addQuad(TrackGeometry::RenderMesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
             const Vector3& normal, const engine::Color& color) {
    // Taken before the vertices are added, as the base of this quad's indices. Quads share no
    // vertices, so each keeps its own flat normal and colour.
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    for (const Vector3& v : {a, b, c, d}) {
        mesh.vertices.push_back(v);
        mesh.normals.push_back(normal);
        mesh.colors.push_back(color);
    }
    // The engine's front face: cross(b - a, c - a) along the normal.
    const bool flip = glm::dot(glm::cross(b - a, c - a), normal) < 0.0f;
    // Callers need not care about winding, only about going round the edge. A strip from addStrip
    // on a road along +z has b - a along (1, 0, 0) and c - a along (1, 0, 1); their cross product
    // is (0, -1, 0), against the up normal, so its triangles are swapped.
    if (flip) {
        mesh.triangles.insert(mesh.triangles.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
    } else {
        mesh.triangles.insert(mesh.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
}

// A strip of road paint between two lateral offsets of a link, a little above the road.
void addStrip(TrackGeometry::RenderMesh& mesh, const Link& link, float inner, float outer, float lift,
              const engine::Color& color) {
    const Vector3 up(0.0f, lift, 0.0f);
    // Each end uses its own node's right direction, so strips of equal offsets meet along one line
    // at a shared node and leave no gap on a bend.
    const Vector3 rf = rightOf(*link.from, link);
    const Vector3 rt = rightOf(*link.to, link);
    const Vector3 f = link.from->position() + up;
    const Vector3 t = link.to->position() + up;
    addQuad(mesh, f + rf * inner, f + rf * outer, t + rt * outer, t + rt * inner, Vector3(0, 1, 0), color);
}

}  // namespace

TrackGeometry::RoadMesh TrackGeometry::buildRoadMesh(const GameRoadPaths& paths) {
    RoadMesh mesh;
    for (const Link& link : linksOf(paths)) {
        // Each end has its own half width, so the surface tapers between nodes of different
        // widths.
        const Vector3 fromRight = rightOf(*link.from, link) * link.from->halfWidth();
        const Vector3 toRight = rightOf(*link.to, link) * link.to->halfWidth();
        const auto first = static_cast<int32_t>(mesh.vertices.size());
        mesh.vertices.push_back(link.from->position() - fromRight);
        mesh.vertices.push_back(link.from->position() + fromRight);
        mesh.vertices.push_back(link.to->position() + toRight);
        mesh.vertices.push_back(link.to->position() - toRight);
        for (const int32_t i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(first + i);
    }
    return mesh;
}

std::vector<TrackGeometry::WallBlock> TrackGeometry::buildWalls(const GameRoadPaths& paths) {
    // A wall block is left out where it would stand on another branch's road of the same level:
    // its centre line within half that road's width plus half the wall's thickness of the
    // branch's centre line.
    constexpr float kSameLevel = 3.0f;
    // Links this close along the same road are not tested, since on a tight bend the inner wall
    // could come within reach of the next link and be wrongly left out.
    constexpr int kSeriesDepth = 2;
    const std::vector<Link> links = linksOf(paths);
    std::vector<WallBlock> walls;
    int32_t linkIndex = -1;
    for (const Link& link : links) {
        // Counted before any block is skipped, so an opening does not shift the colours after it.
        ++linkIndex;
        const std::set<std::pair<int32_t, int32_t>> series = inSeries(paths, link, kSeriesDepth);
        for (const float side : {-1.0f, 1.0f}) {
            // Moves the wall's centre line outwards by half its thickness: with a half width of 8
            // it runs at 9, and the inner face lies on the road's edge.
            const float offset = side * (0.5f * kWallThickness);
            const Vector3 a = link.from->position() + rightOf(*link.from, link) * (side * link.from->halfWidth() + offset);
            const Vector3 b = link.to->position() + rightOf(*link.to, link) * (side * link.to->halfWidth() + offset);
            const Vector3 middle = (a + b) * 0.5f;
            bool isOpen = false;
            for (const Link& other : links) {
                if (series.contains({other.from->id(), other.to->id()})) continue;
                const float level = 0.5f * (other.from->position().y + other.to->position().y);
                // Compares road heights, not the centre of the block, so a bridge 26 above does
                // not open the walls of the road below it.
                if (std::fabs(level - middle.y) > kSameLevel) continue;
                // With half widths of 8 the reach is 8 + 1 - 0.05 = 8.95. The small deduction
                // keeps a wall at its normal distance of 9 from a centre line out of reach despite
                // rounding.
                const float reach = 0.5f * (other.from->halfWidth() + other.to->halfWidth()) + 0.5f * kWallThickness - 0.05f;
                // Only the middle of the block is tested, so a block is kept or dropped whole.
                if (xzDistanceToSegment(middle, other.from->position(), other.to->position()) < reach) {
                    isOpen = true;
                    break;
                }
            }
            if (isOpen) continue;
            const Vector3 along = b - a;
            const float length = glm::length(along);
            // A block without length has no direction to turn it along.
            if (length <= 1e-5f) continue;
            WallBlock block;
            block.rotation = alongDirection(along / length);
            // The block stands on the road: its base at the road's height, a little longer
            // than the link so that blocks on a bend meet.
            block.center = middle + block.rotation * Vector3(0.0f, 0.5f * kWallHeight, 0.0f);
            // The length is that of the wall line, which on a bend differs from the link's. A line
            // of 5 gives a box of 6, half a unit over at each end.
            block.size = Vector3(kWallThickness, kWallHeight, length + 1.0f);
            block.linkIndex = linkIndex;
            walls.push_back(block);
        }
    }
    return walls;
}

TrackGeometry::RenderMesh TrackGeometry::buildRoadRenderMesh(const GameRoadPaths& paths, std::span<const int32_t> bandNodeIds) {
    RenderMesh mesh;
    int32_t index = 0;
    for (const Link& link : linksOf(paths)) {
        // The narrower end sets the paint's offsets, so lines and dashes stay on the road where
        // its width changes.
        const float hw = std::min(link.from->halfWidth(), link.to->halfWidth());
        addStrip(mesh, link, -link.from->halfWidth(), link.from->halfWidth(), 0.0f, kRoadColor);
        // Edge lines along both edges, inside the road.
        addStrip(mesh, link, -hw, -hw + kEdgeLineWidth, 0.02f, kLineColor);
        addStrip(mesh, link, hw - kEdgeLineWidth, hw, 0.02f, kLineColor);
        // Dashes on the centre line and half way to each edge, every other link.
        if (index % 2 == 0) {
            // For a half width of 8 the dashes lie at -4, 0 and 4.
            for (const float lane : {-0.5f * hw, 0.0f, 0.5f * hw}) {
                addStrip(mesh, link, lane - 0.5f * kDashWidth, lane + 0.5f * kDashWidth, 0.02f, kLineColor);
            }
        }
        // Has to come before the jumps below, or links without a band would not be counted and the
        // dashes would lose their rhythm.
        ++index;
        if (std::find(bandNodeIds.begin(), bandNodeIds.end(), link.from->id()) == bandNodeIds.end()) continue;
        // A chequered band of unit squares, two rows deep, from the node along the link.
        const Vector3 d = link.to->position() - link.from->position();
        const float length = glm::length(d);
        if (length <= 1e-5f) continue;
        const Vector3 along = d / length;
        const Vector3 right = rightOf(*link.from, link);
        // Lifted above the paint at 0.02, so that the two do not share a plane and flicker.
        const Vector3 origin = link.from->position() + Vector3(0.0f, 0.03f, 0.0f);
        // Whole columns fill the width exactly, so squares are only roughly one unit. A half width
        // of 7.8 gives 15 columns of 1.04, and the rounding below makes 2 / 1.04 = 1.92 into 2
        // rows, not 1.
        const int32_t columns = std::max(1, static_cast<int32_t>(std::floor(2.0f * link.from->halfWidth())));
        const float cell = 2.0f * link.from->halfWidth() / static_cast<float>(columns);
        const int32_t rows = static_cast<int32_t>(kBandDepth / cell + 0.5f);
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                const Vector3 p = origin + right * (-link.from->halfWidth() + cell * static_cast<float>(c)) +
                                  along * (cell * static_cast<float>(r));
                const engine::Color color = (r + c) % 2 == 0 ? engine::Color(0.05f, 0.05f, 0.05f, 1.0f) : kLineColor;
                addQuad(mesh, p, p + right * cell, p + right * cell + along * cell, p + along * cell, Vector3(0, 1, 0), color);
            }
        }
    }
    return mesh;
}

TrackGeometry::RenderMesh TrackGeometry::buildWallRenderMesh(const std::vector<WallBlock>& walls) {
    RenderMesh mesh;
    for (const WallBlock& block : walls) {
        const engine::Color color = block.linkIndex % 2 == 0 ? kWallRed : kWallWhite;
        // Drawn at the link's own length (the collider overlaps its neighbours).
        const Vector3 h(0.5f * block.size.x, 0.5f * block.size.y, 0.5f * std::max(block.size.z - 0.9f, 0.1f));
        // Takes signs, not lengths: (-1, 1, -1) is the left upper rear corner in the box's own
        // axes, then turned and moved into place.
        const auto corner = [&](float x, float y, float z) { return block.center + block.rotation * Vector3(x * h.x, y * h.y, z * h.z); };
        const auto axis = [&](const Vector3& v) { return block.rotation * v; };
        addQuad(mesh, corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1), axis({0, 1, 0}), color);
        addQuad(mesh, corner(-1, -1, -1), corner(-1, 1, -1), corner(-1, 1, 1), corner(-1, -1, 1), axis({-1, 0, 0}), color);
        addQuad(mesh, corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1), axis({1, 0, 0}), color);
        addQuad(mesh, corner(-1, -1, 1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, -1, 1), axis({0, 0, 1}), color);
        addQuad(mesh, corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), axis({0, 0, -1}), color);
    }
    return mesh;
}

TrackGeometry::RenderMesh TrackGeometry::buildGroundRenderMesh(const GameRoadPaths& paths) {
    RenderMesh mesh;
    // Without nodes the limits below would keep their huge starting values and give a quad of
    // nonsense size.
    if (paths.nodes().empty()) return mesh;
    Vector3 lo(1e30f), hi(-1e30f);
    for (const GameRoadPathNode& node : paths.nodes()) {
        lo = glm::min(lo, node.position());
        hi = glm::max(hi, node.position());
    }
    // Just under the lowest node, so the flat ground does not share a plane with a level road
    // there.
    const float y = lo.y - 0.05f;
    const float m = kGroundMargin;
    addQuad(mesh, {lo.x - m, y, lo.z - m}, {lo.x - m, y, hi.z + m}, {hi.x + m, y, hi.z + m}, {hi.x + m, y, lo.z - m},
            Vector3(0, 1, 0), kGroundColor);
    return mesh;
}

namespace {
// Takes the arrays by value so that callers can hand over a temporary and its contents are moved,
// not copied.
void drawMesh(engine::GameObject* go, TrackGeometry::RenderMesh data, const char* name) {
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->setVertices(std::move(data.vertices));
    mesh->setNormals(std::move(data.normals));
    mesh->setColors(std::move(data.colors));
    mesh->setTriangles(std::move(data.triangles));
    // Needs the vertices, so it follows the setters.
    mesh->recalculateBounds();
    go->addComponent<engine::MeshRenderer>()->mesh = std::move(mesh);
}
}  // namespace

engine::GameObject* TrackGeometry::create(const GameRoadPaths& paths, engine::Transform* parent,
                                          std::span<const int32_t> bandNodeIds) {
    engine::GameObject* root = parent ? engine::GameObject::create("TrackGeometry", parent)
                                      : engine::GameObject::create("TrackGeometry");
    root->setLayer(kLayer);

    engine::GameObject* road = engine::GameObject::create("Road", root->transform());
    road->setLayer(kLayer);
    RoadMesh mesh = buildRoadMesh(paths);
    // Empties the collision mesh; the drawn road is built separately from the graph.
    road->addComponent<engine::MeshCollider>()->setMesh(std::move(mesh.vertices), std::move(mesh.indices));
    drawMesh(road, buildRoadRenderMesh(paths, bandNodeIds), "Road");

    engine::GameObject* walls = engine::GameObject::create("Walls", root->transform());
    walls->setLayer(kLayer);
    const std::vector<WallBlock> blocks = buildWalls(paths);
    drawMesh(walls, buildWallRenderMesh(blocks), "Walls");
    // One object per block, because each box has its own rotation.
    for (const WallBlock& block : blocks) {
        engine::GameObject* wall = engine::GameObject::create("Wall", walls->transform());
        wall->setLayer(kLayer);
        wall->transform()->setPositionAndRotation(block.center, block.rotation);
        wall->addComponent<engine::BoxCollider>()->setSize(block.size);
    }

    engine::GameObject* ground = engine::GameObject::create("Ground", root->transform());
    ground->setLayer(kLayer);
    drawMesh(ground, buildGroundRenderMesh(paths), "Ground");
    engine::GameObject* sun = engine::GameObject::create("Sun", root->transform());
    sun->transform()->setEulerAngles({50.0f, -30.0f, 0.0f});
    sun->addComponent<engine::Light>()->intensity = 1.0f;
    // A static of Light, not a setting of this sun: it applies beyond this track and stays set
    // after the geometry is gone.
    engine::Light::ambientColor = engine::Color(0.45f, 0.45f, 0.5f, 1.0f);
    return root;
}
