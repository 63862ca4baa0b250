// The render walk on the null driver: passes and their order, culling, sorting, materials,
// lines, the 2D pass and capture.
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

#include "tests/support/EngineTest.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace render_tests {

using namespace engine;

// Builds small scenes, runs a frame, and compares what the null driver recorded with what the
// scene should give. The helpers make cameras and cubes, and render() steps one frame and hands
// back the driver's own record by reference. From that list the tests read the passes in drawing
// order, then each pass's draw items, then the vertices an item points at. Later frames record
// into the same storage, so a test reads what it needs from a list before it renders again.
class RenderListTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::setRootFolder(KART_BUILD_DIR);
    }
    Camera* camera(const char* name, float depth = 0.0f, CameraRenderType type = CameraRenderType::Base) {
        auto* c = GameObject::create(name)->addComponent<Camera>();
        c->depth = depth;
        c->renderType = type;
        return c;
    }
    // All cubes share the fixture's one mesh, but each gets a new Lit material, so making one cube
    // transparent leaves the others opaque.
    MeshRenderer* cube(const Vector3& at, int32_t layer = 0, bool transparent = false) {
        auto* go = GameObject::create("Cube");
        go->transform()->setPosition(at);
        go->setLayer(layer);
        auto* r = go->addComponent<MeshRenderer>();
        r->mesh = mesh;
        auto mat = std::make_shared<Material>(Shader::find("Lit"));
        if (transparent) mat->blendMode = BlendMode::Alpha;
        r->setSharedMaterial(mat);
        return r;
    }
    const RenderList& render() {
        frame();
        return RenderSystem::instance().nullDriver()->record();
    }
    // The 2D pass is written as -1 in place of a camera id, so its position among the camera
    // passes can be checked in the same comparison.
    std::vector<int32_t> passCameras(const RenderList& list) {
        std::vector<int32_t> out;
        for (const RenderPass& p : list.passes()) out.push_back(p.is2D ? -1 : p.cameraId);
        return out;
    }
    std::shared_ptr<Mesh> mesh = Mesh::cube();
};

TEST_F(RenderListTest, BaseCamerasDrawByDepthEachFollowedByItsStack) {
    // Created against the depth order (5 before -1), so drawing in creation order would fail the
    // comparison below.
    Camera* late = camera("Late", 5);
    Camera* early = camera("Early", -1);
    Camera* hud = camera("Hud", 0, CameraRenderType::Overlay);
    Camera* ui = camera("Ui", 0, CameraRenderType::Overlay);
    Camera* stray = camera("Stray", 0, CameraRenderType::Overlay);
    early->addOverlayLast(ui);
    early->addOverlayFirst(hud);  // hud before ui
    (void)stray;                  // in no stack: draws nothing
    const RenderList& list = render();
    EXPECT_EQ(passCameras(list), (std::vector<int32_t>{early->instanceId(), hud->instanceId(), ui->instanceId(), late->instanceId()}));
    // Only the base camera clears the colour. If hud cleared it too, it would wipe what early had
    // just drawn beneath it.
    EXPECT_EQ(list.passes()[0].clear, CameraClearFlags::Color);
    EXPECT_EQ(list.passes()[1].clear, CameraClearFlags::Depth) << "overlays clear the depth only";
    EXPECT_TRUE(list.passes()[1].overlay);

    // Re-adding moves; removing takes out; a destroyed overlay is skipped.
    early->addOverlayLast(hud);
    // hud was already in the stack, so adding it last must leave it there once: four passes, not
    // five, with ui now ahead of it.
    EXPECT_EQ(passCameras(render()), (std::vector<int32_t>{early->instanceId(), ui->instanceId(), hud->instanceId(), late->instanceId()}));
    early->removeOverlay(ui);
    // hud is destroyed without being taken out of the stack first, and the next frame has to cope
    // with that. ui is still alive but now belongs to no stack, so like stray it gets no pass,
    // which leaves the two base cameras.
    destroyImmediate(hud->gameObject());
    EXPECT_EQ(passCameras(render()), (std::vector<int32_t>{early->instanceId(), late->instanceId()}));
    EXPECT_FALSE(early->stackContains(ui));
}

