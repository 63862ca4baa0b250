/*
 * Runs the app's start-up as one routine on a component, each step finishing before the next
 * begins, and calls the given callback at the end. Most outside answers arrive through callbacks
 * that set fields in a shared Flags object, which the waiting routines poll. Locale, permission,
 * sign-in and analytics waits are bounded by real time, so silence there delays the start but does
 * not block it. Missing settings or tables that fail to load stop the run instead. The order
 * matters: settings supply the keys for tables and server, and the server's load report decides on
 * the cloud restore offer.
 */
#include "app/InitializeApp.h"

#include "race/flow/RaceScenes.h"

#include "app/GameExceptionHelper.h"
#include "app/GameScenes.h"

#include "game/GameOptionHelper.h"
#include "game/GamePoolHelper.h"
#include "game/StartUpPlatform.h"

#include "data/AESSettings.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/eLayer.h"
#include "data/GameTableHelper.h"
#include "data/StringHelper.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplates.h"
#include "ui/kit/UIMsgBox.h"

#include "services/CrossAppManager.h"
#include "services/SocialCloud.h"

#include "server/GameServer.h"

#include "foundation/GraphicHelper.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"
#include "foundation/PoolHelper.h"
#include "foundation/SceneHelper.h"
#include "foundation/SystemHelper.h"

#include "engine/core/Builder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

// Whether a bounded wait has run out, from the real time it began.
bool isOverBound(float since) { return engine::Time::unscaledTime() - since >= InitializeApp::kWaitBound; }

}  // namespace

// A null parent builds the object at the top of the scene. The routine is started before this
// returns, but its end is reported only through the callback.
InitializeApp* InitializeApp::create(engine::GameObject* parent, LocalePlugin* localePlugin, std::function<void()> callback) {
    engine::GameObject* go = engine::Builder("InitializeApp").build(parent ? parent->transform() : nullptr);
    go->transform()->setLocalPosition({0.0f, 0.0f, 0.0f});
    auto* init = go->addComponent<InitializeApp>();
    init->initialize(localePlugin, std::move(callback));
    return init;
}

void InitializeApp::initialize(LocalePlugin* localePlugin, std::function<void()> callback) {
    startRoutine(coInitialize(localePlugin, std::move(callback)));
}

// Records the bare name in m_steps and logs name and detail together, as in "start-up: frame cap
// and screen: 30 frames a second, screen kept awake". The listener gets the two parts separately.
void InitializeApp::step(const std::string& name, const std::string& line) {
    m_steps.push_back(name);
    const std::string text = line.empty() ? name : name + ": " + line;
    engine::Log::info("start-up: " + text);
    if (onStep) onStep(name, line);
}

// Records and reports the failure but does not end the routine itself; the caller has to return
// straight after it.
void InitializeApp::fail(const std::string& line) {
    m_failed = true;
    engine::Log::info("start-up: stopped: " + line);
    if (onFailed) onFailed(line);
}

// Releases the wait in coCheckAndroidVersion after an Ok answer, which sets updateAccepted but
// leaves update false. Pausing, or resuming without an accepted update, changes nothing.
void InitializeApp::onApplicationPause(bool paused) {
    // Back from the store page without having updated: on as after Cancel.
    if (!paused && m_flags->updateAccepted && !m_flags->update) {
        engine::Log::info("start-up: resumed without updating; going on");
        m_flags->update = true;
    }
}

engine::Routine InitializeApp::coInitialize(LocalePlugin* localePlugin, std::function<void()> callback) {
    // Counts runs that were begun, including those that stop early.
    ++s_runCount;
    // 0. Frame rate, screen and the debug switches, which decide the log level from here on.
    engine::Application::setTargetFrameRate(30);
    engine::Application::setKeepScreenOn(true);
    step("frame cap and screen", "30 frames a second, screen kept awake");
    DebugSettings::instance().apply();
    if (!DebugSettings::isAssetLoaded()) {
        // Ending here means the callback is never called, so the next scene is not loaded.
        fail(DebugSettings::loadFailure());
        co_return;
    }
    step("debug settings", std::string("debug ") + (KorvaneHelper::Debugx::isActive ? "on" : "off"));

    {
        // The step runs as its own routine and is awaited here, so the code below does not start
        // until it has ended, by answer or by time bound.
        auto locale = engine::wait::routine(startRoutine(coInitializeLocalePlugin(localePlugin)));
        co_await locale;
    }
    // Runs without waiting in between. On false the failure has already been reported through
    // fail, so nothing more is logged here.
    if (!initHelpers()) co_return;
    {
        auto permission = engine::wait::routine(startRoutine(coNotificationRequestPermission()));
        co_await permission;
    }
    {
        auto update = engine::wait::routine(startRoutine(coCheckAndroidVersion()));
        co_await update;
    }
    {
        // Comes before the cloud restore offer, which is made only to a signed-in player.
        auto signIn = engine::wait::routine(startRoutine(coLoginSocial()));
        co_await signIn;
    }
    {
        auto restore = engine::wait::routine(startRoutine(coOfferCloudRestore()));
        co_await restore;
    }
    {
        auto analytics = engine::wait::routine(startRoutine(coInitializeFirebase()));
        co_await analytics;
    }

    step("start scene");
    if (callback) callback();
}

