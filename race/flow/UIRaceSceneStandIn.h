#pragma once
// The race UI root until the race screens exist, headless and in a window:
//   - a 3 s real-time countdown that posts Racing with Good;
//   - the story window, pausing game time for 1 s of real time;
//   - every rank `updateTime` (game time) the ranking into each car's m_rank: finished cars
//     first by lap time, then by fewer road nodes left, then by nearer to the next node; a
//     strict order (missing cars last, ties by entry order);
//   - the player's three controls, registered at beginRacing and fed from the input axes
//     "Horizontal", "Drift" and "Boost" (the race turns the input manager's standard input off);
//   - window 1079 (the mission banner): after 1 s of real time, time scale 1 and Result with
//     Success or Fail;
//   - at beginResult: GetRaceResult with isRewardMulti (the rank window), GetRaceResult (the
//     reward window), ReceiveRaceResultReward without ads, the result table, then the lobby by
//     the answer's nextRaceStatus.
// In a window it draws the countdown, the rank and the table as text.

#include "kart/IUIRaceControls.h"

#include "game/GameSceneTargets.h"

#include "server/databases/RaceDB.h"

#include "ui/common/UIGameScene.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <vector>

class RacingCar;
class Car;
namespace engine {
class Text;
}

class UIRaceSceneStandIn : public UIGameScene,
                           public IUIRaceScene,
                           public IUIRaceSteerInput,
                           public IUIRaceDrift,
                           public IUIRaceBooster {
public:
    static constexpr float kCountDownSeconds = 3.0f;
    static constexpr float kStoryPauseSeconds = 1.0f;
    static constexpr float kResultEventSeconds = 1.0f;

    // ---- IUIRaceScene ----
    void setActiveRoadSignNo(bool isActive) override { m_isRoadSignNo = isActive; }
    void loadIntroRacerProfiles() override;
    void destroyIntroProfiles() override;
    void openRaceEventWindow(int32_t raceId) override;
    void beginCountDown() override;
    void destroyStartRpm() override;
    void destroyCountDown() override;
    void beginRacing(eStartRpmResult startRpmResult) override;
    void endRacing() override;
    void beginResult(eRaceResult result) override;
    void initializeRacing(int32_t raceId) override;
    void beginFinishRacing() override;

    // ---- the player's controls ----
    float steer() const override { return m_steer; }
    bool isDrifting() const override { return m_isDrifting; }
    bool isBoosting() const override { return m_isBoosting; }

    // Window 1079 with success or failure.
    void openResultEventWindow(bool isSuccess);

    // The ranking of the given cars (the player's first, then the others in entry order): each
    // car's 1-based place, missing cars last. Exposed for tests.
    static std::vector<RacingCar*> rankCars(const std::vector<RacingCar*>& cars);
    // Sets m_rank of the roster's cars from rankCars.
    void updateRank();

    bool isRoadSignNo() const { return m_isRoadSignNo; }
    const std::vector<std::string>& tableLines() const { return m_tableLines; }
    bool isResultDone() const { return m_isResultDone; }
    int32_t countDownShown() const { return m_countDownShown; }

    // Called with the table once the rewards are received (the headless run prints it).
    static inline std::function<void(const std::vector<std::string>&)> onTable;

protected:
    void initialize() override;
    void update() override;

private:
    engine::Routine coCountDown();
    engine::Routine coStory();
    engine::Routine coRank();
    engine::Routine coResultEvent(bool isSuccess);
    engine::Routine coResult(eRaceResult result);
    void loadLobby(eNextRaceStatus status, int32_t raceId);
    void readControls();
    void setText(engine::Text* text, const std::string& value);
    engine::Text* makeText(const char* name, float y, int32_t fontSize);

    bool m_isRoadSignNo = false;
    bool m_isRacing = false;
    bool m_isResultDone = false;
    int32_t m_raceId = 0;
    int32_t m_countDownShown = 0;
    float m_steer = 0.0f;
    bool m_isDrifting = false;
    bool m_isBoosting = false;
    engine::RoutineHandle m_coCountDown;
    engine::RoutineHandle m_coRank;
    std::vector<std::string> m_tableLines;
    std::vector<RacingCar*> m_rankCars;
    engine::Ref<engine::Text> m_countDownText;
    engine::Ref<engine::Text> m_rankText;
    engine::Ref<engine::Text> m_tableText;
};
