#pragma once
// Fills a car's effect holders when the car is initialised for the car-assemble scene or a
// race: exhaust, boost flames, a smoke per wheel, a terrain smoke per driven wheel, the
// collision burst and the wind trail, each from its effect resource (popped from its pool in a
// single-player race, instantiated in a league race), and hands the particle systems to the
// kart's effects and the wheels' tyre-mark makers.
//
// The effects a load made go back when the car loads again, is pooled or is destroyed (pushed
// to their pool, or destroyed when instantiated), so races do not drain the pools.
//
// A template that does not match its kart (more smokes than wheels or driven wheels, a wheel
// without a tyre-mark maker, a collision or wind-trail effect without a particle system) loads
// what fits: extra systems stay off, the slot stays empty, and one error names the template.
#include "kart/IWindTrail.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

#include <cstdint>
#include <vector>

namespace DrovaneKartPhysics {
class Kart;
}
namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class KartEffects;

class CarEffectLoader : public engine::Component, public IWindTrail {
public:
    using Holder = engine::Ref<engine::Transform>;
    std::vector<Holder> m_exhausts;
    std::vector<Holder> m_boosts;
    std::vector<Holder> m_wheelSmokes;
    std::vector<Holder> m_terrainSmokes;
    Holder m_collisionParticle;
    Holder m_windTail;
    engine::Ref<engine::ParticleSystem> m_windTailParticle;

    void load(DrovaneKartPhysics::Kart& kart, KartEffects* kartEffects, bool isMultiPlay);
    int32_t loadCount() const { return m_loadCount; }
    void setActiveWindTrail(bool isActive) override;
    bool isWindTrailActive() const { return m_isWindTrailActive; }
    // Gives back the effects of the last load.
    void releaseEffects();
    int32_t loadedEffectCount() const { return static_cast<int32_t>(m_loaded.size()); }

protected:
    void onDestroy() override { releaseEffects(); }

private:
    struct Loaded {
        engine::Ref<engine::GameObject> object;
        bool pooled = false;
    };
    engine::GameObject* make(int32_t resourceId, engine::Transform* holder, bool isMultiPlay);

    std::vector<Loaded> m_loaded;
    int32_t m_loadCount = 0;
    bool m_isWindTrailActive = false;
};
