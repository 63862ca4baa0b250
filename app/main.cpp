// kart: the game. Without a display (or with --headless) it runs headless.
//
// Exit status: 0 once the start-up has run to the end, 1 on any failure (a bad command line,
// no asset folder, a settings record or a data table that does not load, room service settings
// or a room token file that are not usable, a start-up that does not finish within the frames
// allowed, a lockstep link that fails).
#include "app/GameExceptionHelper.h"
#include "app/GameRoomService.h"
#include "app/CloudCommand.h"
#include "app/GameScenes.h"
#include "app/GamesStartUpPlatform.h"
#include "app/InitializeApp.h"
#include "app/LockstepLink.h"
#include "app/PlatformCommands.h"
#include "app/RaceEntry.h"
#include "race/flow/RaceScene.h"
#include "race/flow/UIRaceSceneStandIn.h"
#include "foundation/SceneHelper.h"
#include "foundation/SystemHelper.h"
#include "game/GamePlatformHooks.h"

#include "game/StartUpPlatform.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/SdlInputDriver.h"
#include "engine/platform/services/GamesService.h"
#include "engine/platform/services/HttpClient.h"
#include "engine/platform/services/LocalGamesService.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/storage/AppFolders.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "engine/ui/Canvas.h"

#include <charconv>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

constexpr const char* kUsage =
    "usage: kart [--headless] [--frames N] [--size WxH] [--safe-area L,B,R,T] [--capture PATH] [--assets DIR]\n"
    "            [--seed N] [--room-server ws://HOST:PORT] [--room-token FILE] [--lockstep FD] [--help]\n"
    "            [--games-service DIR] [--offline] [--cloud save|load|time]\n"
    "            [--race RACEID] [--autopilot|--no-autopilot]\n"
    "            [--background] [--list-notifications] [--more-games] [--store-url URL] [--cross-app-url URL]\n"
    "  --headless    run without a window, also when a display is present\n"
    "  --frames N    stop after at most N frames (a whole number from 1; headless 600 unless\n"
    "                given, in a window until the window closes)\n"
    "  --size WxH    the window's (or the headless screen's) size in pixels; 1280x720 unless given\n"
    "  --safe-area L,B,R,T  insets of the screen's safe area in pixels (left, bottom, right, top),\n"
    "                as a notch would leave them\n"
    "  --capture PATH  save the last frame as a PNG file at PATH\n"
    "  --assets DIR  read the game's assets from DIR instead of the \"assets\" folder found\n"
    "                beside the binary, up to four folders above it, or in the working folder\n"
    "  --seed N      seed the random generator with N (0 to 2^64-1) instead of the clock\n"
    "  --games-service DIR  the folder that stands in for the games service's server (two data\n"
    "                folders can share one); \"games-service\" in the data folder unless given\n"
    "  --offline     run as a device without internet\n"
    "  --cloud OP    after the start-up, save the game to the cloud, load it from there or show\n"
    "                the time of the last save; prints the result and exits (0 on SUCCESS)\n"
    "  --race RACEID after the start-up (and the tutorial race on a first start), enter the race\n"
    "                with the current car; headless, the run ends once the race has led back to\n"
    "                the lobby, printing its result table\n"
    "  --autopilot   the player's car steers, changes lane and boosts by itself (headless default)\n"
    "  --no-autopilot  the player drives (the default in a window): arrows or A/D, Space drifts,\n"
    "                Shift boosts\n";
constexpr const char* kHelpUsage = "  --help        print this help and exit\n";

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

struct Options {
    bool headless = !hasDisplay();
    std::optional<int> frames;  // headless: 600 (20 s of game time) unless given
    int width = engine::Screen::kDefaultWidth;
    int height = engine::Screen::kDefaultHeight;
    std::optional<std::string> safeArea;
    std::optional<fs::path> capture;
    std::optional<fs::path> assets;
    std::optional<uint64_t> seed;
    RoomCommandLine room;
    std::optional<fs::path> gamesService;
    bool offline = false;
    std::optional<CloudCommand::eOperation> cloud;
    std::optional<int> race;
    std::optional<bool> autopilot;  // headless on, in a window off, unless given
    PlatformCommandLine platform;
    bool help = false;
};

