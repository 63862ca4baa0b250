#pragma once
// The game's messages: screens, cars and services hand them to the message service
// (GameMsgHelper) instead of reaching into a scene. Each action looks for the current scene
// root of its kind (GameSceneTargets.h) and does nothing when that root is not loaded, so a
// message may be posted from any scene:
//
//   GameMsgHelper::instance()->add(std::make_unique<SetLobbyStateMsg>(eLobbyState::Shop), 0.0f);
//
// A state switch that names the state already current changes nothing (its begin does not run
// again and nothing is pushed); a key the machine does not know is logged by the machine.

#include "game/GameStates.h"

#include "data/eLobbyState.h"

#include "foundation/Args.h"
#include "foundation/Msg.h"

#include <string>

// Switches the lobby's state machine, pushing the state being left.
class SetLobbyStateMsg : public KorvaneHelper::Msg {
public:
    explicit SetLobbyStateMsg(eLobbyState state, KorvaneHelper::Args args = {});
    void action() override;
    // "SetLobbyStateMsg : state NAME".
    std::string toString() const override;

    eLobbyState m_state = eLobbyState::Main;
    KorvaneHelper::Args m_args;
};

// Switches the car-assemble scene's state machine (no arguments).
class CarAssembleStateMsg : public KorvaneHelper::Msg {
public:
    explicit CarAssembleStateMsg(eCarAssembleState state);
    void action() override;

    eCarAssembleState m_state = eCarAssembleState::None;
};

// Switches the race's state machine. The constructor traces "SetRaceStateMsg NAME".
class SetRaceStateMsg : public KorvaneHelper::Msg {
public:
    explicit SetRaceStateMsg(eRaceState state, KorvaneHelper::Args args = {});
    void action() override;

    eRaceState m_state = eRaceState::None;
    KorvaneHelper::Args m_args;
};

// Turns the customisation camera to a pivot.
class PlayCustomCameraMsg : public KorvaneHelper::Msg {
public:
    explicit PlayCustomCameraMsg(eCustomCameraType type);
    void action() override;

    eCustomCameraType m_type = eCustomCameraType::Default;
};

// Shows an owned car in the lobby.
class SelectLobbyCarMsg : public KorvaneHelper::Msg {
public:
    explicit SelectLobbyCarMsg(std::string carUuid);
    void action() override;

    std::string m_carUuid;
};

// Shows or hides the race's wrong-way road sign.
class SetActiveRoadSignNoMsg : public KorvaneHelper::Msg {
public:
    explicit SetActiveRoadSignNoMsg(bool isActive);
    void action() override;

    bool m_isActive = false;
};

// Shows or hides the current UI root's input blocker. The back key is blocked while the
// blocker shows: the block is taken when the blocker appears and released when it goes, so
// repeated messages of the same kind neither stack nor leave the key blocked.
class SetActiveSceneBlockMsg : public KorvaneHelper::Msg {
public:
    explicit SetActiveSceneBlockMsg(bool isBlock);
    void action() override;
    // "SetActiveSceneBlockMsg isBlock True".
    std::string toString() const override;

    bool m_isBlock = false;
};

// Turns the race's motion blur on or off.
class SetActiveRaceMotionBlurMsg : public KorvaneHelper::Msg {
public:
    explicit SetActiveRaceMotionBlurMsg(bool isActive);
    void action() override;

    bool m_isActive = false;
};
