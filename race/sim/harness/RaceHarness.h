#pragma once
// A whole race of racing cars, headless: the race row's generated track (map 1 the oval, map 2
// the figure-eight, in the row's direction), a trigger box tagged "RaceFinish" on the finish
// pose, the cars' records as the race set-up builds them (grid places from the settings' start
// positions, the player's place drawn, the rivals' speed correction from the rank table), fresh
// saved cars made by the server's record code, and finish reports to an on-device server on an
// in-memory store. The race runs an intro frame, a 3 s countdown and the race, with the race
// clock; the player's car at the line moves the race to Finish, where every car still racing
// reports an estimate, and the player's car braking to a stop brings the result event.
//
// The computer cars drive by their AI goals (the shipped enemy switches) and take their start
// result from their StartRpm goal. The player's car has a stand-in driver: a road follower
// whose targets go through the input manager (drift in bends, boost when the meter allows);
// with `autopilot` it drives by its goals too (the player record's steer, lane-change and
// booster switches on for the run). Each finish line counts the car's physics steps off the
// road before it: no node found, or farther from its node's centre line than the node's half
// width.
//
//   engine::Runtime::instance().reset();
//   RaceHarness race;
//   std::string error;
//   if (!race.build({.raceId = 1, .seed = 7}, error)) fail(error);
//   const bool done = race.run(300.0f);
//   std::cout << race.report();
//
// The player's car gets a race camera, a car sound and a wind trail that only record what the
// car asks of them, as "event <raceTime> <kind> <detail>" lines (with the race scene's motion
// blur); with `events` the report shows them before the hash, which leaves them out.
//
// Every frame is one physics step; the same options give the same report byte for byte.

#include "kart/IRaceRoster.h"
#include "data/RaceEnums.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <memory>
#include <string>
#include <vector>

class GameKartCamera;
class GameRoadPathTool;
class GameServer;
class RacingCar;
class RoadFollower;
class RaceHarnessScene;
class RaceHarnessOffroad;
class RaceHarnessObstacles;
class RaceHarnessOvertakes;
class RaceHarnessTraffic;
namespace engine {
class GameObject;
}

struct RaceHarnessOptions {
    int32_t raceId = 1;
    uint64_t seed = 1;
    // Car ids, the player's first; empty: 101, 102, 103, 104, 101, 102, 103, 104.
    std::vector<int32_t> cars{};
    // The folder that holds "assets" (the build folder); empty: the app's asset folder.
    std::filesystem::path rootFolder{};
    // The player's car drives by its AI goals.
    bool autopilot = false;
    // The race stays in Racing until every car has crossed the line, then goes on as before.
    bool allFinish = false;
    // A JSON merge patch over the shipped GameSettings, held for the run; empty: none.
    std::string settingsPatch{};
    // The report also shows the player's presentation events.
    bool events = false;
    // The race camera rig on the player's car, driven as the race scene drives it.
    bool camera = false;
    // Obstacles (race-object row 1, a box across one lane) on the straights, alternating lanes.
    int32_t obstacles = 0;
    // Traffic cars placed along the road (RaceHarnessTraffic.h); 0: none.
    int32_t traffic = 0;
    // The car at this place of `cars` (1 the player's) holds accelerator 0 and brake 1; 0: none.
    int32_t stall = 0;
    // Track files replacing the race's generated ones (JSON texts); empty: the generated track.
    std::string roadText{};
    std::string startFinishText{};
};

class HarnessPresentation;

class RaceHarness final : public IRaceRoster {
public:
    enum class ePhase : int32_t { None, Intro, CountDown, Racing, Finish, Result };
    static constexpr float kCountDownSeconds = 3.0f;
    // The finish trigger box: across the road, this high and this deep.
    static constexpr float kFinishWidth = 40.0f;
    static constexpr float kFinishHeight = 6.0f;
    static constexpr float kFinishDepth = 2.0f;

    struct Entry {
        RacingCar* car = nullptr;
        RoadFollower* driver = nullptr;
        int32_t slot = 0;
        int32_t carId = 0;
        float correction = 0.0f;
        int32_t difficultyId = 0;
        bool reported = false;
        // Counts the car's physics steps off the road while it races.
        RaceHarnessOffroad* offroad = nullptr;
    };

    RaceHarness();
    ~RaceHarness() override;
    RaceHarness(const RaceHarness&) = delete;
    RaceHarness& operator=(const RaceHarness&) = delete;

