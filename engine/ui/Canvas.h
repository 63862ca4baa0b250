#pragma once
// The root of a UI tree: how it is put on screen and in which order among the other canvases
// (higher sorting orders are drawn on top and hit first).
//
//   - overlay: over everything, in screen pixels (one canvas unit is one pixel at scale 1);
//   - camera: on a plane `planeDistance` in front of its camera, filling its view, drawn with
//     that camera (an overlay when it has no camera);
//   - world: an object in the scene, drawn by the cameras that see its layer.
//
// A canvas under another canvas is nested: it draws and hits with its root canvas, in its place
// in the tree, unless it overrides the sorting. The canvas sizes its rectangle to the screen
// divided by its scale factor (the CanvasScaler sets the factor) in the layout phase, where a
// camera canvas also follows its camera.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include "engine/core/Types.h"
#include "engine/ui/UiDirty.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class RectTransform;
class Transform;

class Canvas : public Component {
public:
    enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    int32_t sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int32_t order) { m_sortingOrder = order; }
    RenderMode renderMode() const { return m_renderMode; }
    void setRenderMode(RenderMode mode) { m_renderMode = mode; ui::markLayoutDirty(this); }
    // The camera of a camera canvas (a Camera component); none: drawn as an overlay.
    Component* worldCamera() const { return m_worldCamera.get(); }
    void setWorldCamera(Component* camera) { m_worldCamera = camera; }
    float planeDistance() const { return m_planeDistance; }
    void setPlaneDistance(float d) { m_planeDistance = d; ui::markLayoutDirty(this); }
    bool overrideSorting() const { return m_overrideSorting; }
    void setOverrideSorting(bool on) {
        if (m_overrideSorting != on) ui::markStructureChanged();
        m_overrideSorting = on;
    }
    float scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float f) { m_scaleFactor = f > 0.0f ? f : 1.0f; }

    // The canvas above this one, none at a root.
    Canvas* parentCanvas() const;
    bool isRootCanvas() const { return parentCanvas() == nullptr || m_overrideSorting; }
    Canvas* rootCanvas() const;
    // The render mode in effect: the root's, and a camera canvas without a camera is an overlay.
    RenderMode effectiveMode() const;
    // The camera hits and drawing use (none for overlays).
    Component* eventCamera() const;
    RectTransform* rectTransform() const;

    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& all();
    // Places and sizes every root canvas for the screen (the layout phase calls it).
    static void placeRoots();
    // The same for one root canvas.
    static void placeRoot(Canvas& root);
    // Keeps camera canvases in front of their cameras as these move (every layout phase).
    static void followCameras();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void place();
    static void setPose(Transform& t, const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    int32_t m_sortingOrder = 0;
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Component> m_worldCamera;
    float m_planeDistance = 100.0f;
    bool m_overrideSorting = false;
    float m_scaleFactor = 1.0f;
};

// How a canvas scales with the screen: a constant factor, or a reference resolution matched by
// width (0), height (1) or in between, blended logarithmically.
class CanvasScaler : public Component {
public:
    enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    ScaleMode mode() const { return m_mode; }
    void setMode(ScaleMode m) { m_mode = m; ui::markLayoutDirty(this); }
    float scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float f) { m_scaleFactor = f; ui::markLayoutDirty(this); }
    const Vector2& referenceResolution() const { return m_reference; }
    void setReferenceResolution(const Vector2& r) { m_reference = r; ui::markLayoutDirty(this); }
    float matchWidthOrHeight() const { return m_match; }
    void setMatchWidthOrHeight(float m) { m_match = m; ui::markLayoutDirty(this); }

    // The factor for a screen size.
    float factorFor(const Vector2& screen) const;

private:
    ScaleMode m_mode = ScaleMode::ConstantPixelSize;
    float m_scaleFactor = 1.0f;
    Vector2 m_reference{800.0f, 600.0f};
    float m_match = 0.0f;
};

// Fits its rectangle to the screen's safe area (anchors over the safe part of the parent canvas,
// no offsets), in the layout phase.
class SafeAreaFitter : public Component {
public:
    void fit();
    static const std::vector<SafeAreaFitter*>& all();

protected:
    void onEnable() override;
    void onDisable() override;

public:
    // Reads "l,b,r,t" insets in pixels (the --safe-area option) into the screen's safe area;
    // false, with an error and the safe area left alone, for a malformed text.
    static bool applyInsets(std::string_view text);
};

}  // namespace engine