// Headless frames allowed for each race the run enters (400 s of game time), unless --frames.
constexpr int kRaceFrames = 12000;

// A whole number from 1 up, the whole text of it; none otherwise.
std::optional<int> parseFrameCount(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// "WxH" with both whole numbers from 1; none otherwise.
std::optional<std::pair<int, int>> parseSize(std::string_view text) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> w = parseFrameCount(text.substr(0, x)), h = parseFrameCount(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

// The options, or none after reporting what is wrong with them.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool takesValue = arg == "--frames" || arg == "--assets" || arg == "--size" || arg == "--capture" ||
                                arg == "--safe-area" || arg == "--seed" || arg == "--games-service" || arg == "--cloud" || arg == "--race" ||
                                RoomCommandLine::isOption(arg) || PlatformCommandLine::takesValue(arg);
        if (takesValue && i + 1 >= argc) {
            engine::Log::error("kart: " + std::string(arg) + " needs a value (kart --help lists the options)");
            return std::nullopt;
        }
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const std::string_view value = argv[++i];
            const std::optional<int> frames = parseFrameCount(value);
            if (!frames) {
                engine::Log::error("kart: --frames takes a whole number from 1, not \"" + std::string(value) + "\"");
                return std::nullopt;
            }
            options.frames = *frames;
        } else if (arg == "--size") {
            const std::string_view value = argv[++i];
            const auto size = parseSize(value);
            if (!size) {
                engine::Log::error("kart: --size takes WxH in whole pixels from 1, not \"" + std::string(value) + "\"");
                return std::nullopt;
            }
            options.width = size->first;
            options.height = size->second;
        } else if (arg == "--safe-area") {
            options.safeArea = std::string(argv[++i]);
        } else if (arg == "--capture") {
            options.capture = fs::path(argv[++i]);
        } else if (arg == "--assets") {
            options.assets = fs::path(argv[++i]);
        } else if (arg == "--seed") {
            const std::string_view value = argv[++i];
            uint64_t seed = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (ec != std::errc() || end != value.data() + value.size()) {
                engine::Log::error("kart: --seed takes a whole number from 0 to 2^64-1, not \"" + std::string(value) + "\"");
                return std::nullopt;
            }
            options.seed = seed;
        } else if (RoomCommandLine::isOption(arg)) {
            if (!options.room.take(arg, argv[++i])) return std::nullopt;
            if (arg == "--lockstep") options.headless = true;
        } else if (arg == "--race") {
            const std::string_view value = argv[++i];
            const std::optional<int> race = parseFrameCount(value);
            if (!race) {
                engine::Log::error("kart: --race takes a race id, a whole number from 1, not \"" + std::string(value) + "\"");
                return std::nullopt;
            }
            options.race = *race;
        } else if (arg == "--autopilot") {
            options.autopilot = true;
        } else if (arg == "--no-autopilot") {
            options.autopilot = false;
        } else if (PlatformCommandLine::isOption(arg)) {
            if (!options.platform.take(arg, PlatformCommandLine::takesValue(arg) ? argv[++i] : nullptr)) return std::nullopt;
        } else if (arg == "--games-service") {
            options.gamesService = fs::path(argv[++i]);
        } else if (arg == "--offline") {
            options.offline = true;
        } else if (arg == "--cloud") {
            const std::string_view value = argv[++i];
            options.cloud = CloudCommand::parse(value);
            if (!options.cloud) {
                engine::Log::error("kart: --cloud takes save, load or time, not \"" + std::string(value) + "\"");
                return std::nullopt;
            }
        } else {
            engine::Log::error("kart: unknown argument " + std::string(arg) + " (kart --help lists the options)");
            return std::nullopt;
        }
    }
    // The insets are checked against the screen they are cut from.
    engine::Screen::setSize(options.width, options.height);
    if (options.safeArea && !engine::SafeAreaFitter::applyInsets(*options.safeArea)) return std::nullopt;
    return options;
}