    // Builds the race into the current (freshly reset) runtime: false with a one-line reason.
    // Installs itself as the race roster until destroyed.
    bool build(const RaceHarnessOptions& options, std::string& error);
    // One frame: the drivers, then the frame (one physics step by default; a frame of 1/60 s
    // holds none, one or two of the 50 Hz steps).
    void step() { step(0.0f); }
    void step(float frameTime);
    // Runs until every car has reported and the result event came (true), or until the game
    // seconds have passed (false).
    bool run(float seconds);
    bool isDone() const;

    // "car ..." per car after set-up (player first), "finish ..." per report in sending order
    // (each with the car's obstacle hits), "ranking ..." and "overtakes <n>" once done, with `events` the "event ..." lines, then "hash <16 hex digits>"
    // of the lines before the events.
    std::string report() const;
    const std::vector<std::string>& carLines() const { return m_carLines; }
    const std::vector<std::string>& finishLines() const { return m_finishLines; }
    // The player's presentation events so far, "event <raceTime> <kind> <detail>" each.
    const std::vector<std::string>& eventLines() const;
    // Whether the run keeps the presentation's event lines (the report prints them); the text of
    // an event is only made then, so a race without them allocates nothing for its contacts.
    bool recordsEvents() const { return m_events; }
    // Adds an event line at the current race time.
    void addEvent(const std::string& kind, const std::string& detail);

    const std::vector<Entry>& entries() const { return m_entries; }
    RacingCar* player() const { return m_player; }
    ePhase phase() const { return m_phase; }
    bool hasResultEvent() const { return m_resultEvent; }
    int64_t frames() const { return m_frames; }
    GameRoadPathTool* road() const { return m_road; }
    GameServer* server() const { return m_server; }
    // The race camera on the player's car; none without the camera option.
    GameKartCamera* camera() const { return m_camera; }

    // ---- the roster ----
    Car* playerCar() const override;
    std::span<const CarData> carDatas() const override { return m_carDatas; }
    // The entry's physics steps off the road while it raced.
    int32_t offroadSteps(const Entry& entry) const;
    float lapTime() const override { return m_lapTime; }
    // The clock plus the straight-line distance to the car the server holds at rank 1 over
    // this car's speed (at least 1); the clock alone without a rank-1 car of this race.
    void calcNotFinishedLapTime(Car* car, std::function<void(float)> callback) override;

    // The obstacles of the run (none without the option) and the overtakes counted so far.
    const RaceHarnessObstacles* obstacles() const { return m_obstacles.get(); }
    int32_t overtakes() const;
    // The traffic of the run (placed by the traffic option), its resets and smashes.
    RaceHarnessTraffic& traffic() const { return *m_traffic; }
    void removeNormalBot(int32_t suid) override;

    // The race scene's state changes (the race-state message reaches the scene's machine).
    void beginFinish();
    void beginResultEvent() { m_resultEvent = true; }

private:
    void drive();
    void collectReports();
    void followBoost();
    void addFinishLine(const Entry& entry);
    std::string carLine(const Entry& entry) const;

    bool applySettings(const RaceHarnessOptions& options, std::string& error);
    bool isEveryCarOverTheLine() const;

    std::vector<Entry> m_entries;
    std::vector<CarData> m_carDatas;
    bool m_allFinish = false;
    bool m_isFinishHeld = false;
    RacingCar* m_player = nullptr;
    GameKartCamera* m_camera = nullptr;
    bool m_cameraBoost = false;
    GameRoadPathTool* m_road = nullptr;
    GameServer* m_server = nullptr;
    RaceHarnessScene* m_scene = nullptr;
    eRoadDrivingDirection m_dir = eRoadDrivingDirection::Forward;
    ePhase m_phase = ePhase::None;
    float m_phaseTime = 0.0f;
    float m_lapTime = 0.0f;
    bool m_resultEvent = false;
    int64_t m_frames = 0;
    int32_t m_reports = 0;
    std::vector<std::string> m_carLines;
    std::vector<std::string> m_finishLines;
    std::unique_ptr<HarnessPresentation> m_presentation;
    bool m_events = false;
    mutable std::string m_rankingLine;
    std::unique_ptr<RaceHarnessObstacles> m_obstacles;
    std::unique_ptr<RaceHarnessOvertakes> m_overtakes;
    std::unique_ptr<RaceHarnessTraffic> m_traffic;
};
