#include "foundation/GraphicHelper.h"

#include "foundation/Logx.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/ScreenCapture.h"

namespace KorvaneHelper {

namespace {

void setLayerTree(engine::GameObject* go, int32_t layer, GraphicHelper::LayerRecord* oldLayers) {
    if (oldLayers) oldLayers->try_emplace(go->instanceId(), go->layer());
    go->setLayer(layer);
    for (engine::Transform* child : go->transform()->children()) setLayerTree(child->gameObject(), layer, oldLayers);
}

void restoreLayerTree(engine::GameObject* go, const GraphicHelper::LayerRecord& layers) {
    if (auto it = layers.find(go->instanceId()); it != layers.end()) go->setLayer(it->second);
    for (engine::Transform* child : go->transform()->children()) restoreLayerTree(child->gameObject(), layers);
}

}  // namespace

void GraphicHelper::setLayer(engine::GameObject* gameObject, int32_t layer, LayerRecord* oldLayers) {
    Logx::assert_(gameObject != nullptr, "gameObject is null");
    if (!gameObject) return;
    setLayerTree(gameObject, layer, oldLayers);
}

void GraphicHelper::setLayer(engine::GameObject* gameObject, const LayerRecord& layers) {
    Logx::assert_(gameObject != nullptr, "gameObject is null");
    if (!gameObject) return;
    restoreLayerTree(gameObject, layers);
}

}  // namespace KorvaneHelper

namespace KorvaneHelper {

bool GraphicHelper::isLowQualityDevice(int32_t shaderLevel, std::optional<int32_t> apiLevel) {
    return shaderLevel < 30 || (apiLevel && *apiLevel < 28);
}

void GraphicHelper::checkLowQuality() {
    const bool low = isLowQualityDevice(engine::GraphicsInfo::shaderLevel(), deviceApiLevel);
    if (low) {
        if (engine::Camera* camera = engine::Camera::main()) {
            camera->renderData.renderShadows = false;
            camera->renderData.renderPostProcessing = false;
        }
    }
    const bool showVolumes = !low && engine::QualitySettings::getQualityLevel() > 0;
    for (engine::PostProcessVolume* volume : engine::GameObject::findObjectsOfType<engine::PostProcessVolume>(true)) {
        volume->gameObject()->setActive(showVolumes);
    }
}

}  // namespace KorvaneHelper