// The folders where the asset folder is looked for when --assets is not given, in the order of
// the search (AppFolders::assetFolder): "assets" beside the binary and up to four folders above
// it, then "assets" in the working folder.
std::vector<fs::path> searchedAssetFolders() {
    std::vector<fs::path> folders;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        for (int up = 0; up <= 4 && !dir.empty(); ++up) {
            folders.push_back(dir / "assets");
            if (dir == dir.root_path()) break;
            dir = dir.parent_path();
        }
    }
    folders.push_back(fs::current_path(ec) / "assets");
    return folders;
}

// Points the app at its asset folder; the line that says what is wrong when there is none.
std::optional<std::string> findAssetFolder(const Options& options) {
    std::error_code ec;
    if (options.assets) {
        const fs::path folder = fs::absolute(*options.assets, ec);
        if (ec || !fs::is_directory(folder, ec)) return "kart: the asset folder " + options.assets->string() + " is not a folder";
        engine::AppFolders::setAssetFolder(folder);
        return std::nullopt;
    }
    if (fs::is_directory(engine::AppFolders::assetFolder(), ec)) return std::nullopt;
    std::string line = "kart: no asset folder found; searched ";
    const std::vector<fs::path> folders = searchedAssetFolders();
    for (size_t k = 0; k < folders.size(); ++k) {
        if (k > 0) line += ", ";
        line += folders[k].string();
    }
    return line + " (--assets DIR names one)";
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = parseOptions(argc, argv);
    if (!parsed) return kFailed;
    const Options& options = *parsed;
    if (options.help) {
        std::cout << kUsage << RoomCommandLine::kUsage << PlatformCommandLine::kUsage << kHelpUsage;
        return kOk;
    }
    // The schedule of the data folder, without starting the game.
    if (options.platform.listNotifications) return listNotifications(std::cout);

    // Where a window would be, a failure that stops the game is shown through the crash box
    // (which ends the app); headless, it has been reported on the log and the app ends.
    const bool windowed = !options.headless;
    if (windowed) GameExceptionHelper::instance()->initialize({}, KorvaneHelper::Crypto::empty());
    const auto stop = [windowed](const std::string& line) {
        if (windowed) {
            GameExceptionHelper::instance()->show(line);
        } else {
            engine::Application::quit();
        }
    };

    if (const std::optional<std::string> failure = findAssetFolder(options)) {
        engine::Log::error(*failure);
        if (windowed) stop(*failure);
        return kFailed;
    }

    engine::Runtime& runtime = engine::Runtime::instance();
    engine::Random::seed(options.seed.value_or(static_cast<uint64_t>(engine::Clock::utcNowTicks())));
    {
        // The room service: offline, on a room server, or in lockstep with a hub.
        std::string failure;
        const std::string nick = options.seed ? "kart-" + std::to_string(*options.seed) : "kart";
        if (!GameRoomService::start(options.room, nick, failure)) {
            engine::Log::error(failure);
            if (windowed) stop(failure);
            return kFailed;
        }
    }
    LockstepLink* const lockstep = GameRoomService::lockstep();
    engine::Screen::setSize(options.width, options.height);
    bool window = false;
    if (windowed) {
        std::string why;
        auto gl = engine::GlRenderDriver::open({.width = options.width, .height = options.height, .title = "kart"}, &why);
        if (gl) {
            gl->addEventListener([](const SDL_Event& e) { engine::SdlInputDriver::handle(e); });
            engine::RenderSystem::instance().setDriver(std::move(gl));
            window = true;
        } else {
            engine::Log::info("kart: no window (" + why + "); running headless");
        }
    }
    engine::Application::setHeadless(!window);
    engine::RenderSystem::instance();
    engine::Log::info(std::string("kart: engine started (") + (window ? "window, OpenGL" : "headless") + ")");

    // The logo scene: the services and the start-up object. The run is through once the
    // scene after the start scene is up with its loading screen gone.
    bool failed = false;  // and reported by whatever met the failure
    InitializeApp::onFailed = [&failed, &stop](const std::string& line) {
        failed = true;
        stop(line);
    };
    int frames = 0;
    InitializeApp::onStep = [&frames](const std::string& step, const std::string& line) {
        std::cout << "frame " << frames + 1 << ": step " << step << (line.empty() ? "" : ": " + line) << "\n";
    };
    // Sign-in through the games service, whose server is a folder (shared by two data folders
    // when --games-service names one).
    StartUpPlatform::set(std::make_unique<GamesStartUpPlatform>());
    if (options.gamesService) engine::GamesService::set(std::make_unique<engine::LocalGamesService>(*options.gamesService));
    if (options.offline) KorvaneHelper::SystemHelper::platform().isInternetReachable = [] { return false; };
    applyPlatformEndpoints(options.platform);
    // The screens' links (help, privacy, tutorial video) open through the platform's browser.
    GameLinks::set([](const std::string& url) { KorvaneHelper::SystemHelper::openUrl(url); });
    std::optional<PlatformCommand> platformRun;
    if (options.platform.runsAfterStartUp()) platformRun.emplace(options.platform);
    std::optional<CloudCommand> cloud;
    if (options.cloud) cloud.emplace(*options.cloud);

    if (!startApp(std::make_unique<engine::SqlitePreferenceStore>(engine::AppFolders::preferencesFile()))) {
        engine::Log::error("kart: the first scene has no logo scene root");
        GameRoomService::stop();
        return kFailed;
    }
    bool finished = false;
    std::optional<RaceEntry> raceEntry;
    if (options.race) raceEntry.emplace(*options.race);
    const bool autopilot = options.autopilot.value_or(!window);
    bool isAutopilotSet = false;
    bool raceFailed = false;
    // Raised by kRaceFrames for each race a headless run enters, unless --frames was given.
    int maxFrames = options.frames.value_or(lockstep ? std::numeric_limits<int>::max() : 600);
    bool wasInRace = false;
    bool sawRace = false;
    if (!window) {
        // Headless, a race that cannot be built ends the run (in a window the game goes back to
        // the lobby).
        RaceScene::onBuildFailed = [&raceFailed](const std::string&) {
            raceFailed = true;
            engine::Application::quit();
        };
    }
    UIRaceSceneStandIn::onTable = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) std::cout << line << "\n";
    };
    SceneFlowFrame last = observeSceneFlow();
    std::cout << "frame 0: " << last.describe() << "\n";
    // Called after each frame; false once a headless run is through.
    const auto watch = [&frames, &finished, &last, &cloud, &platformRun, window, lockstep, &raceEntry, autopilot, &isAutopilotSet,
                        &raceFailed, &maxFrames, &wasInRace, &sawRace, &options] {
        const SceneFlowFrame now = observeSceneFlow();
        if (!(now == last)) std::cout << "frame " << frames << ": " << now.describe() << "\n";
        last = now;
        KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance();
        // The settings are loaded by the time the start scene is up.
        if (!isAutopilotSet && now.scene == "Start") {
            isAutopilotSet = true;
            RaceEntry::applyAutopilot(autopilot);
        }
        const bool inRace = now.additiveScene == GameSceneName::Race;
        if (inRace && !wasInRace && !options.frames && !lockstep) maxFrames = frames + kRaceFrames;
        wasInRace = inRace;
        if (raceEntry) {
            raceEntry->onFrame(now);
            if (raceEntry->isFailed() && !raceFailed) {
                raceFailed = true;
                engine::Application::quit();
            }
        }
        if (inRace) sawRace = true;
        // A run that enters a race is through once the race has led back to the lobby; any other
        // once the scene after the start scene is up.
        const bool isSceneUp = scenes && !scenes->isLoading() && !now.isLoadingScreenUp && !scenes->isCurrentScene("Start");
        // In lockstep the hub ends the run: the start-up is through once the scene after the start
        // scene is up, a race or not.
        const bool isThrough = lockstep    ? scenes && scenes->isOldScene("Start")
                               : raceEntry ? raceEntry->isDone()
                                           : (sawRace ? !inRace && now.scene == "Lobby" : scenes && scenes->isOldScene("Start") && !inRace);
        if (!finished && isThrough && isSceneUp) {
            finished = true;
            if (cloud) {
                cloud->start();
            } else if (platformRun) {
                platformRun->start();
            } else if (!window && !lockstep) {
                // In lockstep the hub says when the run ends.
                engine::Application::quit();
            }
        }
        if (platformRun && platformRun->isStarted() && !platformRun->isReported() &&
            (platformRun->isDone() || platformRun->isOverdue()) && !engine::Application::isQuitRequested()) {
            platformRun->markReported();
            for (const std::string& line : platformRun->lines()) std::cout << line << "\n";
            if (!window) engine::Application::quit();
        }
        if (cloud && cloud->isStarted() && cloud->isDone() && !engine::Application::isQuitRequested()) {
            std::cout << cloud->line() << "\n";
            engine::Application::quit();
        }
    };

    if (window) {
        const int windowFrames = options.frames.value_or(std::numeric_limits<int>::max());
        frames = static_cast<int>(runtime.runRealtime([&frames, windowFrames, &watch] {
            if (frames > 0) watch();
            return frames++ < windowFrames;
        }));
    } else {
        const float dt = 1.0f / 30.0f;
        while (!engine::Application::isQuitRequested()) {
            // A cloud operation waits on the games service's worker: its answer is waited for
            // in real time (bounded by the command), not within the frame count.
            const bool waitingForCloud = cloud && cloud->isStarted() && !cloud->isDone();
            // The more-games list and icons come over HTTP, in real time too (bounded).
            const bool waitingForPlatform = platformRun && platformRun->isStarted() && !platformRun->isDone();
            // So does any HTTP transfer in flight (the start-up's update check): the frames spent
            // waiting for it take real time and do not count against the frame cap (each transfer
            // has its own time-out).
            const bool waitingForHttp = engine::HttpClient::instance().activeCount() > 0;
            if (waitingForCloud) {
                if (cloud->isOverdue()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            } else if (waitingForPlatform || waitingForHttp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (waitingForHttp && maxFrames < std::numeric_limits<int>::max()) ++maxFrames;
            } else if (frames >= maxFrames) {
                break;
            }
            if (lockstep && !lockstep->awaitStep()) break;
            // Headless frames take no real time: each waits (a moment at most) for the games
            // service's file work in flight, so its answers land on the same frames every run.
            engine::GamesService::instance().waitForWorkInFlight(std::chrono::milliseconds(500));
            runtime.step(dt);
            ++frames;
            watch();
            if (lockstep) {
                // The frame's lines are in the log files before the hub hears the frame is done.
                std::cout.flush();
                std::fflush(nullptr);
                if (!lockstep->endFrame()) break;
            }
        }
        runtime.quit();
    }
    bool linkFailed = false;
    if (lockstep) {
        if (!lockstep->failure().empty()) {
            engine::Log::error("kart: the lockstep link failed: " + lockstep->failure());
            linkFailed = true;
        } else if (lockstep->isEnded()) {
            engine::Log::info("kart: the room hub closed the lockstep link");
        }
    }
    GameRoomService::stop();
    bool captured = true;
    if (options.capture) {
        captured = engine::ScreenCapture::captureScreenshot(*options.capture);
        if (captured) engine::Log::info("kart: the last frame is saved as " + options.capture->string());
    }
    engine::Log::info("kart: " + std::to_string(frames) + " frames run, " + (finished ? "start-up complete" : "start-up not complete"));
    if (!finished && !failed && !linkFailed && !raceFailed) {
        engine::Log::error("kart: the start-up did not finish within " + std::to_string(frames) + (frames == 1 ? " frame" : " frames"));
    }
    int status = finished && captured && !linkFailed && !raceFailed ? kOk : kFailed;
    if (cloud) {
        if (!cloud->isDone()) std::cout << cloud->line() << "\n";
        if (cloud->exitCode() != kOk) status = kFailed;
    }
    // The stand-in's worker ends before the process's queues go.
    engine::GamesService::reset();
    return status;
}