TEST_F(RenderListTest, AnOverlayDrawsIntoItsBasesTargetAndAReleasedTargetIsMadeAgain) {
    Camera* base = camera("Base");
    auto target = std::make_shared<RenderTexture>(256, 128);
    base->setTargetTexture(target);
    Camera* overlay = camera("Overlay", 0, CameraRenderType::Overlay);
    base->addOverlayLast(overlay);
    const RenderList& list = render();
    // An assertion that ends the test, because the loop below would pass without checking anything
    // if the list were empty.
    ASSERT_EQ(list.passes().size(), 2u);
    for (const RenderPass& p : list.passes()) {
        // The target was set on the base camera only. The overlay has to take both the texture and
        // the full 256 by 128 viewport from it.
        EXPECT_EQ(p.target, target.get());
        EXPECT_EQ(p.viewport, (RectInt{0, 0, 256, 128}));
    }
    EXPECT_TRUE(target->isCreated());
    target->release();
    EXPECT_FALSE(target->isCreated());
    render();
    EXPECT_TRUE(target->isCreated()) << "drawing into it makes it again";
}

TEST_F(RenderListTest, ACameraThatCannotDrawIsLeftOut) {
    Camera* fading = camera("Fading");
    // With the far plane at 0 there is no depth range to project, so the camera gets no pass at
    // all for that frame, while the other camera still draws.
    fading->farClipPlane = 0.0f;  // a far plane faded in from 0
    Camera* ok = camera("Ok", 1);
    EXPECT_EQ(passCameras(render()), (std::vector<int32_t>{ok->instanceId()}));
    fading->farClipPlane = 20.0f;
    // Nothing but the far plane changed, so being left out is decided afresh each frame. fading
    // returns to its place by depth, 0 before 1.
    EXPECT_EQ(passCameras(render()), (std::vector<int32_t>{fading->instanceId(), ok->instanceId()}));
}

TEST_F(RenderListTest, TheCullingMaskPicksTheLayersACameraDraws) {
    Camera* main = camera("Main");
    Camera* hud = camera("Hud", 0, CameraRenderType::Overlay);
    main->addOverlayLast(hud);
    // Clears bit 16 alone and leaves the other layers as they were, so the main camera still draws
    // layer 0.
    main->cullingMask.value &= ~(1u << 16);
    hud->cullingMask = LayerMask::of({16});
    // Both cubes stand at the same point, in view of both cameras, so the layer alone decides
    // which camera draws which cube.
    MeshRenderer* world = cube({0, 0, 5}, 0);
    MeshRenderer* tag = cube({0, 0, 5}, 16);
    const RenderList& list = render();
    ASSERT_EQ(list.passes().size(), 2u);
    auto objects = [&](const RenderPass& p) {
        std::vector<const Object*> out;
        for (const DrawItem& d : list.draws(p)) out.push_back(d.object);
        return out;
    };
    EXPECT_EQ(objects(list.passes()[0]), (std::vector<const Object*>{world}));
    EXPECT_EQ(objects(list.passes()[1]), (std::vector<const Object*>{tag}));
}

