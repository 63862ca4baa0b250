#pragma once
// Fixture of the game UI tests: the server tests' fixture (the repository's tables, a memory
// preference store, a GameServer on its own object) with the game's UI services on a services
// object (game scene service, GameUIHelper, back key, message service and a sound service that
// records what it plays), the game's UI templates, plain game-window templates at the paths of
// the shared windows, and scenes to move between: "Start", "Lobby", "BuildCarAssemble" and a
// race ("BuildTestMap" with the additive "Race", its world root a fake race in a chosen state),
// each with the kit's UI scene.

#include "ui/common/GameServerUi.h"
#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplates.h"
#include "ui/common/UIGameScene.h"
#include "ui/common/UIGameWindow.h"

#include "tests/server/protocols/ProtocolTest.h"

#include "game/GameMsgHelper.h"
#include "game/GameSceneHelper.h"
#include "game/GameSceneTargets.h"
#include "game/GameSoundHelper.h"

#include "foundation/AndroidBackButton.h"
#include "foundation/Logx.h"
#include "foundation/SceneLoadData.h"
#include "foundation/StateMachine.h"
#include "foundation/TimeHelper.h"
#include "foundation/WorldScene.h"
#include "ui/kit/UITemplates.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game_ui_tests {

using KorvaneHelper::UIMsgBox;
using KorvaneHelper::UIWindow;
using eInactive = KorvaneHelper::UIWindowData::eInactiveCurrent;

// Every sound it plays, by id (each id its own clip name).
class RecordingSoundHelper : public GameSoundHelper {
public:
    mutable std::vector<int32_t> played;
    std::string getClipPath(int32_t) const override { return "Sounds/Click"; }
    std::string getClipName(int32_t soundId) const override { return "Sfx" + std::to_string(soundId); }
    float getVolume(int32_t soundId) const override {
        played.push_back(soundId);
        return 1.0f;
    }
    bool isLoop(int32_t) const override { return false; }
};

// The race's machine: a case for each race state.
class FakeRaceMachine : public KorvaneHelper::StateMachine {
public:
    void initialize() override {
        for (int32_t key = static_cast<int32_t>(eRaceState::Intro); key <= static_cast<int32_t>(eRaceState::Reward); ++key) {
            addCase<KorvaneHelper::StateMachineCase>(key);
        }
    }
};

// The race's world root, its machine started in the state the test sets.
class FakeRaceScene : public KorvaneHelper::WorldScene, public IRaceScene {
public:
    static inline eRaceState s_state = eRaceState::None;
    void setActiveMotionBlur(bool) override {}

protected:
    void initialize() override { initStateMachine<FakeRaceMachine>(static_cast<int32_t>(s_state)); }
};

// The server's UI with the lobby side recorded: the shop tab, the lobby state and the lobby load.
class RecordingServerUi : public GameServerUi {
public:
    static inline std::vector<std::string> s_calls;
    void selectShopTab(eShopCategory tab, bool isFirstSetTab) override {
        s_calls.push_back("shopTab " + std::to_string(static_cast<int32_t>(tab)));
        GameServerUi::selectShopTab(tab, isFirstSetTab);
    }
    void setLobbyState(eLobbyState lobbyState, KorvaneHelper::Args args) override {
        s_calls.push_back("lobbyState " + std::to_string(static_cast<int32_t>(lobbyState)));
        GameServerUi::setLobbyState(lobbyState, std::move(args));
    }
    void loadLobby(eLobbyState lobbyState, KorvaneHelper::Args) override {
        s_calls.push_back("loadLobby " + std::to_string(static_cast<int32_t>(lobbyState)));
    }
};

// The shared windows' ids (plain game windows here) and the notice panel's.
inline const std::vector<eResource> kWindowIds = {
    eResource::UILevelUpWindow,           eResource::UIItemMultiNoticeWindow, eResource::UIShopWindow,
    eResource::UIMissionWindow,           eResource::UICarAssembleLevelUpWindow, eResource::UIShopPackageWindow,
    eResource::UIRaceReadyWindow,         eResource::UIRaceMenuWindow,       eResource::UIShopCardDropResultWindow,
    eResource::UIMoreGamesWindow,
};
inline constexpr const char* kRaceMap = "BuildTestMap";