engine::Routine InitializeApp::coInitializeLocalePlugin(LocalePlugin* localePlugin) {
    step("locale");
    // The callback keeps its own share of the flags, so an answer that comes after the time bound,
    // or after this routine has ended, still writes to living memory.
    std::shared_ptr<Flags> flags = m_flags;
    auto done = [flags] { flags->locale = true; };
    const KorvaneHelper::eLanguage debugLanguage = DebugSettings::instance().language();
    // The platform asks the first scene's locale plugin (LocalePlugin::current()).
    (void)localePlugin;
    StartUpPlatform::instance().initializeLocale(debugLanguage, done);
    // Taken after the call returns, so time spent inside initializeLocale does not count against
    // the bound.
    const float since = engine::Time::unscaledTime();
    // The wait's condition uses a plain pointer, which stays valid because the shared pointer
    // above lives in this routine for as long as it waits.
    Flags* f = flags.get();
    auto answered = engine::wait::until([f, since] { return f->locale || isOverBound(since); });
    co_await answered;
    // Running out of time is only a warning; the language keeps the value it had.
    if (!flags->locale) engine::Log::warning("start-up: the locale did not answer; the language stays");
    engine::Log::info("start-up: language " + KorvaneHelper::SystemHelper::getEnumName(KorvaneHelper::LanguageHelper::language));
}

// Sets up the services in order of need and returns false after the first failure that must stop
// the start. Settings come first because the crash reporter, tables and server all read from them.
bool InitializeApp::initHelpers() {
    step("options");
    GameOptionHelper::instance()->initialize();

    nameGameLayers();
    if (!GameSettings::isAssetLoaded()) {
        fail(GameSettings::loadFailure());
        return false;
    }
    if (!AESSettings::isAssetLoaded()) {
        fail(AESSettings::loadFailure());
        return false;
    }
    // Asks first whether a manager exists, so that the prefix and field id are copied only into
    // one that is already there.
    if (!CrossApp::CrossAppManager::isNullInstance()) {
        CrossApp::CrossAppManager* crossApp = CrossApp::CrossAppManager::instance();
        crossApp->UrlPrefix = GameSettings::instance().m_app.UrlPrefix;
        crossApp->InfoFieldId = GameSettings::instance().m_app.InfoFieldId;
    }
    step("crash reporter");
    GameExceptionHelper::instance()->initialize(GameSettings::instance().m_app.helpMailAddress, KorvaneHelper::Crypto::empty());

    GameTableHelper* tables = GameTableHelper::instance();
    // Must precede the scene registration and everything else that reads rows. Any load failure
    // stops the start, though only the first message is reported.
    tables->initialize(AESSettings::instance().table);
    if (!tables->loadFailures().empty()) {
        fail(tables->loadFailures().front().message);
        return false;
    }
    int64_t rows = 0;
    int32_t tableCount = 0;
    // Visits each table to log its row count and add up the totals. With two tables of 1 and 40
    // rows it logs "1 row" and "40 rows", and the step line reads "2 tables, 41 rows".
    GameTableHelper::forEachTable([&]<class B>(std::type_identity<B>, eTable key, std::string_view name, std::string_view asset) {
        const int32_t count = tables->getRowCount(key);
        engine::Log::info("start-up: table " + std::string(name) + " (" + std::string(asset) + "): " + std::to_string(count) +
                          (count == 1 ? " row" : " rows"));
        rows += count;
        ++tableCount;
    });
    step("tables", std::to_string(tableCount) + " tables, " + std::to_string(rows) + " rows");
    // Builds scene names from the map and resource tables, so it cannot run before the tables are
    // in.
    registerMapScenes();
    registerRaceFlow();
    registerGameUITemplates();

    if (GameServer* server = GameServer::getInstance()) {
        // Fills the load report that coOfferCloudRestore checks later. Without a server the error
        // is logged and start-up still goes on.
        server->initialize(AESSettings::instance().db);
        step("server", "databases " + server->loadReport().describe());
    } else {
        engine::Log::error("start-up: no game server in the first scene");
    }
    step("scene service");
    if (KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance()) scenes->initialize();
    step("pools");
    if (KorvaneHelper::PoolHelper* pools = KorvaneHelper::PoolHelper::instance()) pools->initialize();
    step("games-service client");
    // Creates the sign-in media before coLoginSocial asks for the login state.
    StartUpPlatform::instance().initializeSocial();
    // Stays empty when the platform has no API level to report.
    KorvaneHelper::GraphicHelper::deviceApiLevel = StartUpPlatform::instance().apiLevel();
    return true;
}

