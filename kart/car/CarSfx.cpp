/*
 * Makes a car's sounds: a synthesised engine that follows a simulated rpm, and single effects for
 * drift, gears, boost, crashes and landing. initialize sets up the rpm simulator and loads the
 * engine after a delay; until then m_engine is empty, and the methods that use it check for that.
 * update then drives everything from the kart's state: it switches the drift sound, feeds the
 * speed to the simulator, plays a gear change when one is reported and passes the rpm on. The
 * start rpm is a separate share, added on top while it decays.
 */
#include "kart/car/CarSfx.h"

#include "data/GameSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/SoundHelper.h"
#include "kart/car/Car.h"
#include "kart/car/KartEffects.h"
#include "kart/car/RacingCar.h"
#include "kart/physics/F.h"
#include "kart/physics/Kart.h"

#include <algorithm>
#include <cmath>

using KorvaneHelper::AnimationCurve;
using KorvaneHelper::Keyframe;

namespace {
constexpr float kLoadEngineDelay = 0.5f;

float speedFraction(float speed, float maxSpeed) {
    // A top speed of 0 (or a broken one) would make the fraction NaN or infinite.
    if (!(maxSpeed > 0.0f) || !std::isfinite(speed)) return 0.0f;
    return speed / maxSpeed;
}
}  // namespace

// Ids 30301 to 30304 pick the voices in order, so 30303 gives the third; other ids give null. The
// table is static, so the returned pointer stays valid.
const engine::EngineVoice* engineVoiceFor(int32_t engineSfxId) {
    // Casual: a plain four; Classic: a round six; Muscle: a deep, rough eight; Sports: a bright six.
    static const engine::EngineVoice voices[] = {
        {4, {0.50f, 0.30f, 0.12f, 0.06f, 0.03f}, 0.03f},
        {6, {0.55f, 0.22f, 0.14f, 0.05f}, 0.02f},
        {8, {0.60f, 0.35f, 0.20f, 0.10f, 0.06f, 0.03f}, 0.06f},
        {6, {0.40f, 0.30f, 0.22f, 0.14f, 0.08f, 0.05f, 0.03f}, 0.04f},
    };
    if (engineSfxId < 30301 || engineSfxId > 30304) return nullptr;
    return &voices[engineSfxId - 30301];
}

// ---- rpm simulator

AnimationCurve CarSfxRpmSimulator::defaultCurve(float idleRpm, float maxRpm) {
    // An idle of 1000 with a maximum of 8000 starts the curve at 0.125.
    const float idle = maxRpm > 0.0f ? std::clamp(idleRpm / maxRpm, 0.0f, 1.0f) : 0.0f;
    // Gear points by speed fraction; each gear climbs to `top` and the next starts at `low`.
    const float points[] = {0.12f, 0.28f, 0.48f, 0.72f};
    const float lows[] = {idle, 0.45f, 0.5f, 0.55f, 0.6f};
    const float tops[] = {0.85f, 0.9f, 0.92f, 0.94f, 1.0f};
    std::vector<Keyframe> keys;
    float t0 = 0.0f;
    for (int g = 0; g < 5; ++g) {
        const float t1 = g < 4 ? points[g] : 1.0f;
        // Both keys of a gear carry its own slope, which keeps the climb straight. The second gear
        // rises from 0.45 to 0.9 between 0.12 and 0.28, a slope of about 2.81.
        const float slope = (tops[g] - lows[g]) / (t1 - t0);
        keys.push_back({t0, lows[g], slope, slope});
        keys.push_back({t1, tops[g], slope, slope});
        t0 = t1;
    }
    return AnimationCurve(std::move(keys));
}

