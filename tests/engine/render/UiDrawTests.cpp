// The canvases in the 2D pass: order by sorting order, group alpha, the button's tint, masks as
// clip rectangles, sliced and filled images.
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Lays out canvases on a 400 by 200 screen, draws a frame, and reads back the UI vertices the null
// driver recorded. The helpers make canvases and images. quads() and the free functions further
// down turn the record into colours, clips, widths or points per pass. Screen canvases are checked
// in pixels, while camera and world canvases are checked in world space and then projected or
// taken back into canvas units. Some tests also send rays through the event system, so that what
// is hit matches what is drawn.
class UiDrawTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::setSize(400, 200);
        RenderSystem::instance();
    }
    static Canvas* canvas(const char* name, int order) {
        GameObject* go = GameObject::create(name);
        go->addComponent<RectTransform>();
        auto* c = go->addComponent<Canvas>();
        c->setSortingOrder(order);
        return c;
    }
    // A camera canvas "CameraCanvas" of sorting order 0 on `camera`'s plane at `plane`.
    static Canvas* cameraCanvas(Camera* camera, float plane) {
        Canvas* c = canvas("CameraCanvas", 0);
        c->setRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
        c->setWorldCamera(camera);
        c->setPlaneDistance(plane);
        return c;
    }
    // Anchors and pivot are all put at the lower left, so r reads as an offset from the parent's
    // lower left corner and a size, both in canvas units.
    static Image* image(const char* name, Transform* parent, Rect r, Color color) {
        GameObject* go = GameObject::create(name, parent);
        auto* rt = go->addComponent<RectTransform>();
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({0, 0});
        rt->setPivot({0, 0});
        rt->setSizeDelta({r.width, r.height});
        rt->setAnchoredPosition({r.x, r.y});
        auto* img = go->addComponent<Image>();
        img->setColor(color);
        return img;
    }
    // The 2D draws' first vertex colours and clips, in order.
    struct Quad {
        Color color;
        bool clipped;
        Rect clip;
    };
    // One draw may hold several quads batched together, so this steps through the vertices by 6
    // and takes the first of each quad. Glyph draws are skipped, and the record is that of the
    // last frame drawn.
    std::vector<Quad> quads() const {
        std::vector<Quad> out;
        const RenderList& list = RenderSystem::instance().nullDriver()->record();
        for (const DrawItem& d : list.draws()) {
            if (d.kind != DrawKind::Quad2D) continue;
            for (uint32_t v = d.firstVertex; v < d.firstVertex + d.vertexCount; v += 6)
                out.push_back({list.vertices()[v].color, d.hasClip, d.clip});
        }
        return out;
    }
};

TEST_F(UiDrawTest, CanvasesDrawBySortingOrderWithGroupAlphaAndTintNeverWrittenIntoTheColour) {
    // The canvas that should be drawn last is created first, so creation order would give the
    // wrong result.
    Canvas* high = canvas("High", 3);
    Canvas* low = canvas("Low", -1);
    image("Red", high->transform(), {0, 0, 10, 10}, Color::red());
    Image* blue = image("Blue", low->transform(), {0, 0, 10, 10}, Color::blue());
    low->gameObject()->addComponent<CanvasGroup>()->setAlpha(0.5f);
    auto* button = blue->gameObject()->addComponent<Button>();
    button->setInteractable(false);
    frame();
    const auto q = quads();
    ASSERT_EQ(q.size(), 2u);
    const Color d = button->colors.disabled;
    // Blue (0, 0, 1, 1) times the disabled tint leaves only the tint's blue and alpha, and the
    // group then halves the alpha. Red is on the other canvas and gets neither.
    EXPECT_EQ(q[0].color, (Color{0, 0, d.b, d.a * 0.5f}));
    EXPECT_EQ(q[1].color, Color::red());
    // Tint and group alpha apply while drawing only. Were they written into the image, each frame
    // would darken it further.
    EXPECT_EQ(blue->color(), Color::blue());
}