engine::Routine InitializeApp::coNotificationRequestPermission() {
    step("notification permission");
    std::shared_ptr<Flags> flags = m_flags;
    // Only the fact of an answer is kept, not whether the permission was granted; start-up
    // continues the same way in either case.
    StartUpPlatform::instance().requestNotificationPermission([flags] { flags->permission = true; });
    const float since = engine::Time::unscaledTime();
    Flags* f = flags.get();
    auto answered = engine::wait::until([f, since] { return f->permission || isOverBound(since); });
    co_await answered;
    if (!flags->permission) engine::Log::warning("start-up: the notification permission did not answer; going on");
}

// The one platform step without a time bound: it waits for as long as the player needs. Any answer
// but Ok ends it at once, while after Ok it ends when onApplicationPause sees the app come back.
engine::Routine InitializeApp::coCheckAndroidVersion() {
    step("update check");
    std::shared_ptr<Flags> flags = m_flags;
    StartUpPlatform::instance().checkAppUpdate([flags](StartUpPlatform::eUpdateAnswer answer) {
        if (answer == StartUpPlatform::eUpdateAnswer::Ok) {
            // The store page is open: the start-up stays here until the app comes back.
            flags->updateAccepted = true;
            engine::Log::info("start-up: update accepted; the store page is open");
            return;
        }
        flags->update = true;
    });
    Flags* f = flags.get();
    auto answered = engine::wait::until([f] { return f->update; });
    co_await answered;
}

engine::Routine InitializeApp::coLoginSocial() {
    step("sign-in");
    KorvaneHelper::Logx::trace("coLoginSocial");
    StartUpPlatform& platform = StartUpPlatform::instance();
    const int32_t mediaType = platform.socialMediaType();
    // An existing login needs no callback, so the step ends before any wait is set up.
    if (platform.isSocialLoggedIn(mediaType)) {
        KorvaneHelper::Logx::trace("coLoginSocial: already signed in");
        co_return;
    }
    std::shared_ptr<Flags> flags = m_flags;
    platform.socialLogin(mediaType, false, [flags](bool success, std::string error) {
        // Lets the first answer count and ignores repeats. An answer after the time bound is still
        // traced, since the flag is not set by then, but the step has already moved on.
        if (flags->signIn) return;
        KorvaneHelper::Logx::trace(std::string("coLoginSocial: success ") + (success ? "true" : "false") + ", error " + error);
        flags->signIn = true;
    });
    const float since = engine::Time::unscaledTime();
    Flags* f = flags.get();
    auto answered = engine::wait::until([f, since] { return f->signIn || isOverBound(since); });
    co_await answered;
    // Failure and silence are treated alike: the player goes on without being signed in, and the
    // cloud restore offer checks the login state for itself.
    if (!flags->signIn) engine::Log::warning("start-up: the sign-in did not answer; taken as failed");
}

engine::Routine InitializeApp::coInitializeFirebase() {
    step("analytics");
    StartUpPlatform& platform = StartUpPlatform::instance();
    platform.initializeAnalytics();
    const float since = engine::Time::unscaledTime();
    // There is no callback here, so the condition asks the platform directly each time until it
    // reports ready or the bound runs out.
    auto answered = engine::wait::until([since] { return StartUpPlatform::instance().isAnalyticsInitialized() || isOverBound(since); });
    co_await answered;
    if (!StartUpPlatform::instance().isAnalyticsInitialized()) {
        engine::Log::warning("start-up: analytics did not report ready; taken as failed");
    }
}

