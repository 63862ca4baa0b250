#pragma once
// A camera: how a part of the scene is seen and where it is drawn.
//
//   auto* cam = go->addComponent<engine::Camera>();
//   cam->fieldOfView = 60; cam->farClipPlane = 200;
//   go->setTag("MainCamera");                       // Camera::main() finds it
//   hud->renderType = engine::CameraRenderType::Overlay;
//   cam->addOverlayLast(hud);                       // drawn after cam, over its picture
//
// Axes are left-handed: a camera looks along its +Z. Screen points are pixels from the
// bottom left of the screen (or of the target texture), with z the distance in front of the
// camera; viewport points run from 0 to 1 over the camera's rectangle.
//
// A camera whose far plane is at or before its near plane, whose field of view (or
// orthographic size) is 0 or less, or whose screen or target has no pixels draws nothing; its
// matrices stay finite and every value reads back as set.
//
// Base cameras are drawn by depth, lowest first, each followed by its overlay stack; the
// overlays clear the depth only and draw into the base's target. An overlay in no stack
// draws nothing.

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/core/Types.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace engine {

enum class CameraClearFlags : int32_t { Color = 0, Depth, Nothing };
enum class CameraRenderType : int32_t { Base = 0, Overlay };

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    bool orthographic = false;
    float fieldOfView = 60.0f;  // vertical, degrees
    float orthographicSize = 5.0f;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // The part of the screen (or target) it draws to, from 0 to 1.
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Color;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    LayerMask cullingMask = LayerMask::everything();
    float depth = 0.0f;
    CameraRenderType renderType = CameraRenderType::Base;
    CameraRenderData renderData;

    // Width over height: the viewport's, unless set.
    float aspect() const;
    void setAspect(float aspect) { m_aspect = aspect; }
    void resetAspect() { m_aspect = 0.0f; }

    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_target; }
    void setTargetTexture(std::shared_ptr<RenderTexture> target) { m_target = std::move(target); }

    // The overlay stack of a base camera, in drawing order. Adding a camera already in the
    // stack moves it; a camera cannot stack itself.
    void addOverlayFirst(Camera* overlay);
    void addOverlayLast(Camera* overlay);
    void removeOverlay(Camera* overlay);
    bool stackContains(const Camera* overlay) const;
    // The live cameras of the stack, in order.
    std::vector<Camera*> cameraStack() const;
    const std::vector<Ref<Camera>>& stackRefs() const { return m_stack; }

    // The renderer this camera uses (renderData.rendererIndex) and its features.
    RendererData& renderer() const { return RenderPipeline::renderer(renderData.rendererIndex); }

    // The size of what it draws on: the target texture's, else the screen's.
    int32_t targetWidth() const;
    int32_t targetHeight() const;
    // The viewport in pixels of the target (rect clamped into it), rounded.
    RectInt pixelRect() const;
    int32_t pixelWidth() const { return pixelRect().width; }
    int32_t pixelHeight() const { return pixelRect().height; }
    // False when it draws nothing (see above).
    bool canDraw() const { return canDrawOn(targetWidth(), targetHeight()); }
    // The same on a target of another size (an overlay on its base's target).
    bool canDrawOn(int32_t width, int32_t height) const;
    float aspectOn(int32_t width, int32_t height) const;
    Matrix4 projectionFor(int32_t width, int32_t height) const;

    // World to camera (left-handed, +Z forward); projection to GL's clip space.
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;

    Vector3 worldToViewportPoint(const Vector3& world) const;
    Vector3 viewportToWorldPoint(const Vector3& viewport) const;
    Vector3 worldToScreenPoint(const Vector3& world) const;
    Vector3 screenToWorldPoint(const Vector3& screen) const;
    Vector3 screenToViewportPoint(const Vector3& screen) const;
    Vector3 viewportToScreenPoint(const Vector3& viewport) const;
    Ray viewportPointToRay(const Vector3& viewport) const;
    Ray screenPointToRay(const Vector3& screen) const;

    // The first enabled camera tagged "MainCamera", or none.
    static Camera* main();
    // The enabled cameras, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void addOverlay(Camera* overlay, bool first);

    float m_aspect = 0.0f;
    std::shared_ptr<RenderTexture> m_target;
    std::vector<Ref<Camera>> m_stack;
};

// Rounds a normalised rectangle onto a target of that size, clamped inside it.
RectInt viewportPixels(const Rect& rect, int32_t width, int32_t height);

}  // namespace engine