TEST_F(UiDrawTest, MasksClipTheirChildrenWithPaddingsAndNestMasksIntersect) {
    Canvas* c = canvas("C", 0);
    Image* panel = image("Panel", c->transform(), {100, 50, 200, 100}, Color::white());
    panel->gameObject()->addComponent<RectMask>()->setPadding({10, 20, 30, 40});
    Image* inner = image("Inner", panel->transform(), {0, 0, 100, 100}, Color::green());
    inner->gameObject()->addComponent<RectMask>();
    image("Leaf", inner->transform(), {0, 0, 5, 5}, Color::black());
    frame();
    const auto q = quads();
    ASSERT_EQ(q.size(), 3u);
    // A mask clips its children and not the image on its own object.
    EXPECT_FALSE(q[0].clipped);
    EXPECT_TRUE(q[1].clipped);
    // The paddings run left, bottom, right, top. From the panel's 100, 50, 200, 100 that gives x =
    // 100 + 10, y = 50 + 20, width 200 - 10 - 30 = 160 and height 100 - 20 - 40 = 40.
    EXPECT_EQ(q[1].clip, (Rect{110, 70, 160, 40}));
    EXPECT_EQ(q[2].clip, (Rect{110, 70, 90, 40}));  // the inner mask's 100,50..200,150 cut by the panel's
}

TEST_F(UiDrawTest, SlicedAndFilledImagesAndHiddenBranches) {
    Canvas* c = canvas("C", 0);
    Image* sliced = image("Sliced", c->transform(), {0, 0, 100, 60}, Color::white());
    sliced->setType(Image::Type::Sliced);
    sliced->setBorder({10, 10, 10, 10});
    frame();
    // Borders on all four sides cut the image into a grid of 3 by 3 quads: four corners, four
    // edges and the middle.
    EXPECT_EQ(quads().size(), 9u);

    sliced->setType(Image::Type::Filled);
    sliced->setFillMethod(Image::FillMethod::Horizontal);
    sliced->setFillAmount(0.25f);
    frame();
    const RenderList& list = RenderSystem::instance().nullDriver()->record();
    ASSERT_EQ(quads().size(), 1u);
    float maxX = 0;
    for (const DrawItem& d : list.draws())
        for (uint32_t v = d.firstVertex; v < d.firstVertex + d.vertexCount; ++v) maxX = std::max(maxX, list.vertices()[v].position.x);
    // A quarter of the 100 wide image, which starts at x = 0. The quad itself is made narrower,
    // with no clip involved.
    EXPECT_FLOAT_EQ(maxX, 25.0f);

    sliced->setFillMethod(Image::FillMethod::Radial360);
    sliced->setFillAmount(0.5f);
    frame();
    // Each wedge takes 6 vertices like a quad, so quads() counts wedges here.
    EXPECT_EQ(quads().size(), 30u);  // 180 degrees in 6 degree wedges

    c->gameObject()->addComponent<CanvasGroup>()->setAlpha(0.0f);
    frame();
    // At zero group alpha the branch submits nothing, rather than quads that cannot be seen.
    EXPECT_TRUE(quads().empty());
}

}  // namespace

#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace {

// Camera and world canvases are hit through their camera's rays.
TEST_F(UiDrawTest, CameraAndWorldCanvasesAreHitThroughTheCamera) {
    GameObject* camGo = GameObject::create("Cam");
    camGo->transform()->setPosition({0, 0, -10});
    auto* cam = camGo->addComponent<Camera>();
    Canvas* c = cameraCanvas(cam, 5);
    Image* left = image("Left", c->transform(), {0, 0, 100, 200}, Color::red());  // the screen's left quarter
    // No frame is drawn in this test, so the layout has to be run by hand before positions are
    // read.
    UiSystem::instance().forceRebuild();
    // The camera stands at z = -10 and looks along +Z, so a plane 5 in front of it is at -5.
    EXPECT_NEAR(c->transform()->position().z, -5.0f, 1e-4);
    auto& es = EventSystem::instance();
    // The image covers x from 0 to 100 on screen, so 50 hits it and 150 in the next check misses.
    EXPECT_EQ(es.raycastAll({50, 100}), (std::vector<GameObject*>{left->gameObject()}));
    EXPECT_TRUE(es.raycastAll({150, 100}).empty());
    const Rect r = left->rectTransform()->screenRect(cam);
    EXPECT_NEAR(r.x, 0, 0.05);
    EXPECT_NEAR(r.width, 100, 0.05);

    // A world canvas: a 2×2 board 10 in front of the camera, at the centre of the view.
    Canvas* world = canvas("World", 0);
    world->setRenderMode(Canvas::RenderMode::WorldSpace);
    world->setWorldCamera(cam);
    auto* rt = world->rectTransform();
    rt->setSizeDelta({2, 2});
    world->transform()->setPosition({0, 0, 0});
    // The camera canvas would otherwise still answer: its image covers pixel (20, 100), which the
    // last check expects to be empty.
    c->gameObject()->setActive(false);
    GameObject* board = GameObject::create("Board", world->transform());
    auto* brt = board->addComponent<RectTransform>();
    // Anchors at opposite corners with no size added stretch the board over the whole 2 by 2
    // canvas.
    brt->setAnchorMin({0, 0});
    brt->setAnchorMax({1, 1});
    brt->setSizeDelta({0, 0});
    board->addComponent<Image>();
    // The view's centre on a 400 by 200 screen is (200, 100), and the board is straight ahead of
    // the camera there.
    EXPECT_EQ(es.raycastAll({200, 100}), (std::vector<GameObject*>{board}));
    EXPECT_TRUE(es.raycastAll({20, 100}).empty());
}

}  // namespace

