#pragma once
// One object pool: instances of one object template made ahead of use, handed out last in
// first out, taken back hidden under the pool's object, and grown by a fixed step when the
// pool runs dry, never past its maximum. Pools are made by the pool service (PoolHelper).
//
// Counts only grow: the pool never destroys an instance. An instance that is destroyed
// elsewhere is dropped from the pool's lists when the pool next meets it (a pop, or the pool's
// Dispose(true) for one handed out), so it stops counting against the maximum.

#include "foundation/Disposable.h"
#include "foundation/PoolObject.h"
#include "foundation/UUID.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace KorvaneHelper {

class Pool : public Disposable {
public:
    // Sets the name (the file name of the path), the maximum (negative: no limit), the UI flag
    // and the growth step, then loads the template and makes `initCount` instances: at once, or
    // with `isAsync` once a background load of the template is done (checked once a frame).
    void initialize(std::string_view resPath, int32_t initCount, int32_t maxCount, bool isUi, bool isAsync, int32_t reallocateCount);

    // Makes up to `count` instances, stopping at the maximum (warned).
    void instantiatePool(int32_t count);
    // instantiatePool(growth step).
    void reallocatePool();
    // True when free and handed-out instances together reach a maximum that is set.
    bool isMaxCount() const;

    // The most recently pushed free instance, shown, as its root's T (none when it has no T).
    // A dry pool grows first; none when it cannot, or while the template is still loading.
    template <class T>
    T* pop() {
        PoolObject* obj = popObject();
        if (!obj) return nullptr;
        if constexpr (std::is_same_v<T, PoolObject>) {
            return obj;
        } else {
            return obj->gameObject()->getComponent<T>();
        }
    }
    // Takes an instance back: under the pool's object at local position zero and scale one,
    // restored (pushRestore), its routines stopped, hidden, and free again. A second push of a
    // free instance is warned about and changes nothing.
    void push(PoolObject* poolObject);
    // True when a free instance has the pool id of `poolObject`.
    bool isExistInstance(const PoolObject* poolObject) const;

    bool isAsyncLoading() const { return m_resourceRequest != nullptr; }
    const std::string& poolName() const { return m_poolName; }
    // The resource path of the template: the key of the pool in the pool service.
    const std::string& resPath() const { return m_resPath; }
    int32_t maxCount() const { return m_maxCount; }
    bool isUi() const { return m_isUi; }
    int32_t reallocateCount() const { return m_reallocateCount; }
    // Instances free in the pool / handed out.
    int32_t freeCount() const { return static_cast<int32_t>(m_instances.size()); }
    int32_t popCount() const { return static_cast<int32_t>(m_pops.size()); }

    // Pushes back every handed-out instance. The pool and its instances stay. It may be called
    // again (at the end of every world scene).
    void Dispose() { Dispose(true); }
    void Dispose(bool disposing) override;

    bool isDebug = false;

private:
    struct Entry {
        int64_t uuid;
        engine::Ref<PoolObject> object;
    };

    PoolObject* popObject();
    // The last free instance that still exists, taken off the free list; none when none is left.
    PoolObject* takeFree();
    void forgetPop(int64_t uuid);
    engine::Routine coLoadTemplate(int32_t initCount);

    std::shared_ptr<engine::ObjectTemplate> m_object;
    std::vector<Entry> m_instances;
    std::vector<Entry> m_pops;
    UUID m_uuid;
    std::string m_poolName;
    int32_t m_maxCount = -1;
    bool m_isUi = false;
    std::shared_ptr<engine::ResourceRequest> m_resourceRequest;
    int32_t m_reallocateCount = 2;
    std::string m_resPath;
};

}  // namespace KorvaneHelper