void CarSfxRpmSimulator::initialize(int32_t carType) {
    m_carType = carType;
    const auto& settings = GameSettings::instance().race().racingCar;
    m_maxRpm = settings.maxRpm;
    m_idleRpm = settings.idleRpm;
    m_rpm = m_idleRpm;
    m_curveTime = 0.0f;
    // Afresh, each distinct interior time once: two keys at one time (a gear's drop) are one
    // gear point, which must not fire again after slowing below it.
    m_curveTimes.clear();
    const auto& keys = m_rpmCurve.keys();
    const float first = keys.empty() ? 0.0f : keys.front().time, last = keys.empty() ? 0.0f : keys.back().time;
    for (size_t i = 1; i + 1 < keys.size(); ++i) {
        const float t = keys[i].time;
        // The ends of the curve are not gear changes: the default curve leaves 0.12, 0.28, 0.48
        // and 0.72.
        if (t <= first || t >= last) continue;
        if (std::find(m_curveTimes.begin(), m_curveTimes.end(), t) == m_curveTimes.end()) m_curveTimes.push_back(t);
    }
}

bool CarSfxRpmSimulator::update(float speed, float maxSpeed) {
    const float previous = m_curveTime;
    m_curveTime = speedFraction(speed, maxSpeed);
    m_rpm = m_rpmCurve.evaluate(m_curveTime) * m_maxRpm;
    for (auto it = m_curveTimes.begin(); it != m_curveTimes.end(); ++it) {
        // A point fires when this step's climb reaches or passes it, and is then removed, so it
        // fires once per initialize. One call reports one point at most: a jump from 0.1 to 0.3
        // reports 0.12, and 0.28 stays listed until a later climb crosses it.
        if (previous <= *it && *it <= m_curveTime) {
            m_curveTimes.erase(it);
            return true;
        }
    }
    return false;
}

// ---- car sound

CarSfx::CarSfx() {
    // Through the sound service when there is one (tools and tests may run without).
    auto service = []() -> KorvaneHelper::SoundHelper* {
        return KorvaneHelper::SoundHelper::isNullInstance() ? nullptr : KorvaneHelper::SoundHelper::instance();
    };
    // The service is looked up at each call, not kept, so it may appear or go away during the
    // car's life.
    m_player.play = [service](eSfxRace id) {
        if (auto* sound = service()) sound->playSingle(static_cast<int32_t>(id), false);
    };
    m_player.stop = [service](eSfxRace id, bool fade) {
        if (auto* sound = service()) sound->stop(static_cast<int32_t>(id), fade);
    };
    m_player.isPlaying = [service](eSfxRace id) {
        auto* sound = service();
        return sound && sound->isPlaying(static_cast<int32_t>(id));
    };
}

void CarSfx::play(eSfxRace id) {
    if (m_player.play) m_player.play(id);
}
void CarSfx::stop(eSfxRace id, bool fade) {
    if (m_player.stop) m_player.stop(id, fade);
}
bool CarSfx::isPlaying(eSfxRace id) const { return m_player.isPlaying && m_player.isPlaying(id); }

void CarSfx::initialize(Car& car, int32_t carType, int32_t engineSfxId) {
    m_car = &car;
    m_rpmSimulator.initialize(carType);
    startRoutine(coLoadEngine(engineSfxId));
}

engine::Routine CarSfx::coLoadEngine(int32_t engineSfxId) {
    co_await engine::wait::seconds(kLoadEngineDelay);
    loadEngine(engineSfxId);
}

