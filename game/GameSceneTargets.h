#pragma once
// What the game's messages ask of the scene roots, one small interface per kind of root. The
// lobby, car-assemble, custom and race world roots and the race UI root implement them; a
// message finds its target by asking whether the current world (or UI) root is of its kind.
// The state switches of the world roots go through their scene state machines
// (KorvaneHelper::Scene).

#include "game/GameStates.h"

#include "data/RaceEnums.h"

#include "foundation/WorldScene.h"

#include <string>

// The lobby's world root.
class ILobbyScene {
public:
    virtual ~ILobbyScene() = default;
    // Shows the owned car with that uuid.
    virtual void selectCar(const std::string& carUuid) = 0;
};

// The car-assemble scene's world root; its state machine runs eCarAssembleState.
class ICarAssembleScene {
public:
    virtual ~ICarAssembleScene() = default;
};

// The customisation scene's world root.
class ICustomScene {
public:
    virtual ~ICustomScene() = default;
    virtual void playCamera(eCustomCameraType type) = 0;
};

// The race's world root; its state machine runs eRaceState.
class IRaceScene {
public:
    virtual ~IRaceScene() = default;
    virtual void setActiveMotionBlur(bool isActive) = 0;
    // The state the race is in: the current case of the root's machine (None without one).
    virtual eRaceState getCurRaceState() const {
        const auto* world = dynamic_cast<const KorvaneHelper::WorldScene*>(this);
        const int32_t key = world ? world->getCurStateMachineCase() : -1;
        return key > 0 ? static_cast<eRaceState>(key) : eRaceState::None;
    }
};

// The race's UI root. The race states call its hooks as they begin and end; each does nothing
// unless the root has that part.
class IUIRaceScene {
public:
    virtual ~IUIRaceScene() = default;
    // Shows or hides the wrong-way road sign.
    virtual void setActiveRoadSignNo(bool isActive) = 0;

    virtual void loadIntroRacerProfiles() {}
    virtual void destroyIntroProfiles() {}
    // The race's story window; it pauses game time while open.
    virtual void openRaceEventWindow(int32_t raceId) { (void)raceId; }
    // The countdown, whose end posts Racing with the start result (Good without a start game).
    virtual void beginCountDown() {}
    virtual void destroyStartRpm() {}
    virtual void destroyCountDown() {}
    virtual void beginRacing(eStartRpmResult startRpmResult) { (void)startRpmResult; }
    virtual void endRacing() {}
    virtual void beginResult(eRaceResult result) { (void)result; }
    // The racing HUD: set up for the race, and told the finish.
    virtual void initializeRacing(int32_t raceId) { (void)raceId; }
    virtual void beginFinishRacing() {}
};
