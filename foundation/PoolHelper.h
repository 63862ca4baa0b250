#pragma once
// The pool service: the registry of object pools, each a child object of the service's own
// object, so pools and their free instances outlive scene changes.
//
//   auto* pools = PoolHelper::instance();
//   if (!pools->existPool("Effect/Spark")) pools->createPool("Effect/Spark", 4, 16, false, false, 2);
//   auto* spark = pools->pop<Spark>("Effect/Spark");
//   spark->Dispose();                                  // or pools->push(spark)
//
// Pools are registered and found by the whole resource path of their template, so two
// templates with the same file name in different folders get pools of their own. The pool's
// name, used in every log line and for its instances' names, is the file name.
//
// The scene service calls Dispose(true) at the end of every world scene: each pool takes back
// the instances still handed out; the pools themselves stay.

#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"
#include "foundation/Pool.h"
#include "foundation/PoolObject.h"
#include "foundation/PoolParticle.h"

#include "engine/core/Object.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace KorvaneHelper {

class PoolHelper : public MonoSingleton<PoolHelper> {
public:
    // Everything createPool needs; the caller fills every field.
    struct CreatePoolData {
        std::string resPath;
        int32_t initCount = 0;
        int32_t maxCount = 0;
        bool isUi = false;
        bool isAsync = false;
        int32_t reallocateCount = 0;
    };

    // Empty here; the game's service preloads its pools.
    virtual void initialize() {}

    // Creates a pool object under the service's object (named by the path, at local position
    // zero) and registers it under the path. `initCount` must be above 0; `maxCount` negative
    // means no limit. A path that already has a pool is reported and keeps it (ask existPool
    // first).
    Pool* createPool(std::string_view resPath, int32_t initCount, int32_t maxCount, bool isUi, bool isAsync, int32_t reallocateCount);
    Pool* createPool(const CreatePoolData* data);

    // Lookups by the template's resource path.
    Pool* getPool(std::string_view resPath) const;
    bool existPool(std::string_view resPath) const;
    // The pool exists and its template is still loading.
    bool isAsyncLoading(std::string_view resPath) const;
    // True when there is no such pool, otherwise the pool's isMaxCount().
    bool isMaxCount(std::string_view resPath) const;

    // The pool's pop<T>(); none when there is no such pool.
    template <class T>
    T* pop(std::string_view resPath) {
        Logx::assert_(!resPath.empty(), "pool name is null or empty");
        Pool* pool = getPool(resPath);
        return pool ? pool->pop<T>() : nullptr;
    }

    // As pop, and an effect that came out is placed at the world position and played.
    template <class T>
    T* popParticle(std::string_view resPath, const engine::Vector3& position, PoolParticle::ePlay playType) {
        static_assert(std::is_base_of_v<PoolParticle, T>, "popParticle gives pooled particle effects");
        T* particle = pop<T>(resPath);
        if (particle) particle->play(position, playType);
        return particle;
    }

    // Hands the object to the pool that made it; an object whose pool is not registered here is
    // left as it is.
    void push(PoolObject* poolObject);

    // Dispose(true).
    void Dispose() { Dispose(true); }
    // When disposing, disposes every registered pool (each takes back its handed-out instances).
    // Pools are never unregistered or destroyed.
    virtual void Dispose(bool disposing);

private:
    std::map<std::string, engine::Ref<Pool>, std::less<>> m_pools;
};

}  // namespace KorvaneHelper
