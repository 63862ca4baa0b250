#include "foundation/GraphicHelper.h"

#include "foundation/Logx.h"

#include "engine/core/Transform.h"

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
