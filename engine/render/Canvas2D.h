#pragma once
// The 2D pass: textured, coloured quads in screen pixels (origin bottom left) with clip
// rectangles, and glyph runs of laid-out text, drawn in the order submitted after every
// camera, or right after one camera (and its stack) into its target when one is set.
// Submissions are for the next frame drawn; the frame's render walk takes and clears them.
//
//   auto& c2d = engine::Canvas2D::instance();
//   c2d.addQuad({10, 10, 200, 40}, engine::Color::white(), texture.get());
//   c2d.addText(layout, {10, 700}, engine::Color::black());   // the layout's top left corner
//
// Quads next to each other with the same texture, shader and clip are drawn as one batch.
// Textures and layouts must live until the frame is drawn.

#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/core/Types.h"
#include "engine/render/RenderList.h"

#include <optional>
#include <vector>

namespace engine {

class Camera;
class Shader;
class TextureBase;
namespace text { class TextLayout; }

class Canvas2D {
public:
    static Canvas2D& instance();

    // Draws the 2D pass with this camera (none: after every camera, onto the screen).
    void setCamera(Camera* camera);
    Camera* camera() const { return m_camera.get(); }

    // A quad over `rect` sampling `uv` of the texture (the whole texture by default), tinted
    // by `color`; without a texture a plain colour. The shader is "UI" unless given ("
    // KorvaneHelper/UIGrayScale" takes `grayScale`).
    void addQuad(const Rect& rect, const Color& color, const TextureBase* texture = nullptr, const Rect& uv = {0, 0, 1, 1},
                 const std::optional<Rect>& clip = std::nullopt, const Shader* shader = nullptr, float grayScale = 0.0f);
    // A quad of any four corners (counter-clockwise from the first) with a uv each; two equal
    // corners make a triangle (radial fills).
    void addCorners(const Vector2 (&corners)[4], const Vector2 (&uvs)[4], const Color& color, const TextureBase* texture = nullptr,
                    const std::optional<Rect>& clip = std::nullopt, const Shader* shader = nullptr, float grayScale = 0.0f);
    // The glyphs of a layout with its top left corner at `topLeft`.
    void addText(const text::TextLayout& layout, const Vector2& topLeft, const Color& color,
                 const std::optional<Rect>& clip = std::nullopt);

    // ---- camera and world canvases ----
    // UI drawn inside camera passes, in its canvas's plane: points are canvas units that
    // `canvasToWorld` puts in the world, so the canvas keeps its rotation and perspective and
    // the scene's depth hides it. A camera canvas (`cameraId` its camera's instance id) is drawn
    // by that camera only; a world canvas (`cameraId` 0) by every camera whose culling mask has
    // its `layer`. Canvases are drawn after the camera's renderers, by sorting order. Clip
    // rectangles are in canvas units and cut the geometry itself.
    void beginWorldCanvas(int32_t cameraId, int32_t layer, int32_t sortingOrder, const Matrix4& canvasToWorld);
    void addWorldQuad(const Rect& rect, const Color& color, const TextureBase* texture, const Rect& uv, const std::optional<Rect>& clip,
                      float grayScale);
    void addWorldCorners(const Vector2 (&corners)[4], const Vector2 (&uvs)[4], const Color& color, const TextureBase* texture,
                         const std::optional<Rect>& clip, float grayScale);
    // A layout laid out at `1 / unitsPerPixel` pixels per canvas unit, its top left at `topLeft`.
    void addWorldText(const text::TextLayout& layout, const Vector2& topLeft, float unitsPerPixel, const Color& color,
                      const std::optional<Rect>& clip);
    // Appends the draws of the canvases `camera` sees to the list's last pass (the camera's).
    void emitWorldInto(RenderList& list, const Camera& camera);
    bool worldEmpty() const { return m_worldCanvases.empty(); }

    // ---- for the render walk ----
    // Moves the submissions into the list as draws of its last pass (a 2D pass), then clears.
    void emitInto(RenderList& list);
    bool empty() const { return m_items.drawCount() == 0; }
    void clear();

private:
    Canvas2D() = default;
    DrawItem& batchFor(DrawKind kind, const TextureBase* texture, const text::AtlasPage* page, const Shader* shader,
                       const std::optional<Rect>& clip, float grayScale);
    // A convex polygon of canvas units, cut by the clip and put in the world as triangles.
    void addWorldPolygon(DrawKind kind, const TextureBase* texture, const text::AtlasPage* page, const Vector2* points,
                         const Vector2* uvs, int count, const Color& color, const std::optional<Rect>& clip, float grayScale);

    struct WorldCanvas {
        Matrix4 toWorld;
        int32_t cameraId;
        int32_t layer;
        int32_t sortingOrder;
        uint32_t firstDraw;
    };

    Ref<Camera> m_camera;
    RenderList m_items;  // draws and vertices in submission order
    RenderList m_world;  // the camera and world canvases' draws, world-space vertices
    std::vector<WorldCanvas> m_worldCanvases;
    std::vector<uint32_t> m_worldOrder;  // the canvases one camera sees, in drawing order
};

}  // namespace engine
