// kart: the game. Without a display (or with --headless) it runs headless.
#include "app/GameScenes.h"
#include "app/InitializeApp.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/storage/AppFolders.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = !hasDisplay();
    int maxFrames = 600;  // headless: stop after 20 s of game time at the latest
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            maxFrames = std::atoi(argv[++i]);
        } else {
            engine::Log::error(std::string("unknown argument: ") + argv[i]);
            engine::Log::info("usage: kart [--headless] [--frames N]");
            return 2;
        }
    }

    engine::Runtime& runtime = engine::Runtime::instance();
    engine::Random::seed(static_cast<uint64_t>(engine::Clock::utcNowTicks()));
    if (!headless) engine::Log::info("kart: a display is present, but there is no renderer yet; running headless");
    engine::Application::setHeadless(true);
    engine::Log::info("kart: engine started (headless)");

    // The first scene: the services and the start-up object.
    InitializeApp* init = startApp(std::make_unique<engine::SqlitePreferenceStore>(engine::AppFolders::preferencesFile()));
    if (!init) {
        engine::Log::error("kart: the first scene has no start-up object");
        return 1;
    }
    bool finished = false;
    init->onFinished = [&finished] {
        finished = true;
        engine::Application::quit();
    };

    int frames = 0;
    const float dt = 1.0f / 30.0f;
    while (!engine::Application::isQuitRequested() && frames < maxFrames) {
        runtime.step(dt);
        ++frames;
    }
    runtime.quit();
    engine::Log::info("kart: " + std::to_string(frames) + " frames run, " + (finished ? "start-up complete" : "start-up not complete"));
    return finished ? 0 : 1;
}
