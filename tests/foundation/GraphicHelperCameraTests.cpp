// Cameras, picking, the pointer over the UI, the main camera's overlay stack and culling mask,
// screenshots and file names, and the low-quality switch.
#include "foundation/FileHelper.h"
#include "foundation/GraphicHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderDriver.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using engine::Vector3;
using KorvaneHelper::FileHelper;
using KorvaneHelper::GraphicHelper;
namespace fs = std::filesystem;

namespace {

// These tests call GraphicHelper's static functions on small scenes built in code, then check the
// returned value, the changed engine state and the logged messages. The picking and UI fixtures
// set the screen size and place objects in SetUp; scripted input then moves the pointer, and a
// frame runs before the helper is asked. The screenshot fixture points the data folders at a
// temporary directory and runs captures as routines on a Host component. Static settings such as
// those folders and the device API level outlive a test, so the fixtures that change them put them
// back in TearDown.
class Host : public engine::Component {};

// The helper's main camera is found by the "MainCamera" tag, so passing main is what makes
// overlay, screenshot and quality calls act on this camera.
engine::Camera* makeCamera(const char* name, bool main = false) {
    engine::GameObject* go = engine::GameObject::create(name);
    if (main) go->setTag("MainCamera");
    return go->addComponent<engine::Camera>();
}

// The position is the box's centre, so a ray hits the face half a size earlier: a default box at z
// 10 is met at z 9.5.
engine::BoxCollider* box(const char* name, const Vector3& at, const Vector3& size = Vector3(1.0f)) {
    engine::GameObject* go = engine::GameObject::create(name);
    go->transform()->setPosition(at);
    auto* b = go->addComponent<engine::BoxCollider>();
    b->setSize(size);
    return b;
}

// ---------------------------------------------------------------- views

using CameraTest = FoundationTest;

TEST_F(CameraTest, IsInCameraIsStrictlyInsideTheViewAndInFront) {
    // A square screen gives aspect 1, so orthographicSize 5 shows x and y from -5 to 5. At x =
    // -4.99 the viewport position is 0.01 / 10 = 0.001, just inside; at x = -5 it is 0 and counts
    // as outside.
    engine::Screen::setSize(720, 720);
    engine::Camera* ortho = makeCamera("Ortho");
    ortho->orthographic = true;
    ortho->orthographicSize = 5.0f;
    engine::GameObject* obj = engine::GameObject::create("Thing");
    struct Case {
        Vector3 at;
        bool in;
    };
    const Case cases[] = {
        {{0, 0, 10}, true},   {{-5, 0, 10}, false} /* viewport x = 0 */, {{-4.99f, 0, 10}, true},
        {{5, 0, 10}, false},  {{0, 5, 10}, false},  {{0, 0, -10}, false} /* behind */,
    };
    for (const Case& c : cases) {
        obj->transform()->setPosition(c.at);
        EXPECT_EQ(GraphicHelper::isInCamera(ortho, obj), c.in) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
    engine::Camera* perspective = makeCamera("Perspective");
    obj->transform()->setPosition({0, 0, 10});
    EXPECT_TRUE(GraphicHelper::isInCamera(perspective, obj));
    obj->transform()->setPosition({0, 0, -10});
    EXPECT_FALSE(GraphicHelper::isInCamera(perspective, obj)) << "behind a perspective camera";
    // Each null argument gives false and one error of its own. The list below is compared whole,
    // so it also proves that none of the earlier calls, with objects outside the view or behind,
    // logged an error.
    EXPECT_FALSE(GraphicHelper::isInCamera(nullptr, obj));
    EXPECT_FALSE(GraphicHelper::isInCamera(perspective, nullptr));
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"camera is null", "obj is null"}));
}

// The horizontal angle is 2 * atan(tan(vertical / 2) * aspect), not the vertical angle times the
// aspect. For 60 degrees and 16:9, tan(30) = 0.5774, times 1.7778 is 1.0264, whose arctangent is
// 45.746, giving 91.49 degrees.
TEST_F(CameraTest, HorizontalFieldOfViewFollowsTheAspect) {
    engine::Camera* camera = makeCamera("Camera");
    camera->fieldOfView = 60.0f;
    struct Case {
        float aspect;
        float degrees;
    };
    const Case cases[] = {{1.0f, 60.0f}, {16.0f / 9.0f, 91.4928f}, {2.0f, 98.2132f}, {0.5f, 32.2042f}};
    for (const Case& c : cases) {
        camera->setAspect(c.aspect);
        EXPECT_NEAR(GraphicHelper::getHorizontalFov(camera), c.degrees, 1e-3f) << c.aspect;
    }
    EXPECT_EQ(GraphicHelper::getHorizontalFov(nullptr), 0.0f);
}

