#pragma once
// The kart physics' enumerations and the wall-test choice the kart makes when it wakes.

#include "engine/core/Layers.h"

#include <cstdint>
#include <string>

namespace DrovaneKartPhysics {

enum class KartBoostType : int32_t { DriftAuto = 0, DriftManual = 1, Manual = 2 };

enum class eWheelSmokeParticle : int32_t { None = 0, Default = 1, Terrain = 2 };

// The wall test of a kart, chosen by its detection type when the kart wakes. The tests
// themselves belong to the kart's contact handling.
struct WallCollision {
    enum class CollisionType : int32_t { Normal = 0, Layer = 1, Tag = 2, Component = 3 };
    CollisionType type = CollisionType::Normal;

    // Any value outside the four types gives the Normal test.
    static WallCollision CreateFromType(CollisionType type) {
        const auto v = static_cast<int32_t>(type);
        return WallCollision{v >= 0 && v <= 3 ? type : CollisionType::Normal};
    }
};

struct WallDetectProps {
    WallCollision::CollisionType wallDetectionType = WallCollision::CollisionType::Normal;
    float wallDotLimit = 0.5f;
    engine::LayerMask wallMask{1u};
    std::string wallTag;

    static WallDetectProps Default() { return {}; }
};

}  // namespace DrovaneKartPhysics
