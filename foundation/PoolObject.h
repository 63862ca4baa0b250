#pragma once
// The component every pooled template carries. Disposing it returns its object to its pool:
//
//   auto* spark = PoolHelper::instance()->pop<Spark>("Effect/Spark");
//   ...
//   spark->Dispose();                 // back to the pool, hidden
//
// Pooled game classes derive from it and reset their own state in pushRestore(), which the
// pool calls on every push (call the base: it restores the temporary layer).

#include "foundation/Disposable.h"

#include <cstdint>
#include <string>

namespace KorvaneHelper {

class Pool;

class PoolObject : public Disposable {
public:
    // The file name of the pool's resource path.
    const std::string& poolName() const { return m_poolName; }
    // The object's id within its pool: 1, 2, 3 ... in creation order.
    int64_t poolUuid() const { return m_poolUuid; }
    // The resource path of the pool that made the object: the key the pool service finds that
    // pool by (two pools may share a file name).
    const std::string& poolPath() const { return m_poolPath; }
    // The layer remembered by setTempLayer, or -1 when none is set.
    int32_t tempLayer() const { return m_tempLayer; }

    virtual void initializePool(int64_t poolUuid, std::string poolName);

    // Remembers the object's current layer and moves the object and all its children to `layer`.
    void setTempLayer(int32_t layer);
    // Moves the object and its children back to the remembered layer and forgets it.
    void restoreTempLayer();

    // Called by the pool on every push; restores the temporary layer when one is set.
    virtual void pushRestore();

    // Returns the object to its pool; unlike other disposables it may be disposed every time it
    // comes back out of the pool.
    void Dispose() { Dispose(true); }

protected:
    // When disposing and the pool service exists, asks it to push this object back.
    void Dispose(bool disposing) override;

private:
    friend class Pool;

    std::string m_poolName;
    int64_t m_poolUuid = 0;
    int32_t m_tempLayer = -1;
    std::string m_poolPath;
};

}  // namespace KorvaneHelper
