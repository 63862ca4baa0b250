#pragma once
// The kart physics' enumerations, the wall test's interface and the kart's wall detection settings.

#include "engine/core/Layers.h"

#include <cstdint>
#include <memory>
#include <string>

namespace DrovaneKartPhysics {

enum class KartBoostType : int32_t { DriftAuto = 0, DriftManual = 1, Manual = 2 };

enum class eWheelSmokeParticle : int32_t { None = 0, Default = 1, Terrain = 2 };

struct WallCollisionProps;

// The wall test of a kart: which contacts count as walls. The kart makes its test from its
// detection type when it wakes (CreateFromType); the four tests are in WallCollision.h.
class WallCollision {
public:
    enum class CollisionType : int32_t { Normal = 0, Layer = 1, Tag = 2, Component = 3 };

    virtual ~WallCollision() = default;
    virtual bool WallTest(const WallCollisionProps& props) = 0;
    virtual CollisionType type() const = 0;

    // Any value outside the four types gives the Normal test.
    static std::unique_ptr<WallCollision> CreateFromType(CollisionType type);
};

struct WallDetectProps {
    WallCollision::CollisionType wallDetectionType = WallCollision::CollisionType::Normal;
    float wallDotLimit = 0.5f;
    engine::LayerMask wallMask{1u};
    std::string wallTag;

    static WallDetectProps Default() { return {}; }
};

}  // namespace DrovaneKartPhysics
