#pragma once
// Scene-object utilities of the game: moving a whole object tree to a display layer, and back.
//
//   GraphicHelper::LayerRecord old;
//   GraphicHelper::setLayer(card, uiTopLayer, &old);   // every object of the tree, old layers kept
//   ...
//   GraphicHelper::setLayer(card, old);                // each object back to its own layer

#include "engine/core/GameObject.h"

#include <cstdint>
#include <optional>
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

    // The device's platform API level, set once at start-up by whoever knows it; none on a
    // platform that has no such level (the desktop), which never counts as an old device.
    static inline std::optional<int32_t> deviceApiLevel;
    // On a weak device (shader level below 30, or an API level below 28) turns off the main
    // camera's shadows and post-processing and hides the post-processing volumes; otherwise
    // leaves the camera as it is and shows the volumes only above engine quality level 0.
    static void checkLowQuality();
    // The rule of checkLowQuality on the given facts.
    static bool isLowQualityDevice(int32_t shaderLevel, std::optional<int32_t> apiLevel);
};

}  // namespace KorvaneHelper
