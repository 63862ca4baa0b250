/*
 * Keeps instances of one template ready for reuse. initialize() loads the template, at once or
 * through a routine, and fills the pool; popObject() moves an entry from the free list m_instances
 * to the handed-out list m_pops, and push() moves it back. The entries are matched by uuid, so an
 * instance needs its id before its first push(). Both lists count towards the maximum.
 */
#include "foundation/Pool.h"

#include "foundation/Logx.h"

#include "engine/core/Transform.h"

#include <algorithm>

namespace KorvaneHelper {

namespace {

// "Effect/Smash" gives "Smash"; a path without a slash is its own name.
std::string fileNameOf(std::string_view resPath) {
    const size_t slash = resPath.find_last_of('/');
    return std::string(slash == std::string_view::npos ? resPath : resPath.substr(slash + 1));
}

}  // namespace

void Pool::initialize(std::string_view resPath, int32_t initCount, int32_t maxCount, bool isUi, bool isAsync, int32_t reallocateCount) {
    Logx::assert_(!resPath.empty(), "resPath is null or empty");
    Logx::assert_(initCount >= 0, "Invalid initCount {0}", initCount);
    m_resPath = std::string(resPath);
    m_poolName = fileNameOf(resPath);
    m_maxCount = maxCount;
    m_isUi = isUi;
    m_reallocateCount = reallocateCount;
    if (!isAsync) {
        m_object = engine::Resources::load<engine::ObjectTemplate>(resPath);
        Logx::assert_(m_object != nullptr, "Failed load resource {0}", resPath);
        instantiatePool(initCount);
        return;
    }
    // The pool stays empty until the routine has the template; initCount is passed by value, so it
    // survives the waiting.
    m_resourceRequest = engine::Resources::loadAsync<engine::ObjectTemplate>(resPath);
    startRoutine(coLoadTemplate(initCount));
}

engine::Routine Pool::coLoadTemplate(int32_t initCount) {
    while (!m_resourceRequest->isDone()) co_await engine::wait::nextFrame();
    m_object = m_resourceRequest->assetAs<engine::ObjectTemplate>();
    m_resourceRequest.reset();
    instantiatePool(initCount);
}

void Pool::instantiatePool(int32_t count) {
    if (!m_object) {
        Logx::warn("failed instantiatePool, m_object is null {0}", m_poolName);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Asked before each instance, since every push() below adds one to the count; a request
        // may thus be met in part.
        if (isMaxCount()) {
            Logx::warn("pool is maxcount, pool name {0}, max count {1}", m_poolName, m_maxCount);
            return;
        }
        engine::GameObject* go = m_object->instantiate(transform());
        if (!go) return;
        go->setName(m_poolName);
        auto* poolObject = go->getComponent<PoolObject>();
        Logx::assert_(poolObject != nullptr, "Failed find PoolObject Component in {0}", m_poolName);
        if (!poolObject) {
            // Every instance of this template would be the same: make no more of them.
            engine::destroy(go);
            return;
        }
        poolObject->m_poolPath = m_resPath;
        // The id must be set before push(), which files the entry under it.
        poolObject->initializePool(m_uuid.make(), m_poolName);
        push(poolObject);
    }
}

void Pool::reallocatePool() { instantiatePool(m_reallocateCount); }

bool Pool::isMaxCount() const {
    // A negative maximum means no limit, while 0 means full from the start. With a maximum of 5, 3
    // free and 2 handed out is full. The sum is made in 64 bits so that it cannot overflow.
    if (m_maxCount < 0) return false;
    return static_cast<int64_t>(m_instances.size()) + static_cast<int64_t>(m_pops.size()) >= m_maxCount;
}

PoolObject* Pool::takeFree() {
    // Takes the most recently returned instance first, and drops entries whose object was
    // destroyed while waiting.
    while (!m_instances.empty()) {
        PoolObject* obj = m_instances.back().object.get();
        m_instances.pop_back();
        if (obj) return obj;
    }
    return nullptr;
}

PoolObject* Pool::popObject() {
    if (isAsyncLoading()) {
        Logx::warn("failed pop, isAsyncLoading");
        return nullptr;
    }
    PoolObject* obj = takeFree();
    // Grows by m_reallocateCount and tries once more; when the pool is full or has no template,
    // there is still nothing and the caller gets null.
    if (!obj) {
        reallocatePool();
        obj = takeFree();
    }
    if (!obj) return nullptr;
    engine::GameObject* go = obj->gameObject();
    go->setActive(true);
    const int64_t uuid = obj->poolUuid();
    if (Logx::isActive()) Logx::trace("<=========== pop {0}, {1}, {2}", uuid, m_poolName, go->instanceId());
    // An id is listed once at most, so that forgetPop() clears it completely by removing one
    // entry.
    const bool recorded = std::any_of(m_pops.begin(), m_pops.end(), [uuid](const Entry& e) { return e.uuid == uuid; });
    if (recorded) {
        Logx::warn("Failed add pop, already exist {0}, {1}", obj->poolName(), uuid);
    } else {
        m_pops.push_back({uuid, engine::Ref<PoolObject>(obj)});
    }
    return obj;
}

// Fills the gap with the last entry instead of shifting the rest, so m_pops keeps no order. An
// unknown id changes nothing, as when push() files a new instance.
void Pool::forgetPop(int64_t uuid) {
    auto it = std::find_if(m_pops.begin(), m_pops.end(), [uuid](const Entry& e) { return e.uuid == uuid; });
    if (it == m_pops.end()) return;
    *it = m_pops.back();
    m_pops.pop_back();
}

void Pool::push(PoolObject* poolObject) {
    if (!poolObject) {
        Logx::error("Failed push, poolObject is null : {0}", m_poolName);
        return;
    }
    engine::GameObject* go = poolObject->gameObject();
    const int64_t uuid = poolObject->poolUuid();
    if (Logx::isActive()) Logx::trace("===========> push {0}, {1}, {2}", uuid, m_poolName, go->instanceId());

    engine::Transform* t = go->transform();
    // UI elements keep their local layout values when re-parented; other objects their world pose.
    t->setParent(transform(), !m_isUi);
    // Set after the re-parenting, which may itself change the local values to preserve the world
    // pose.
    t->setLocalPosition(engine::Vector3(0.0f));
    t->setLocalScale(engine::Vector3(1.0f));

    poolObject->pushRestore();
    poolObject->stopAllRoutines();
    go->setActive(false);

    // A second push of the same object must not add a second entry, or two callers could be handed
    // the same instance.
    if (!isExistInstance(poolObject)) {
        m_instances.push_back({uuid, engine::Ref<PoolObject>(poolObject)});
    } else {
        Logx::warn("Exist instance pool uuid {0}, {1}, {2}", uuid, m_poolName, go->instanceId());
    }
    forgetPop(uuid);
}

bool Pool::isExistInstance(const PoolObject* poolObject) const {
    if (!poolObject) return false;
    const int64_t uuid = poolObject->poolUuid();
    return std::any_of(m_instances.begin(), m_instances.end(), [uuid](const Entry& e) { return e.uuid == uuid; });
}

void Pool::Dispose(bool disposing) {
    if (disposing) {
        // Works on a copy because push() and forgetPop() remove entries from m_pops during the
        // loop. Sorting by id makes the order of return independent of earlier removals.
        std::vector<Entry> pops = m_pops;
        std::sort(pops.begin(), pops.end(), [](const Entry& a, const Entry& b) { return a.uuid < b.uuid; });
        for (const Entry& e : pops) {
            if (PoolObject* obj = e.object.get()) {
                push(obj);
            } else {
                // Destroyed while handed out: nothing to take back, but its id no longer holds a
                // slot of the pool.
                Logx::error("Failed push, poolObject.transform is null : {0}", m_poolName);
                forgetPop(e.uuid);
            }
        }
        Logx::assert_(m_pops.empty(), "Invalid last pool count is {0}", static_cast<int32_t>(m_pops.size()));
    }
    Disposable::Dispose(disposing);
}

}  // namespace KorvaneHelper