// Offers to replace unreadable stored data with the cloud save. It asks for the save's time, lets
// the player choose, loads the save and reports a failure; each early return leaves the fresh data
// in use.
engine::Routine InitializeApp::coOfferCloudRestore() {
    const GameServer* server = GameServer::getInstance();
    // Only a load that fell back leads to an offer. A missing server or any other outcome ends the
    // step silently.
    if (!server || server->loadReport().outcome != KorvaneHelper::LocalServer::eLoadOutcome::FellBack) co_return;
    StartUpPlatform& platform = StartUpPlatform::instance();
    if (!platform.isSocialLoggedIn(platform.socialMediaType())) {
        engine::Log::info("start-up: the stored data did not read; not signed in, so no cloud restore is offered");
        co_return;
    }
    step("cloud restore offer");
    using KorvaneHelper::SocialCloud;
    // Shared by the callbacks and this routine, so a late cloud answer or button press does not
    // touch a routine that has ended. The result starts as FAIL, and loaded tells a real answer
    // from that default.
    struct Offer {
        bool timeAnswered = false;
        std::optional<std::string> time;
        int32_t choice = 0;  // 1 OK, 2 Cancel
        bool loaded = false;
        SocialCloud::eResult result = SocialCloud::eResult::FAIL;
        bool errorClosed = false;
    };
    auto offer = std::make_shared<Offer>();
    // Held here for the whole routine, so the cloud object lives through the waits between the
    // time query and the load.
    std::shared_ptr<SocialCloud> cloud = SocialCloud::create();
    cloud->initialize(GameSettings::instance().m_app.cloudFileName);
    cloud->getSavedDataTime([offer](std::optional<std::string> time) {
        offer->timeAnswered = true;
        offer->time = std::move(time);
    });
    float since = engine::Time::unscaledTime();
    Offer* o = offer.get();
    {
        auto answered = engine::wait::until([o, since] { return o->timeAnswered || isOverBound(since); });
        co_await answered;
    }
    // Covers three cases in one: no answer within the bound, an answer without a time, and an
    // empty time.
    if (!offer->time || offer->time->empty()) {
        engine::Log::info("start-up: the cloud holds no save to restore");
        co_return;
    }
    GameUIHelper* ui = GameUIHelper::getInstance();
    if (!ui) {
        engine::Log::error("start-up: no UI service for the cloud restore offer");
        co_return;
    }
    engine::Log::info("start-up: offering the cloud save of " + *offer->time);
    ui->openOkCancelMsgBox(StringHelper::get("common_info"), StringHelper::get("system_data_damaged_restore"),
                           [offer] { offer->choice = 1; }, [offer] { offer->choice = 2; });
    {
        // No time bound, because the player is reading a message box. The choice stays 0 until a
        // button is pressed.
        auto chosen = engine::wait::until([o] { return o->choice != 0; });
        co_await chosen;
    }
    if (offer->choice != 1) {
        engine::Log::info("start-up: cloud restore declined; going on with fresh data");
        co_return;
    }
    cloud->load([offer](SocialCloud::eResult result) {
        offer->loaded = true;
        offer->result = result;
    });
    // Restarted so the load gets the full bound; the old start would include the time the player
    // took to choose.
    since = engine::Time::unscaledTime();
    {
        auto loaded = engine::wait::until([o, since] { return o->loaded || isOverBound(since); });
        co_await loaded;
    }
    // Both parts must hold: the load answered in time and it succeeded. Anything else goes to the
    // warning and the error box below.
    if (offer->loaded && offer->result == SocialCloud::eResult::SUCCESS) {
        engine::Log::info("start-up: the cloud save was restored");
        // The option preferences came back with it.
        GameOptionHelper::instance()->initialize();
        co_return;
    }
    engine::Log::warning(std::string("start-up: the cloud restore failed (") +
                         (offer->loaded ? SocialCloud::resultName(offer->result) : "no answer") + "); going on with fresh data");
    ui->openCenterMsgBox(StringHelper::get("common_info"), StringHelper::get("system_data_load_error"), [offer] { offer->errorClosed = true; });
    // Holds start-up until the error box is closed, so the start scene does not load while it is
    // still open.
    auto closed = engine::wait::until([o] { return o->errorClosed; });
    co_await closed;
}
