// Eight karts on the generated oval with every effect: exhaust, boost flames, a smoke and a
// terrain smoke per wheel, the collision burst, tyre marks, and the player's car sound (the rpm
// simulator and the engine-sound synthesiser mixed by the recording driver, 800 samples a
// frame at 48 kHz). Per 1/60 s frame: time and allocations after warm-up (goal 0). The same
// race without the effects and the sound gives the physics' share of the frame.
#include "bench/AllocationCounter.h"

#include "kart/car/CarSfx.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartWheel.h"
#include "kart/physics/PresentationRandom.h"
#include "kart/physics/TireMarkMaker.h"
#include "race/sim/KartRace.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/audio/RecordingAudioDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using DrovaneKartPhysics::Kart;

// Gives each effect an object of its own under the parent, named after its look, and loads its
// settings from assets/Effect, for example CarExhaustParticle.json. The returned pointer does not
// own the component.
engine::ParticleSystem* effect(engine::Transform* parent, const char* look) {
    engine::GameObject* go = engine::GameObject::create(look, parent);
    auto* ps = go->addComponent<engine::ParticleSystem>();
    ps->loadLook(std::filesystem::path(KART_SOURCE_DIR) / "assets" / "Effect" / (std::string(look) + ".json"));
    return ps;
}

// Owns the race; the other pointers refer to components and a driver owned elsewhere. Without
// effects the list stays empty and synth and recorder stay null, which is what frame() and run()
// test.
struct Scene {
    std::unique_ptr<KartRace> race = std::make_unique<KartRace>();
    std::vector<KartEffects*> effects;
    engine::EngineSoundSynth* synth = nullptr;
    CarSfxRpmSimulator sim;
    engine::RecordingAudioDriver* recorder = nullptr;
};

std::unique_ptr<Scene> makeScene(bool withEffects) {
    engine::Runtime::instance().reset();
    engine::Log::setEcho(false);
    engine::Resources::setRootFolder(KART_SOURCE_DIR);
    auto scene = std::make_unique<Scene>();
    std::string error;
    scene->race->build({.track = "oval", .karts = 8, .seed = 7}, error);
    // Seeded with a fixed number, like the race itself, so that repeated runs draw the same
    // values.
    PresentationRandom::seed(7);
    if (withEffects) {
        for (Kart* kart : scene->race->karts()) {
            auto* fx = kart->gameObject()->addComponent<KartEffects>();
            // The exhaust and boost effects hang on the rotator where the kart has one, otherwise
            // on the kart's own transform.
            engine::Transform* body = kart->rotator ? kart->rotator : kart->transform();
            for (int i = 0; i < 2; ++i) {
                fx->exhaustParticles.emplace_back(effect(body, "CarExhaustParticle"));
                fx->boostParticles().particles.emplace_back(effect(body, "CarBoostParticle"));
            }
            fx->collisionParticles = effect(kart->transform(), "CarCrushParticle");
            fx->setActiveExhaust(true);
            for (DrovaneKartPhysics::KartWheel* w : kart->wheels) {
                // The wheel holds its maker through another type. A wheel with no maker, or with a
                // different kind, gives null here and is left without smoke.
                auto* maker = dynamic_cast<DrovaneKartPhysics::TireMarkMaker*>(w->tireMarkMaker);
                if (!maker) continue;
                maker->smokeParticle = effect(w->transform(), "CarWheelSmokeParticle");
                if (w->driven) maker->terrainParticle = effect(w->transform(), "CarWheelSmokeTerrainParticle");
                // Called once the particle systems are assigned, so the maker starts the race with
                // them in place.
                maker->beginRacing(kart);
            }
            scene->effects.push_back(fx);
        }
        auto driver = std::make_unique<engine::RecordingAudioDriver>();
        // The raw pointer has to be taken before the move, which empties the unique_ptr. From then
        // on the audio system owns the driver, and the recorder pointer is good only while it
        // keeps that driver.
        scene->recorder = driver.get();
        engine::AudioSystem::instance().setDriver(std::move(driver));
        scene->synth = engine::GameObject::create("EngineSound")->addComponent<engine::EngineSoundSynth>();
        scene->synth->setVoice(*engineVoiceFor(30303));
        scene->sim.m_rpmCurve = CarSfxRpmSimulator::defaultCurve(900.0f, 8000.0f);
        scene->sim.initialize(3);
    }
    return scene;
}

// Feeds the sound and the effects first and then steps the runtime, so the rpm follows the speed
// left by the previous step. n counts frames from the start of the warm-up.
void frame(Scene& scene, int64_t n) {
    if (scene.synth) {
        Kart* player = scene.race->karts().front();
        // The effects were added in kart order, so the front entry belongs to the same kart as
        // player. A true result from update() plays that kart's gear change.
        if (scene.sim.update(player->getSpeed(), player->maxSpeed)) scene.effects.front()->playChangeGear();
        scene.synth->setRpm(scene.sim.rpm());
        // Boost now and then, so the flames come and go; a burst at a wall point.
        if (n % 240 == 0) {
            // Reached every 240 frames, which is every 4 s at 60 frames a second, starting with
            // frame 0.
            for (Kart* k : scene.race->karts()) k->boostReserve = 1.0f;
        }
        // Every 1.5 s, for all karts at once.
        if (n % 90 == 0) {
            for (KartEffects* fx : scene.effects) fx->PlayCollisionParticles(fx->transform()->position(), fx->transform()->forward());
        }
    }
    engine::Runtime::instance().step(1.0f / 60.0f);
    // At 800 samples a frame the recording passes 960000 samples on its 1201st frame and is
    // dropped there. That stays below the 25 s run() reserves, so the buffer has no need to grow
    // during the timed frames.
    if (scene.recorder && scene.recorder->samples().size() > 48000 * 20) scene.recorder->clear();
}

void run(benchmark::State& state, bool withEffects) {
    std::unique_ptr<Scene> scene = makeScene(withEffects);
    if (scene->recorder) scene->recorder->reserveSeconds(25.0);
    // Runs on from the warm-up into the timed loop: the warm-up uses frames 0 to 1199, and the
    // first timed frame is 1200, again a multiple of 240.
    int64_t n = 0;
    // Warm-up: the pools of strips and the buffers reach their size.
    for (; n < 60 * 20; ++n) frame(*scene, n);
    const uint64_t before = bench::allocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        frame(*scene, n++);
        ++frames;
    }
    // Taken before the particle systems are gathered below, so the allocations of that search are
    // not charged to the frames.
    const uint64_t allocations = bench::allocationCount() - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
    int32_t live = 0;
    for (KartEffects* fx : scene->effects) {
        for (auto* ps : fx->getComponentsInChildren<engine::ParticleSystem>(true)) live += ps->particleCount();
    }
    state.counters["live_particles"] = benchmark::Counter(static_cast<double>(live));
    state.counters["strips_pooled"] = benchmark::Counter(static_cast<double>(DrovaneKartPhysics::TireMark::pooledCount()));
    // The counters above have read what they need by now; the race is destroyed before the runtime
    // that holds its objects is reset.
    scene.reset();
    engine::Runtime::instance().reset();
}

void BM_Presentation8Karts(benchmark::State& state) { run(state, true); }
void BM_Race8KartsWithoutPresentation(benchmark::State& state) { run(state, false); }
// A fixed count instead of one chosen by the library: both variants time the same 1200 frames, 20
// s of race after 20 s of warm-up, so their times can be compared.
BENCHMARK(BM_Presentation8Karts)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_Race8KartsWithoutPresentation)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
