/*
 * Builds the game's scenes in code and takes the player from process start to the lobby or a race.
 * startApp registers the scene builders and loads the logo scene, whose builder creates the
 * services and whose root runs InitializeApp; the callback given to it loads the start scene. The
 * start scene logs in once and picks the next scene from the tutorial status in the answer.
 * Whether a start is the first one travels in the scene load arguments, which the restart scene
 * leaves empty. Map scenes are registered apart, because their names come from the loaded tables.
 */
#include "app/GameScenes.h"

#include "app/InitializeApp.h"

#include "game/GameCoroutineHelper.h"
#include "game/GameSceneLoaders.h"
#include "game/StartUpPlatform.h"
#include "game/GameMsgHelper.h"
#include "game/GamePlayerPrefsHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSoundHelper.h"

#include "services/CrossAppManager.h"
#include "services/GameNotificationHelper.h"
#include "services/GameServerAnalytics.h"
#include "services/GameSocialHelper.h"
#include "services/GameVibrationHelper.h"
#include "services/LocalePlugin.h"

#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "data/DebugSettings.h"
#include "data/GameTableHelper.h"
#include "data/MapTable.h"
#include "data/ResourceTables.h"
#include "data/TutorialSettingTable.h"

#include "foundation/Logx.h"
#include "foundation/UISceneLoader.h"

#include "foundation/AndroidBackButton.h"
#include "foundation/SceneHelper.h"
#include "foundation/Tag.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include "ui/common/GameServerUi.h"
#include "ui/common/GameServicesUi.h"
#include "ui/common/GameUIHelper.h"
#include "ui/common/UIGameScene.h"
#include "ui/common/badges/UIGameNotifications.h"
#include "ui/kit/UITemplates.h"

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

// Read both by the loop that creates the effect sources and by the loop that looks them up, so the
// two stay matched. With 4 the children are Sfx0 to Sfx3.
constexpr int kSingleSfxCount = 4;

// The services' object: one child per service. It is built inactive so that the sound
// service's sources are set before it wakes.
void buildServices() {
    // The child names are looked up again below with find, whose result is used unchecked for the
    // sound objects. Rename a child here and its lookup has to change with it.
    engine::Builder sound("SoundHelper");
    sound.with<GameSoundHelper>()
        .child(engine::Builder("Bgm").with<engine::AudioSource>())
        .child(engine::Builder("ShareSfx").with<engine::AudioSource>());
    for (int i = 0; i < kSingleSfxCount; ++i) sound.child(engine::Builder("Sfx" + std::to_string(i)).with<engine::AudioSource>());

    // The services are children of one inactive object, so a single setActive call further down
    // wakes them together, after the sound sources are wired.
    engine::GameObject* services = engine::Builder("Services")
                                       .active(false)
                                       .child(std::move(sound))
                                       .child(engine::Builder("CoroutineHelper").with<GameCoroutineHelper>())
                                       .child(engine::Builder("PoolHelper").with<GamePoolHelper>())
                                       .child(engine::Builder("SceneHelper").with<GameSceneHelper>())
                                       .child(engine::Builder("Platform").with<StartUpPlatformDriver>())
                                       .child(engine::Builder("ResourceHelper").with<GameResourceHelper>())
                                       .child(engine::Builder("MsgHelper").with<GameMsgHelper>())
                                       .child(engine::Builder("PlayerPrefsHelper").with<GamePlayerPrefsHelper>())
                                       .child(engine::Builder("UIHelper").with<GameUIHelper>())
                                       .child(engine::Builder("AndroidBackButton").with<KorvaneHelper::AndroidBackButton>())
                                       .child(engine::Builder("GameServer").with<GameServer>())
                                       .child(engine::Builder("SocialHelper").with<GameSocialHelper>())
                                       .child(engine::Builder("UIGameNotificationHelper").with<UIGameNotificationHelper>())
                                       .child(engine::Builder("NotificationHelper").with<GameNotificationHelper>())
                                       .child(engine::Builder("VibrationHelper").with<GameVibrationHelper>())
                                       .child(engine::Builder("CrossAppManager").with<CrossApp::CrossAppManager>())
                                       .build();
    // Installed while the services are still inactive, so it is in place by the time they wake.
    ServicesUi::set(std::make_unique<GameServicesUi>());

    engine::Transform* soundObject = services->transform()->find("SoundHelper");
    auto* soundHelper = soundObject->gameObject()->getComponent<GameSoundHelper>();
    soundHelper->m_bgm = soundObject->find("Bgm")->gameObject()->getComponent<engine::AudioSource>();
    soundHelper->m_shareSfx = soundObject->find("ShareSfx")->gameObject()->getComponent<engine::AudioSource>();
    for (int i = 0; i < kSingleSfxCount; ++i) {
        // Appended in index order, so entry 0 of the list is Sfx0 and entry 3 is Sfx3.
        soundHelper->m_singleSfxes.emplace_back(
            soundObject->find("Sfx" + std::to_string(i))->gameObject()->getComponent<engine::AudioSource>());
    }
    services->setActive(true);

    // The server gets its UI and analytics objects after waking and takes ownership of each. This
    // still comes well before InitializeApp calls the server's own initialize, which happens after
    // the logo scene's root has started.
    if (GameServer* server = services->transform()->find("GameServer")->gameObject()->getComponent<GameServer>()) {
        server->setUi(std::make_unique<GameServerUi>());
        server->setShortcutUi(std::make_unique<GameShortcutUi>());
        server->setAnalytics(std::make_unique<GameServerAnalytics>());
        GameServerAnalytics::installMissionHook();
    }
}

