#pragma once
// A wheel's skid marks and smoke. While the wheel slides on the ground the maker lays a strip
// under the contact point, edge by edge, parented to the ground object hit (so marks ride on
// moving ground), and switches the wheel's brake smoke and terrain smoke. A finished strip is
// a TireMark that fades after its lifetime and goes back to the strip pool, so steady sliding
// allocates nothing once the pool is warm.

#include "kart/physics/GroundSurfacePreset.h"
#include "kart/physics/ITireMarkMaker.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DrovaneKartPhysics {

class Kart;
class KartWheel;

enum class eWheel : int32_t { FR = 0, FL = 1, BR = 2, BL = 3 };

class TireMark : public engine::Component {
public:
    float lifeTime = -1.0f;  // below 0: never fades
    float fadeRate = 1.0f;
    bool fading = false;
    float alpha = 1.0f;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<engine::Color> colors;

    // Back to the pool: hidden and ready to be laid again.
    void recycle();
    // The strips waiting in the pool.
    static int32_t pooledCount();
    // Takes a strip from the pool, or makes one ("Tire Mark" with a mesh renderer).
    static TireMark* take();

protected:
    void update() override;
    void onDestroy() override;
};

class TireMarkMaker : public engine::Component, public ITireMarkMaker {
public:
    engine::Transform* tr = nullptr;
    KartWheel* wheel = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<uint32_t> tris;
    std::vector<engine::Vector3> verts;
    std::vector<engine::Vector2> uvs;
    std::vector<engine::Color> colors;
    engine::Vector3 leftPoint{0.0f}, rightPoint{0.0f};
    engine::Vector3 leftPointPrev{0.0f}, rightPointPrev{0.0f};
    bool creatingMark = false;
    bool continueMark = false;
    engine::Ref<TireMark> curMark;
    engine::Transform* curMarkTr = nullptr;
    int32_t curEdge = 0;
    float gapDelay = 0.0f;
    GroundSurfacePreset defaultSurface;
    const GroundSurfacePreset* curSurface = nullptr;
    const GroundSurfacePreset* prevSurface = nullptr;
    float continuousSlide = 0.0f;
    float markHeight = 0.1f;
    int32_t markLength = 20;
    float markGap = 0.2f;
    float lifeTime = 5.0f;
    float fadeRate = 1.0f;
    float markOffset = 0.0f;
    bool calculateNormals = true;
    bool calculateTangents = false;
    std::shared_ptr<engine::Material> defaultMarkMaterial;
    engine::Ref<engine::ParticleSystem> smokeParticle;
    engine::Ref<engine::ParticleSystem> terrainParticle;
    eWheel wheelType = eWheel::BL;
    Kart* m_kart = nullptr;
    bool m_isActiveSmokeParticle = false;
    bool m_isRacing = false;
    engine::RoutineHandle m_coActiveStartSmokeParticle;
    bool m_isTerrainHit = false;

    // ---- ITireMarkMaker ----
    void beginRacing(Kart* kart) override;
    void endRacing() override;
    void onStage() override;
    void setTerrainHit(bool terrain) override { m_isTerrainHit = terrain; }

    bool isFrontWheel() const { return wheelType == eWheel::FR || wheelType == eWheel::FL; }
    void setActiveSmokeParticle(bool isActive);
    void setActiveTerrainParticle(bool isActive);
    bool isStartSmokeRunning() const { return m_coActiveStartSmokeParticle.isRunning(); }

    // The frame step with an explicit frame time (update() passes the engine's).
    void frameUpdate(float dt);
    // The strip length in use: markLength, or the next even number of at least 4.
    int32_t usedMarkLength() const;

protected:
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onDestroy() override;

private:
    void StartMark();
    void UpdateMark(float dt);
    void EndMark();
    void collapseTail(int32_t from);
    engine::Routine coStartSmoke();

    bool m_warnedLength = false;
};

}  // namespace DrovaneKartPhysics