TEST_F(CameraTest, TheOverlayStackTakesCamerasFirstOrLastAndGivesThemUp) {
    engine::Camera* main = makeCamera("Main", true);
    engine::Camera* a = makeCamera("A");
    engine::Camera* b = makeCamera("B");
    engine::Camera* c = makeCamera("C");
    GraphicHelper::addOverlayCameraToStack(a);
    GraphicHelper::addOverlayCameraToStack(b);
    // The optional true puts the camera first in the stack; without it the camera goes to the end.
    GraphicHelper::addOverlayCameraToStack(c, true);
    EXPECT_EQ(main->cameraStack(), (std::vector<engine::Camera*>{c, a, b}));
    GraphicHelper::removeOverlayCameraToStack(a);
    EXPECT_EQ(main->cameraStack(), (std::vector<engine::Camera*>{c, b}));
    // Adding a camera that is already in the stack moves it and makes no second entry: {c, b}
    // becomes {b, c}, still two long.
    GraphicHelper::addOverlayCameraToStack(b, true);
    EXPECT_EQ(main->cameraStack(), (std::vector<engine::Camera*>{b, c}));
    EXPECT_TRUE(logsOf(LogType::Error).empty());

    // Without the tag no main camera is found, although the object and its stack still exist. The
    // call must then log one error and leave the old stack untouched.
    main->gameObject()->setTag("Untagged");
    GraphicHelper::addOverlayCameraToStack(a);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"mainCamera is null"}));
    EXPECT_EQ(main->cameraStack(), (std::vector<engine::Camera*>{b, c}));
}

TEST_F(CameraTest, CullingMaskOperationsSetClearAndFlipTheNamedLayer) {
    engine::Camera* camera = makeCamera("Camera");
    // Starting from an empty mask lets every later value be read as exactly the bits the rows have
    // set so far.
    camera->cullingMask = engine::LayerMask{0};
    using Op = void (*)(engine::Camera*, std::string_view);
    struct Case {
        Op op;
        const char* layer;
        uint32_t mask;
    };
    const uint32_t water = 1u << 4, ui = 1u << 5;
    // The rows share one camera, so each expected mask builds on the row before and the order
    // matters. Water is 16 and UI is 32: after the toggle of UI the mask is 48, and toggling Water
    // leaves 32. Repeated on and off calls show that setting a set bit or clearing a clear one
    // changes nothing.
    const Case cases[] = {
        {GraphicHelper::turnOnCameraCullingMask, "Water", water},
        {GraphicHelper::turnOnCameraCullingMask, "Water", water},
        {GraphicHelper::toggleCameraCullingMask, "UI", water | ui},
        {GraphicHelper::toggleCameraCullingMask, "Water", ui},
        {GraphicHelper::turnOffCameraCullingMask, "Water", ui},
        {GraphicHelper::turnOffCameraCullingMask, "UI", 0},
        {GraphicHelper::toggleCameraCullingMask, "Default", 1u},
        {GraphicHelper::turnOnCameraCullingMask, "NoSuchLayer", 1u},
        {GraphicHelper::turnOffCameraCullingMask, "NoSuchLayer", 1u},
        {GraphicHelper::toggleCameraCullingMask, "NoSuchLayer", 1u},
    };
    for (const Case& c : cases) {
        c.op(camera, c.layer);
        EXPECT_EQ(camera->cullingMask.value, c.mask) << c.layer;
    }
    // The three NoSuchLayer rows give one warning each. They run while the mask is 1, from
    // Default, so a helper that wrongly touched layer 0 or cleared the mask would be noticed.
    EXPECT_EQ(logsOf(LogType::Warning).size(), 3u) << "an unknown name warns and changes nothing";
}

// ---------------------------------------------------------------- picking