// The scene's UI: the kit's UI scene (the message-box canvas drawn above the main canvas, each
// with its safe-area layers, and the UI camera) with the UI root T on the main canvas.
template <class TUI>
void buildUIRoot() {
    KorvaneHelper::UISceneTemplate().root<TUI>().build();
}

// A scene's two roots: the world root TWorld and the UI root TUI on the main canvas.
template <class TWorld, class TUI = UIGameScene>
void buildRoots() {
    // The world root is built before the UI root, so the scene's own component already exists when
    // the UI is created.
    engine::Builder("World").with<TWorld>().build();
    buildUIRoot<TUI>();
}

std::string tutorialStatusName(eTutorialStatus status) {
    switch (status) {
        case eTutorialStatus::None: return "None";
        case eTutorialStatus::Progress: return "Progress";
        case eTutorialStatus::Complete: return "Complete";
    }
    // Reached when the value matches none of the cases, for instance a status stored as a number
    // without an enumerator. It then prints as that number instead of an empty name.
    return std::to_string(static_cast<int32_t>(status));
}

// The player's level, currencies and cars, as the line printed after the login.
std::string playerLine(GameServer& server) {
    // The callbacks below write into these locals by reference, and the locals are read as soon as
    // the requests return. This works only with answers delivered inside the request call; an
    // answer arriving later would write to a dead stack frame.
    int32_t level = 0;
    std::shared_ptr<S2C_GetCurrency> currency;
    std::shared_ptr<S2C_GetCars> cars;
    server.request<S2C_GetUserInfo>(std::make_shared<C2S_GetUserInfo>(), [&](std::shared_ptr<S2C_GetUserInfo> info) {
        // A missing user info or level record is not treated as an error: the level simply stays 0
        // in the printed line.
        if (info && info->m_levelExp) level = info->m_levelExp->level;
    });
    server.request<S2C_GetCurrency>(std::make_shared<C2S_GetCurrency>(), [&](std::shared_ptr<S2C_GetCurrency> a) { currency = std::move(a); });
    server.request<S2C_GetCars>(std::make_shared<C2S_GetCars>(), [&](std::shared_ptr<S2C_GetCars> a) { cars = std::move(a); });
    if (!currency || !cars) {
        engine::Log::error("start: the server did not answer the player's currency or cars");
        // The empty string tells requestLogin to print no player line. The login itself goes on.
        return {};
    }
    std::string currentCar = "none";
    int32_t carCount = 0;
    if (cars->m_cars) {
        carCount = cars->m_cars->count();
        // An empty uuid means no current car here, even if the lookup returned something, and the
        // line then says "none". Otherwise the car's id is printed, not its uuid.
        if (auto car = cars->m_cars->find(cars->m_currentCarUuid); car && !cars->m_currentCarUuid.empty()) {
            currentCar = std::to_string(car->id());
        }
    }
    return "player: level " + std::to_string(level) + ", gold " + std::to_string(currency->m_gold) + ", cash " +
           std::to_string(currency->m_cash) + ", token " + std::to_string(currency->m_token) + ", point " +
           std::to_string(currency->m_point) + ", cars " + std::to_string(carCount) + ", current car " + currentCar;
}

}  // namespace

// ---------------------------------------------------------------- scenes

void LogoScene::initialize() {
    GameScene::initialize();
    initApp();
}

// The callback runs only when start-up gets through every step; a failed step ends the routine
// before it, and the game stays on the logo scene.
void LogoScene::initApp() {
    InitializeApp::create(gameObject(), m_localePlugin.get(), [] {
        // The true in the braces is argument 0 of the load record, the one isFirstStart reads.
        // RestartScene passes empty braces instead, which makes the same scene act as a later
        // start.
        if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) scenes->load<StartSceneLoader>(eScene::Start, true, 0, {true});
    });
}