TEST_F(RenderListTest, OpaqueFrontToBackThenTransparentBySortingOrderAndBackToFront) {
    camera("Main");
    // far is created before near, so the expected near, far order has to come from sorting by
    // distance. The two glass cubes are created in the order they should be drawn.
    MeshRenderer* far = cube({0, 0, 30});
    MeshRenderer* near = cube({0, 0, 5});
    MeshRenderer* glassFar = cube({0, 0, 20}, 0, true);
    MeshRenderer* glassNear = cube({0, 0, 8}, 0, true);
    auto* spriteGo = GameObject::create("Sprite");
    // The sprite is the farthest object at 40 and the text the nearest at 1. Back to front alone
    // would draw the sprite first and the text last, so their sorting orders, 3 and 2, have to
    // outrank distance.
    spriteGo->transform()->setPosition({0, 0, 40});
    auto* sprite = spriteGo->addComponent<SpriteRenderer>();
    sprite->sprite = std::make_shared<Sprite>("S", "", RectInt{0, 0, 10, 10});
    sprite->sortingOrder = 3;
    auto* textGo = GameObject::create("Text");
    textGo->transform()->setPosition({0, 0, 1});
    auto* text = textGo->addComponent<TextMesh>();
    text->setText("P1");
    text->sortingOrder = 2;
    const RenderList& list = render();
    std::vector<const Object*> order;
    for (const DrawItem& d : list.draws()) order.push_back(d.object);
    // The glass shares order 0: back to front. The far sprite's higher order puts it after the
    // near text.
    EXPECT_EQ(order, (std::vector<const Object*>{near, far, glassFar, glassNear, text, sprite}));
    // Two opaque cubes take places 0 and 1 and two glass cubes 2 and 3, which puts the text at 4.
    const DrawItem& textDraw = list.draws()[4];
    EXPECT_EQ(textDraw.kind, DrawKind::Text3D);
    EXPECT_EQ(textDraw.text, "P1");
    EXPECT_NE(textDraw.glyphPage, nullptr);
}

TEST_F(RenderListTest, TextMeshBoundsFollowTheCharacterSizeAndTheAnchor) {
    auto* text = GameObject::create("Label")->addComponent<TextMesh>();
    text->setText("Rank 1");
    text->anchor = text::TextAlignment::MiddleCenter;
    // No frame runs in this test, and characterSize and anchor are plain fields, so bounds() has
    // to work from their present values each time it is asked.
    const Bounds centred = text->bounds();
    EXPECT_GT(centred.size.x, 0.0f);
    // The label's object is at the origin, so a centre of zero means the text is centred on its
    // object.
    EXPECT_NEAR(centred.center.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centred.center.y, 0.0f, 1e-4f);
    text->characterSize = 2.0f;
    EXPECT_NEAR(text->bounds().size.x, centred.size.x * 2.0f, 1e-3f);
    text->anchor = text::TextAlignment::UpperLeft;
    const Bounds upperLeft = text->bounds();
    // Y points up: text hung from its upper left corner reaches right and down from the object, so
    // its smallest x and its largest y are both 0.
    EXPECT_NEAR(upperLeft.min().x, 0.0f, 1e-4f) << "the object is at the text's top left";
    EXPECT_NEAR(upperLeft.max().y, 0.0f, 1e-4f);
}

TEST_F(RenderListTest, ARendererDrawsWithItsOwnCopyOrTheSharedMaterial) {
    camera("Main");
    MeshRenderer* a = cube({0, 0, 5});
    MeshRenderer* b = cube({0, 0, 6});
    auto shared = std::make_shared<Material>(Shader::find("Lit"));
    shared->setColor("_BaseColor", Color::red());
    a->setSharedMaterial(shared);
    b->setSharedMaterial(shared);
    // material() gives the renderer a copy of its own and draws with that from then on. Colouring
    // the copy blue must leave the shared material red, since renderer a still draws with it.
    Material* own = b->material();
    own->setColor("_BaseColor", Color::blue());
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(b->material(), own) << "the copy is made once";
    EXPECT_EQ(shared->color(), Color::red());
    const RenderList& list = render();
    ASSERT_EQ(list.draws().size(), 2u);
    // a is at distance 5 and b at 6, and opaque draws go front to back, so a is item 0 and b item
    // 1.
    EXPECT_EQ(list.draws()[0].material, shared.get());
    EXPECT_EQ(list.draws()[0].color, Color::red());
    EXPECT_EQ(list.draws()[1].material, own);
    EXPECT_EQ(list.draws()[1].color, Color::blue());
}