class PickingTest : public FoundationTest {
protected:
    // A camera at the origin looking along +Z; the pointer at the centre of the screen; a box at
    // z 10 (layer 0) and a tagged one behind it at z 20 (layer 3).
    void SetUp() override {
        FoundationTest::SetUp();
        engine::Screen::setSize(640, 480);
        camera = makeCamera("Camera", true);
        near = box("Near", {0, 0, 10});
        far = box("Far", {0, 0, 20});
        // Layer 3 lets a mask leave out the near box, which stays on layer 0; the tag lets a
        // search tell the two apart.
        far->gameObject()->setLayer(3);
        far->gameObject()->setTag("Road");
        // (320, 240) is the middle of the 640 by 480 screen, so the picking ray runs straight
        // along +Z and passes through both boxes.
        engine::ScriptedInput::instance().mouseMove({320, 240});
        frame();
    }
    // Plain pointers to components made through the engine; the fixture never deletes them.
    engine::Camera* camera = nullptr;
    engine::BoxCollider* near = nullptr;
    engine::BoxCollider* far = nullptr;
};

// This overload tests the ray against the given collider alone, so the near box does not hide the
// far one. The hit lies on the far box's front face, 20 - 0.5 = 19.5.
TEST_F(PickingTest, OneColliderIsPickedThroughWhateverIsInFront) {
    Vector3 point(-1.0f);
    ASSERT_TRUE(GraphicHelper::getPickingPoint(camera, far, point));
    EXPECT_NEAR(point.z, 19.5f, 1e-3f);
    EXPECT_NEAR(point.x, 0.0f, 1e-3f);
    EXPECT_TRUE(GraphicHelper::isPicking(camera, near));
    // Near the screen's corner the ray points away from the axis and passes the small box by.
    engine::ScriptedInput::instance().mouseMove({10, 10});
    frame();
    EXPECT_FALSE(GraphicHelper::isPicking(camera, near));
    EXPECT_FALSE(GraphicHelper::isPicking(nullptr, near));
    EXPECT_FALSE(GraphicHelper::isPicking(camera, nullptr));
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"camera is null", "collider is null"}));
}

TEST_F(PickingTest, ALayerMaskAndATagDecideOnTheNearestHit) {
    struct Case {
        engine::LayerMask mask;
        const char* tag;
        std::optional<float> z;
    };
    const Case cases[] = {
        {engine::LayerMask::everything(), "", 9.5f},
        {engine::LayerMask::everything(), "Road", std::nullopt},  // the nearest is not tagged
        {engine::LayerMask::of({3}), "", 19.5f},
        {engine::LayerMask::of({3}), "Road", 19.5f},
        {engine::LayerMask::of({3}), "Grass", std::nullopt},
        {engine::LayerMask::of({7}), "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mask.value) + " " + c.tag);
        Vector3 point(-1.0f);
        const bool hit = GraphicHelper::getPickingPoint(camera, c.mask, c.tag, point);
        // This must stop the test on a mismatch, because the expected z is dereferenced below
        // whenever there was a hit.
        ASSERT_EQ(hit, c.z.has_value());
        if (hit) {
            EXPECT_NEAR(point.z, *c.z, 1e-3f);
        }
    }
}

TEST_F(PickingTest, FindHitPoint2DWalksEveryHitForTheTag) {
    // Twenty untagged boxes before the tagged wall: more hits than one cast buffer holds.
    for (int i = 0; i < 20; ++i) box("Post", {1.0f + i, 0, 0}, Vector3(0.5f));
    // The wall is 1 thick and centred at x 30, so its near face is at 29.5, behind the last post,
    // which is centred at x 20.
    engine::BoxCollider* wall = box("Wall", {30, 0, 0}, {1, 10, 10});
    wall->gameObject()->setTag("Wall");
    struct Result {
        bool hit = false;
        // A start value that no case expects shows whether the callback really passed a point: a
        // miss must deliver (0, 0, 0), not leave -1 in place.
        Vector3 point{-1.0f};
        int calls = 0;
    };
    auto cast = [](const Vector3& origin, const Vector3& direction, float distance, const char* tag) {
        Result r;
        // The callback must run before findHitPoint2D returns, since it writes through a reference
        // to the local r, which is returned right after.
        GraphicHelper::findHitPoint2D(origin, direction, distance, tag, [&r](bool hit, const Vector3& point) {
            r.hit = hit;
            r.point = point;
            ++r.calls;
        });
        return r;
    };
    // The direction's z is dropped: the ray runs in the x-y plane.
    Result r = cast({0, 0, 2}, {1, 0, 5}, 100.0f, "Wall");
    EXPECT_TRUE(r.hit);
    EXPECT_EQ(r.calls, 1);
    EXPECT_NEAR(r.point.x, 29.5f, 1e-3f);
    EXPECT_NEAR(r.point.y, 0.0f, 1e-3f);
    EXPECT_EQ(r.point.z, 2.0f) << "the origin's z";
    // The wall's face at 29.5 lies beyond the distance of 20, so only posts are in reach. A miss
    // still calls back, exactly once.
    r = cast({0, 0, 2}, {1, 0, 0}, 20.0f, "Wall");
    EXPECT_FALSE(r.hit);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.point, Vector3(0.0f));
    r = cast({0, 0, 2}, {1, 0, 0}, 100.0f, "Nothing");
    EXPECT_FALSE(r.hit);
    GraphicHelper::findHitPoint2D({0, 0, 0}, {1, 0, 0}, 100.0f, "Wall", nullptr);  // no callback: nothing to call
}

