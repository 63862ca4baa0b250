// Race 1 as the game plays it headless: the race flow's scene on the build's tables and assets
// (roster, race states, race UI stand-in, race camera rig), the on-device server on a store in
// memory, the player's car on autopilot, frames of 1/60 s (50 Hz physics) with the logger off.
// Timed from Racing to the result table. Reports frames per second, the multiple of real time,
// and allocations per Racing frame after a 2 s warm-up (with the frames that allocate).
// Goals: at least 100 times real time, no allocation in a Racing frame after the warm-up.
#include "bench/AllocationCounter.h"

#include "race/flow/RaceFlowLog.h"
#include "race/flow/RaceHelper.h"
#include "race/flow/RaceScene.h"
#include "race/flow/RaceScenes.h"
#include "race/flow/UIRaceSceneStandIn.h"

#include "kart/physics/InputManager.h"
#include "kart/view/RaceCameraRig.h"

#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/RaceProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "game/GameMsgHelper.h"
#include "game/GamePoolHelper.h"

#include "data/AESSettings.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Turns the callback style of request() into a return value. The callback writes to a local
// variable by reference, so it has to run before request() returns; if it does not run, the result
// is null. Callers name S2C, and C2S is deduced from the argument, as in ask<S2C_Login>(server,
// request).
template <class S2C, class C2S>
std::shared_ptr<S2C> ask(GameServer& server, std::shared_ptr<C2S> c2s) {
    std::shared_ptr<S2C> answer;
    server.request<S2C>(c2s, [&answer](std::shared_ptr<S2C> s2c) { answer = std::move(s2c); });
    return answer;
}

// The race world up to its first frame (map 1's scene, then the race's two roots); the race
// scene, or null with the reason.
RaceScene* buildRace(int32_t raceId, UIRaceSceneStandIn*& ui, std::string& error) {
    engine::Resources::setRootFolder(KART_BUILD_DIR);
    GameTableHelper::instance()->initialize(AESSettings::instance().table);
    engine::GameObject::create("GameMsgHelper")->addComponent<GameMsgHelper>();
    engine::GameObject::create("GamePoolHelper")->addComponent<GamePoolHelper>();
    // Set before the server object exists, so the server has the empty in-memory store from its
    // start and no player saved on disk is touched.
    engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
    engine::GameObject* serverObject = engine::GameObject::create("GameServer", false);
    GameServer* server = serverObject->addComponent<GameServer>();
    // The object is created inactive and switched on once the server component is attached;
    // initialize() follows on the active object.
    serverObject->setActive(true);
    server->initialize({});
    registerRaceFlow();
    // A copy is changed and then set as a whole. The three flags let the AI steer, change lanes
    // and boost for the player's car; the benchmark undoes them with resetInstance() after each
    // race.
    GameSettings settings = GameSettings::instance();
    settings.m_carAI.active.player.isSteer = true;
    settings.m_carAI.active.player.isChangeLane = true;
    settings.m_carAI.active.player.isBooster = true;
    GameSettings::setInstance(settings);
    ask<S2C_Login>(*server, std::make_shared<C2S_Login>());
    ask<S2C_Login>(*server, std::make_shared<C2S_Login>());
    auto current = ask<S2C_GetCurrentCar>(*server, std::make_shared<C2S_GetCurrentCar>());
    // Covers both a missing answer and an answer without a car, since the race entry below needs
    // the car's id.
    if (!current || !current->m_car) {
        error = "no current car";
        return nullptr;
    }
    auto enter = std::make_shared<C2S_EnterRace>();
    enter->m_raceId = raceId;
    enter->m_carId = current->m_car->id();
    // The server has to accept the entry before any of the race's scene is built.
    if (auto entered = ask<S2C_EnterRace>(*server, enter); !entered || !entered->isSuccess()) {
        error = "EnterRace failed";
        return nullptr;
    }
    buildMapScene(1);
    // Stays inactive until both components are attached and m_inputManager is set. Activated
    // earlier, RaceScene could start with that reference empty.
    engine::GameObject* world = engine::GameObject::create("RaceScene", false);
    auto* input = world->addComponent<DrovaneKartPhysics::InputManager>();
    RaceScene* scene = world->addComponent<RaceScene>();
    scene->m_inputManager = engine::Ref<DrovaneKartPhysics::InputManager>(input);
    buildRaceCameraRig();
    world->setActive(true);
    // Set only on success, so after a null return the caller's pointer is still the null it passed
    // in.
    ui = engine::GameObject::create("UIRaceScene")->addComponent<UIRaceSceneStandIn>();
    return scene;
}

