#pragma once
// The player's car sound: the engine-sound synthesiser driven by a simulated rpm, and the
// race's one-shot sounds of the car (drift, boost, crash, scratch, landing). The rpm simulator
// turns the kart's speed into an rpm along a curve and, at fixed points of it, plays a gear
// sound, a turbo sound a moment later and the kart's gear-change flames.
#include "kart/ICarSound.h"

#include "engine/audio/EngineSoundSynth.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "foundation/AnimationCurve.h"

#include <cstdint>
#include <functional>
#include <vector>

class Car;
class KartEffects;

// The race's sound ids of a car (the sound table's rows).
enum class eSfxRace : int32_t {
    BoostStart = 200,
    BoostWind = 201,
    Drift = 202,
    TurboCasual = 203,
    TurboClassic = 204,
    TurboMuscle = 205,
    TurboSports = 206,
    GearCasual = 207,
    GearClassic = 208,
    GearMuscle = 209,
    GearSports = 210,
    Scratch = 211,
    CrashSmall = 212,
    CrashBig = 213,
    FallCar = 214,
};

class CarSfxRpmSimulator {
public:
    KorvaneHelper::AnimationCurve m_rpmCurve;
    float m_maxRpm = 7000.0f;
    float m_idleRpm = 900.0f;
    int32_t m_carType = 1;
    float m_rpm = 0.0f;
    std::vector<float> m_curveTimes;
    float m_curveTime = 0.0f;

    // Keeps the car type, reads the rpm range from the settings and lists the gear points
    // afresh: each distinct time of the curve's keys without the first and the last, once.
    void initialize(int32_t carType);
    // One frame at `speed` of `maxSpeed` (a top speed of 0 or below counts as fraction 0):
    // the rpm along the curve; true when a gear point was passed rising (it is then gone).
    bool update(float speed, float maxSpeed);

    float rpm() const { return m_rpm; }
    void setRpm(float rpm) { m_rpm = rpm; }
    float maxRpm() const { return m_maxRpm; }
    float idleRpm() const { return m_idleRpm; }

    // The shipped curve: five gears from idle ÷ max, each gear point dropping the rpm by more
    // than a quarter.
    static KorvaneHelper::AnimationCurve defaultCurve(float idleRpm, float maxRpm);
};

class CarSfx : public engine::Component, public ICarSound {
public:
    CarSfx();

    CarSfxRpmSimulator& rpmSimulator() { return m_rpmSimulator; }
    engine::EngineSoundSynth* engine() const { return m_engine.get(); }

    // Keeps the car and its type; the engine sound `engineSfxId` loads 0.5 s of game time later.
    void initialize(Car& car, int32_t carType, int32_t engineSfxId);
    // Makes the synthesiser of that engine sound under this object (an id without a voice
    // loads nothing, with an error).
    void loadEngine(int32_t engineSfxId);
    // Each frame from the racing car.
    void update(bool isRacing, bool isAutoRpmSimulate);
    void setEngineRpm(float rpm);
    void changeEngineRpm(float destRpm, float changeSpeed);
    void beginRacing();
    void endRacing();
    // The start-rpm decay; a second start replaces the first, and without an engine it does nothing.
    void startRpmDecay();
    float startRpm() const { return m_startRpm; }
    float wallHitDuration() const { return m_wallHitDuration; }

    // ---- ICarSound ----
    void playCollisionEnter(RacingCar& car, const engine::Collider* other) override;
    void playCollisionStay(RacingCar& car, const engine::Collider* other) override;
    void playLand() override;
    void playBoost() override;
    void stopBoost() override;
    void pause() override;
    void resume() override;

    void playCrash(float speed, float maxSpeed);
    void playScratch(float speed);

    // Where the sounds go (SoundHelper by default): play once, stop (with a fade or at once),
    // and whether one plays. Tests and kartsim set their own.
    struct Player {
        std::function<void(eSfxRace)> play;
        std::function<void(eSfxRace, bool fade)> stop;
        std::function<bool(eSfxRace)> isPlaying;
    };
    void setPlayer(Player player) { m_player = std::move(player); }

protected:
    void onDestroy() override;

private:
    void play(eSfxRace id);
    void stop(eSfxRace id, bool fade);
    bool isPlaying(eSfxRace id) const;
    void onGear();
    engine::Routine coLoadEngine(int32_t engineSfxId);
    engine::Routine coTurbo();
    engine::Routine coStartRpm();
    engine::Routine coChangeRpm(float destRpm, float changeSpeed);

    CarSfxRpmSimulator m_rpmSimulator;
    Car* m_car = nullptr;
    bool m_isPlayingDrift = false;
    engine::Ref<engine::EngineSoundSynth> m_engine;
    float m_wallHitDuration = 1.0f;
    float m_startRpm = 0.0f;
    engine::RoutineHandle m_coStartRpm;
    engine::RoutineHandle m_coChangeRpm;
    Player m_player;
};

// The engine voices by engine-sound id (30301 to 30304, one per car type); none for another id.
const engine::EngineVoice* engineVoiceFor(int32_t engineSfxId);