class GameUITest : public protocol_tests::ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        engine::Screen::setSize(480, 270);
        engine::EventSystem::instance();
        engine::AudioSystem::instance().setAssetFolder(repositoryAssets());
        start(tableRows());
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Warn);
        RecordingServerUi::s_calls.clear();
        FakeRaceScene::s_state = eRaceState::None;
        server->setUi(std::make_unique<RecordingServerUi>());
        server->setShortcutUi(std::make_unique<GameShortcutUi>());
        buildServices();
        registerGameUITemplates();
        for (eResource id : kWindowIds) {
            KorvaneHelper::UIWindowTemplate(GameUIHelper::getResourcePath(static_cast<int32_t>(id))).regist<UIGameWindow>();
        }
        KorvaneHelper::UIPanelTemplate(GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UIItemSingleNoticePanel)))
            .regist<UIGamePanel>();
        registerScenes();
        changeScene("Lobby");
        sound->played.clear();
    }
    // Tables whose rows a fixture replaces (name without "Table" → rows); none by default.
    virtual std::map<std::string, std::string> tableRows() const { return {}; }

    void TearDown() override {
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        ProtocolTest::TearDown();
    }

    void buildServices() {
        engine::Builder soundObject("Sound");
        soundObject.child(engine::Builder("Share").with<engine::AudioSource>());
        for (int i = 0; i < 3; ++i) soundObject.child(engine::Builder("Sfx" + std::to_string(i)).with<engine::AudioSource>());
        engine::GameObject* services = engine::Builder("Services")
                                           .active(false)
                                           .child(std::move(soundObject))
                                           .child(engine::Builder("SceneHelper").with<GameSceneHelper>())
                                           .child(engine::Builder("UIHelper").with<GameUIHelper>())
                                           .child(engine::Builder("AndroidBackButton").with<KorvaneHelper::AndroidBackButton>())
                                           .child(engine::Builder("MsgHelper").with<GameMsgHelper>())
                                           .build();
        engine::Transform* s = services->transform()->find("Sound");
        sound = s->gameObject()->addComponent<RecordingSoundHelper>();
        sound->m_shareSfx = s->find("Share")->gameObject()->getComponent<engine::AudioSource>();
        for (int i = 0; i < 3; ++i) {
            sound->m_singleSfxes.emplace_back(s->find("Sfx" + std::to_string(i))->gameObject()->getComponent<engine::AudioSource>());
        }
        services->setActive(true);
        ui = GameUIHelper::getInstance();
        scenes = GameSceneHelper::getInstance();
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(scenes, nullptr);
    }

    static void registerScenes() {
        using engine::SceneContext;
        using engine::SceneManager;
        SceneManager::registerScene("Start", [](SceneContext&) { KorvaneHelper::UISceneTemplate().root<UIStartScene>().build(); });
        SceneManager::registerScene("Lobby", [](SceneContext&) { KorvaneHelper::UISceneTemplate().root<UIGameScene>().build(); });
        SceneManager::registerScene("BuildCarAssemble", [](SceneContext&) { KorvaneHelper::UISceneTemplate().root<UIGameScene>().build(); });
        SceneManager::registerScene(kRaceMap, [](SceneContext&) {
            engine::Builder("World").with<FakeRaceScene>().build();
            KorvaneHelper::UISceneTemplate().root<UIGameScene>().build();
        });
        SceneManager::registerScene("Race", [](SceneContext&) {});
        // A scene without the box canvas.
        SceneManager::registerScene("NoBoxCanvas", [](SceneContext&) {
            KorvaneHelper::UISceneTemplate().withoutMsgBoxCanvas().root<UIGameScene>().build();
        });
    }

    void changeScene(const std::string& name, const std::string& additive = "") {
        auto data = std::make_shared<GameSceneLoadData>(name, additive);
        data->config.isCollectGC = false;
        data->config.isUnloadUnUsedAssets = false;
        scenes->load(data, nullptr);
        frame(0.02f);
    }
    void changeToRace(eRaceState state) {
        FakeRaceScene::s_state = state;
        changeScene(kRaceMap, "Race");
    }

    void background() {
        engine::Runtime::instance().setApplicationPaused(true);
        engine::Runtime::instance().setApplicationPaused(false);
    }
    // Long enough for every motion to end, in real and game time.
    void settle() { frames(8, 0.1f); }

    // The object's path from its scene root ("MsgBoxCanvas/SafeArea0/UIMsgBox_1/Frame/Ok").
    static std::string pathTo(engine::GameObject* target) {
        std::string path;
        for (engine::Transform* t = target ? target->transform() : nullptr; t; t = t->parent()) {
            path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
        }
        return path;
    }
    // Taps the object's centre and lets two frames run.
    bool tap(engine::GameObject* target) {
        const bool tapped = engine::ui_gestures::tap(pathTo(target));
        frames(2, 0.02f);
        return tapped;
    }

    static std::string nameOf(eResource id) { return GameUIHelper::getResourceName(static_cast<int32_t>(id)); }
    static std::string pathOf(eResource id) { return GameUIHelper::getResourcePath(static_cast<int32_t>(id)); }

    GameUIHelper* ui = nullptr;
    GameSceneHelper* scenes = nullptr;
    RecordingSoundHelper* sound = nullptr;
};

}  // namespace game_ui_tests
