/*
 * Turns the UI tree into 2D drawing calls once a frame. submit() runs as a render phase hook,
 * gathers the root canvases, sorts them and calls walk() on each. walk() goes down the transforms,
 * carrying alpha, interactability, clip rectangle and world matrix from parent to child, and
 * passes graphics through drawImage(), quad() or the text calls to Canvas2D. m_inWorld picks
 * screen or world calls, so it must be set before a walk starts. The constructor installs the
 * camera bridge and the hook, so nothing is drawn until instance() has been called once.
 */
#include "engine/render/UiCanvasRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiKind.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr int32_t kUiHookOrder = 900;  // before the render walk

// The UI code hands cameras over as plain components; this casts them back to Camera. Something
// that is not a Camera gets a default ray, its point unchanged or false.
class CameraBridge : public UiCameraBridge {
public:
    UiRay screenPointToRay(const Component& camera, const Vector2& screen) const override {
        const auto* cam = dynamic_cast<const Camera*>(&camera);
        if (!cam) return {};
        const Ray r = cam->screenPointToRay({screen.x, screen.y, 0.0f});
        return {r.origin, r.direction};
    }
    Vector2 worldToScreenPoint(const Component& camera, const Vector3& world) const override {
        const auto* cam = dynamic_cast<const Camera*>(&camera);
        return cam ? Vector2(cam->worldToScreenPoint(world)) : Vector2(world);
    }
    bool viewPlane(const Component& camera, float distance, Vector3& centre, Quaternion& rotation, float& height) const override {
        const auto* cam = dynamic_cast<const Camera*>(&camera);
        if (!cam || !cam->canDraw()) return false;
        const Transform* t = cam->transform();
        rotation = t->rotation();
        centre = t->position() + t->forward() * distance;
        // The plane's full height: an orthographic size of 5 gives 10 at any distance, while a 60
        // degree field of view at distance 10 gives 20 * tan(30 degrees), about 11.5.
        height = cam->orthographic ? cam->orthographicSize * 2.0f
                                   : 2.0f * distance * std::tan(cam->fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
        return true;
    }
};

Color mul(const Color& a, const Color& b, float alpha) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a * alpha}; }

// A rectangle's bounding box in the plane of the walk (screen pixels for overlays, canvas units
// for world walks): straight from the matrix when it neither rotates nor skews the plane.
Rect planeRect(const Matrix4& m, const Rect& r) {
    // glm matrices are column first: m[0].y and m[1].x hold rotation and skew, m[3] the
    // translation. With scale 2 and shift 10, x 5 and width 20 become 20 to 60. A mirrored matrix
    // or negative size goes to the general call, since x1 could fall left of x0.
    if (m[0].y == 0.0f && m[1].x == 0.0f && m[0].x > 0.0f && m[1].y > 0.0f && r.width >= 0.0f && r.height >= 0.0f) {
        const float x0 = m[0].x * r.x + m[3].x, x1 = m[0].x * r.xMax() + m[3].x;
        const float y0 = m[1].y * r.y + m[3].y, y1 = m[1].y * r.yMax() + m[3].y;
        return {x0, y0, x1 - x0, y1 - y0};
    }
    return RectTransform::screenRect(nullptr, m, r);
}

// No clip yet means the new rectangle alone. Rectangles that do not meet give size 0, not an empty
// optional, which would mean no clipping: 0 to 10 against 20 to 30 gives x 20, width 0.
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

UiCanvasRenderer& UiCanvasRenderer::instance() {
    static UiCanvasRenderer r;
    return r;
}

UiCanvasRenderer::UiCanvasRenderer() {
    static CameraBridge bridge;
    UiCameraBridge::set(&bridge);
    registerHooks();
    // A reset drops the cached sprites, so later walks load them again, and registers the render
    // hook anew.
    Runtime::instance().addResetHook([this] {
        m_sprites.clear();
        registerHooks();
    });
}

