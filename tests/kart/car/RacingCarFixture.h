#pragma once
// Racing cars built from the car-model template on the generated oval (or on a hand-made road
// graph), with fixture settings: a top-speed weight of 0.25, a linear acceleration ramp curve,
// ramp maxima for grades 3 to 5 (none for 6), and an on-device server started on an empty
// in-memory store so that finish reports have somewhere to go.
#include "kart/IRaceRoster.h"
#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarTemplates.h"
#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadPathTool.h"
#include "race/track/TrackGenerator.h"
#include "race/track/TrackGeometry.h"
#include "data/CarTable.h"
#include "data/GameSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Resources.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameServer;

namespace racing_car_tests {

using DrovaneKartPhysics::Kart;
using engine::GameObject;
using engine::Vector3;

inline constexpr const char* kFixtureSettings = R"({"m_race": {
  "formula": {
    "acceleration": {"maxRecoveryValue": 3, "accelerationRecovery": 0.01,
      "accelerationCurve": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
                            {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}],
      "gradeAccelerations": [{"maxCarGrade": 3, "acceleration": 0.9}, {"maxCarGrade": 4, "acceleration": 0.95},
                             {"maxCarGrade": 5, "acceleration": 1.0}]},
    "maxSpeed": {"realMaxSpeedWeight": 0.25, "maxSpeedToReverseSpeedWeight": 0.5}},
  "boost": {"startRpmApplyTime": 0.8, "maxBoostAmount": 10, "normalToPowerDelay": 1, "enableMinAmount": 1,
            "boostReserveLimit": 1}}})";

// A roster whose clock the test sets; estimates are the clock plus `estimateAdd`.
struct TestRoster final : IRaceRoster {
    Car* player = nullptr;
    float clock = 0.0f;
    float estimateAdd = 0.0f;
    int estimates = 0;
    Car* playerCar() const override { return player; }
    float lapTime() const override { return clock; }
    void calcNotFinishedLapTime(Car* car, std::function<void(float)> callback) override {
        (void)car;
        ++estimates;
        if (callback) callback(clock + estimateAdd);
    }
};

// What the on-device server was told: every request's type and JSON, in order.
inline std::vector<std::string>& sentRequests() {
    static std::vector<std::string> list;
    return list;
}

class RacingCarTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        DrovaneKartPhysics::InputManager::resetStatics();
        GameRoadPathTool::clearInstance();
        m_root = testing_support::makeTempAssetRoot("racing-car");
        testing_support::writeAsset(m_root, "Settings/GameSettings.json", kFixtureSettings);
        engine::Resources::setRootFolder(m_root);
        GameSettings::resetInstance();
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
        server = startServer();
        IRaceRoster::setCurrent(&roster);
        clearLogs();
    }
    void TearDown() override {
        IRaceRoster::setCurrent(nullptr);
        GameRoadPathTool::clearInstance();
        DrovaneKartPhysics::InputManager::resetStatics();
        EngineTest::TearDown();
        engine::PreferenceStore::resetShared();
        GameSettings::resetInstance();
        std::filesystem::remove_all(m_root);
    }

    // The generated oval as the current road, with its ground.
    GameRoadPathTool* loadOval() {
        const TrackGenerator::Track track = TrackGenerator::oval();
        GameRoadPathTool* road =
            GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(track.road), eRoadDrivingDirection::Forward, track.startFinish);
        EXPECT_NE(road, nullptr);
        if (road) TrackGeometry::create(road->roadPaths());
        return road;
    }

    // A saved car of the grade with the four stats (speed, acceleration, cornering, nitro).
    static std::shared_ptr<LocalCar> savedCar(eLocalCar role, CarStats stats = {140, 100, 60, 50}, int32_t maxGrade = 3) {
        CarRow row;
        row.m_id = 101;
        row.m_maxGrade = maxGrade;
        row.m_defaultStat = stats;
        auto car = LocalCar::create(row, 1);
        car->carType(role);
        return car;
    }

    static RacingCarData record(std::shared_ptr<LocalCar> localCar, eScene scene = eScene::Race, float lane = 0.0f,
                                float correction = 0.0f) {
        RacingCarData data;
        data.id = 101;
        data.entityType = eEntity::RacingCar;
        data.scene = static_cast<int32_t>(scene);
        data.suid = ++s_suid;
        data.lanePosition = lane;
        data.correctionSpeedPercent = correction;
        data.aiBattleDifficultyId = 1;
        data.uuid = "car-" + std::to_string(data.suid);
        data.localCar = std::move(localCar);
        return data;
    }

    // A car from the car-model template, initialised with the record.
    RacingCar* makeCar(const RacingCarData& data) {
        GameObject* go = buildRacingCar();
        auto* car = go->getComponent<RacingCar>();
        car->initialize(data);
        return car;
    }
    RacingCar* makeRaceCar(eLocalCar role = eLocalCar::Rival, float lane = 0.0f) {
        return makeCar(record(savedCar(role), eScene::Race, lane));
    }

    // An on-device server on its own object, on the shared (memory) store.
    static GameServer* startServer();
    // What the server holds for the car's uuid: lap time and record; none when it has no result.
    struct Reported {
        float lapTime = 0.0f;
        LocalRaceRecord record;
    };
    std::optional<Reported> reported(const RacingCar& car) const;
    int32_t reportCount() const;

    float dt() const { return engine::Time::fixedDeltaTime(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(dt());
    }
    void seconds(float s) { frames(static_cast<int>(s / dt() + 0.5f)); }

    GameServer* server = nullptr;
    TestRoster roster;
    std::filesystem::path m_root;
    static inline int32_t s_suid = 0;
};

}  // namespace racing_car_tests