void CarSfx::loadEngine(int32_t engineSfxId) {
    const engine::EngineVoice* voice = engineVoiceFor(engineSfxId);
    // An unknown id leaves an engine that is already loaded in place.
    if (!voice) {
        engine::Log::error("CarSfx: engine sound " + std::to_string(engineSfxId) + " does not load");
        return;
    }
    // The old engine's object goes first, or two engines would sound together.
    if (engine::EngineSoundSynth* old = m_engine.get()) engine::destroy(old->gameObject());
    engine::GameObject* go = engine::GameObject::create("EngineSound");
    go->transform()->setParent(transform(), false);
    auto* synth = go->addComponent<engine::EngineSoundSynth>();
    const auto& settings = GameSettings::instance().race().racingCar;
    synth->setVoice(*voice);
    synth->setPitchMultiplier(settings.engineSfx.pitchMultiplier);
    synth->setMasterVolume(settings.engineSfx.masterVolume);
    const DrovaneKartPhysics::Kart* kart = m_car ? m_car->kart() : nullptr;
    synth->setTopSpeed(kart ? kart->maxSpeed : 0.0f);
    synth->setRpmLimit(settings.maxRpm);
    // The simulator may have moved on during the load delay, so the synth starts at its current
    // rpm.
    synth->setRpm(m_rpmSimulator.rpm());
    m_engine = synth;
}

void CarSfx::update(bool isRacing, bool isAutoRpmSimulate) {
    const DrovaneKartPhysics::Kart* kart = m_car ? m_car->kart() : nullptr;
    if (isRacing) {
        // A slide counts only on the ground, so a car that takes off stops the sound. The flag
        // makes play and stop run on a change, not on each update.
        if (kart && kart->IsWheelSliding() && kart->grounded) {
            if (!m_isPlayingDrift) {
                play(eSfxRace::Drift);
                m_isPlayingDrift = true;
            }
        } else if (m_isPlayingDrift) {
            stop(eSfxRace::Drift, false);
            m_isPlayingDrift = false;
        }
    }
    // Without automatic simulation the simulator keeps its last rpm, which is still sent to the
    // engine below.
    if (isAutoRpmSimulate && kart) {
        if (m_rpmSimulator.update(kart->getSpeed(), kart->maxSpeed)) onGear();
    }
    setEngineRpm(m_rpmSimulator.rpm());
    if (m_wallHitDuration > 0.0f) m_wallHitDuration -= engine::Time::deltaTime();
}

void CarSfx::onGear() {
    // The sound ids are offsets from the car type: type 1 plays 207 now and 203 after the turbo
    // delay.
    play(static_cast<eSfxRace>(m_rpmSimulator.m_carType + 206));
    startRoutine(coTurbo());
    if (KartEffects* effects = m_car ? m_car->kartEffects() : nullptr) effects->playChangeGear();
}

engine::Routine CarSfx::coTurbo() {
    co_await engine::wait::seconds(GameSettings::instance().sound().raceTurboDelay);
    play(static_cast<eSfxRace>(m_rpmSimulator.m_carType + 202));
}

void CarSfx::setEngineRpm(float rpm) {
    engine::EngineSoundSynth* synth = m_engine.get();
    if (!synth) return;
    // With a start share of 3000 and a simulated 1000 the engine gets 4000.
    synth->setRpm(m_startRpm > 0.0f ? m_startRpm + rpm : rpm);
}

void CarSfx::changeEngineRpm(float destRpm, float changeSpeed) {
    engine::EngineSoundSynth* synth = m_engine.get();
    // This only lowers the rpm; a target at or above the current one is ignored.
    if (!synth || destRpm >= synth->rpm()) return;
    if (m_coChangeRpm.isRunning()) stopRoutine(m_coChangeRpm);
    m_coChangeRpm = startRoutine(coChangeRpm(destRpm, changeSpeed));
}

engine::Routine CarSfx::coChangeRpm(float destRpm, float changeSpeed) {
    float rpm = m_engine ? m_engine->rpm() : destRpm;
    // changeSpeed is in rpm per second: from 6000 to 2000 at 1000 takes about four seconds. At 0
    // or less the loop is skipped and the target is set at once.
    while (rpm > destRpm && changeSpeed > 0.0f) {
        rpm = std::max(destRpm, rpm - changeSpeed * engine::Time::deltaTime());
        setEngineRpm(rpm);
        co_await engine::wait::nextFrame();
    }
    setEngineRpm(destRpm);
}

void CarSfx::beginRacing() { startRpmDecay(); }

