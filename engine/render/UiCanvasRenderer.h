#pragma once
// Draws the UI: once a frame, in the render phase before the render walk, the root canvases are
// walked by sorting order (lowest first; equal orders in the order enabled). Overlay canvases
// go into the 2D pass after the cameras; camera canvases are drawn by their camera, in their
// plane at the plane distance, and world canvases by every camera whose culling mask has their
// layer (Canvas2D's world canvases). Each tree is walked in hierarchy order: graphics tinted by
// their canvas groups' alpha and their button's state, masks as clip rectangles. Steady frames
// allocate nothing.
//
// Also supplies the UI its view of cameras (UiCameraBridge).

#include "engine/core/Screen.h"
#include "engine/core/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Canvas;
class Component;
class Image;
class Sprite;
class TextureBase;
class Transform;
struct RectWalkParent;

class UiCanvasRenderer {
public:
    static UiCanvasRenderer& instance();
    // Walks the canvases into the 2D pass (the render phase calls it).
    void submit();

private:
    UiCanvasRenderer();
    void registerHooks();
    void walk(Transform* node, float alpha, bool interactable, const std::optional<Rect>& clip, bool root, const RectWalkParent& parent);
    void drawImage(const Image& image, const Rect& rect, const Color& color, const std::optional<Rect>& clip);
    // A quad into the 2D pass, or the current world canvas.
    void quad(const Rect& rect, const Color& color, const TextureBase* texture, const Rect& uv, const std::optional<Rect>& clip, float gray);
    const Sprite* spriteFor(const std::string& path);

    std::vector<Canvas*> m_roots;
    bool m_inWorld = false;         // walking a camera or world canvas in its own units
    float m_pixelsPerUnit = 1.0f;   // of the world canvas walked: texts are laid out at it
    std::unordered_map<std::string, std::shared_ptr<Sprite>> m_sprites;
};

}  // namespace engine
