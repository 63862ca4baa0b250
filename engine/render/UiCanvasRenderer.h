#pragma once
// Draws the UI: once a frame, in the render phase before the render walk, the root canvases go
// into the 2D pass by sorting order (lowest first; equal orders in the order enabled). Camera
// canvases are drawn at their camera's projection of their corners; world canvases at the
// main camera's. Each tree is walked in hierarchy order: graphics tinted by their canvas
// groups' alpha and their button's state, masks as clip rectangles. Steady frames allocate
// nothing.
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
    void walk(Transform* node, float alpha, const std::optional<Rect>& clip, const Component* camera, bool root, const RectWalkParent& parent);
    void drawImage(const Image& image, const Rect& rect, const Color& color, const std::optional<Rect>& clip);
    const Sprite* spriteFor(const std::string& path);

    std::vector<Canvas*> m_roots;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> m_sprites;
};

}  // namespace engine