#include "engine/scene/Resources.h"
#include "engine/ui/Text.h"

namespace {

// The width the glyphs of the frame's text span on screen.
float drawnTextWidth() {
    const RenderList& list = RenderSystem::instance().nullDriver()->record();
    // Started inside out, so the first vertex sets both ends. Without any glyphs the result is
    // about -2e9, which fails the callers' minimum width check.
    float lo = 1e9f, hi = -1e9f;
    for (const DrawItem& d : list.draws()) {
        if (d.kind != DrawKind::Glyphs2D) continue;
        for (uint32_t v = d.firstVertex; v < d.firstVertex + d.vertexCount; ++v) {
            lo = std::min(lo, list.vertices()[v].position.x);
            hi = std::max(hi, list.vertices()[v].position.x);
        }
    }
    return hi - lo;
}

TEST_F(UiDrawTest, TextFollowsTheCanvasScale) {
    Resources::setRootFolder(KART_BUILD_DIR);
    Canvas* c = canvas("C", 0);
    auto* scaler = c->gameObject()->addComponent<CanvasScaler>();
    Image* holder = image("Label", c->transform(), {10, 10, 150, 40}, Color::clear());
    auto* t = holder->gameObject()->addComponent<Text>();
    t->setText("Scaled");
    t->setFontSize(16);
    frame();
    const float w1 = drawnTextWidth();
    ASSERT_GT(w1, 10.0f);
    scaler->setScaleFactor(2.0f);
    frame();
    // The canvas scale has to reach the glyphs themselves: a text 60 pixels wide before must now
    // be between 114 and 126.
    EXPECT_NEAR(drawnTextWidth(), 2.0f * w1, 0.1f * w1);
    EXPECT_EQ(t->drawnSize(), 16);  // in canvas units
}

}  // namespace

