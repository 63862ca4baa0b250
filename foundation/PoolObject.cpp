/*
 * Gives a pooled object its id and pool name, a temporary layer that can be undone, and a Dispose
 * that sends it back through the pool service.
 */
#include "foundation/PoolObject.h"

#include "foundation/GraphicHelper.h"
#include "foundation/Logx.h"
#include "foundation/PoolHelper.h"

#include "engine/core/GameObject.h"

namespace KorvaneHelper {

void PoolObject::initializePool(int64_t poolUuid, std::string poolName) {
    Logx::assert_(!poolName.empty(), "poolName is null or empty");
    m_poolUuid = poolUuid;
    m_poolName = std::move(poolName);
}

void PoolObject::setTempLayer(int32_t layer) {
    m_tempLayer = gameObject()->layer();
    GraphicHelper::setLayer(gameObject(), layer);
}

void PoolObject::restoreTempLayer() {
    // A negative value marks "none set", because 0 can be a real layer.
    if (m_tempLayer < 0) return;
    GraphicHelper::setLayer(gameObject(), m_tempLayer);
    m_tempLayer = -1;
}

void PoolObject::pushRestore() {
    if (m_tempLayer >= 0) restoreTempLayer();
}

void PoolObject::Dispose(bool disposing) {
    // The object holds its pool's path and not the pool itself, so the way back goes through the
    // service.
    if (disposing && !PoolHelper::isNullInstance()) PoolHelper::instance()->push(this);
    Disposable::Dispose(disposing);
}

}  // namespace KorvaneHelper
