// The world-space part of the 2D pass: camera and world canvases, drawn inside the passes of
// the cameras that see them.
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Material.h"
#include "engine/text/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int kMaxClipped = 8;  // a quad cut by four edges has at most eight corners

// Cuts a convex polygon by one edge of the clip (keeps the side where `inside` holds); the uv
// runs linearly along each edge, which is exact for the UI's affine uv mappings.
template <class Inside, class Cross>
int clipEdge(const Vector2* p, const Vector2* uv, int n, Vector2* outP, Vector2* outUv, Inside inside, Cross cross) {
    // For a convex polygon one cut adds at most one corner, so the output arrays need room for n +
    // 1. With n at 0 the loop does not run and 0 comes back.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const bool a = inside(p[i]), b = inside(p[j]);
        if (a) {
            outP[m] = p[i];
            outUv[m++] = uv[i];
        }
        // Only an edge whose ends lie on different sides is cut, so cross never divides by zero.
        // With x running from 0 to 10 and the clip line at 4, t is 0.4, and a uv running from 0 to
        // 1 is 0.4 at the new corner.
        if (a != b) {
            const float t = cross(p[i], p[j]);
            outP[m] = p[i] + (p[j] - p[i]) * t;
            outUv[m++] = uv[i] + (uv[j] - uv[i]) * t;
        }
    }
    return m;
}

// Cuts by left, right, low y and high y in turn. The polygon goes from p to tp and back twice, so
// the even number of cuts leaves the result in p and uv. A quad can grow 4, 5, 6, 7, 8, which just
// fits the arrays; input of more than four corners might not. Points on the rectangle's border
// count as inside.
int clipPolygon(Vector2 (&p)[kMaxClipped], Vector2 (&uv)[kMaxClipped], int n, const Rect& r) {
    Vector2 tp[kMaxClipped], tuv[kMaxClipped];
    n = clipEdge(p, uv, n, tp, tuv, [&](const Vector2& v) { return v.x >= r.x; }, [&](const Vector2& a, const Vector2& b) { return (r.x - a.x) / (b.x - a.x); });
    n = clipEdge(tp, tuv, n, p, uv, [&](const Vector2& v) { return v.x <= r.xMax(); },
                 [&](const Vector2& a, const Vector2& b) { return (r.xMax() - a.x) / (b.x - a.x); });
    n = clipEdge(p, uv, n, tp, tuv, [&](const Vector2& v) { return v.y >= r.y; }, [&](const Vector2& a, const Vector2& b) { return (r.y - a.y) / (b.y - a.y); });
    n = clipEdge(tp, tuv, n, p, uv, [&](const Vector2& v) { return v.y <= r.yMax(); },
                 [&](const Vector2& a, const Vector2& b) { return (r.yMax() - a.y) / (b.y - a.y); });
    return n;
}

}  // namespace

void Canvas2D::beginWorldCanvas(int32_t cameraId, int32_t layer, int32_t sortingOrder, const Matrix4& canvasToWorld) {
    // Records where the canvas's draws start. They end where the next canvas's start, so this call
    // has to come before the canvas's own polygons.
    m_worldCanvases.push_back({canvasToWorld, cameraId, layer, sortingOrder, m_world.drawCount()});
}

void Canvas2D::addWorldPolygon(DrawKind kind, const TextureBase* texture, const text::AtlasPage* page, const Vector2* points,
                               const Vector2* uvs, int count, const Color& color, const std::optional<Rect>& clip, float grayScale) {
    // Polygons added before the first beginWorldCanvas are dropped, as no canvas gives them a
    // matrix. The copies below hold kMaxClipped corners, and the callers here pass four at most.
    if (m_worldCanvases.empty() || count < 3) return;
    Vector2 p[kMaxClipped], uv[kMaxClipped];
    std::copy(points, points + count, p);
    std::copy(uvs, uvs + count, uv);
    int n = count;
    if (clip) n = clipPolygon(p, uv, n, *clip);
    if (n < 3) return;
    static const Shader* ui = Shader::find("UI");
    const WorldCanvas& canvas = m_worldCanvases.back();
    // A draw of its own at a canvas's start; after that quads of one texture and clip-free
    // state go together.
    DrawItem* d = nullptr;
    // Looks only at draws of the current canvas. Merging into an earlier canvas's draw would show
    // the polygon under that canvas's camera and sorting order.
    if (m_world.drawCount() > canvas.firstDraw) {
        DrawItem& last = m_world.mutableDraws(m_world.drawCount() - 1, 1)[0];
        if (last.kind == kind && last.texture == texture && last.glyphPage == page && last.grayScale == grayScale) d = &last;
    }
    if (!d) {
        d = &m_world.addDraw();
        d->kind = kind;
        d->texture = texture;
        d->glyphPage = page;
        d->shader = ui;
        d->transparent = true;
        d->grayScale = grayScale;
        d->firstVertex = static_cast<uint32_t>(m_world.vertices().size());
        d->sequence = m_world.drawCount() - 1;
    }
    // Each vertex carries its own colour, so polygons of different colours can still share a draw.
    d->color = color;
    auto& v = m_world.vertices();
    // Corners lie in the canvas's plane at z 0 and are moved to world space here, so the draw
    // needs no model matrix later.
    auto at = [&](int i) { return DrawVertex{Vector3(canvas.toWorld * Vector4(p[i], 0.0f, 1.0f)), uv[i], color}; };
    const DrawVertex first = at(0);
    DrawVertex prev = at(1);
    for (int i = 2; i < n; ++i) {  // a fan over the convex polygon
        const DrawVertex next = at(i);
        v.push_back(first);
        v.push_back(prev);
        v.push_back(next);
        prev = next;
    }
    // Holds because the open draw is the last one and its vertices end the buffer. A polygon of n
    // corners adds (n - 2) * 3 vertices: 6 for a whole quad, 18 for eight corners.
    d->vertexCount = static_cast<uint32_t>(v.size()) - d->firstVertex;
}