// No scene service, no load record and no first argument all count as a later start, so a missing
// record leads straight to the login without the notification check or the ad start.
bool StartScene::isFirstStart() {
    KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance();
    if (!scenes) return false;
    auto data = scenes->sceneLoadData<GameSceneLoadData>();
    return data && KorvaneHelper::argAt<bool>(data->defaultArgs, 0).value_or(false);
}

// A later start logs in at once. A first start asks for the permission without waiting, starts the
// ads, and then lets either the ad callback or the time bound send the login, whichever comes
// first.
void StartScene::initialize() {
    GameScene::initialize();
    if (!isFirstStart()) {
        requestLogin();
        return;
    }
    NotificationPermissionChecker::check();
    // The ad callback can come after this scene is gone, so it holds a Ref and checks it rather
    // than capturing the raw pointer.
    const engine::Ref<StartScene> self(this);
    StartUpPlatform::instance().initializeAds([self] {
        if (StartScene* scene = self.get()) scene->requestLogin();
    });
    // Started even if the ads have already answered; the routine then wakes after its wait, finds
    // the login sent and ends.
    startRoutine(coBoundAdStart());
}

engine::Routine StartScene::coBoundAdStart() {
    // Real seconds, so a changed time scale neither shortens nor stretches the bound.
    co_await engine::wait::realSeconds(InitializeApp::kWaitBound);
    if (m_isLoginSent) co_return;
    engine::Log::warning("start: the ad start did not answer; logging in");
    requestLogin();
}

void StartScene::printLine(std::string line) {
    // Logged before the move on the next line, which leaves the string unusable.
    engine::Log::info(line);
    s_loginLines.push_back(std::move(line));
}

void StartScene::requestLogin() {
    // Each login moves the tutorial on: one per visit of this scene.
    if (m_isLoginSent) return;
    // Set before the request goes out, so the ad callback and the time bound cannot both send a
    // login. It is not cleared on failure, so this scene object makes one attempt; a newly loaded
    // start scene has its own flag.
    m_isLoginSent = true;
    // The list is static and outlives the scene, so the previous visit's lines are dropped first.
    // After a failed login it stays empty.
    s_loginLines.clear();
    GameServer* server = GameServer::getInstance();
    if (!server) {
        engine::Log::error("start: no game server to log in to");
        return;
    }
    // As in playerLine, the answer is read right after the request returns, so the callback must
    // have run by then. No answer and an unsuccessful one take the same path and load no scene.
    std::shared_ptr<S2C_Login> answer;
    server->request<S2C_Login>(std::make_shared<C2S_Login>(), [&answer](std::shared_ptr<S2C_Login> login) { answer = std::move(login); });
    if (!answer || !answer->isSuccess()) {
        engine::Log::error("start: the login was not answered");
        return;
    }
    // Static like the lines, so other scenes can read the status once this one is gone. A failed
    // login leaves the earlier value in place.
    s_lastTutorialStatus = answer->m_tutorialStatus;
    printLine(std::string("login: isNextDayLogin ") + (answer->m_isNextDayLogin ? "true" : "false") + ", tutorialStatus " +
              tutorialStatusName(answer->m_tutorialStatus));
    if (std::string line = playerLine(*server); !line.empty()) printLine(std::move(line));

    // Progress is the single status that leads to the race; None and Complete both go on to the
    // lobby. The tutorial helper is created before the race scene is loaded.
    if (answer->m_tutorialStatus == eTutorialStatus::Progress) {
        StartUpPlatform::instance().createTutorialHelper();
        loadTutorialRaceScene();
        return;
    }
    if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) {
        // The next-day flag goes along as argument 0 of the lobby's load record, the same slot the
        // start scene uses for its first-start flag.
        scenes->asyncLoad<StartSceneLoader>(eScene::Lobby, false, 0, {answer->m_isNextDayLogin});
    }
}

void StartScene::loadTutorialRaceScene() {
    // Logged before the table lookup, so the event is sent even when the settings row is missing
    // and no race is loaded.
    StartUpPlatform::instance().logAnalyticsEvent("Tutorial_Loading");
    const auto* row = GameTableHelper::instance()->getRow<TutorialSettingRow>(eTable::TutorialSetting, 1);
    if (!row) return;
    if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) scenes->loadRaceScene(row->raceId());
}

void RestartScene::initialize() {
    GameScene::initialize();
    // The empty argument list makes isFirstStart false, so the start scene logs in without
    // repeating the permission check and the ad start.
    if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) scenes->load<StartSceneLoader>(eScene::Start, true, 0, {});
}

void RaceScenePlaceholder::initialize() {
    GameScene::initialize();
    setActiveMotionBlurRenderer(true);
}

void NotificationPermissionChecker::check() {
    StartUpPlatform& platform = StartUpPlatform::instance();
    const std::optional<int32_t> level = platform.apiLevel();
    // No level means the platform reports none, and nothing is asked. Level 32 returns here, while
    // 33 goes on to the permission check.
    if (!level || *level <= 32) return;
    if (!platform.isNotificationPermissionGranted(kPermission)) platform.askPermission(kPermission);
}

