#include "race/track/TrackGeometry.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

using engine::Vector3;

constexpr eRoadDrivingDirection kForward = eRoadDrivingDirection::Forward;

// A link of the road: from one node to one of its next nodes.
struct Link {
    const GameRoadPathNode* from;
    const GameRoadPathNode* to;
};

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
    right.y = 0.0f;
    if (glm::length(right) <= 1e-5f) {
        const Vector3 d = link.to->position() - link.from->position();
        right = Vector3(d.z, 0.0f, -d.x);
    }
    const float length = glm::length(right);
    return length <= 1e-5f ? Vector3(0.0f) : right / length;
}

float xzDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const glm::vec2 p2(p.x, p.z), a2(a.x, a.z), ab(b.x - a.x, b.z - a.z);
    const float lengthSq = glm::dot(ab, ab);
    const float t = lengthSq <= 1e-10f ? 0.0f : std::clamp(glm::dot(p2 - a2, ab) / lengthSq, 0.0f, 1.0f);
    return glm::length(p2 - (a2 + ab * t));
}

// The links up to `depth` links ahead of or behind `link` along the road (not its siblings at
// a fork or a merge), and the link itself.
std::set<std::pair<int32_t, int32_t>> inSeries(const GameRoadPaths& paths, const Link& link, int depth) {
    std::set<std::pair<int32_t, int32_t>> found{{link.from->id(), link.to->id()}};
    std::vector<const GameRoadPathNode*> ahead{link.to};
    std::vector<const GameRoadPathNode*> behind{link.from};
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
    const float yaw = std::atan2(direction.x, direction.z);
    const float pitch = -std::atan2(direction.y, horizontal);
    return glm::angleAxis(yaw, Vector3(0, 1, 0)) * glm::angleAxis(pitch, Vector3(1, 0, 0));
}

}  // namespace

TrackGeometry::RoadMesh TrackGeometry::buildRoadMesh(const GameRoadPaths& paths) {
    RoadMesh mesh;
    for (const Link& link : linksOf(paths)) {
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
    constexpr int kSeriesDepth = 2;
    const std::vector<Link> links = linksOf(paths);
    std::vector<WallBlock> walls;
    for (const Link& link : links) {
        const std::set<std::pair<int32_t, int32_t>> series = inSeries(paths, link, kSeriesDepth);
        for (const float side : {-1.0f, 1.0f}) {
            const float offset = side * (0.5f * kWallThickness);
            const Vector3 a = link.from->position() + rightOf(*link.from, link) * (side * link.from->halfWidth() + offset);
            const Vector3 b = link.to->position() + rightOf(*link.to, link) * (side * link.to->halfWidth() + offset);
            const Vector3 middle = (a + b) * 0.5f;
            bool isOpen = false;
            for (const Link& other : links) {
                if (series.contains({other.from->id(), other.to->id()})) continue;
                const float level = 0.5f * (other.from->position().y + other.to->position().y);
                if (std::fabs(level - middle.y) > kSameLevel) continue;
                const float reach = 0.5f * (other.from->halfWidth() + other.to->halfWidth()) + 0.5f * kWallThickness - 0.05f;
                if (xzDistanceToSegment(middle, other.from->position(), other.to->position()) < reach) {
                    isOpen = true;
                    break;
                }
            }
            if (isOpen) continue;
            const Vector3 along = b - a;
            const float length = glm::length(along);
            if (length <= 1e-5f) continue;
            WallBlock block;
            block.rotation = alongDirection(along / length);
            // The block stands on the road: its base at the road's height, a little longer
            // than the link so that blocks on a bend meet.
            block.center = middle + block.rotation * Vector3(0.0f, 0.5f * kWallHeight, 0.0f);
            block.size = Vector3(kWallThickness, kWallHeight, length + 1.0f);
            walls.push_back(block);
        }
    }
    return walls;
}

engine::GameObject* TrackGeometry::create(const GameRoadPaths& paths, engine::Transform* parent) {
    engine::GameObject* root = parent ? engine::GameObject::create("TrackGeometry", parent)
                                      : engine::GameObject::create("TrackGeometry");
    root->setLayer(kLayer);

    engine::GameObject* road = engine::GameObject::create("Road", root->transform());
    road->setLayer(kLayer);
    RoadMesh mesh = buildRoadMesh(paths);
    road->addComponent<engine::MeshCollider>()->setMesh(std::move(mesh.vertices), std::move(mesh.indices));

    engine::GameObject* walls = engine::GameObject::create("Walls", root->transform());
    walls->setLayer(kLayer);
    for (const WallBlock& block : buildWalls(paths)) {
        engine::GameObject* wall = engine::GameObject::create("Wall", walls->transform());
        wall->setLayer(kLayer);
        wall->transform()->setPositionAndRotation(block.center, block.rotation);
        wall->addComponent<engine::BoxCollider>()->setSize(block.size);
    }
    return root;
}