void UiCanvasRenderer::registerHooks() {
    Runtime::instance().addPhaseHook(FramePhase::Render, [this] { submit(); }, kUiHookOrder);
}

const Sprite* UiCanvasRenderer::spriteFor(const std::string& path) {
    auto it = m_sprites.find(path);
    // Whatever the load gives is kept, null included, so a missing sprite is not searched for
    // every frame, only again after a reset.
    if (it == m_sprites.end()) it = m_sprites.emplace(path, Resources::load<Sprite>(path)).first;
    return it->second.get();
}

void UiCanvasRenderer::submit() {
    m_roots.clear();
    for (Canvas* c : Canvas::all())
        if (c->isRootCanvas() && c->isActiveAndEnabled()) m_roots.push_back(c);
    // By sorting order, equal orders as enabled (insertion sort: stable, no buffer).
    for (size_t i = 1; i < m_roots.size(); ++i)
        for (size_t j = i; j > 0 && m_roots[j]->sortingOrder() < m_roots[j - 1]->sortingOrder(); --j) std::swap(m_roots[j], m_roots[j - 1]);
    Canvas2D& c2d = Canvas2D::instance();
    for (Canvas* c : m_roots) {
        const Canvas::RenderMode mode = c->effectiveMode();
        if (mode == Canvas::RenderMode::ScreenSpaceOverlay) {
            m_inWorld = false;
            walk(c->transform(), 1.0f, true, std::nullopt, true, RectWalkParent::above(*c));
            continue;
        }
        // Camera and world canvases: walked in the canvas's own units, drawn inside the passes of
        // the cameras that see them (a camera canvas its camera, which the layout keeps it in
        // front of; a world canvas every camera whose culling mask has its layer).
        int32_t cameraId = 0;
        m_pixelsPerUnit = 1.0f;
        if (mode == Canvas::RenderMode::ScreenSpaceCamera) {
            const auto* camera = dynamic_cast<const Camera*>(c->rootCanvas()->worldCamera());
            if (!camera || !camera->canDraw()) continue;
            cameraId = camera->instanceId();
            m_pixelsPerUnit = c->rootCanvas()->scaleFactor();  // texts as sharp as on screen
        }
        m_inWorld = true;
        // The addWorld calls made during the walk name no canvas, so theirs must be opened first.
        // The canvas's placement is given here once and must not be applied again to the nodes.
        c2d.beginWorldCanvas(cameraId, c->gameObject()->layer(), c->sortingOrder(), c->transform()->localToWorldMatrix());
        walk(c->transform(), 1.0f, true, std::nullopt, true, RectWalkParent::above(*c));
    }
    m_inWorld = false;
}