namespace {

// The UI vertices of each pass of the frame drawn: the pass's camera (none: the 2D pass) and
// the positions of its quads and glyphs.
struct PassUi {
    const Camera* camera;
    bool is2D;
    std::vector<Vector3> points;
};
// A pass without UI is kept with an empty list, so an index here is also the index of the pass in
// the frame. The points are copied out and stay valid when another frame is recorded.
std::vector<PassUi> uiByPass() {
    std::vector<PassUi> out;
    const RenderList& list = RenderSystem::instance().nullDriver()->record();
    for (const RenderPass& pass : list.passes()) {
        PassUi p{pass.camera, pass.is2D, {}};
        for (const DrawItem& d : list.draws(pass)) {
            if (d.kind != DrawKind::Quad2D && d.kind != DrawKind::Glyphs2D) continue;
            for (uint32_t v = d.firstVertex; v < d.firstVertex + d.vertexCount; ++v) p.points.push_back(list.vertices()[v].position);
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Projects each point to pixels, drops its depth, and takes the smallest box around the results.
// It expects at least one point, since the box starts out inside out.
Rect screenBox(const Camera& cam, const std::vector<Vector3>& points) {
    Vector2 lo(1e9f), hi(-1e9f);
    for (const Vector3& p : points) {
        const Vector2 s(cam.worldToScreenPoint(p));
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST_F(UiDrawTest, CameraCanvasIsDrawnByItsCameraInItsPlaneAndFollowsIt) {
    GameObject* camGo = GameObject::create("Cam");
    camGo->transform()->setPosition({0, 0, -10});
    auto* cam = camGo->addComponent<Camera>();
    Canvas* c = cameraCanvas(cam, 5);
    image("Left", c->transform(), {0, 0, 100, 200}, Color::red());  // the screen's left quarter
    Canvas* overlay = canvas("Overlay", 0);
    image("Dot", overlay->transform(), {0, 0, 4, 4}, Color::blue());
    frame();
    auto passes = uiByPass();
    // One pass for the camera with its canvas in it, and one 2D pass for the overlay. Both
    // canvases have sorting order 0, so the render mode is what separates them.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].camera, cam);
    EXPECT_FALSE(passes[0].is2D);
    ASSERT_EQ(passes[0].points.size(), 6u);
    for (const Vector3& p : passes[0].points) EXPECT_NEAR(p.z, -5.0f, 1e-3f);  // in the plane 5 in front
    Rect box = screenBox(*cam, passes[0].points);
    EXPECT_NEAR(box.x, 0, 0.05);
    EXPECT_NEAR(box.width, 100, 0.05);
    EXPECT_NEAR(box.height, 200, 0.05);
    // The overlay after the camera, in screen pixels.
    EXPECT_TRUE(passes[1].is2D);
    EXPECT_EQ(passes[1].points.size(), 6u);

    // The camera turns and moves: the canvas goes with it, turned in the world, the same on screen.
    camGo->transform()->setPosition({3, 1, -20});
    camGo->transform()->setRotation(eulerToQuaternion({0, 40, 25}));
    frame();
    // The earlier result holds copies from the frame before the move, so it has to be gathered
    // again.
    passes = uiByPass();
    ASSERT_EQ(passes[0].camera, cam);
    ASSERT_EQ(passes[0].points.size(), 6u);
    const Vector3 forward = camGo->transform()->forward();
    // The turned plane has no single z any more. The offset from the camera measured along its
    // forward direction is still 5 at each corner.
    for (const Vector3& p : passes[0].points) EXPECT_NEAR(glm::dot(p - camGo->transform()->position(), forward), 5.0f, 1e-3f);
    box = screenBox(*cam, passes[0].points);
    EXPECT_NEAR(box.x, 0, 0.05);
    EXPECT_NEAR(box.width, 100, 0.05);
    // The overlay's dot covers only the 4 pixels nearest the corner, so the one object hit here is
    // the camera canvas's image.
    EXPECT_EQ(EventSystem::instance().raycastAll({50, 100}).size(), 1u);  // hit where it is drawn
}

TEST_F(UiDrawTest, WorldCanvasIsDrawnByTheCamerasWhoseMaskHasItsLayerTurnedAndClipped) {
    auto camera = [](const char* name, float depth, LayerMask mask) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition({0, 0, -10});
        auto* cam = go->addComponent<Camera>();
        cam->depth = depth;
        cam->cullingMask = mask;
        return cam;
    };
    Camera* sees = camera("Sees", 0, LayerMask::everything());
    // This mask holds layer 0 alone and the canvas is put on layer 5 below. The camera still gets
    // its pass, only without UI in it.
    Camera* blind = camera("Blind", 1, LayerMask::of({0}));
    // Blind draws second because of its depth of 1, and clearing only the depth keeps the colours
    // the first camera drew.
    blind->clearFlags = CameraClearFlags::Depth;
    Canvas* world = canvas("World", 0);
    world->setRenderMode(Canvas::RenderMode::WorldSpace);
    world->gameObject()->setLayer(5);
    world->rectTransform()->setSizeDelta({200, 100});
    world->transform()->setLocalScale({0.01f, 0.01f, 0.01f});  // a 2×1 board
    world->transform()->setRotation(eulerToQuaternion({0, 60, 0}));
    Image* panel = image("Panel", world->transform(), {-100, -50, 200, 100}, Color::white());
    // image() anchors to the lower left. Here the panel is moved to the canvas's centre anchor and
    // shifted by (-100, -50), so it covers -100 to 100 and -50 to 50 in canvas units, the whole
    // board.
    panel->rectTransform()->setAnchorMin({0.5f, 0.5f});
    panel->rectTransform()->setAnchorMax({0.5f, 0.5f});
    panel->rectTransform()->setAnchoredPosition({-100, -50});
    panel->gameObject()->addComponent<RectMask>();
    Image* wide = image("Wide", panel->transform(), {-50, 25, 300, 50}, Color::green());  // sticks out on both sides
    frame();
    const auto passes = uiByPass();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].camera, sees);
    EXPECT_EQ(passes[1].camera, blind);
    EXPECT_TRUE(passes[1].points.empty());
    // Six vertices for the panel and six for the wide image, so cutting the wide one to the mask
    // still leaves a single quad.
    ASSERT_EQ(passes[0].points.size(), 12u);
    // Turned with the canvas: the points leave the z = 0 plane, and stay on the canvas's plane.
    const Matrix4 toCanvas = glm::inverse(world->transform()->localToWorldMatrix());
    // Points are taken back through the inverse of the canvas's matrix. In its own units an
    // undistorted canvas is flat, so z must be 0 there however it is turned in the world.
    float zSpread = 0.0f;
    for (const Vector3& p : passes[0].points) {
        zSpread = std::max(zSpread, std::fabs(p.z));
        EXPECT_NEAR((toCanvas * Vector4(p, 1.0f)).z, 0.0f, 1e-3f);
    }
    // The board reaches 1 unit to either side of its centre. Turned by 60 degrees, its ends move
    // about 0.87 out of the z = 0 plane.
    EXPECT_GT(zSpread, 0.5f);
    // The wide image cut by the panel's mask, in the canvas's units.
    for (size_t i = 6; i < 12; ++i) {
        const Vector3 local(toCanvas * Vector4(passes[0].points[i], 1.0f));
        // Uncut, the image would run from -150 to 150 here. The vertices themselves are moved in
        // to the mask's edge, since these are the recorded positions and no clip rectangle is
        // applied to them.
        EXPECT_GE(local.x, -100.01f);
        EXPECT_LE(local.x, 100.01f);
        EXPECT_GE(local.y, -25.01f);  // 25..75 from the panel's bottom, the panel's centre at 50
        EXPECT_LE(local.y, 25.01f);
    }
    (void)wide;
}

TEST_F(UiDrawTest, TextOnACameraCanvasSpansOnScreenWhatItSpansOnAnOverlay) {
    Resources::setRootFolder(KART_BUILD_DIR);
    auto label = [&](Canvas* c) {
        Image* holder = image("Label", c->transform(), {10, 10, 300, 40}, Color::clear());
        auto* t = holder->gameObject()->addComponent<Text>();
        t->setText("Lap 2 of 3");
        t->setFontSize(20);
    };
    Canvas* overlay = canvas("Overlay", 0);
    overlay->gameObject()->addComponent<CanvasScaler>()->setScaleFactor(1.5f);
    label(overlay);
    frame();
    const float onOverlay = drawnTextWidth();
    ASSERT_GT(onOverlay, 50.0f);
    // Switched off so that its glyphs do not mix with those of the second frame, where each glyph
    // draw is expected in the camera's pass.
    overlay->gameObject()->setActive(false);

    GameObject* camGo = GameObject::create("Cam");
    camGo->transform()->setRotation(eulerToQuaternion({0, 0, 30}));  // turned: the glyphs turn with it
    auto* cam = camGo->addComponent<Camera>();
    Canvas* c = cameraCanvas(cam, 8);
    c->gameObject()->addComponent<CanvasScaler>()->setScaleFactor(1.5f);
    label(c);
    frame();
    // drawnTextWidth() cannot be used this time: these vertices are in world units and turned by
    // 30 degrees, so their spread along world x is not the text's width.
    const RenderList& list = RenderSystem::instance().nullDriver()->record();
    std::vector<Vector3> glyphs;
    for (const RenderPass& pass : list.passes())
        for (const DrawItem& d : list.draws(pass))
            if (d.kind == DrawKind::Glyphs2D) {
                EXPECT_EQ(pass.camera, cam);
                for (uint32_t v = d.firstVertex; v < d.firstVertex + d.vertexCount; ++v) glyphs.push_back(list.vertices()[v].position);
            }
    // Without this check an empty list would only show up further down as a meaningless width.
    ASSERT_FALSE(glyphs.empty());
    // Measured along the canvas's own x axis, in screen pixels.
    const Matrix4 toCanvas = glm::inverse(c->transform()->localToWorldMatrix());
    float lo = 1e9f, hi = -1e9f;
    for (const Vector3& p : glyphs) {
        const float x = (toCanvas * Vector4(p, 1.0f)).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // The spread is in canvas units, and the scale factor turns it into pixels: 100 units at 1.5
    // are 150 pixels. It may differ from the overlay's width by 3 percent.
    EXPECT_NEAR((hi - lo) * c->scaleFactor(), onOverlay, 0.03f * onOverlay);
}

}  // namespace