// ---------------------------------------------------------------- pointer over the UI

class PointerOverUiTest : public FoundationTest {
protected:
    // An image left of the centre and a transparent blocker right of it, on a screen canvas.
    void SetUp() override {
        FoundationTest::SetUp();
        engine::Screen::setSize(1280, 720);
        engine::GameObject* canvasObject = engine::GameObject::create("Canvas");
        canvasObject->addComponent<engine::RectTransform>();
        canvasObject->addComponent<engine::Canvas>();
        // Positions count from the canvas centre, (640, 360) on this screen. The card's middle is
        // therefore pixel (340, 360) and, at 200 by 200, it covers x 240 to 440 and y 260 to 460.
        addImage(canvasObject, "Card", {-300, 0}, engine::Color::white());
        // The blocker has zero alpha but still has to catch the pointer, so the helper's answer
        // may not depend on what is visible.
        addImage(canvasObject, "Blocker", {300, 0}, engine::Color::clear());
        frame();
    }
    static void addImage(engine::GameObject* canvas, const char* name, engine::Vector2 at, engine::Color color) {
        engine::GameObject* go = engine::GameObject::create(name, canvas->transform());
        auto* rt = go->addComponent<engine::RectTransform>();
        rt->setSizeDelta({200, 200});
        rt->setAnchoredPosition(at);
        go->addComponent<engine::Image>()->setColor(color);
    }
    // The question is asked while the finger is still down, after one frame has taken in the
    // touch. The release and two more frames follow, so that the next call can press the same
    // finger 0 afresh.
    bool overWithTouchAt(engine::Vector2 at) {
        auto& s = engine::ScriptedInput::instance();
        s.touchDown(0, at);
        frame();
        const bool over = GraphicHelper::IsPointerOverGameObject();
        s.touchUp(0, at);
        frames(2);
        return over;
    }
};

TEST_F(PointerOverUiTest, ATouchOverAnImageOrABlockerIsOverTheUi) {
    EXPECT_TRUE(overWithTouchAt({340, 360}));    // the image
    EXPECT_TRUE(overWithTouchAt({940, 360}));    // the transparent blocker
    // x 640 is 200 from either image's centre while each reaches only 100 sideways.
    EXPECT_FALSE(overWithTouchAt({640, 360}));   // between them
    EXPECT_FALSE(overWithTouchAt({640, 700}));
}

// No button is pressed here: hovering alone is enough for the mouse to count as over the UI.
TEST_F(PointerOverUiTest, TheMouseOverAnImageIsOverTheUi) {
    auto& s = engine::ScriptedInput::instance();
    s.mouseMove({340, 360});
    frame();
    EXPECT_TRUE(GraphicHelper::IsPointerOverGameObject());
    s.mouseMove({640, 100});
    frame();
    EXPECT_FALSE(GraphicHelper::IsPointerOverGameObject());
}

// ---------------------------------------------------------------- screenshots and files

class FailingCaptureDriver : public engine::NullRenderDriver {
public:
    // A null texture is how the driver reports that no frame could be captured.
    std::shared_ptr<engine::Texture> captureFrame() override { return nullptr; }
};

class ScreenshotTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "kart-screenshot-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, hence the writable string;
        // afterwards pattern holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::create_directories(folder / "data");
        fs::create_directories(folder / "save");
        // Done before a test asks for a path, so that files land in the temporary folder. The
        // setting is static and is undone in TearDown.
        FileHelper::setDataFolders((folder / "data").string(), (folder / "save").string());
        host = engine::GameObject::create("Host")->addComponent<Host>();
    }
    void TearDown() override {
        FileHelper::resetDataFolders();
        // With an error code remove_all reports a failure without throwing, so the base TearDown
        // below still runs.
        std::error_code ec;
        fs::remove_all(folder, ec);
        FoundationTest::TearDown();
    }
    // Runs the capture to the path through one frame; the callback's texture, or none.
    std::optional<std::shared_ptr<engine::Texture>> capture(const std::string& path) {
        // The outer optional separates two outcomes: empty means the callback never ran, while a
        // held null pointer means it ran and was told that the capture failed.
        std::optional<std::shared_ptr<engine::Texture>> got;
        // The callback writes through a reference to the local got, so the routine has to finish
        // within the single frame run below, before this function returns.
        host->startRoutine(GraphicHelper::coCaptureScreenShot(path, [&got](std::shared_ptr<engine::Texture> t) { got = t; }));
        EXPECT_FALSE(got.has_value()) << "waits for the end of the frame";
        frame();
        return got;
    }
    fs::path folder;
    Host* host = nullptr;
};

TEST_F(ScreenshotTest, ACaptureDecodesToTheScreensSize) {
    engine::Screen::setSize(64, 32);
    engine::Camera* camera = makeCamera("Camera", true);
    // Nothing else is in the scene, so the whole picture has the background colour and one sample
    // pixel is enough. Channels of 0 and 1 survive 8-bit storage exactly, which allows the
    // comparison with EXPECT_EQ.
    camera->backgroundColor = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    const std::string path = GraphicHelper::getScreenShotFullPath("shot.png");
    EXPECT_EQ(path, (folder / "save").string() + "/shot.png");
    auto got = capture(path);
    ASSERT_TRUE(got.has_value());
    ASSERT_NE(*got, nullptr);
    EXPECT_EQ((*got)->format(), engine::TextureFormat::RGB24);
    auto decoded = engine::Texture::loadPng(path);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 64);
    EXPECT_EQ(decoded->height(), 32);
    EXPECT_EQ(decoded->getPixel(10, 10), engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(logged(LogType::Info, "Screenshot to: " + path));
}

TEST_F(ScreenshotTest, AFailedCaptureLeavesNoFileAndStillCallsBack) {
    const std::string path = GraphicHelper::getScreenShotFullPath("shot.png");
    // An older file is put at the path first, so the test shows that a failed capture removes it
    // and does not merely skip writing.
    std::ofstream(path) << "an older shot";
    engine::RenderSystem::instance().setDriver(std::make_unique<FailingCaptureDriver>());
    auto got = capture(path);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, nullptr);
    EXPECT_FALSE(fs::exists(path)) << "the share would send whatever file is there";
    EXPECT_FALSE(logsOf(LogType::Error).empty());
    // Passing null drops the failing driver; the next capture, which must deliver a texture,
    // relies on that.
    engine::RenderSystem::instance().setDriver(nullptr);

    // A path that cannot be written: the texture still reaches the callback, no file is made.
    clearLogs();
    // The folder "missing" was never created, so only the write can fail and the capture itself
    // succeeds.
    const std::string unwritable = (folder / "missing" / "shot.png").string();
    got = capture(unwritable);
    ASSERT_TRUE(got.has_value());
    EXPECT_NE(*got, nullptr);
    EXPECT_FALSE(fs::exists(unwritable));
    EXPECT_FALSE(logsOf(LogType::Error).empty());
}

// A refused name yields an empty path and exactly one error. Both kinds of slash are refused, and
// so are "." and ".." as whole names. Leading dots alone are allowed: "..shot.png" has no
// separator and stays inside the save folder.
TEST_F(ScreenshotTest, OnlyPlainFileNamesAreTaken) {
    const char* refused[] = {"", "../shot.png", "sub/shot.png", "sub\\shot.png", "..", ".", "/etc/shot.png"};
    for (const char* name : refused) {
        clearLogs();
        EXPECT_EQ(GraphicHelper::getScreenShotFullPath(name), "") << name;
        EXPECT_EQ(logsOf(LogType::Error).size(), 1u) << name;
    }
    EXPECT_EQ(GraphicHelper::getScreenShotFullPath("..shot.png"), (folder / "save").string() + "/..shot.png");
}

