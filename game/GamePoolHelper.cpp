/*
 * Makes object pools from table rows and hands out objects from them. A resource id leads to its
 * resource row, that row to a pool row with the counts, and the resource's path is the key under
 * which the pool is found again. Preloading and the first pop both end in createPool, which keeps
 * a pool that already exists.
 */
#include "game/GamePoolHelper.h"

#include "data/GameTableHelper.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <map>
#include <string>

using KorvaneHelper::Logx;
using KorvaneHelper::Pool;

namespace {

// Null covers both a pool id of 0 or below and a missing row, so createPool tests the id first to
// report the two cases differently.
const PoolRow* poolRowOf(const ResourceRow& resourceRow) {
    if (resourceRow.m_poolId <= 0) return nullptr;
    return GameTableHelper::instance()->getRow<PoolRow>(eTable::Pool, resourceRow.m_poolId);
}

}  // namespace

void GamePoolHelper::initialize() {
    PoolHelper::initialize();
    initPreload();
}

void GamePoolHelper::initPreload() {
    const GameTableHelper& tables = *GameTableHelper::instance();
    const auto* resources = tables.getTable<ResourceTable>(eTable::Resource);
    if (!resources) return;
    for (const ResourceRow* row : resources->toList()) {
        // Rows that are not pooled are passed over here, because createPool would assert on each
        // of them.
        if (row->m_poolId <= 0) continue;
        const PoolRow* pool = poolRowOf(*row);
        if (!pool || !pool->m_isPreload) continue;
        if (existPool(tables.getResourcePath(row->m_id))) continue;
        createPool(*row);
    }
}

Pool* GamePoolHelper::createPool(const ResourceRow& resourceRow) {
    if (resourceRow.m_poolId <= 0) {
        Logx::assert_(false, "Invalid pool id {0}", resourceRow.m_poolId);
        return nullptr;
    }
    const PoolRow* poolRow = poolRowOf(resourceRow);
    if (!poolRow) {
        if (Logx::isActive()) {
            Logx::error("Failed createPool, no pool row {0} for resource {1}", resourceRow.m_poolId, resourceRow.m_id);
        }
        return nullptr;
    }
    const std::string path = GameTableHelper::instance()->getResourcePath(resourceRow.m_id);
    if (path.empty()) return nullptr;
    // Pools are keyed by path, so when two resource rows share one, the counts of the first row
    // used stay in force.
    if (Pool* existing = getPool(path)) return existing;
    CreatePoolData data;
    data.resPath = path;
    data.initCount = poolRow->m_initCount;
    data.maxCount = poolRow->m_maxCount;
    data.isUi = poolRow->m_isUI;
    data.isAsync = poolRow->m_isAsync;
    data.reallocateCount = poolRow->m_reallocateCount;
    return PoolHelper::createPool(&data);
}

Pool* GamePoolHelper::findOrCreatePool(int32_t resourceId) {
    if (resourceId <= 0) {
        Logx::assert_(false, "Invalid resource id {0}", resourceId);
        return nullptr;
    }
    // The path of an id seen before: a pop builds no path text. A path the tables no longer
    // give finds no pool and is looked up afresh.
    static std::map<int32_t, std::string> s_paths;
    // The first pop of an id goes through the tables and stores the path; the next one finds the
    // pool here without touching them.
    if (const auto it = s_paths.find(resourceId); it != s_paths.end()) {
        if (Pool* pool = getPool(it->second)) return pool;
    }
    const GameTableHelper& tables = *GameTableHelper::instance();
    const ResourceRow* row = tables.getRow<ResourceRow>(eTable::Resource, resourceId);
    if (!row) return nullptr;
    const std::string path = tables.getResourcePath(resourceId);
    // An empty path is not remembered, so such an id is looked up again at its next pop.
    if (!path.empty()) s_paths[resourceId] = path;
    // Finds a pool that initPreload made, since preloading does not fill s_paths.
    if (Pool* pool = getPool(path)) return pool;
    return createPool(*row);
}

KorvaneHelper::PoolParticle* GamePoolHelper::popUpgradeEffect(engine::Transform* parent) {
    auto* effect = pop<KorvaneHelper::PoolParticle>(eResource::UIEff_Upgrade);
    if (!effect) return nullptr;
    engine::Transform* t = effect->transform();
    // The parent comes first, so that the local values below are relative to it. They are all set
    // again because a pooled object can still hold those of its last use.
    t->setParent(parent, false);
    t->setLocalPosition(engine::Vector3(0.0f));
    t->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    t->setLocalScale(engine::Vector3(1.0f));
    effect->play(KorvaneHelper::PoolParticle::ePlay::AutoDestroy);
    return effect;
}
