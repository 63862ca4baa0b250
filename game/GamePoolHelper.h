#pragma once
// The game's pool service: the foundation's, with pools made from the resource table. A
// resource whose row names a pool row (m_poolId above 0) is pooled; the pool is registered
// under the resource's path, with the pool row's counts. Pools whose row has m_isPreload are
// made at initialize(); the others at the first pop.
//
//   auto* hit = GamePoolHelper::getInstance()->pop<PoolParticle>(eResource::Eff_Hit);
//
// A resource without a pool row cannot be pooled: the pop gives none, logged.

#include "data/ResourceTables.h"
#include "data/eResource.h"

#include "foundation/PoolHelper.h"

#include <cstdint>
#include <string>

namespace engine {
class Transform;
}

class GamePoolHelper : public KorvaneHelper::PoolHelper {
public:
    // The registered pool service when it is the game's; nullptr otherwise.
    static GamePoolHelper* getInstance() { return PoolHelper::getInstance<GamePoolHelper>(); }

    // The base's (empty), then initPreload().
    void initialize() override;
    // Makes the pool of every resource row, in table order, whose pool row has m_isPreload and
    // whose path has no pool yet.
    void initPreload();

    // The pool of the resource row, from its pool row; none (logged) for a pool id of 0 or
    // below or a missing pool row. A pool already there is kept.
    KorvaneHelper::Pool* createPool(const ResourceRow& resourceRow);
    using PoolHelper::createPool;

    // An object of the resource's pool, made on first use; none for an id below 1, a missing
    // row or a resource that is not pooled (logged).
    template <class T>
    T* pop(int32_t resourceId) {
        KorvaneHelper::Pool* pool = findOrCreatePool(resourceId);
        return pool ? pool->pop<T>() : nullptr;
    }
    template <class T>
    T* pop(eResource resourceId) {
        return pop<T>(static_cast<int32_t>(resourceId));
    }
    using PoolHelper::pop;

    // The upgrade effect (UIEff_Upgrade) under `parent` with its local position, rotation and
    // scale reset, played; it returns to its pool when it has played. None when it is missing.
    KorvaneHelper::PoolParticle* popUpgradeEffect(engine::Transform* parent);

private:
    KorvaneHelper::Pool* findOrCreatePool(int32_t resourceId);
};
