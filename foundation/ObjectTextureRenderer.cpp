/*
 * Places an object under an anchor, can lend it another layer, and later gives its own layers
 * back. setObject() fills m_objectOldLayers and restoreObjectLayers() uses it up, so the record
 * belongs to the object in m_object and the two must change together. The camera and anchor may be
 * missing at any call: camera settings are then skipped and the object gets no parent.
 */
#include "foundation/ObjectTextureRenderer.h"

#include "engine/core/Transform.h"

namespace KorvaneHelper {

float ObjectTextureRenderer::orthographicSize() const {
    const engine::Camera* camera = m_camera.get();
    return camera ? camera->orthographicSize : 0.0f;
}

void ObjectTextureRenderer::setObject(engine::GameObject* obj, int32_t layer) {
    if (!obj) return;
    // Must run before m_object changes: the recorded layers belong to the previous object.
    restoreObjectLayers();
    m_object = obj;
    engine::GameObject* anchor = m_objectPosition.get();
    GraphicHelper::setParent(anchor ? anchor->transform() : nullptr, obj->transform(), true, true, true);
    m_objectOldLayers.clear();
    if (layer >= 0) GraphicHelper::setLayer(obj, layer, &m_objectOldLayers);
}

void ObjectTextureRenderer::restoreObjectLayers() {
    engine::GameObject* shown = m_object.get();
    if (!shown) {
        // Gone (or never set): nothing to give back.
        m_object.reset();
        m_objectOldLayers.clear();
        return;
    }
    // An object shown with layer -1 left no record; it stays in m_object, so shownObject() still
    // gives it.
    if (m_objectOldLayers.empty()) return;
    GraphicHelper::setLayer(shown, m_objectOldLayers);
    m_objectOldLayers.clear();
    m_object.reset();
}

void ObjectTextureRenderer::setRenderTexture(std::shared_ptr<engine::RenderTexture> texture) {
    m_renderTexture = std::move(texture);
    if (engine::Camera* camera = m_camera.get()) camera->setTargetTexture(m_renderTexture);
}

void ObjectTextureRenderer::setCullingMask(engine::LayerMask layerMask) {
    if (engine::Camera* camera = m_camera.get()) camera->cullingMask = layerMask;
}

void ObjectTextureRenderer::setCullingMask(int32_t cullingMask) {
    setCullingMask(engine::LayerMask{static_cast<uint32_t>(cullingMask)});
}

void ObjectTextureRenderer::onDestroy() {
    restoreObjectLayers();
    if (m_renderTexture) {
        m_renderTexture->release();
        m_renderTexture.reset();
    }
}

}  // namespace KorvaneHelper
