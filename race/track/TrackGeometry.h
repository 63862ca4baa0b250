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
//
// It also gives the race its look, built in code: the road drawn grey with white edge lines,
// lane dashes every other link and a chequered band across the start and finish nodes; the
// wall blocks drawn red and white by turns, one colour per link (5 units), so speed reads; a
// green ground under it all; and a directional light ("Sun") with the ambient light.

#include "race/track/GameRoadPaths.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <span>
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
        // The link's place in the walk over the road's links: the block's colour.
        int32_t linkIndex = 0;
    };
    // A mesh to draw: positions with normals and vertex colours, clockwise triangles.
    struct RenderMesh {
        std::vector<engine::Vector3> vertices;
        std::vector<engine::Vector3> normals;
        std::vector<engine::Color> colors;
        std::vector<uint32_t> triangles;
    };

    static constexpr engine::Color kRoadColor{0.34f, 0.34f, 0.37f, 1.0f};
    static constexpr engine::Color kLineColor{0.95f, 0.95f, 0.95f, 1.0f};
    static constexpr engine::Color kWallRed{0.85f, 0.12f, 0.1f, 1.0f};
    static constexpr engine::Color kWallWhite{0.95f, 0.95f, 0.95f, 1.0f};
    static constexpr engine::Color kGroundColor{0.25f, 0.55f, 0.22f, 1.0f};
    static constexpr float kEdgeLineWidth = 0.4f;
    static constexpr float kDashWidth = 0.25f;
    static constexpr float kBandDepth = 2.0f;
    static constexpr float kGroundMargin = 300.0f;

    TrackGeometry() = delete;

    static RoadMesh buildRoadMesh(const GameRoadPaths& paths);
    static std::vector<WallBlock> buildWalls(const GameRoadPaths& paths);
    // The road as drawn: surface, edge lines, dashes and a chequered band from each node of
    // `bandNodeIds` along its links.
    static RenderMesh buildRoadRenderMesh(const GameRoadPaths& paths, std::span<const int32_t> bandNodeIds = {});
    // The wall blocks as drawn (no bottom faces), red on even link indices, white on odd ones.
    static RenderMesh buildWallRenderMesh(const std::vector<WallBlock>& walls);
    // A flat quad under the road, `kGroundMargin` beyond its nodes on every side.
    static RenderMesh buildGroundRenderMesh(const GameRoadPaths& paths);

    // An object "TrackGeometry" (under `parent` when given) with a child "Road" holding the
    // road's mesh collider and a child "Walls" with one box collider per wall block, all static
    // and on layer 0; "Road" and "Walls" draw their render meshes, a child "Ground" draws the
    // ground (no collider) and a child "Sun" holds the directional light. The chequered band
    // is drawn at `bandNodeIds` (the start and finish nodes).
    static engine::GameObject* create(const GameRoadPaths& paths, engine::Transform* parent = nullptr,
                                      std::span<const int32_t> bandNodeIds = {});
};
