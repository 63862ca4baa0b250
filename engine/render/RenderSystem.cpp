/*
 * Turns the active cameras and renderers into one list of passes and draws each frame and hands it
 * to the driver. For each base camera, in depth order, a pass is opened, filled by a walk over the
 * renderers and then sorted; its overlays follow, and the queued 2D items are copied in after
 * them. Vertices of everything but meshes go into one array shared by the whole list, where a draw
 * finds its own by first index and count. The list holds raw pointers to materials, textures and
 * objects, so it must be executed before any of those go away.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/UiCanvasRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr int32_t kRenderHookOrder = 1000;

// Gives a distance as an integer that sorts the same way: 1.0 becomes 0x3F800000 and 2.0 becomes
// 0x40000000. Values below zero, NaN and infinities count as 0, since their bits would not sort in
// place.
uint32_t floatKey(float v) {
    // Non-negative floats order as their bits.
    v = std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
    return std::bit_cast<uint32_t>(v);
}

// Opaque first, front to back; then transparent by sorting order, back to front.
uint64_t sortKeyOf(const DrawItem& d) {
    // An opaque key is the bare distance, so bit 63 stays clear and it sorts before any
    // transparent key.
    if (!d.transparent) return static_cast<uint64_t>(floatKey(d.distance));
    // The shift by 32768 turns the signed order into 0 to 65535, so negative orders sort first;
    // orders beyond the clamp tie with its limits. The inverted distance puts far things first.
    // With order 0, distance 1.0 gives 0x80008000C07FFFFF and distance 2.0 gives
    // 0x80008000BFFFFFFF, which is smaller and so is drawn earlier.
    const uint64_t order = static_cast<uint64_t>(static_cast<uint32_t>(std::clamp(d.sortingOrder, -32768, 32767) + 32768));
    return (uint64_t{1} << 63) | (order << 32) | static_cast<uint64_t>(~floatKey(d.distance));
}

// One material shared by the meshes that have none. It is static because draws keep its address
// after the walk has returned.
const Material& defaultMaterial() {
    static const Material m(Shader::find("Lit"));
    return m;
}

// Appends two triangles, p00 p01 p11 and p00 p11 p10, so a quad is always six vertices. c0 colours
// the p00 and p01 side and c1 the other. uv00 belongs to p00 and uv11 to p11; swapping their x or
// y mirrors the picture without changing the winding.
void pushQuad(std::vector<DrawVertex>& out, const Vector3& p00, const Vector3& p10, const Vector3& p11, const Vector3& p01,
              const Vector2& uv00, const Vector2& uv11, const Color& c0, const Color& c1) {
    const DrawVertex a{p00, uv00, c0}, b{p10, {uv11.x, uv00.y}, c1}, cc{p11, uv11, c1}, d{p01, {uv00.x, uv11.y}, c0};
    out.push_back(a);
    out.push_back(d);
    out.push_back(cc);
    out.push_back(a);
    out.push_back(cc);
    out.push_back(b);
}

// t is not clamped here, so callers pass it within 0 to 1.
Color lerpColor(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

RenderSystem& RenderSystem::instance() {
    static RenderSystem system;
    return system;
}

RenderSystem::RenderSystem() : m_driver(std::make_unique<NullRenderDriver>()) {
    registerHooks();
    UiCanvasRenderer::instance();
    // Runtime::reset() clears the phase hooks before it runs the reset hooks.
    Runtime::instance().addResetHook([this] {
        // This also empties the list, so no draw outlives the reset with pointers to things that
        // are gone.
        setDriver(nullptr);
        Canvas2D::instance().clear();
        Canvas2D::instance().setCamera(nullptr);
        m_list.clear();
        registerHooks();
    });
}

void RenderSystem::registerHooks() {
    // Both hooks look up m_driver when they run, so a driver set later is used without registering
    // again.
    Runtime::instance().addPhaseHook(FramePhase::Input, [this] { m_driver->pumpEvents(); }, -100);
    Runtime::instance().addPhaseHook(FramePhase::Render, [this] { renderFrame(); }, kRenderHookOrder);
}

// m_driver is non-null again on return, and the hooks and renderFrame() rely on that by calling it
// unchecked. The list is emptied first, and the old driver is destroyed before a replacement null
// driver is made.
void RenderSystem::setDriver(std::unique_ptr<RenderDriver> driver) {
    m_list.clear();
    m_driver.reset();
    m_driver = driver ? std::move(driver) : std::make_unique<NullRenderDriver>();
}

void RenderSystem::renderFrame() {
    buildList();
    m_driver->execute(m_list);
}

// Can be called without a driver run, but it still advances the frame number and empties the
// canvas at the end, so 2D items must be queued again before the next call.
void RenderSystem::buildList() {
    m_list.clear();
    m_list.frame = ++m_frame;
    m_sequence = 0;
    if (const Light* light = Light::main()) {
        m_list.lightDirection = light->direction();
        // Intensity is folded into the colour without a limit: 0.5 at intensity 3 is stored as
        // 1.5.
        m_list.lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity, light->color.b * light->intensity, 1.0f);
    } else {
        // With no main light the black colour takes away its share, and the direction is only a
        // valid filler. Ambient light still applies.
        m_list.lightDirection = Vector3(0.0f, -1.0f, 0.0f);
        m_list.lightColor = Color::black();
    }
    m_list.ambient = Light::ambientColor;

    m_bases.clear();
    for (Camera* c : Camera::allCameras()) {
        if (c->isActiveAndEnabled() && c->renderType == CameraRenderType::Base) m_bases.push_back(c);
    }
    // By depth; equal depths keep the order they were enabled in (insertion sort: no buffer).
    for (size_t i = 1; i < m_bases.size(); ++i) {
        Camera* c = m_bases[i];
        size_t j = i;
        // The strict comparison stops at an equal depth, which keeps ties in order: cameras A, B,
        // C, D with depths 1, 0, 1, 0 become B, D, A, C.
        while (j > 0 && m_bases[j - 1]->depth > c->depth) {
            m_bases[j] = m_bases[j - 1];
            --j;
        }
        m_bases[j] = c;
    }

    Canvas2D& canvas = Canvas2D::instance();
    Camera* canvasCamera = canvas.camera();
    bool canvasDrawn = false;
    for (Camera* base : m_bases) {
        if (!base->canDraw()) continue;
        // The target is created before any pass points at it.
        if (const auto& target = base->targetTexture()) target->create();
        addCameraPass(*base, *base, false);
        for (const Ref<Camera>& ref : base->stackRefs()) {
            Camera* overlay = ref.get();
            // The type is checked again here because a stacked camera of type Base is already in
            // m_bases when active and would otherwise be drawn twice.
            if (!overlay || !overlay->isActiveAndEnabled() || overlay->renderType != CameraRenderType::Overlay) continue;
            addCameraPass(*overlay, *base, true);
        }
        // The canvas follows the whole stack, even when its camera is an overlay in the middle of
        // it. If that overlay is in the stacks of several bases, the items are emitted after each
        // one, which works because the canvas is not emptied until the end.
        const bool canvasHere = canvasCamera == base || (canvasCamera && base->stackContains(canvasCamera));
        if (canvasHere && !canvas.empty()) {
            RenderPass& pass = m_list.addPass();
            pass.is2D = true;
            pass.camera = canvasCamera;
            pass.cameraId = canvasCamera->instanceId();
            pass.target = base->targetTexture().get();
            pass.targetWidth = base->targetWidth();
            pass.targetHeight = base->targetHeight();
            pass.viewport = canvasCamera->pixelRect();
            // Colour is kept, so the 2D items land on top of what the cameras drew.
            pass.clear = CameraClearFlags::Depth;
            // Canvas coordinates are pixels of the target, not of the viewport: with a viewport at
            // x 100 and 200 wide, x 100 falls on the left edge and x 300 on the right.
            pass.projection = glm::orthoLH_NO(static_cast<float>(pass.viewport.x), static_cast<float>(pass.viewport.x + pass.viewport.width),
                                              static_cast<float>(pass.viewport.y), static_cast<float>(pass.viewport.y + pass.viewport.height), -1.0f, 1.0f);
            canvas.emitInto(m_list);
            canvasDrawn = true;
        }
    }
    // Reached when the canvas has no camera, or when its camera took part in no base that was
    // drawn. The items then cover the whole screen instead of being lost.
    if (!canvasDrawn && !canvas.empty()) {
        RenderPass& pass = m_list.addPass();
        pass.is2D = true;
        pass.targetWidth = Screen::width();
        pass.targetHeight = Screen::height();
        pass.viewport = RectInt{0, 0, Screen::width(), Screen::height()};
        pass.clear = CameraClearFlags::Depth;
        pass.projection = glm::orthoLH_NO(0.0f, static_cast<float>(pass.viewport.width), 0.0f, static_cast<float>(pass.viewport.height), -1.0f, 1.0f);
        canvas.emitInto(m_list);
    }
    // Runs even when nothing was emitted, so items cannot pile up from frame to frame. The list
    // has its own copies by now.
    canvas.clear();
}

// The steps depend on each other: the walk reads pass.view and sets pass.drawCount, and the sort
// needs that count. World canvases are emitted after the sort, so sortPass() does not reorder what
// they add. A camera that cannot draw at the base's size leaves no pass behind.
void RenderSystem::addCameraPass(const Camera& camera, const Camera& base, bool overlay) {
    // An overlay draws into its base's target, over its own part of it.
    const int32_t width = base.targetWidth(), height = base.targetHeight();
    if (!camera.canDrawOn(width, height)) return;
    RenderPass& pass = m_list.addPass();
    pass.camera = &camera;
    pass.cameraId = camera.instanceId();
    pass.overlay = overlay;
    pass.target = base.targetTexture().get();
    pass.targetWidth = width;
    pass.targetHeight = height;
    pass.viewport = viewportPixels(camera.rect, width, height);
    pass.clear = camera.clearFlags;
    // Clearing colour here would wipe out what the base and earlier overlays have drawn.
    if (overlay && pass.clear == CameraClearFlags::Color) pass.clear = CameraClearFlags::Depth;
    pass.background = camera.backgroundColor;
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionFor(width, height);
    walkRenderers(camera, pass);
    sortPass(pass);
    Canvas2D::instance().emitWorldInto(m_list, camera);
}

// Goes through the renderers in the order they were enabled and appends one draw or more for each
// visible one. Apart from meshes, vertices are moved to world space here. Nothing called from the
// loop may enable, disable or destroy a renderer, since that changes the vector being iterated.
void RenderSystem::walkRenderers(const Camera& camera, RenderPass& pass) {
    const Matrix4& view = pass.view;
    const Matrix4 viewInverse = glm::inverse(view);
    // The columns of the inverted view matrix are the camera's axes and position in world space;
    // column 3 is the position.
    const Vector3 camPos = Vector3(viewInverse[3]);
    auto& verts = m_list.vertices();
    for (Renderer* r : Renderer::all()) {
        if (!r->isActiveAndEnabled()) continue;
        const GameObject* go = r->gameObject();
        if (!camera.cullingMask.contains(go->layer())) continue;
        const Transform* t = r->transform();
        const Matrix4 model = t->localToWorldMatrix();
        // Depth along the view axis of the object's origin, not the straight distance to it. Large
        // objects are therefore sorted by their origin alone.
        const float distance = (view * Vector4(t->position(), 1.0f)).z;

        // Adds a draw with the fields common to all kinds. Call it only after the checks that skip
        // a renderer, as a draw once added is not taken back, and do not use an earlier reference
        // after calling it again.
        auto begin = [&](DrawKind kind) -> DrawItem& {
            DrawItem& d = m_list.addDraw();
            d.kind = kind;
            d.object = r;
            d.objectId = go->instanceId();
            d.layer = go->layer();
            d.model = model;
            d.distance = distance;
            d.sortingOrder = r->sortingOrder;
            d.sequence = m_sequence++;
            return d;
        };

        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            // The null test must come first, as the other two read the mesh. Mesh vertices stay in
            // the mesh, and the draw places them by its model matrix.
            if (!mr->mesh || !mr->mesh->checkForDrawing() || mr->mesh->triangleCount() == 0) continue;
            const Material* mat = mr->sharedMaterial() ? mr->sharedMaterial() : &defaultMaterial();
            DrawItem& d = begin(DrawKind::Mesh);
            d.mesh = mr->mesh.get();
            d.material = mat;
            d.shader = mat->shader();
            d.texture = mat->mainTexture();
            d.color = mat->color();
            d.transparent = mat->isTransparent();
        } else if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
            if (!sr->sprite) continue;
            const Sprite& sp = *sr->sprite;
            const std::shared_ptr<Texture> tex = sp.texture();
            const Material* mat = sr->sharedMaterial();
            DrawItem& d = begin(DrawKind::Sprite);
            d.material = mat;
            d.shader = mat ? mat->shader() : Shader::find("Sprite");
            d.texture = tex.get();
            d.color = sr->color;
            d.transparent = true;
            const RectInt& px = sp.rect();
            // A scale of zero or less falls back to 100. A 200 by 100 pixel sprite at 100 pixels
            // per unit with pivot (0.5, 0.5) is 2 by 1 units, with corners from (-1, -0.5) to (1,
            // 0.5).
            const float ppu = sp.pixelsPerUnit > 0.0f ? sp.pixelsPerUnit : 100.0f;
            const float w = static_cast<float>(px.width) / ppu, h = static_cast<float>(px.height) / ppu;
            const float x0 = -sp.pivot.x * w, y0 = -sp.pivot.y * h;
            Vector2 uv0(0.0f), uv1(1.0f);
            if (tex && tex->width() > 0 && tex->height() > 0) {
                // Pixels become fractions of the texture: x 64 and width 32 in a 256 wide texture
                // give 0.25 to 0.375. Without a usable texture the full 0 to 1 range stays.
                uv0 = Vector2(static_cast<float>(px.x) / static_cast<float>(tex->width()), static_cast<float>(px.y) / static_cast<float>(tex->height()));
                uv1 = Vector2(static_cast<float>(px.x + px.width) / static_cast<float>(tex->width()),
                              static_cast<float>(px.y + px.height) / static_cast<float>(tex->height()));
            }
            // Only the texture coordinates are swapped, so the sprite mirrors inside its quad and
            // does not move about its pivot.
            if (sr->flipX) std::swap(uv0.x, uv1.x);
            if (sr->flipY) std::swap(uv0.y, uv1.y);
            d.firstVertex = static_cast<uint32_t>(verts.size());
            auto world = [&](float x, float y) { return Vector3(model * Vector4(x, y, 0.0f, 1.0f)); };
            pushQuad(verts, world(x0, y0), world(x0 + w, y0), world(x0 + w, y0 + h), world(x0, y0 + h), uv0, uv1, sr->color, sr->color);
            d.vertexCount = 6;
        } else if (auto* lr = dynamic_cast<LineRenderer*>(r)) {
            const auto& pts = lr->positions();
            const size_t n = pts.size();
            if (n < 2) continue;
            const Material* mat = lr->sharedMaterial();
            DrawItem& d = begin(DrawKind::Line);
            d.material = mat;
            d.shader = mat ? mat->shader() : Shader::find("Line");
            d.texture = mat ? mat->mainTexture() : nullptr;
            d.color = lr->startColor;
            d.transparent = true;
            d.worldSpace = lr->useWorldSpace;
            d.loop = lr->loop;
            // A loop counts its first point twice, and point() wraps round to it. Four looped
            // points give a count of 5 and four segments; the last runs from 0.75 to 1, so end
            // width and colour are reached back at the first point.
            const size_t count = lr->loop ? n + 1 : n;
            d.pointCount = static_cast<uint32_t>(count);
            d.firstVertex = static_cast<uint32_t>(verts.size());
            auto point = [&](size_t i) {
                const Vector3& p = pts[i % n];
                return lr->useWorldSpace ? p : Vector3(model * Vector4(p, 1.0f));
            };
            for (size_t i = 0; i + 1 < count; ++i) {
                const Vector3 a = point(i), b = point(i + 1);
                const float ta = static_cast<float>(i) / static_cast<float>(count - 1);
                const float tb = static_cast<float>(i + 1) / static_cast<float>(count - 1);
                const float wa = lr->startWidth + (lr->endWidth - lr->startWidth) * ta;
                const float wb = lr->startWidth + (lr->endWidth - lr->startWidth) * tb;
                // A strip facing the camera: across the segment and the view direction.
                Vector3 across = glm::cross(b - a, camPos - (a + b) * 0.5f);
                const float len = glm::length(across);
                // The cross product vanishes for a segment of no length or one aimed at the
                // camera, and dividing by it would give NaN. Widths are in world units, as the
                // model's scale is not applied to them.
                across = len > 1e-12f ? across / len : Vector3(0, 1, 0);
                const Color ca = lerpColor(lr->startColor, lr->endColor, ta), cb = lerpColor(lr->startColor, lr->endColor, tb);
                const Vector3 ha = across * (wa * 0.5f), hb = across * (wb * 0.5f);
                const DrawVertex v0{a - ha, {0, 0}, ca}, v1{a + ha, {0, 1}, ca}, v2{b + hb, {1, 1}, cb}, v3{b - hb, {1, 0}, cb};
                verts.push_back(v0);
                verts.push_back(v1);
                verts.push_back(v2);
                verts.push_back(v0);
                verts.push_back(v2);
                verts.push_back(v3);
            }
            d.vertexCount = static_cast<uint32_t>(verts.size()) - d.firstVertex;
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
            if (ps->particleCount() == 0) continue;
            DrawItem& d = begin(DrawKind::Particles);
            d.shader = Shader::find("Sprite");
            d.texture = &ParticleSystem::softTexture();
            d.transparent = true;
            d.additive = ps->blend == ParticleBlend::Additive;
            d.particleCount = static_cast<uint32_t>(ps->particleCount());
            d.firstVertex = static_cast<uint32_t>(verts.size());
            // Normalised so that scale in the camera's transform does not change the size of
            // particles.
            const Vector3 right = glm::normalize(Vector3(viewInverse[0])), up = glm::normalize(Vector3(viewInverse[1]));
            const Vector3 forward = glm::normalize(Vector3(viewInverse[2]));
            const bool local = ps->simulationSpace == ParticleSpace::Local;
            const Particle* all = ps->particles();
            // The whole system is one draw, so the order given here only holds among its own
            // particles.
            for (uint32_t i : ps->sortedForDrawing(camPos, forward)) {
                const Particle& p = all[i];
                const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
                const Color tint = lerpColor(Color::white(), ps->endTint, t);
                const Color c(p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a);
                // endSize is a factor reached at the end of life: size 2 with endSize 3 at half
                // life gives a factor of 2, so half is 2 and the quad is 4 wide.
                const float half = 0.5f * p.size * (1.0f + (ps->endSize - 1.0f) * t);
                const Vector3 at = local ? Vector3(model * Vector4(p.position, 1.0f)) : p.position;
                const Vector3 rx = right * half, uy = up * half;
                pushQuad(verts, at - rx - uy, at + rx - uy, at + rx + uy, at - rx + uy, {0, 0}, {1, 1}, c, c);
            }
            d.vertexCount = static_cast<uint32_t>(verts.size()) - d.firstVertex;
        } else if (auto* tm = dynamic_cast<TextMesh*>(r)) {
            if (tm->text().empty()) continue;
            const text::TextLayout& layout = tm->layout();
            const Vector2 offset = tm->anchorOffset();
            const float k = tm->unitsPerPixel();
            const auto& pages = layout.atlas().pages();
            // One draw per atlas page the text uses.
            int32_t page = -1;
            DrawItem* d = nullptr;
            for (const text::GlyphQuad& q : layout.quads()) {
                // A draw can name only one page, so each change of page closes the open draw and
                // starts another: quads on pages 0, 0, 1 give two draws. The count is stored
                // before begin(), because the old pointer may not be used after it.
                if (!d || q.page != page) {
                    if (d) d->vertexCount = static_cast<uint32_t>(verts.size()) - d->firstVertex;
                    page = q.page;
                    d = &begin(DrawKind::Text3D);
                    d->material = tm->sharedMaterial();
                    d->shader = Shader::find("Sprite");
                    d->glyphPage = pages[static_cast<size_t>(page)].get();
                    d->color = tm->color;
                    d->transparent = true;
                    d->text = tm->text();
                    d->firstVertex = static_cast<uint32_t>(verts.size());
                }
                // The offset is added in pixels, before scaling: x0 30 with offset -50 and 0.01
                // units per pixel lands at -0.2.
                auto world = [&](float x, float y) { return Vector3(model * Vector4((x + offset.x) * k, (y + offset.y) * k, 0.0f, 1.0f)); };
                pushQuad(verts, world(q.x0, q.y0), world(q.x1, q.y0), world(q.x1, q.y1), world(q.x0, q.y1), {q.u0, q.v0}, {q.u1, q.v1},
                         tm->color, tm->color);
            }
            // Closes the last draw. Text without any quads has none open.
            if (d) d->vertexCount = static_cast<uint32_t>(verts.size()) - d->firstVertex;
        }
    }
    pass.drawCount = m_list.drawCount() - pass.firstDraw;
}

void RenderSystem::sortPass(RenderPass& pass) {
    auto items = m_list.mutableDraws(pass.firstDraw, pass.drawCount);
    for (DrawItem& d : items) d.sortKey = sortKeyOf(d);
    // std::sort does not keep ties in order, so the sequence number settles them by the order of
    // the walk. Moving draws leaves the vertices alone, as each draw carries its own first index.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
        return a.sequence < b.sequence;
    });
}

// ---- the 2D pass ----

Canvas2D& Canvas2D::instance() {
    static Canvas2D canvas;
    return canvas;
}

void Canvas2D::setCamera(Camera* camera) { m_camera = Ref<Camera>(camera); }

// The camera is kept, which is why the reset hook sets it to null separately.
void Canvas2D::clear() {
    m_items.clear();
    m_world.clear();
    m_worldCanvases.clear();
}

// Returns the last draw if all its state matches, or else a new one. Only the last is tried,
// because joining an earlier one would change what covers what: textures A, A, B, A give three
// draws. Colour is not compared, since it is stored in each vertex. The caller must append its
// vertices at once and then update vertexCount.
DrawItem& Canvas2D::batchFor(DrawKind kind, const TextureBase* texture, const text::AtlasPage* page, const Shader* shader,
                             const std::optional<Rect>& clip, float grayScale) {
    if (m_items.drawCount() > 0) {
        auto last = m_items.mutableDraws(m_items.drawCount() - 1, 1);
        DrawItem& d = last[0];
        if (d.kind == kind && d.texture == texture && d.glyphPage == page && d.shader == shader && d.hasClip == clip.has_value() &&
            (!clip || d.clip == *clip) && d.grayScale == grayScale) {
            return d;
        }
    }
    DrawItem& d = m_items.addDraw();
    d.kind = kind;
    d.texture = texture;
    d.glyphPage = page;
    d.shader = shader;
    d.transparent = true;
    d.hasClip = clip.has_value();
    if (clip) d.clip = *clip;
    d.grayScale = grayScale;
    d.firstVertex = static_cast<uint32_t>(m_items.vertices().size());
    d.sequence = m_items.drawCount() - 1;
    return d;
}

void Canvas2D::addQuad(const Rect& rect, const Color& color, const TextureBase* texture, const Rect& uv, const std::optional<Rect>& clip,
                       const Shader* shader, float grayScale) {
    static const Shader* ui = Shader::find("UI");
    DrawItem& d = batchFor(DrawKind::Quad2D, texture, nullptr, shader ? shader : ui, clip, grayScale);
    d.color = color;
    pushQuad(m_items.vertices(), {rect.x, rect.y, 0}, {rect.xMax(), rect.y, 0}, {rect.xMax(), rect.yMax(), 0}, {rect.x, rect.yMax(), 0},
             {uv.x, uv.y}, {uv.xMax(), uv.yMax()}, color, color);
    // Counted from the start of the batch, so it covers earlier quads too: 18 after three.
    d.vertexCount = static_cast<uint32_t>(m_items.vertices().size()) - d.firstVertex;
}

// The corners go round the outline, and the shape is split along the line from corner 0 to corner
// 2.
void Canvas2D::addCorners(const Vector2 (&corners)[4], const Vector2 (&uvs)[4], const Color& color, const TextureBase* texture,
                          const std::optional<Rect>& clip, const Shader* shader, float grayScale) {
    static const Shader* ui = Shader::find("UI");
    DrawItem& d = batchFor(DrawKind::Quad2D, texture, nullptr, shader ? shader : ui, clip, grayScale);
    d.color = color;
    auto& v = m_items.vertices();
    auto at = [&](int i) { return DrawVertex{Vector3(corners[i], 0.0f), uvs[i], color}; };
    v.push_back(at(0));
    v.push_back(at(1));
    v.push_back(at(2));
    v.push_back(at(0));
    v.push_back(at(2));
    v.push_back(at(3));
    d.vertexCount = static_cast<uint32_t>(v.size()) - d.firstVertex;
}

void Canvas2D::addText(const text::TextLayout& layout, const Vector2& topLeft, const Color& color, const std::optional<Rect>& clip) {
    static const Shader* ui = Shader::find("UI");
    const auto& pages = layout.atlas().pages();
    for (const text::GlyphQuad& q : layout.quads()) {
        // Asked for each glyph, since the page may change between two of them.
        DrawItem& d = batchFor(DrawKind::Glyphs2D, nullptr, pages[static_cast<size_t>(q.page)].get(), ui, clip, 0.0f);
        d.color = color;
        const float x0 = topLeft.x + q.x0, x1 = topLeft.x + q.x1, y0 = topLeft.y + q.y0, y1 = topLeft.y + q.y1;
        pushQuad(m_items.vertices(), {x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {q.u0, q.v0}, {q.u1, q.v1}, color, color);
        d.vertexCount = static_cast<uint32_t>(m_items.vertices().size()) - d.firstVertex;
    }
}

// Copies the queued items to the end of the list's last pass, so that pass must be the newest one.
// Queue order is kept, with later items over earlier ones. First indices move by the vertices
// already there: with 120 in the list, 12 becomes 132.
void Canvas2D::emitInto(RenderList& list) {
    RenderPass& pass = list.lastPass();
    auto& verts = list.vertices();
    const auto base = static_cast<uint32_t>(verts.size());
    verts.insert(verts.end(), m_items.vertices().begin(), m_items.vertices().end());
    for (const DrawItem& src : m_items.draws()) {
        DrawItem& d = list.addDraw();
        d = src;
        d.firstVertex += base;
    }
    pass.drawCount = list.drawCount() - pass.firstDraw;
}

}  // namespace engine
