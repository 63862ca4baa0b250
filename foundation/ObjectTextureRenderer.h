#pragma once
// Shows one object through its own camera in a render texture, for previews in the UI: the
// object is placed under an anchor and, when asked, moved to a layer only that camera sees;
// its own layers come back when another object is shown, when asked, or when this goes.
//
//   preview->setRenderTexture(std::make_shared<engine::RenderTexture>(512, 512));
//   preview->setObject(car, previewLayer);

#include "foundation/GraphicHelper.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>

namespace KorvaneHelper {

class ObjectTextureRenderer : public engine::Component {
public:
    // ---- settings ----
    engine::Ref<engine::Camera> m_camera;
    // The anchor shown objects are placed under.
    engine::Ref<engine::GameObject> m_objectPosition;

    // The camera's orthographic size (0 without a camera).
    float orthographicSize() const;
    // Gives the object shown before its layers back, then places `obj` under the anchor with
    // its local pose reset and, when `layer` is 0 or more, moves its whole tree to `layer`,
    // recording the old layers. A missing object changes nothing.
    void setObject(engine::GameObject* obj, int32_t layer = -1);
    // When an object is shown and layers are recorded, gives them back and forgets the object.
    // An object destroyed meanwhile is forgotten without being touched.
    void restoreObjectLayers();
    void setRenderTexture(std::shared_ptr<engine::RenderTexture> texture);
    void setCullingMask(engine::LayerMask layerMask);
    void setCullingMask(int32_t cullingMask);

    engine::GameObject* shownObject() const { return m_object.get(); }
    const std::shared_ptr<engine::RenderTexture>& renderTexture() const { return m_renderTexture; }

protected:
    void onDestroy() override;

private:
    std::shared_ptr<engine::RenderTexture> m_renderTexture;
    engine::Ref<engine::GameObject> m_object;
    GraphicHelper::LayerRecord m_objectOldLayers;
};

}  // namespace KorvaneHelper
