#pragma once
// What `kart --race RACEID` does once the start-up is through: when the lobby is up after a
// login that answered Complete, EnterRace with the current car, then the race scene. A first
// start plays the tutorial race before that; since the tutorial only completes at the next
// login (which also gives a player without a car the default car), the game goes through the
// restart scene for that login first. An error answer ends the run (exit 1) with its code.
//
// `--autopilot` / `--no-autopilot` switch the player record of the car-AI settings (steer,
// lane change, booster) for this run; the record is never stored.

#include "app/GameScenes.h"

#include <cstdint>
#include <optional>
#include <string>

class RaceEntry {
public:
    enum class eStep : int32_t { WaitLobby, Restarting, Entering, Racing, Done, Failed };

    explicit RaceEntry(int32_t raceId) : m_raceId(raceId) {}

    // Called once a frame with the scene flow: moves on as the scenes come up.
    void onFrame(const SceneFlowFrame& now);
    eStep step() const { return m_step; }
    bool isDone() const { return m_step == eStep::Done; }
    bool isFailed() const { return m_step == eStep::Failed; }
    const std::string& failure() const { return m_failure; }

    // The player's car drives by its AI goals (steer, lane change, booster) for this run.
    static void applyAutopilot(bool isOn);

private:
    void enter();
    void fail(std::string line);

    int32_t m_raceId = 0;
    eStep m_step = eStep::WaitLobby;
    std::string m_failure;
};