// A node is submitted before its children, and those in their order. Changes to alpha,
// interactable and the clip stay in this call's own copies, so they reach the children but not the
// siblings.
void UiCanvasRenderer::walk(Transform* node, float alpha, bool interactable, const std::optional<Rect>& clipIn, bool root,
                            const RectWalkParent& parent) {
    GameObject* go = node->gameObject();
    if (!go->activeInHierarchy()) return;
    // One look over the components: their kinds come from a table, not a cast per component.
    const Canvas* nested = nullptr;
    RectTransform* rt = nullptr;
    const Button* button = nullptr;
    const RectMask* mask = nullptr;
    const Graphic* firstGraphic = nullptr;  // a button's target when none is set
    const int count = go->componentCount();
    // The kinds of the first few components, kept for the drawing loop below.
    constexpr int kKept = 8;
    uint32_t kept[kKept];
    for (int i = 0; i < count; ++i) {
        Component* comp = go->componentAt(i);
        const uint32_t kinds = comp ? ui::kindOf(*comp) : 0u;
        if (i < kKept) kept[i] = kinds;
        if (!comp) continue;
        if (!nested && (kinds & ui::KindCanvas)) nested = static_cast<const Canvas*>(comp);
        if (!rt && (kinds & ui::KindRectTransform)) rt = static_cast<RectTransform*>(comp);
        if (!button && (kinds & ui::KindButton)) button = static_cast<const Button*>(comp);
        if (!mask && (kinds & ui::KindRectMask)) mask = static_cast<const RectMask*>(comp);
        if (!firstGraphic && (kinds & ui::KindGraphic)) firstGraphic = static_cast<const Graphic*>(comp);
        // Handled before anything is drawn, so a group fades the graphics of its own object
        // wherever it stands among the components. An inherited 0.5 and a group's 0.4 give 0.2, or
        // 0.4 when the group ignores its parents.
        if ((kinds & ui::KindCanvasGroup) && comp->enabled()) {
            const auto* g = static_cast<const CanvasGroup*>(comp);
            alpha = g->ignoreParentGroups() ? g->alpha() : alpha * g->alpha();
            interactable = g->ignoreParentGroups() ? g->interactable() : interactable && g->interactable();
        }
    }
    // The root test matters: without it a canvas that overrides sorting would return here in its
    // own walk and never be drawn.
    if (!root && nested && nested->enabled() && nested->overrideSorting()) return;  // drawn as a root
    std::optional<Rect> clip = clipIn;
    // The world matrix and the rectangle's size carried down the walk: no walk up per node.
    RectWalkParent here;
    // In a world walk the canvas's own space is the walk's: its root is the identity.
    here.world = root && m_inWorld ? Matrix4(1.0f) : parent.childWorld(*node);
    here.rect = rt;
    here.size = rt ? rt->sizeUnder(parent) : Vector2(0.0f);
    // Without a RectTransform an object draws nothing and its mask is ignored, but its children
    // are still walked.
    if (rt && alpha > 0.0f) {
        const Rect r = planeRect(here.world, rt->rectOfSize(here.size));
        const Graphic* tinted = nullptr;
        Color buttonTint = Color::white();
        if (button && button->enabled()) {
            tinted = button->explicitTarget() ? button->explicitTarget() : firstGraphic;
            buttonTint = button->tintWhen(interactable);
        }
        for (int i = 0; firstGraphic && i < count; ++i) {
            Component* comp = go->componentAt(i);
            if (!comp || !comp->enabled()) continue;
            const uint32_t kinds = i < kKept ? kept[i] : ui::kindOf(*comp);
            if (!(kinds & ui::KindGraphic)) continue;
            auto* g = static_cast<Graphic*>(comp);
            Color tint = g->drawTint();
            if (tinted == g) {
                const Color& t = buttonTint;
                tint = {tint.r * t.r, tint.g * t.g, tint.b * t.b, tint.a * t.a};
            }
            const Color color = mul(g->color(), tint, alpha);
            if (kinds & ui::KindImage) {
                drawImage(*static_cast<Image*>(g), r, color, clip);
            } else if (kinds & ui::KindTextureImage) {
                auto* ti = static_cast<TextureImage*>(g);
                if (ti->texture()) quad(r, color, ti->texture().get(), ti->uvRect(), clip, ti->grayScale());
            } else if (kinds & ui::KindText) {
                auto* text = static_cast<Text*>(g);
                const float w = here.size.x;
                const float scale = w > 0.0f ? r.width / w * m_pixelsPerUnit : text->drawScale();
                const text::TextLayout& layout = text->layoutAt(here.size, scale);
                if (m_inWorld) Canvas2D::instance().addWorldText(layout, {r.x, r.yMax()}, 1.0f / text->drawScale(), color, clip);
                else Canvas2D::instance().addText(layout, {r.x, r.yMax()}, color, clip);
            }
        }
        // Comes after the drawing loop, so the mask cuts the children but not the graphics on its
        // own object. Padding runs left, bottom, right, top: left 10 and right 20 on a width of
        // 100 leave 70, starting 10 in.
        if (mask && mask->enabled()) {
            const Vector4& p = mask->padding();
            clip = intersect(clip, Rect{r.x + p.x, r.y + p.y, r.width - p.x - p.z, r.height - p.y - p.w});
        }
    }
    if (alpha <= 0.0f) return;
    for (Transform* c : node->children()) walk(c, alpha, interactable, clip, false, here);
}

