#pragma once
// The race's world root (scene "Race"). When it starts it asks the on-device server to start
// the race (the tutorial race while the tutorial runs) and builds the race from the answer:
// the roster, the road graph with its finish line, the track objects and traffic (when their
// tools exist), the start grid, the race camera, the intro camera, the motion blur, the racing
// HUD and the race state machine in Intro. It carries the hooks the race states call and
// disposes the roster and the road graph when the scene ends.
//
// A race whose road or start-and-finish file does not load is not built: the error names the
// file and the game goes back to the lobby. A league race is refused the same way until the
// league's own set-up exists.

#include "game/GameSceneHelper.h"
#include "game/GameSceneTargets.h"

#include "server/protocols/RaceProtocols.h"

#include "data/GameSettings.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class GameKartCamera;
class GameMotionBlurController;
class RacingCar;
namespace DrovaneKartPhysics {
class InputManager;
}

// Stands in for the intro camera flight: once the race is built it shows the story (Event)
// when the race has one, and posts CountDown `countDownWaitTime` game seconds later.
class RaceIntroCamera : public engine::Component {
public:
    void initialize(engine::GameObject* playerCar, int32_t raceId);

private:
    engine::Routine coIntro(bool hasStory);
};

class RaceScene : public GameScene, public IRaceScene {
public:
    using KorvaneHelper::WorldScene::Dispose;
    using LanePosition = GameSettings::Race::StartPosition::LanePosition;

    // Set by the scene's builder.
    engine::Ref<DrovaneKartPhysics::InputManager> m_inputManager;

    engine::Ref<RaceIntroCamera> m_raceIntroCamera;
    engine::Ref<GameMotionBlurController> m_motionBlurController;
    engine::Ref<GameKartCamera> m_kartCamera;
    // The track-object and traffic tools: absent until their files can be read into them.
    bool m_hasRaceObjectTool = false;
    bool m_hasNormalBotTool = false;

    // The race scene of the current world root, or null.
    static RaceScene* current();

    void requestStartRace();
    void requestTutorialStartRace();
    // False when the race was not built (logged, the game goes back to the lobby).
    bool initRace(const S2C_StartRace& s2c);
    bool loadRoadPathTool(int32_t raceId);
    void loadRaceObjectTool(int32_t raceId);
    void loadRaceNormalBotTool(int32_t raceId);
    void loadRacingCars(const S2C_StartRace& s2c);
    RacingCar* loadRacingCar(const std::shared_ptr<LocalCar>& localCar, int32_t raceId, float lanePosition, float offsetY,
                             int32_t aiBattleDifficultyId, float correctionSpeedPercent, int32_t botId);
    // Entry positionOrder of the lane positions of entry totalCount - 1; none (logged) past the
    // settings' lists.
    static std::optional<LanePosition> getStartLanePosition(int32_t totalCount, int32_t positionOrder);
    static float getAICorrectionSpeedPercent(int32_t raceId, const LocalCar* playerCar);
    void initKartCamera();
    void loadRaceIntroCamera();
    void loadMotionBlurController();

    // ---- IRaceScene ----
    void setActiveMotionBlur(bool isActive) override;

    // ---- the race states' hooks ----
    void beginIntro();
    void beginRacing();
    void endRacing();
    void updateRacing() {}
    void beginResult();
    // The mission result banner (window 1079) with success or failure.
    void beginMissionResultEvent(bool isSuccess);
    // The FinishEvent stop: brakes the player's kart to a drift stop, then ResultEvent.
    void startStopRoutine();

    // The start-race answer that built the race (none before).
    const std::shared_ptr<S2C_StartRace>& startRace() const { return m_startRace; }
    // The last build's error line; empty after a built race.
    const std::string& buildError() const { return m_buildError; }
    int32_t raceId() const { return m_raceId; }

    // What a race that could not be built does after logging: by default the lobby.
    static inline std::function<void(const std::string&)> onBuildFailed;
    // The mission result event: the race UI opens its banner (window 1079) here.
    static inline std::function<void(bool)> onMissionResultEvent;

protected:
    void awake() override;
    void initialize() override;
    void Dispose(bool disposing) override;

private:
    void failBuild(const std::string& line);
    engine::Routine coStop();
    // The start-race answers.
    void onStartRace(std::shared_ptr<S2C_StartRace> s2c);

    std::shared_ptr<S2C_StartRace> m_startRace;
    std::string m_buildError;
    int32_t m_raceId = 0;
};
