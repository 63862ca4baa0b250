#include "app/InitializeApp.h"

#include "app/GameSceneLoaders.h"
#include "app/GameScenes.h"
#include "data/eLayer.h"

#include "data/AESSettings.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"

#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"
#include "foundation/PoolHelper.h"
#include "foundation/SceneHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Settings.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>


namespace {

std::string tutorialStatusName(eTutorialStatus status) {
    switch (status) {
        case eTutorialStatus::None: return "None";
        case eTutorialStatus::Progress: return "Progress";
        case eTutorialStatus::Complete: return "Complete";
    }
    return std::to_string(static_cast<int32_t>(status));
}

}  // namespace

void InitializeApp::start() { startRoutine(coRun()); }

void InitializeApp::printLine(std::string line) {
    engine::Log::info(line);
    m_loginLines.push_back(std::move(line));
}

void InitializeApp::login(GameServer& server) {
    // Every request answers at once: the login first, then the player's state.
    server.request<S2C_Login>(std::make_shared<C2S_Login>(), [this](std::shared_ptr<S2C_Login> login) {
        if (!login || !login->isSuccess()) return;
        printLine(std::string("login: isNextDayLogin ") + (login->m_isNextDayLogin ? "true" : "false") + ", tutorialStatus " +
                  tutorialStatusName(login->m_tutorialStatus));
    });
    int32_t level = 0;
    std::shared_ptr<S2C_GetCurrency> currency;
    std::shared_ptr<S2C_GetCars> cars;
    server.request<S2C_GetUserInfo>(std::make_shared<C2S_GetUserInfo>(), [&](std::shared_ptr<S2C_GetUserInfo> info) {
        if (info && info->m_levelExp) level = info->m_levelExp->level;
    });
    server.request<S2C_GetCurrency>(std::make_shared<C2S_GetCurrency>(), [&](std::shared_ptr<S2C_GetCurrency> a) { currency = std::move(a); });
    server.request<S2C_GetCars>(std::make_shared<C2S_GetCars>(), [&](std::shared_ptr<S2C_GetCars> a) { cars = std::move(a); });
    if (!currency || !cars) {
        engine::Log::error("start-up: the server did not answer the player's currency or cars");
        return;
    }
    std::string currentCar = "none";
    int32_t carCount = 0;
    if (cars->m_cars) {
        carCount = cars->m_cars->count();
        if (auto car = cars->m_cars->find(cars->m_currentCarUuid); car && !cars->m_currentCarUuid.empty()) {
            currentCar = std::to_string(car->id());
        }
    }
    printLine("player: level " + std::to_string(level) + ", gold " + std::to_string(currency->m_gold) + ", cash " +
              std::to_string(currency->m_cash) + ", token " + std::to_string(currency->m_token) + ", point " +
              std::to_string(currency->m_point) + ", cars " + std::to_string(carCount) + ", current car " + currentCar);
}

void InitializeApp::note(std::string line) {
    engine::Log::info("start-up: " + line);
    m_report.push_back(std::move(line));
}

void InitializeApp::fail(const std::string& line) {
    m_failure = line;
    note("stopped: " + line);
    if (onFailed) onFailed(line);
}

engine::Routine InitializeApp::coRun() {
    // Frame rate and screen.
    engine::Application::setTargetFrameRate(30);
    engine::Application::setKeepScreenOn(true);
    note("frame rate capped at 30, screen kept awake");

    // Debug switches: they decide the log level for everything that follows.
    DebugSettings::instance().apply();
    if (!DebugSettings::isAssetLoaded()) {
        fail(DebugSettings::loadFailure());
        co_return;
    }
    note(std::string("debug settings applied (debug ") + (KorvaneHelper::Debugx::isActive ? "on" : "off") + ")");
    co_await engine::wait::nextFrame();

    // The game language: the device's. (The debug settings' language is not used on a device.)
    using KorvaneHelper::LanguageHelper;
    LanguageHelper::language = LanguageHelper::getDeviceLanguage();
    note("language " + KorvaneHelper::SystemHelper::getEnumName(LanguageHelper::language));
    co_await engine::wait::nextFrame();

    nameGameLayers();
    // The settings records, then every data table, read with the table key pair.
    if (!GameSettings::isAssetLoaded()) {
        fail(GameSettings::loadFailure());
        co_return;
    }
    if (!AESSettings::isAssetLoaded()) {
        fail(AESSettings::loadFailure());
        co_return;
    }
    note("settings records loaded (GameSettings, AESSettings)");
    GameTableHelper* tables = GameTableHelper::instance();
    tables->initialize(AESSettings::instance().table);
    if (!tables->loadFailures().empty()) {
        fail(tables->loadFailures().front().message);
        co_return;
    }
    int64_t rows = 0;
    int32_t tableCount = 0;
    GameTableHelper::forEachTable(
        [&]<class B>(std::type_identity<B>, eTable key, std::string_view name, std::string_view asset) {
            const int32_t count = tables->getRowCount(key);
            engine::Log::info("start-up: table " + std::string(name) + " (" + std::string(asset) +
                              "): " + std::to_string(count) + (count == 1 ? " row" : " rows"));
            rows += count;
            ++tableCount;
        });
    note("data tables loaded: " + std::to_string(tableCount) + " tables, " + std::to_string(rows) + " rows");

    // The on-device server: its databases, loaded (or created) with the database key pair.
    if (GameServer* server = GameServer::getInstance()) {
        server->initialize(AESSettings::instance().db);
        note("server initialised: databases " + server->loadReport().describe());
        login(*server);
    } else {
        engine::Log::error("start-up: no game server in the first scene");
    }

    // The services of the first scene.
    KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance();
    if (!scenes) co_return;
    scenes->setCurSceneName(GameSceneName::Initialize, "");
    scenes->initialize();
    note("scene service initialised");
    if (KorvaneHelper::PoolHelper* pools = KorvaneHelper::PoolHelper::instance()) pools->initialize();
    note("pool service initialised");
    co_await engine::wait::nextFrame();

    // The lobby, under the start loading screen. This object follows the change to the end.
    engine::dontDestroyOnLoad(gameObject());
    note(std::string("loading ") + GameSceneName::Lobby + " under " + LoadingScreenPath::Start);
    scenes->asyncLoad<StartSceneLoader>(std::make_shared<KorvaneHelper::SceneLoadData>(GameSceneName::Lobby), false);
    auto changed = engine::wait::until([scenes] {
        return !scenes->isLoading() && !engine::GameObject::findObjectOfType<KorvaneHelper::UISceneLoader>(true);
    });
    co_await changed;
    note(std::string("scene ") + scenes->curSceneName() + " loaded after " + scenes->oldSceneName() + ", loading screen closed (" +
         (KorvaneHelper::WorldScene::instance() ? "world root" : "no world root") + ", " +
         (KorvaneHelper::UIScene::instance() ? "UI root" : "no UI root") + ")");

    m_finished = true;
    note("finished");
    if (onFinished) onFinished();
    engine::destroy(gameObject());
}