// ---------------------------------------------------------------- registration

void registerGameScenes() {
    // This is the only builder that creates the services; the other scenes build just their roots
    // and rely on the services already being there.
    engine::SceneManager::registerScene(GameSceneName::Logo, [](engine::SceneContext&) {
        buildServices();
        engine::GameObject* world = engine::Builder("World").with<LocalePlugin>().build();
        LogoScene* logo = world->addComponent<LogoScene>();
        logo->m_localePlugin = world->getComponent<LocalePlugin>();
        // The languages the game has texts for.
        using KorvaneHelper::eLanguage;
        logo->m_localePlugin->m_validLanguages = {eLanguage::Kr, eLanguage::En, eLanguage::Jp, eLanguage::Cn, eLanguage::Tw,
                                                  eLanguage::Vn, eLanguage::Th, eLanguage::Ru, eLanguage::Id, eLanguage::Es,
                                                  eLanguage::Pt, eLanguage::De, eLanguage::Tr, eLanguage::Fr, eLanguage::It};
        buildUIRoot<UILogoScene>();
    });
    engine::SceneManager::registerScene(GameSceneName::toString(eScene::Start), [](engine::SceneContext&) { buildRoots<StartScene, UIStartScene>(); });
    engine::SceneManager::registerScene(GameSceneName::toString(eScene::Restart), [](engine::SceneContext&) { buildRoots<RestartScene, UIRestartScene>(); });
    // The lobby uses the plain GameScene as its world root and the default UIGameScene as its UI
    // root.
    engine::SceneManager::registerScene(GameSceneName::toString(eScene::Lobby), [](engine::SceneContext&) { buildRoots<GameScene>(); });
    // The race scene has a UI root but no world root; the world root comes with the map scenes
    // from registerMapScenes.
    engine::SceneManager::registerScene(GameSceneName::Race, [](engine::SceneContext&) { buildUIRoot<UIGameScene>(); });
    registerLoadingScreenTemplates();
}

// Needs the tables, so InitializeApp calls it right after they have loaded without failures. With
// no map table it registers nothing.
void registerMapScenes() {
    GameTableHelper* tables = GameTableHelper::instance();
    const auto* maps = tables->getTable<MapTable>(eTable::Map);
    if (!maps) return;
    for (const MapRow* map : maps->toList()) {
        const auto* resource = tables->getRow<ResourceRow>(eTable::Resource, map->sceneId());
        // A map whose resource row is missing is skipped, and the remaining maps are still
        // registered.
        if (!resource) continue;
        const std::string name = GameSceneName::raceSceneName(resource->filename());
        // Several maps may point to the same resource file and so to one scene name. The first
        // registers it and the rest are skipped, as is a name that was registered elsewhere
        // before.
        if (engine::SceneManager::isRegistered(name)) continue;
        engine::SceneManager::registerScene(name, [](engine::SceneContext&) { buildRoots<RaceScenePlaceholder>(); });
    }
}

LogoScene* startApp(std::unique_ptr<engine::PreferenceStore> preferences) {
    engine::AudioSystem::instance().setAssetFolder(engine::AppFolders::assetFolder());
    // Put in place before the logo scene is loaded, so services that read preferences find the
    // given store. A null pointer leaves the shared store as it is.
    if (preferences) engine::PreferenceStore::setShared(std::move(preferences));
    registerGameScenes();
    engine::SceneManager::loadScene(GameSceneName::Logo);
    // The logo scene is loaded directly through the SceneManager, so the scene service is told its
    // name by hand. This must follow the load, since the service itself is created by the logo
    // scene's builder.
    if (KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance()) scenes->setCurSceneName(GameSceneName::Logo, "");
    return engine::GameObject::findObjectOfType<LogoScene>();
}

// With scene "Race", additive scene "BuildA" and no loader, the line reads "scene Race + BuildA,
// no loading screen". An empty additive scene leaves out the plus part.
std::string SceneFlowFrame::describe() const {
    std::string line = "scene " + (scene.empty() ? std::string("(none)") : scene);
    if (!additiveScene.empty()) line += " + " + additiveScene;
    return line + (isLoadingScreenUp ? ", loading screen up" : ", no loading screen");
}

SceneFlowFrame observeSceneFlow() {
    SceneFlowFrame frame;
    // Without a scene service both names stay empty, and describe then prints "(none)" for the
    // scene.
    if (KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance()) {
        frame.scene = scenes->curSceneName();
        frame.additiveScene = scenes->curAdditiveSceneName();
    }
    frame.isLoadingScreenUp = engine::GameObject::findObjectOfType<KorvaneHelper::UISceneLoader>(true) != nullptr;
    return frame;
}
