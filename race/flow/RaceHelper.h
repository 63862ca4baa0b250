#pragma once
// The roster of the current race: it makes the racing cars, keeps them in load order, tells
// every car each race phase, runs the race clock and answers the lookups the car AI, the race
// HUD and the finish make over the field. A process-wide plain singleton that the race scene
// initialises for every race and disposes when the scene ends; while a race is set up it is the
// cars' roster (IRaceRoster::current()).
//
//   RaceHelper& roster = *RaceHelper::instance();
//   roster.initialize(raceId);
//   roster.loadRacingCar(parent, localCar, raceId, lane, offsetY, difficultyId, correction, 0);
//   roster.beginIntro();  ...  roster.Dispose();
//
// Suids are 1, 2, 3, ... in creation order, shared by racing cars and traffic cars. A phase
// goes to every entry whose car still exists, in list order, then to the traffic cars.

#include "game/GamePlatformHooks.h"
#include "kart/IRaceRoster.h"

#include "data/RaceEnums.h"

#include "foundation/NonMonoSingleton.h"

#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Car;
class LocalCar;
class RacingCar;
namespace engine {
class Transform;
}

class RaceHelper final : public IRaceRoster, public IRaceCarSfxSwitch, public KorvaneHelper::NonMonoSingleton<RaceHelper> {
public:
    // The least divisor of the not-finished estimate: a stopped car is one unit a second.
    static constexpr float kMinEstimateSpeed = 1.0f;

    // ---- IRaceRoster ----
    Car* playerCar() const override;
    float lapTime() const override { return m_lapTime; }
    // A missing car gets the clock at once; otherwise the server's rank-1 car is asked for and
    // the callback gets estimateLapTime (the clock alone when the rank-1 uuid is empty or names
    // no car here). A failed answer calls nothing.
    void calcNotFinishedLapTime(Car* car, std::function<void(float)> callback) override;
    std::span<const CarData> carDatas() const override { return m_carDatas; }

    // clock + distance / max(speed, kMinEstimateSpeed): finite for a stopped car.
    static float estimateLapTime(float clock, float distance, float speed);

    // ---- set-up ----
    // Resets the roster for a race and installs it as the cars' roster.
    void initialize(int32_t raceId);
    int32_t getInstanceSuid() { return ++m_instanceSuid; }
    bool isMultiPlay() const;
    // A racing car of this device's race from the pool, placed on its start lane at its offset;
    // none without a saved car or when the car cannot be made. The entry joins the list only
    // with a car; a Player car becomes the player entry, a Rival car the rival entry.
    RacingCar* loadRacingCar(engine::Transform* parent, const std::shared_ptr<LocalCar>& localCar, int32_t raceId,
                             float lanePosition, float offsetY, int32_t aiBattleDifficultyId, float correctionSpeedPercent,
                             int32_t botId);
    // A traffic car of this device, kept under its suid (the traffic placement puts them here).
    void addNormalBot(int32_t suid, Car* car);
    Car* findNormalBot(int32_t suid) const;
    void removeNormalBot(int32_t suid);
    const std::map<int32_t, engine::Ref<Car>>& normalBots() const { return m_normalBots; }
    void createRivalIndicator();
    void createHuds();

    // ---- race phases ----
    void beginIntro();
    void beginCountDown();
    void endCountDown();
    void beginRacing(eStartRpmResult playerStartRpmResult);
    void endRacing();
    void beginFinish();
    void endFinish();
    void beginFinishEvent();
    void beginResult();
    // The race clock: += the frame's game-time delta.
    void updateRacing();
    // Good for a missing car and for a car whose AI has no StartRpm goal; else the goal's result.
    static eStartRpmResult getEnemyStartRpmResult(const Car* car);
    // Every traffic car: AI disposed, car frozen.
    void stopNormalBots();
    // Every racing car's engine sound on or off (the option window's sound switch during a race).
    void setCarSfxOn(bool isOn) override;

    // ---- lookups ----
    RacingCar* findCar(const std::string& uuid) const;
    std::vector<RacingCar*> findEnemyCars() const;
    std::vector<CarData> findEnemyCarDatas() const;
    const CarData* playerCarData() const { return m_playerCarData ? &*m_playerCarData : nullptr; }
    const CarData* rivalCarData() const { return m_rivalCarData ? &*m_rivalCarData : nullptr; }
    int32_t raceId() const { return m_raceId; }

    // Every car disposed (pooled cars go back), the entries and traffic emptied; no longer the
    // cars' roster.
    void Dispose();

    // No longer the cars' roster (the runtime reset drops the singleton).
    ~RaceHelper() override;

private:
    friend class KorvaneHelper::NonMonoSingleton<RaceHelper>;
    RaceHelper() = default;

    template <class F>
    void forEachCar(F&& f);

    std::vector<CarData> m_carDatas;
    std::map<int32_t, engine::Ref<Car>> m_normalBots;
    std::optional<CarData> m_playerCarData;
    std::optional<CarData> m_rivalCarData;
    int32_t m_raceId = 0;
    float m_lapTime = 0.0f;
    int32_t m_instanceSuid = 0;
};