// Each iteration plays one whole race in a freshly reset runtime. Setup, the countdown and the
// teardown run with the timer paused.
void RaceHeadless(benchmark::State& state) {
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr int64_t kWarmUpFrames = 120;
    int64_t frames = 0;
    double seconds = 0.0;
    int64_t racingFrames = 0;
    uint64_t racingAllocations = 0;
    int64_t racingAllocatingFrames = 0;
    bool allDone = true;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Runtime::instance().reset();
        engine::Log::setEcho(false);
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
        // Inside the loop, so each race starts from the same random sequence instead of going on
        // from the last one.
        engine::Random::seed(7);
        UIRaceSceneStandIn* ui = nullptr;
        std::string error;
        RaceScene* scene = buildRace(1, ui, error);
        if (!scene) {
            state.SkipWithError(error.c_str());
            break;
        }
        engine::Runtime& runtime = engine::Runtime::instance();
        // Runs the frames before Racing untimed, giving up after 1000 frames, about 16.7 s of game
        // time.
        for (int i = 0; i < 1000 && scene->getCurRaceState() != eRaceState::Racing; ++i) runtime.step(kFrame);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        int64_t n = 0;
        int64_t inRacing = 0;
        // The limit of 18000 frames, 300 s of game time, ends a race that never shows its result;
        // allDone then turns false and the benchmark reports an error.
        while (!ui->isResultDone() && n < 300 * 60) {
            // Read before the step, so the frame that leaves Racing still counts as a racing frame
            // and the one that enters it does not.
            const bool racing = scene->getCurRaceState() == eRaceState::Racing;
            const uint64_t before = bench::allocationCount();
            runtime.step(kFrame);
            const uint64_t made = bench::allocationCount() - before;
            ++n;
            // The count goes up only in racing frames, because && skips the increment otherwise.
            // It is declared per race, so each race has its own warm-up, and frame 121 is the
            // first one counted.
            if (racing && ++inRacing > kWarmUpFrames) {
                ++racingFrames;
                racingAllocations += made;
                if (made > 0) ++racingAllocatingFrames;
            }
        }
        const auto end = std::chrono::steady_clock::now();
        state.PauseTiming();
        frames += n;
        // Kept apart from the library's timer because the frame rate below needs the seconds of
        // the race loop alone.
        seconds += std::chrono::duration<double>(end - begin).count();
        allDone = allDone && ui->isResultDone();
        // Undoes the state shared across the process: the objects, the store, the settings and the
        // log level. The next race again logs in to an empty store.
        engine::Runtime::instance().reset();
        engine::PreferenceStore::resetShared();
        GameSettings::resetInstance();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        state.ResumeTiming();
    }
    // Counts all timed frames, including those between the finish and the result table. For
    // example, 6000 frames in 0.5 s are 12000 frames a second, which is 200 times real time. The
    // test avoids a division by zero when no race was timed.
    const double fps = seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
    const double races = static_cast<double>(state.iterations());
    state.counters["frames_per_s"] = fps;
    state.counters["x_real_time"] = fps / 60.0;
    state.counters["frames_per_race"] = static_cast<double>(frames) / races;
    state.counters["racing_allocs_per_frame"] =
        racingFrames > 0 ? static_cast<double>(racingAllocations) / static_cast<double>(racingFrames) : 0.0;
    // Read together with the mean above, this tells a few frames with many allocations from many
    // frames with a few.
    state.counters["racing_allocating_frames_per_race"] = static_cast<double>(racingAllocatingFrames) / races;
    if (!allDone) state.SkipWithError("a race did not reach its result table");
}
BENCHMARK(RaceHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
