/*
 * Keeps the pools in a map keyed by the full resource path and passes each request on to the pool
 * found there. The methods look pools up through getPool, so a path never registered and an entry
 * whose reference gives null look the same to them. Dispose has the pools take their instances
 * back but leaves the map untouched, so a pool is created once per path and then reused.
 */
#include "foundation/PoolHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace KorvaneHelper {

Pool* PoolHelper::createPool(std::string_view resPath, int32_t initCount, int32_t maxCount, bool isUi, bool isAsync,
                             int32_t reallocateCount) {
    Logx::assert_(!resPath.empty(), "resPath is null or empty");
    Logx::assert_(initCount > 0, "Invalid create pool initCount {0}", initCount);
    if (resPath.empty()) return nullptr;
    if (Pool* existing = getPool(resPath)) {
        Logx::error("Failed createPool, already exist {0}", resPath);
        // The pool keeps the settings it was first made with; the other arguments of this call are
        // dropped.
        return existing;
    }
    engine::GameObject* go = engine::GameObject::create(std::string(resPath), transform());
    go->transform()->setLocalPosition(engine::Vector3(0.0f));
    Pool* pool = go->addComponent<Pool>();
    // Registered before the first instances are made, so that pushes during that find it.
    m_pools.insert_or_assign(std::string(resPath), engine::Ref<Pool>(pool));
    pool->initialize(resPath, initCount, maxCount, isUi, isAsync, reallocateCount);
    return pool;
}

Pool* PoolHelper::createPool(const CreatePoolData* data) {
    Logx::assert_(data != nullptr, "create pool data is null");
    if (!data) return nullptr;
    return createPool(data->resPath, data->initCount, data->maxCount, data->isUi, data->isAsync, data->reallocateCount);
}

Pool* PoolHelper::getPool(std::string_view resPath) const {
    // The map compares with std::less<>, so the view is looked up without building a std::string.
    auto it = m_pools.find(resPath);
    // An entry whose reference gives null counts as no pool, which lets createPool go on and
    // replace it through insert_or_assign.
    return it == m_pools.end() ? nullptr : it->second.get();
}

bool PoolHelper::existPool(std::string_view resPath) const {
    Logx::assert_(!resPath.empty(), "pool name is null or empty");
    return getPool(resPath) != nullptr;
}

bool PoolHelper::isAsyncLoading(std::string_view resPath) const {
    Logx::assert_(!resPath.empty(), "pool name is null or empty");
    Pool* pool = getPool(resPath);
    return pool && pool->isAsyncLoading();
}

bool PoolHelper::isMaxCount(std::string_view resPath) const {
    Logx::assert_(!resPath.empty(), "pool name is null or empty");
    Pool* pool = getPool(resPath);
    // A missing pool gives the same answer as a full one, so a caller testing for room needs no
    // separate check.
    return pool ? pool->isMaxCount() : true;
}

void PoolHelper::push(PoolObject* poolObject) {
    Logx::assert_(poolObject != nullptr, "poolObject is null");
    if (!poolObject) return;
    if (Pool* pool = getPool(poolObject->poolPath())) pool->push(poolObject);
}

void PoolHelper::Dispose(bool disposing) {
    if (!disposing) return;
    for (auto& [path, pool] : m_pools) {
        if (Pool* p = pool.get()) p->Dispose(true);
    }
}

}  // namespace KorvaneHelper
