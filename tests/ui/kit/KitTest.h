/*
 * Prepares the same small UI world before every test and gives the tests short ways to drive and
 * read it. SetUp builds the services, then registers the templates and both scenes, and loads the
 * first scene last, because loading needs everything before it. A test then opens windows, presses
 * back or changes scene, runs frames so that motions and pending work can go on, and reads the
 * outcome through the window stack, the visible windows or the root's back count. The service
 * pointers are shared by all the helpers and are borrowed, not owned.
 */
#pragma once
// The kit's test fixture: the UI service and the back key on a services object that outlives
// scene changes, the kit's templates, and a scene "KitA" (another, "KitB", to change to) with
// the kit's UI scene: "MainCanvas" with 3 safe-area layers, "MsgBoxCanvas" with 1, "UICamera".

#include "foundation/AndroidBackButton.h"
#include "foundation/Logx.h"
#include "foundation/SceneHelper.h"
#include "foundation/SceneLoadData.h"
#include "foundation/TimeHelper.h"
#include "foundation/UIScene.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UITemplates.h"

#include "tests/support/EngineTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kit_tests {

using namespace KorvaneHelper;
using eInactive = UIWindowData::eInactiveCurrent;
using eAdd = UIWindowData::eAddPosition;

// A UI root that counts its back() calls.
class CountingUIScene : public UIScene {
public:
    int backs = 0;
    // The base behaviour is not called, so a back press that reaches the root does nothing but
    // leave a count the test can read.
    void back() override { ++backs; }
};

// These paths tie a window request to the templates registered in SetUp. Windows and message boxes
// each come animated and still; the still ones suit tests that should not wait for a motion.
inline constexpr const char* kAnimated = "UI/Test/Window";
inline constexpr const char* kStill = "UI/Test/Still";
inline constexpr const char* kBox = "UI/Test/MsgBox";
inline constexpr const char* kStillBox = "UI/Test/StillBox";

class KitTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Warnings and errors must still get through, since tests look for them in the log. The
        // level is shared by the whole program, so TearDown sets it back to All.
        Logx::setLevel(Logx::eLevel::Warn);
        engine::Screen::setSize(480, 270);
        engine::EventSystem::instance();
        engine::Builder("Services")
            .child(engine::Builder("SceneHelper").with<SceneHelper>())
            .child(engine::Builder("UIHelper").with<UIHelper>())
            .child(engine::Builder("AndroidBackButton").with<AndroidBackButton>())
            .build();
        // Fetched only after the services are built. A test that destroys one of these objects
        // must not use its pointer again.
        ui = UIHelper::instance();
        backKey = AndroidBackButton::instance();
        scenes = SceneHelper::instance();
        UIWindowTemplate(kAnimated).regist<UIWindow>();
        UIWindowTemplate(kStill).animated(false).regist<UIWindow>();
        UIMsgBoxTemplate(kBox).regist<UIMsgBox>();
        UIMsgBoxTemplate(kStillBox).animated(false).regist<UIMsgBox>();
        for (const char* name : {"KitA", "KitB"}) {
            // The function runs when a scene is loaded, not here, so each change of scene gets a
            // newly built root with its count at 0.
            engine::SceneManager::registerScene(name, [](engine::SceneContext&) { UISceneTemplate().root<CountingUIScene>().build(); });
        }
        changeScene("KitA");
    }
    void TearDown() override {
        Logx::setLevel(Logx::eLevel::All);
        EngineTest::TearDown();
    }

    void changeScene(const char* name) {
        auto data = std::make_shared<SceneLoadData>(name, "");
        // Collecting garbage and unloading assets play no part in these tests, so both steps are
        // switched off. The one frame after the load lets the change go through before the test
        // goes on.
        data->config.isCollectGC = false;
        data->config.isUnloadUnUsedAssets = false;
        scenes->load(data, nullptr);
        frame(0.02f);
    }

    // Only the name is required; by default this opens the animated window on layer 0. The data is
    // moved into the call, so it must not be read afterwards.
    UIWindow* open(const std::string& name, const char* path = kAnimated, eInactive inactive = eInactive::Immediately,
                   eAdd position = eAdd::First, int32_t layer = 0) {
        UIWindowData data;
        data.name = name;
        data.resPath = path;
        data.inactiveCurrent = inactive;
        data.addPosition = position;
        data.layer = layer;
        return ui->openWindow(std::move(data));
    }
public:
    // For scripts given as data.
    UIWindow* openWindow(const std::string& name, eInactive inactive = eInactive::Immediately) { return open(name, kAnimated, inactive); }
    void settleNow() { settle(); }

protected:
    // Long enough for every motion (0.25 s) to end.
    void settle() { frames(6, 0.1f); }

    std::vector<std::string> stack() const { return ui->windowHelper().navigation().names(); }
    bool shown(const std::string& name) const {
        UIWindow* w = ui->getWindow(name);
        // An unknown name counts as not shown. A window under an inactive parent does too, even if
        // its own flag is set.
        return w && w->gameObject()->activeInHierarchy();
    }
    CountingUIScene* root() const { return UIScene::instance<CountingUIScene>(); }
    void pressBack() {
        // Down and up fall in separate frames, so that the key is seen to be pressed and then
        // released.
        engine::ScriptedInput::instance().keyDown(engine::KeyCode::Escape).nextFrame().keyUp(engine::KeyCode::Escape).nextFrame();
    }

    UIHelper* ui = nullptr;
    AndroidBackButton* backKey = nullptr;
    SceneHelper* scenes = nullptr;
};

}  // namespace kit_tests
