#include "app/GameScenes.h"

#include "app/GameSceneLoaders.h"
#include "app/InitializeApp.h"

#include "game/GameCoroutineHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GamePlayerPrefsHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSoundHelper.h"

#include "server/GameServer.h"

#include "foundation/SceneHelper.h"
#include "foundation/UIHelper.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/AppFolders.h"
#include "engine/ui/Canvas.h"

#include <string>

namespace {

constexpr int kSingleSfxCount = 4;

// The services' object: one child per service. It is built inactive so that the sound
// service's sources are set before it wakes.
void buildServices() {
    engine::Builder sound("SoundHelper");
    sound.with<GameSoundHelper>()
        .child(engine::Builder("Bgm").with<engine::AudioSource>())
        .child(engine::Builder("ShareSfx").with<engine::AudioSource>());
    for (int i = 0; i < kSingleSfxCount; ++i) sound.child(engine::Builder("Sfx" + std::to_string(i)).with<engine::AudioSource>());

    engine::GameObject* services = engine::Builder("Services")
                                       .active(false)
                                       .child(std::move(sound))
                                       .child(engine::Builder("CoroutineHelper").with<GameCoroutineHelper>())
                                       .child(engine::Builder("PoolHelper").with<GamePoolHelper>())
                                       .child(engine::Builder("SceneHelper").with<KorvaneHelper::SceneHelper>())
                                       .child(engine::Builder("ResourceHelper").with<GameResourceHelper>())
                                       .child(engine::Builder("MsgHelper").with<GameMsgHelper>())
                                       .child(engine::Builder("PlayerPrefsHelper").with<GamePlayerPrefsHelper>())
                                       .child(engine::Builder("UIHelper").with<KorvaneHelper::UIHelper>())
                                       .child(engine::Builder("GameServer").with<GameServer>())
                                       .build();

    engine::Transform* soundObject = services->transform()->find("SoundHelper");
    auto* soundHelper = soundObject->gameObject()->getComponent<GameSoundHelper>();
    soundHelper->m_bgm = soundObject->find("Bgm")->gameObject()->getComponent<engine::AudioSource>();
    soundHelper->m_shareSfx = soundObject->find("ShareSfx")->gameObject()->getComponent<engine::AudioSource>();
    for (int i = 0; i < kSingleSfxCount; ++i) {
        soundHelper->m_singleSfxes.emplace_back(
            soundObject->find("Sfx" + std::to_string(i))->gameObject()->getComponent<engine::AudioSource>());
    }
    services->setActive(true);
}

// A scene's two roots: the world root and the UI root on the main canvas.
void buildRoots() {
    engine::Builder("World").with<KorvaneHelper::WorldScene>().build();
    engine::Builder("MainCanvas").layer(5).with<engine::Canvas>().with<KorvaneHelper::UIScene>().build();
}

}  // namespace

void registerGameScenes() {
    engine::SceneManager::registerScene(GameSceneName::Initialize, [](engine::SceneContext&) {
        buildServices();
        buildRoots();
        engine::Builder("InitializeApp").with<InitializeApp>().build();
    });
    engine::SceneManager::registerScene(GameSceneName::Lobby, [](engine::SceneContext&) { buildRoots(); });
    registerLoadingScreenTemplates();
}

InitializeApp* startApp(std::unique_ptr<engine::PreferenceStore> preferences) {
    engine::AudioSystem::instance().setAssetFolder(engine::AppFolders::assetFolder());
    if (preferences) engine::PreferenceStore::setShared(std::move(preferences));
    registerGameScenes();
    engine::SceneManager::loadScene(GameSceneName::Initialize);
    return engine::GameObject::findObjectOfType<InitializeApp>();
}
