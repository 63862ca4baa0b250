#pragma once
// The game's sound service: the foundation's sound service with sounds addressed by the row
// ids of the sound table (key Sound), each naming its clip's resource, volume and looping.
//
//   GameSoundHelper::getInstance()->playSingle(static_cast<int32_t>(eSfx::ButtonNormal), false);
//   GameSoundHelper::getInstance()->playRaceEnter(car.m_carType);
//
// A sound id without a row is logged by the table; nothing plays for it.

#include "game/SoundIds.h"

#include "data/CarEnums.h"

#include "foundation/SoundHelper.h"

#include <cstdint>
#include <string>

class GameSoundHelper : public KorvaneHelper::SoundHelper {
public:
    // The registered sound service when it is the game's; nullptr otherwise.
    static GameSoundHelper* getInstance() { return SoundHelper::getInstance<GameSoundHelper>(); }

    // The race sounds of a car type (Casual 1 to Sports 4); 0 (no sound) for any other type.
    static int32_t raceGearSoundId(eCar carType);   // 207 .. 210
    static int32_t raceTurboSoundId(eCar carType);  // 203 .. 206
    static int32_t raceEnterSoundId(eCar carType);  // 221 .. 224

    // The gear shift and the turbo of the car type on a pooled effect source; its race entry on
    // the shared one.
    void playRaceGear(eCar carType);
    void playRaceTurbo(eCar carType);
    void playRaceEnter(eCar carType);

    // The resource path of the sound row's clip; the empty text without a row.
    std::string getClipPath(int32_t soundId) const override;
    // The clip resource's file name.
    std::string getClipName(int32_t soundId) const override;
    // The row's volume; 0 without a row.
    float getVolume(int32_t soundId) const override;
    // The row's loop flag; false without a row.
    bool isLoop(int32_t soundId) const override;
};