TEST_F(ScreenshotTest, ATextureIsSavedBesideTheDataFolderUnderAPlainNameOnly) {
    auto texture = std::make_shared<engine::Texture>(4, 2, engine::TextureFormat::RGBA32);
    texture->fill(engine::Color::blue());
    GraphicHelper::saveTextureInProject(texture, "icon.png");
    // The data folder is folder/data, so beside it means directly in folder.
    auto back = engine::Texture::loadPng(folder / "icon.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 4);
    EXPECT_EQ(back->getPixel(1, 1), engine::Color::blue());

    // If it were joined unchecked, this name would climb one level above the temporary folder, out
    // of reach of the cleanup. It and the null texture below are each refused with one error.
    GraphicHelper::saveTextureInProject(texture, "../outside.png");
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.png"));
    GraphicHelper::saveTextureInProject(nullptr, "none.png");
    EXPECT_FALSE(fs::exists(folder / "none.png"));
    EXPECT_EQ(logsOf(LogType::Error).size(), 2u);
}

// ---------------------------------------------------------------- low quality

class LowQualityTest : public FoundationTest {
protected:
    void TearDown() override {
        GraphicHelper::deviceApiLevel.reset();
        FoundationTest::TearDown();
    }
    // Sets the three inputs of checkLowQuality together. An apiLevel of nullopt means there is no
    // Android version to judge by.
    static void setDevice(int32_t shaderLevel, std::optional<int32_t> apiLevel, int32_t qualityLevel) {
        engine::RenderSystem::instance().nullDriver()->setShaderLevel(shaderLevel);
        GraphicHelper::deviceApiLevel = apiLevel;
        engine::QualitySettings::setQualityLevel(qualityLevel);
    }
};

TEST_F(LowQualityTest, AWeakDeviceLosesTheVolumeShadowsAndPostProcessing) {
    // The cases use quality levels 0 and 1, so at least two must exist.
    ASSERT_GE(engine::QualitySettings::levelCount(), 2);
    engine::Camera* camera = makeCamera("Main", true);
    engine::GameObject* volume = engine::GameObject::create("Volume");
    volume->addComponent<engine::PostProcessVolume>();
    struct Case {
        int32_t shaderLevel;
        std::optional<int32_t> apiLevel;
        int32_t quality;
        bool volume, cameraOn;
    };
    // In order: the volume is not reset between cases, so a strong device brings it back.
    const Case cases[] = {
        {50, std::nullopt, 1, true, true},   // the desktop: no API level
        {29, std::nullopt, 1, false, false}, // below shader model 3.0
        {30, std::nullopt, 1, true, true},
        {50, 27, 1, false, false},           // an old Android
        {50, 28, 1, true, true},
        {50, std::nullopt, 0, false, true},  // the lowest quality level hides the volume only
        {29, 27, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shaderLevel) + " " + std::to_string(c.apiLevel.value_or(-1)) + " " +
                     std::to_string(c.quality));
        setDevice(c.shaderLevel, c.apiLevel, c.quality);
        // The helper only ever switches these two off, so they are set again for each case;
        // otherwise the strong device in the third row would still show the second row's false.
        camera->renderData.renderShadows = true;
        camera->renderData.renderPostProcessing = true;
        GraphicHelper::checkLowQuality();
        EXPECT_EQ(volume->activeSelf(), c.volume);
        EXPECT_EQ(camera->renderData.renderShadows, c.cameraOn);
        EXPECT_EQ(camera->renderData.renderPostProcessing, c.cameraOn);
    }
    // A strong device never turns the camera's switches on.
    setDevice(50, std::nullopt, 1);
    camera->renderData.renderShadows = false;
    GraphicHelper::checkLowQuality();
    EXPECT_FALSE(camera->renderData.renderShadows);
}

TEST_F(LowQualityTest, AMissingVolumeOrCameraIsSkipped) {
    // Shader level 20 makes the device weak, so each call below really has something to switch
    // off.
    setDevice(20, std::nullopt, 1);
    GraphicHelper::checkLowQuality();  // neither
    engine::GameObject* volume = engine::GameObject::create("Volume");
    volume->addComponent<engine::PostProcessVolume>();
    GraphicHelper::checkLowQuality();
    EXPECT_FALSE(volume->activeSelf());
    // Removed at once, without waiting for a frame, so the next call finds a camera but no volume.
    destroyImmediate(volume);
    engine::Camera* camera = makeCamera("Main", true);
    GraphicHelper::checkLowQuality();
    EXPECT_FALSE(camera->renderData.renderShadows);
    EXPECT_TRUE(logsOf(LogType::Error).empty());
}

}  // namespace
}  // namespace foundation_tests