TEST_F(RenderListTest, KeywordsSwitchPerMaterialAndARenderersCopyStartsWithTheSharedOnes) {
    MeshRenderer* r = cube({0, 0, 5});
    auto shared = std::make_shared<Material>(Shader::find("Lit"));
    EXPECT_FALSE(shared->isKeywordEnabled("_EMISSION"));
    shared->enableKeyword("_EMISSION");
    // Enabling is not counted: the copy made below inherits the keyword, and a single disable
    // turns it off.
    shared->enableKeyword("_EMISSION");
    EXPECT_TRUE(shared->isKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(shared->hasProperty("_EMISSION")) << "a keyword is no property";
    r->setSharedMaterial(shared);
    Material* own = r->material();
    EXPECT_TRUE(own->isKeywordEnabled("_EMISSION"));
    // The version has to rise when a keyword changes, so that a holder of the older number can
    // tell the material is different.
    const uint64_t version = own->version();
    own->disableKeyword("_EMISSION");
    EXPECT_GT(own->version(), version);
    EXPECT_FALSE(own->isKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(shared->isKeywordEnabled("_EMISSION")) << "the shared material keeps its own";
    own->disableKeyword("_NEVER_SET");
    EXPECT_FALSE(own->isKeywordEnabled("_NEVER_SET"));
}

TEST_F(RenderListTest, LinesDrawThroughTheirPointsInTheirSpaceAndLoop) {
    camera("Main");
    struct Case {
        const char* name;
        int points;
        bool loop, world;
        uint32_t drawnPoints;
    };
    // A loop goes back to its first point, so 4 points are drawn as 5. A single point has no
    // segment to draw and gives no item at all, not an empty one.
    const Case cases[] = {
        {"open", 4, false, true, 4}, {"loop", 4, true, true, 5}, {"local", 3, false, false, 3}, {"one point", 1, false, true, 0}};
    for (const Case& c : cases) {
        auto* go = GameObject::create(c.name);
        go->transform()->setPosition({10, 0, 0});
        auto* line = go->addComponent<LineRenderer>();
        line->setPositionCount(c.points);
        for (int i = 0; i < c.points; ++i) line->setPosition(i, {float(i), 0, 5});
        line->loop = c.loop;
        line->useWorldSpace = c.world;
        const RenderList& list = render();
        if (c.drawnPoints == 0) {
            EXPECT_TRUE(list.draws().empty()) << c.name;
        } else {
            ASSERT_EQ(list.draws().size(), 1u) << c.name;
            const DrawItem& d = list.draws()[0];
            EXPECT_EQ(d.kind, DrawKind::Line);
            EXPECT_EQ(d.pointCount, c.drawnPoints) << c.name;
            // Each segment between two points is two triangles, or 6 vertices: 4 drawn points give
            // 18, the loop's 5 give 24, and the local line's 3 give 12.
            EXPECT_EQ(d.vertexCount, (c.drawnPoints - 1) * 6) << c.name;
            const float x = list.vertices()[d.firstVertex].position.x;
            // Point 0 is at x = 0 and the object at x = 10. A world space line ignores the object
            // and starts near 0, while a local one is moved with it and starts near 10.
            EXPECT_NEAR(x, c.world ? 0.0f : 10.0f, 0.1f) << c.name << ": the first point in its space";
        }
        // Removed at once, not at the end of a frame, so the next case finds only its own line in
        // the list.
        destroyImmediate(go);
    }
}

TEST_F(RenderListTest, ARefusedMeshIsNotDrawnAndIsReportedOnce) {
    camera("Main");
    MeshRenderer* r = cube({0, 0, 5});
    auto bad = std::make_shared<Mesh>("Bad");
    bad->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Three vertices allow the indices 0 to 2, so index 3 points past the end and the whole mesh
    // is refused.
    bad->setTriangles({0, 1, 3});
    r->mesh = bad;
    EXPECT_TRUE(render().draws().empty());
    // A second frame meets the same bad mesh. The error count must stay at 1, or a broken mesh
    // would fill the log at one line per frame.
    render();
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    EXPECT_NE(logsOf(LogType::Error).front().find("vertex 3 of 3"), std::string::npos);
}

TEST_F(RenderListTest, The2DPassComesLastInSubmittedOrderOrWithItsCamera) {
    Camera* main = camera("Main");
    Camera* other = camera("Other", 3);
    auto tex = std::make_shared<Texture>(4, 4);
    Canvas2D& c2d = Canvas2D::instance();
    c2d.addQuad({0, 0, 10, 10}, Color::white(), tex.get());
    c2d.addQuad({10, 0, 10, 10}, Color::white(), tex.get());  // same batch
    // No texture and a clip rectangle: this quad cannot join the batch before it and starts a
    // second draw.
    c2d.addQuad({0, 0, 5, 5}, Color::red(), nullptr, {0, 0, 1, 1}, Rect{0, 0, 100, 100});
    const RenderList& list = render();
    ASSERT_EQ(list.passes().size(), 3u);
    const RenderPass& pass = list.passes()[2];
    EXPECT_TRUE(pass.is2D);
    auto draws = list.draws(pass);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, tex.get());
    // Two quads of 6 vertices each, merged into one draw because they follow each other with the
    // same texture and no clip.
    EXPECT_EQ(draws[0].vertexCount, 12u);
    EXPECT_TRUE(draws[1].hasClip);
    EXPECT_EQ(draws[1].clip, (Rect{0, 0, 100, 100}));
    // Nothing was submitted since the last frame, so the 2D pass disappears and only the two
    // camera passes remain.
    EXPECT_TRUE(render().passes().size() == 2u) << "submissions are for one frame";

    c2d.setCamera(main);
    c2d.addQuad({0, 0, 10, 10}, Color::white());
    // Tied to main, the 2D pass now comes straight after it and before the camera of depth 3,
    // where without a camera it came after both.
    EXPECT_EQ(passCameras(render()), (std::vector<int32_t>{main->instanceId(), -1, other->instanceId()}));
}

TEST_F(RenderListTest, AWarmFrameReusesTheListsStorage) {
    camera("Main");
    for (int i = 0; i < 10; ++i) cube({float(i), 0, 5});
    render();
    // The render above lets the list grow to hold the ten cubes. The address is taken from the
    // second frame and compared with the third, so an unchanged scene must not allocate the list
    // anew.
    const DrawItem* first = render().draws().data();
    EXPECT_EQ(render().draws().data(), first);
}

TEST_F(RenderListTest, TheNullCaptureIsTheClearColourAndAFailedWriteLeavesNoFile) {
    Camera* main = camera("Main");
    main->backgroundColor = Color(1, 0, 0, 1);
    Screen::setSize(64, 32);
    render();
    auto shot = ScreenCapture::captureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->format(), TextureFormat::RGB24);
    EXPECT_EQ(shot->width(), 64);
    EXPECT_EQ(shot->getPixel(10, 10), Color(1, 0, 0, 1));
    // The process id in the name keeps test runs at the same time out of each other's folder,
    // which matters because the files in it are counted below.
    const auto dir = std::filesystem::temp_directory_path() / ("kart-capture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ScreenCapture::captureScreenshot(dir / "shot.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
    // The folder in this path does not exist. The capture has to report failure and not create it.
    EXPECT_FALSE(ScreenCapture::captureScreenshot(dir / "missing-folder" / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder" / "shot.png"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    // Only shot.png from the first capture may be there. A partly written file left by either
    // capture would make the count 2 or more.
    EXPECT_EQ(files, 1) << "no temporary file is left";
    // A capture that fails (a screen without pixels) removes an older picture at its path.
    Screen::setSize(0, 0);
    render();
    // Returning false is not enough: the picture from the earlier capture must go too, or a caller
    // looking only at the path would take it for the new one.
    EXPECT_FALSE(ScreenCapture::captureScreenshot(dir / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(GraphicsInfo::shaderLevel(), 50);
    // The level is read from the driver each time it is asked for, so a change there shows at once
    // without a new frame.
    RenderSystem::instance().nullDriver()->setShaderLevel(35);
    EXPECT_EQ(GraphicsInfo::shaderLevel(), 35);
}

}  // namespace render_tests
