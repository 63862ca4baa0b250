#pragma once
// A kart wheel: its contact data (set by the kart's ground check), its sliding flag and the
// per-frame pose of its model (spin, steering, suspension travel).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"
#include "kart/physics/GroundSurfacePreset.h"
#include "kart/physics/ITireMarkMaker.h"

#include <cstdint>

namespace DrovaneKartPhysics {

class Kart;

class KartWheel final : public engine::Component {
public:
    engine::Transform* tr = nullptr;
    Kart* kartParent = nullptr;
    float suspensionDistance = 1.0f;
    float maxExtension = 1.0f;
    float extendDistance = 0.0f;
    float airExtendRate = 20.0f;
    float compressionTiltAmount = 0.0f;
    float radius = 1.0f;
    float width = 1.0f;
    float steerAmount = 0.0f;
    bool driven = false;
    engine::Ref<engine::Transform> visualWheel;
    bool grounded = false;
    float rotationRate = 0.0f;
    float burnoutRotateSpeed = 1000.0f;
    engine::Vector3 localVel{0.0f};
    int32_t flippedSideFactor = 1;
    bool m_isFreeze = false;
    engine::Vector3 localContactPoint{0.0f};
    engine::Vector3 contactNormal{0.0f};
    float contactDistance = 0.0f;
    engine::Ref<engine::Transform> contactTr;
    const GroundSurfacePreset* surfaceProps = nullptr;
    float surfaceFriction = 1.0f;
    float surfaceSpeed = 1.0f;
    float rotAngle = 0.0f;
    engine::Vector3 steerAngle{0.0f};
    bool sliding = false;
    ITireMarkMaker* tireMarkMaker = nullptr;

    // The contact point in world space (stored in the wheel node's space).
    engine::Vector3 contactPoint() const;
    void setContactPoint(const engine::Vector3& worldPoint);

    // Only none is ever passed by the ground check: factors 1, no surface.
    void SetSurface(const GroundSurfacePreset* surface);
    void setFreeze(bool isFreeze) { m_isFreeze = isFreeze; }

    // The frame update with an explicit frame time (update() passes the engine's).
    void frameUpdate(float dt);

protected:
    void awake() override;
    void update() override;
};

}  // namespace DrovaneKartPhysics