void CarSfx::startRpmDecay() {
    if (!m_engine.get()) return;
    if (m_coStartRpm.isRunning()) stopRoutine(m_coStartRpm);
    m_coStartRpm = startRoutine(coStartRpm());
}

engine::Routine CarSfx::coStartRpm() {
    const auto& sfx = GameSettings::instance().race().racingCar.engineSfx;
    // Read once, before the decay: update keeps changing the synth's rpm, and the curve must scale
    // a fixed value.
    const float r0 = m_engine ? m_engine->rpm() : 0.0f;
    float elapsed = 0.0f;
    while (elapsed < sfx.startRpmDecTime) {
        elapsed += engine::Time::deltaTime();
        // Capped at 1, so the last step lands on the end of the curve even when a long frame
        // overshoots the time.
        const float t = sfx.startRpmDecTime > 0.0f ? std::min(elapsed / sfx.startRpmDecTime, 1.0f) : 1.0f;
        m_startRpm = r0 * sfx.startRpmCurve.evaluate(t);
        co_await engine::wait::nextFrame();
    }
}

void CarSfx::endRacing() {
    // Once the race is over update no longer touches the drift sound, so it is stopped here and
    // its flag cleared for the next race.
    m_isPlayingDrift = false;
    stop(eSfxRace::Drift, false);
}

void CarSfx::playBoost() {
    play(eSfxRace::BoostStart);
    play(eSfxRace::BoostWind);
}

void CarSfx::stopBoost() {
    stop(eSfxRace::BoostStart, true);
    stop(eSfxRace::BoostWind, true);
}

void CarSfx::playCollisionEnter(RacingCar& car, const engine::Collider* other) {
    if (!car.isPlayer()) return;
    const DrovaneKartPhysics::Kart* kart = car.kart();
    if (!DrovaneKartPhysics::F::IsKart(other) && m_wallHitDuration <= 0.0f && kart) playCrash(kart->getSpeed(), kart->maxSpeed);
    // Renewed by each contact of the player's car, karts included, so another wall hit within this
    // time makes no crash sound. Contacts that last renew it too, which keeps a car scraping along
    // a wall from crashing again and again.
    m_wallHitDuration = GameSettings::instance().sound().wallHitDuration;
}

void CarSfx::playCollisionStay(RacingCar& car, const engine::Collider* other) {
    if (!car.isPlayer()) return;
    const DrovaneKartPhysics::Kart* kart = car.kart();
    if (!DrovaneKartPhysics::F::IsKart(other) && kart) playScratch(kart->getSpeed());
    m_wallHitDuration = GameSettings::instance().sound().wallHitDuration;
}

void CarSfx::playCrash(float speed, float maxSpeed) {
    const float ratio = speedFraction(speed, maxSpeed);
    // With a boundary of 0.5 and a top speed of 40, a hit at 20 is still small and one at 21 is
    // big.
    play(GameSettings::instance().sound().playRaceCrashSmallBigSpeedBoundaryP >= ratio ? eSfxRace::CrashSmall : eSfxRace::CrashBig);
}

void CarSfx::playScratch(float speed) {
    // Contact is reported repeatedly while it lasts; the isPlaying test keeps the scratch from
    // being started over each time.
    if (speed > GameSettings::instance().sound().playRaceScratchMinSpeed && !isPlaying(eSfxRace::Scratch)) play(eSfxRace::Scratch);
}

void CarSfx::playLand() { play(eSfxRace::FallCar); }

void CarSfx::pause() {
    if (engine::EngineSoundSynth* synth = m_engine.get()) synth->pause();
}

void CarSfx::resume() {
    if (engine::EngineSoundSynth* synth = m_engine.get()) synth->resume();
}

void CarSfx::onDestroy() {
    // The engine sounds from an object of its own, which would stay behind if only this component
    // were destroyed.
    if (engine::EngineSoundSynth* synth = m_engine.get()) engine::destroy(synth->gameObject());
}