void Canvas2D::addWorldQuad(const Rect& r, const Color& color, const TextureBase* texture, const Rect& uv, const std::optional<Rect>& clip,
                            float grayScale) {
    const Vector2 p[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    const Vector2 t[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
    addWorldPolygon(DrawKind::Quad2D, texture, nullptr, p, t, 4, color, clip, grayScale);
}

void Canvas2D::addWorldCorners(const Vector2 (&corners)[4], const Vector2 (&uvs)[4], const Color& color, const TextureBase* texture,
                               const std::optional<Rect>& clip, float grayScale) {
    // Two equal corners (a wedge) make a triangle.
    Vector2 p[4], t[4];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        // Only neighbours are compared, so corners A, B, B, C become A, B, C. The check after the
        // loop does the same for the last corner against the first. Fewer than three left is
        // dropped by addWorldPolygon.
        if (n > 0 && corners[i] == p[n - 1]) continue;
        p[n] = corners[i];
        t[n++] = uvs[i];
    }
    if (n > 1 && p[n - 1] == p[0]) --n;
    addWorldPolygon(DrawKind::Quad2D, texture, nullptr, p, t, n, color, clip, grayScale);
}

void Canvas2D::addWorldText(const text::TextLayout& layout, const Vector2& topLeft, float k, const Color& color, const std::optional<Rect>& clip) {
    const auto& pages = layout.atlas().pages();
    for (const text::GlyphQuad& q : layout.quads()) {
        const float x0 = topLeft.x + q.x0 * k, x1 = topLeft.x + q.x1 * k, y0 = topLeft.y + q.y0 * k, y1 = topLeft.y + q.y1 * k;
        const Vector2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const Vector2 t[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
        // Glyphs of one page that follow each other join one draw. The draw keeps a bare pointer
        // to the page, which has to live until the driver has executed the list.
        addWorldPolygon(DrawKind::Glyphs2D, nullptr, pages[static_cast<size_t>(q.page)].get(), p, t, 4, color, clip, 0.0f);
    }
}

void Canvas2D::emitWorldInto(RenderList& list, const Camera& camera) {
    if (m_worldCanvases.empty()) return;
    m_worldOrder.clear();
    for (uint32_t i = 0; i < m_worldCanvases.size(); ++i) {
        const WorldCanvas& c = m_worldCanvases[i];
        // A canvas with a camera id shows in that camera alone; id 0 leaves it to the layer and
        // the camera's culling mask.
        const bool sees = c.cameraId != 0 ? c.cameraId == camera.instanceId() : camera.cullingMask.contains(c.layer);
        if (sees) m_worldOrder.push_back(i);
    }
    if (m_worldOrder.empty()) return;
    // By sorting order, equal orders as submitted (insertion sort: stable, no buffer).
    for (size_t i = 1; i < m_worldOrder.size(); ++i)
        for (size_t j = i; j > 0 && m_worldCanvases[m_worldOrder[j]].sortingOrder < m_worldCanvases[m_worldOrder[j - 1]].sortingOrder; --j)
            std::swap(m_worldOrder[j], m_worldOrder[j - 1]);
    // The draws are appended to the list's end and counted into its last pass, so this has to run
    // while the camera's own pass is still the last.
    RenderPass& pass = list.lastPass();
    auto& verts = list.vertices();
    const auto draws = m_world.draws();
    for (uint32_t index : m_worldOrder) {
        const uint32_t first = m_worldCanvases[index].firstDraw;
        // The end comes from the canvas submitted next, not the next in sorted order, because
        // index points into m_worldCanvases.
        const uint32_t end = index + 1 < m_worldCanvases.size() ? m_worldCanvases[index + 1].firstDraw : m_world.drawCount();
        for (uint32_t k = first; k < end; ++k) {
            const DrawItem& src = draws[k];
            DrawItem& d = list.addDraw();
            d = src;
            // The vertices are copied, so the draw's start moves to their new place in the list. A
            // canvas seen by two cameras is copied once for each.
            d.firstVertex = static_cast<uint32_t>(verts.size());
            verts.insert(verts.end(), m_world.vertices().begin() + src.firstVertex, m_world.vertices().begin() + src.firstVertex + src.vertexCount);
        }
    }
    pass.drawCount = list.drawCount() - pass.firstDraw;
}

}  // namespace engine
