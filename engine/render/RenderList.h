#pragma once
// One frame's drawing as a list: passes (one per camera that draws, then the 2D pass) and
// their draw items, with the vertices of the things built each frame (sprites, lines, text,
// 2D quads). The render walk fills it once a frame and a driver executes it; the list keeps
// its storage, so a warm frame allocates nothing.
//
// Pointers in items (objects, meshes, materials, textures) are valid while the frame is
// executed; the null driver's record keeps them until the next frame is built.

#include "engine/core/Screen.h"
#include "engine/core/Types.h"
#include "engine/render/Camera.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Mesh;
class Material;
class Shader;
class Object;
namespace text { struct AtlasPage; }

// Kinds of draws; new kinds (particles) are added at the end.
enum class DrawKind : int32_t { Mesh = 0, Sprite, Line, Text3D, Quad2D, Glyphs2D, Particles };

struct DrawVertex {
    Vector3 position{0.0f};
    Vector2 uv{0.0f};
    Color color = Color::white();
};

struct DrawItem {
    DrawKind kind = DrawKind::Mesh;
    const Object* object = nullptr;  // the renderer, none for 2D draws
    int32_t objectId = 0;            // the renderer's object's instance id
    int32_t layer = 0;
    const Mesh* mesh = nullptr;
    const Shader* shader = nullptr;
    const Material* material = nullptr;
    const TextureBase* texture = nullptr;     // the texture sampled, or none
    const text::AtlasPage* glyphPage = nullptr;  // text: the glyph page sampled
    Matrix4 model{1.0f};
    Color color = Color::white();
    bool transparent = false;
    int32_t sortingOrder = 0;
    float distance = 0.0f;  // along the camera's view, of the object's position
    uint64_t sortKey = 0;
    uint32_t sequence = 0;  // the order it was found in
    bool hasClip = false;
    Rect clip;  // 2D: the clip rectangle in screen pixels
    float grayScale = 0.0f;  // 2D quads of the grey-scale shader
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;  // vertices in the list's array (triangles, 3 per triangle)
    uint32_t pointCount = 0;   // lines: the points drawn through (a loop repeats the first)
    bool worldSpace = true;    // lines
    bool loop = false;         // lines
    bool additive = false;     // particles: added to what is behind
    uint32_t particleCount = 0;  // particles: the live ones drawn
    std::string text;          // text draws: the text
};

struct RenderPass {
    const Camera* camera = nullptr;  // none for the 2D pass after the cameras
    int32_t cameraId = 0;
    bool overlay = false;
    bool is2D = false;
    const RenderTexture* target = nullptr;  // none: the screen
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    RectInt viewport;
    CameraClearFlags clear = CameraClearFlags::Color;
    Color background;
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
    uint32_t firstDraw = 0;
    uint32_t drawCount = 0;
};

class RenderList {
public:
    void clear();
    RenderPass& addPass();
    DrawItem& addDraw();

    std::span<const RenderPass> passes() const { return {m_passes.data(), m_passCount}; }
    std::span<const DrawItem> draws() const { return {m_draws.data(), m_drawCount}; }
    std::span<const DrawItem> draws(const RenderPass& pass) const { return {m_draws.data() + pass.firstDraw, pass.drawCount}; }
    std::span<DrawItem> mutableDraws(uint32_t first, uint32_t count) { return {m_draws.data() + first, count}; }
    RenderPass& lastPass() { return m_passes[m_passCount - 1]; }
    uint32_t drawCount() const { return static_cast<uint32_t>(m_drawCount); }

    std::vector<DrawVertex>& vertices() { return m_vertices; }
    const std::vector<DrawVertex>& vertices() const { return m_vertices; }

    // Light for the Lit shader, taken when the list was built.
    Vector3 lightDirection{0.0f, -1.0f, 0.0f};
    Color lightColor = Color::black();
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    int64_t frame = 0;

private:
    std::vector<RenderPass> m_passes;
    std::vector<DrawItem> m_draws;
    std::vector<DrawVertex> m_vertices;
    size_t m_passCount = 0;
    size_t m_drawCount = 0;
};

}  // namespace engine
