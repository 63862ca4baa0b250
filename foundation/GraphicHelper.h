#pragma once
// Scene-object utilities of the game: moving a whole object tree to a display layer, and back.
//
//   GraphicHelper::LayerRecord old;
//   GraphicHelper::setLayer(card, uiTopLayer, &old);   // every object of the tree, old layers kept
//   ...
//   GraphicHelper::setLayer(card, old);                // each object back to its own layer

#include "engine/core/GameObject.h"

#include <cstdint>
#include <unordered_map>

namespace KorvaneHelper {

class GraphicHelper {
public:
    // Layers by object instance id. The caller owns the record.
    using LayerRecord = std::unordered_map<int32_t, int32_t>;

    GraphicHelper() = delete;

    // Sets `layer` on the object and on every descendant, depth first in child order. With a
    // record, each object's layer before the change is kept under its instance id; an id that
    // is already in the record keeps its first entry (clear the record before a new tree).
    // A missing object is reported ("gameObject is null").
    static void setLayer(engine::GameObject* gameObject, int32_t layer, LayerRecord* oldLayers = nullptr);
    // Gives the object and every descendant the layer recorded for its instance id; objects
    // without an entry keep theirs.
    static void setLayer(engine::GameObject* gameObject, const LayerRecord& layers);
};

}  // namespace KorvaneHelper
