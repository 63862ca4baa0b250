#pragma once
// A pooled particle effect: its systems are hidden while it waits in the pool, shown when it
// plays, and it can hide them or return to its pool by itself once they have finished.
//
//   PoolHelper::instance()->popParticle<PoolParticle>("Effect/Spark", hitPoint, PoolParticle::ePlay::AutoDestroy);
//
// The template fills the list of systems (particleSystems()) before its root is first
// activated; a template holds at least one system.

#include "foundation/PoolObject.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/render/ParticleSystem.h"

#include <vector>

namespace KorvaneHelper {

class PoolParticle : public PoolObject {
public:
    enum class ePlay { None = 0, AutoDestroy = 1, AutoStop = 2 };

    using ParticleSystems = std::vector<engine::Ref<engine::ParticleSystem>>;

    ParticleSystems& particleSystems() { return m_particleSystems; }
    const ParticleSystems& particleSystems() const { return m_particleSystems; }

    // Moves the object to the world position, then play(playType).
    void play(const engine::Vector3& position, ePlay playType);
    // Shows and plays every system. AutoStop hides them after the play time (the object stays
    // handed out); AutoDestroy disposes the object after the play time (back to its pool).
    void play(ePlay playType);
    // Seconds of game time until the last system has finished: the largest duration plus start
    // lifetime over the systems; 0 without any.
    float getPlayTime() const;
    // Shows or hides the object of every system.
    void setActiveParticle(bool isActive);

    using PoolObject::Dispose;

protected:
    void awake() override;
    // When disposing, hides the systems, then returns the object to its pool.
    void Dispose(bool disposing) override;

private:
    engine::Routine coAutoStop();
    engine::Routine coAutoDestroy();

    ParticleSystems m_particleSystems;
};

}  // namespace KorvaneHelper
