#pragma once
// Loads a car's race effects (wheel smoke, tire marks, boost flames) onto its kart. The
// effects come with their own work; until then load only counts its calls and the wind trail
// only keeps its switch.
#include "kart/IWindTrail.h"
#include "engine/core/Component.h"
#include <cstdint>

namespace DrovaneKartPhysics {
class Kart;
}
class KartEffects;

class CarEffectLoader : public engine::Component, public IWindTrail {
public:
    void load(DrovaneKartPhysics::Kart& kart, KartEffects* kartEffects, bool isMultiPlay) {
        (void)kart;
        (void)kartEffects;
        (void)isMultiPlay;
        ++m_loadCount;
    }
    int32_t loadCount() const { return m_loadCount; }
    void setActiveWindTrail(bool isActive) override { m_isWindTrailActive = isActive; }
    bool isWindTrailActive() const { return m_isWindTrailActive; }

private:
    int32_t m_loadCount = 0;
    bool m_isWindTrailActive = false;
};
