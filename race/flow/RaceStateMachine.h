#pragma once
// The race's nine states, from the intro to the result. Each case calls, as it begins and
// ends, the roster (which fans the phase out to every car), the race scene's hooks, the race
// camera and the race UI root's hooks, and sends the race's finish and result requests to the
// on-device server. The race scene creates the machine in Intro; states change from outside
// only through SetRaceStateMsg.
//
// Racing takes one argument, the player's eStartRpmResult, and Result one eRaceResult; a
// missing or wrong argument is logged and reads Good or Completed.

#include "game/GameStates.h"

#include "data/RaceEnums.h"

#include "foundation/StateMachine.h"

class IUIRaceScene;
class RaceScene;
class RaceHelper;
class GameKartCamera;

class RaceStateMachine : public KorvaneHelper::StateMachine {
public:
    void initialize() override;
};

class RaceStateCase : public KorvaneHelper::StateMachineCase {
public:
    // The current world root as the race scene, or null.
    RaceScene* scene() const;
    // The current UI root as the race UI root, or null.
    IUIRaceScene* ui() const;

protected:
    static RaceHelper& roster();
    // The race camera on the main camera (the scene's), or null.
    GameKartCamera* camera() const;
};

class RaceStateIntroCase : public RaceStateCase {
public:
    void begin(const KorvaneHelper::Args& args) override;
    void end(int32_t nextCase) override;
};
class RaceStateEventCase : public RaceStateCase {
public:
    void begin(const KorvaneHelper::Args& args) override;
    void end(int32_t nextCase) override;
};
class RaceStateCountDownCase : public RaceStateCase {
public:
    void begin(const KorvaneHelper::Args& args) override;
    void end(int32_t nextCase) override;
};
class RaceStateRacingCase : public RaceStateCase {
public:
    void begin(const KorvaneHelper::Args& args) override;
    void update() override;
    void end(int32_t nextCase) override;
    // args[0] as eStartRpmResult; Good (logged) when missing or of another type.
    static eStartRpmResult startRpmResultOf(const KorvaneHelper::Args& args);
};
class RaceStateFinishCase : public RaceStateCase {
public:
    void begin(const KorvaneHelper::Args& args) override;
    void update() override;
    void end(int32_t nextCase) override;
    // FinishRace with the road's length (or the tutorial's finish request).
    void requestFinishRace();
};
class RaceStateFinishEventCase : public RaceStateCase {
public:
    void begin(const KorvaneHelper::Args& args) override;
    void end(int32_t nextCase) override;
};
class RaceStateResultEventCase : public RaceStateCase {
public:
    // What a successful result answer leads to: the mission result event with success or
    // failure, or straight to Result with Completed.
    enum class eNext : int32_t { Completed, MissionSuccess, MissionFail };
    struct Answer {
        bool hasLocalRace = false;
        bool isAllClearMission = false;
        int32_t missionCount = 0;           // the race row's
        int32_t newCurClearCount = 0;       // newCurClearRaceMissionIndexes
        int32_t newClearCount = 0;          // newClearRaceMissionIndexes
    };
    static eNext decide(const Answer& answer);

    void begin(const KorvaneHelper::Args& args) override;
    void end(int32_t nextCase) override;
    void requestGetRaceResult();
};
class RaceStateResultCase : public RaceStateCase {
public:
    void begin(const KorvaneHelper::Args& args) override;
    // args[0] as eRaceResult; Completed (logged) when missing or of another type.
    static eRaceResult raceResultOf(const KorvaneHelper::Args& args);
};
class RaceStateRewardCase : public RaceStateCase {};