void UiCanvasRenderer::quad(const Rect& r, const Color& color, const TextureBase* texture, const Rect& uv, const std::optional<Rect>& clip,
                            float gray) {
    if (m_inWorld) Canvas2D::instance().addWorldQuad(r, color, texture, uv, clip, gray);
    else Canvas2D::instance().addQuad(r, color, texture, uv, clip, nullptr, gray);
}

// The picture comes from the image's own texture first, then from its sprite; with neither, tex
// stays null. The sprite's border counts only when the image's own is all zero.
void UiCanvasRenderer::drawImage(const Image& image, const Rect& r, const Color& color, const std::optional<Rect>& clip) {
    const TextureBase* tex = image.texture().get();
    Rect uv{0, 0, 1, 1};
    Vector4 border = image.border();
    if (!tex && !image.sprite().empty()) {
        if (const Sprite* s = spriteFor(image.sprite())) {
            if (auto t = s->texture()) {
                tex = t.get();
                const RectInt sr = s->rect();
                // The sprite's pixel rectangle as fractions of the texture: 32 x 32 at (64, 0) in
                // 128 x 64 gives uv (0.5, 0, 0.25, 0.5). A width of 0 keeps the whole texture.
                if (t->width() > 0 && t->height() > 0 && sr.width > 0)
                    uv = {float(sr.x) / float(t->width()), float(sr.y) / float(t->height()), float(sr.width) / float(t->width()),
                          float(sr.height) / float(t->height())};
                if (border == Vector4(0.0f)) border = s->border;
            }
        }
    }
    const float gray = image.grayScale();
    switch (image.type()) {
        case Image::Type::Simple: quad(r, color, tex, uv, clip, gray); return;
        case Image::Type::Sliced: {
            // The drawn part's size in texels, used to turn border pixels into uv: a border of 8
            // on a part 32 wide, covering a quarter of the texture, is 8 / 32 * 0.25 = 0.0625.
            const float tw = tex ? float(tex->width()) * uv.width : 1.0f, th = tex ? float(tex->height()) * uv.height : 1.0f;
            // Borders keep their pixel size, shrunk together when the rectangle is smaller.
            float l = border.x, b = border.y, rr = border.z, t = border.w;
            // Borders of 30 and 30 on a width of 40 get the factor 40 / 60 and end as 20 each,
            // leaving no middle column. The uv cuts are not shrunk, so the corners show their
            // whole picture, squeezed.
            const float sx = l + rr > r.width && l + rr > 0.0f ? r.width / (l + rr) : 1.0f;
            const float sy = b + t > r.height && b + t > 0.0f ? r.height / (b + t) : 1.0f;
            const float xs[4] = {r.x, r.x + l * sx, r.xMax() - rr * sx, r.xMax()};
            const float ys[4] = {r.y, r.y + b * sy, r.yMax() - t * sy, r.yMax()};
            const float us[4] = {uv.x, uv.x + l / tw * uv.width, uv.xMax() - rr / tw * uv.width, uv.xMax()};
            const float vs[4] = {uv.y, uv.y + b / th * uv.height, uv.yMax() - t / th * uv.height, uv.yMax()};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const Rect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                    // A border of 0 leaves cells with no area; they are skipped, so an image
                    // without borders comes out as one quad.
                    if (q.width <= 0.0f || q.height <= 0.0f) continue;
                    quad(q, color, tex, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, clip, gray);
                }
            return;
        }
        case Image::Type::Filled: break;
    }
    const float f = image.fillAmount();
    if (f <= 0.0f) return;
    switch (image.fillMethod()) {
        case Image::FillMethod::Horizontal:
        case Image::FillMethod::Vertical: {
            // The rectangle and its uv cut to the filled part along one axis.
            const bool vertical = image.fillMethod() == Image::FillMethod::Vertical;
            Rect q = r, u = uv;
            float& qs = vertical ? q.height : q.width;
            float& us = vertical ? u.height : u.width;
            qs *= f;
            us *= f;
            // Filling from the end moves the cut piece and its uv together: f 0.25 on x 0 and
            // width 100 gives x 75 and, for the whole texture, u 0.75, so the picture stays put
            // instead of sliding.
            if (image.fillFromEnd()) {
                (vertical ? q.y : q.x) = vertical ? r.yMax() - q.height : r.xMax() - q.width;
                (vertical ? u.y : u.x) = vertical ? uv.yMax() - u.height : uv.xMax() - u.width;
            }
            quad(q, color, tex, u, clip, gray);
            return;
        }
        default: break;
    }
    // Radial: wedges from the centre (360: from the top; 180: from the left; 90: from the
    // bottom left corner), each a quad with two corners on one point.
    const float span = image.fillMethod() == Image::FillMethod::Radial360 ? 360.0f : image.fillMethod() == Image::FillMethod::Radial180 ? 180.0f : 90.0f;
    const Vector2 centre = image.fillMethod() == Image::FillMethod::Radial90    ? Vector2(r.x, r.y)
                           : image.fillMethod() == Image::FillMethod::Radial180 ? Vector2(r.x + r.width * 0.5f, r.y)
                                                                                : Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    const float start = image.fillMethod() == Image::FillMethod::Radial360 ? 90.0f : image.fillMethod() == Image::FillMethod::Radial180 ? 180.0f : 90.0f;
    // Angles grow anticlockwise with y up, so a clockwise fill counts down: a quarter of 360
    // starts at 90, the top, and ends at 0, the right.
    const float dir = image.fillClockwise() ? -1.0f : 1.0f;
    // A wedge spans at most 6 degrees: a quarter of 360 takes 90 / 6 = 15. At least one is drawn
    // however small the fill.
    const int steps = std::max(1, static_cast<int>(std::ceil(span * f / 6.0f)));
    // The point on the rectangle's edge in a direction from the centre.
    auto edge = [&](float deg) {
        const float a = deg * std::numbers::pi_v<float> / 180.0f;
        const Vector2 d(std::cos(a), std::sin(a));
        // Each test gives the distance along d to one side, and the nearest wins. On 100 x 50 from
        // the middle at 45 degrees the right side is 70.7 away and the top 35.4, so the top is
        // hit. The small limits avoid dividing by almost 0.
        float t = 1e30f;
        if (d.x > 1e-6f) t = std::min(t, (r.xMax() - centre.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (r.x - centre.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (r.yMax() - centre.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (r.y - centre.y) / d.y);
        return centre + d * t;
    };
    // Maps a point by its place in the rectangle, so the picture does not turn with the wedges; a
    // side of 0 gives the uv's own start.
    auto uvOf = [&](const Vector2& p) {
        return Vector2(uv.x + (r.width > 0 ? (p.x - r.x) / r.width : 0.0f) * uv.width, uv.y + (r.height > 0 ? (p.y - r.y) / r.height : 0.0f) * uv.height);
    };
    for (int i = 0; i < steps; ++i) {
        // The end of one wedge and the start of the next come from the same formula with the same
        // number, so they meet without a gap.
        const float a0 = start + dir * span * f * float(i) / float(steps);
        const float a1 = start + dir * span * f * float(i + 1) / float(steps);
        const Vector2 p0 = edge(a0), p1 = edge(a1);
        const Vector2 corners[4] = {centre, p0, p1, centre};
        const Vector2 uvs[4] = {uvOf(centre), uvOf(p0), uvOf(p1), uvOf(centre)};
        if (m_inWorld) Canvas2D::instance().addWorldCorners(corners, uvs, color, tex, clip, gray);
        else Canvas2D::instance().addCorners(corners, uvs, color, tex, clip, nullptr, gray);
    }
}

}  // namespace engine
