#pragma once
// The road's collision geometry, built from a loaded road graph: the road surface as one static
// triangle mesh on layer 0 (the layer the wheels' default cast mask sees) and solid walls, 2
// thick and 2 high, along both edges of every road link, left open where the road meets
// another branch of the same level (the mouths of forks and merges).
//
//   engine::GameObject* geometry = TrackGeometry::create(road.roadPaths());   // "TrackGeometry"
//
// The road between two linked nodes is the quad of their edges, each node's edges lying half
// its width to either side along its horizontal right direction.

#include "race/track/GameRoadPaths.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}

class TrackGeometry {
public:
    static constexpr float kWallThickness = 2.0f;
    static constexpr float kWallHeight = 2.0f;
    static constexpr int32_t kLayer = 0;

    // The road surface: two triangles per road link, four vertices each.
    struct RoadMesh {
        std::vector<engine::Vector3> vertices;
        std::vector<int32_t> indices;
    };
    // One wall block: a box of `size` (thickness, height, length) centred at `center`, its
    // length along the rotation's forward.
    struct WallBlock {
        engine::Vector3 center{0.0f};
        engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        engine::Vector3 size{0.0f};
    };

    TrackGeometry() = delete;

    static RoadMesh buildRoadMesh(const GameRoadPaths& paths);
    static std::vector<WallBlock> buildWalls(const GameRoadPaths& paths);
    // An object "TrackGeometry" (under `parent` when given) with a child "Road" holding the
    // road's mesh collider and a child "Walls" with one box collider per wall block, all static
    // and on layer 0.
    static engine::GameObject* create(const GameRoadPaths& paths, engine::Transform* parent = nullptr);
};
