/*
 * Maps car types to race sound ids and answers the sound service's questions about a sound id from
 * the sound table. Each getter looks up the row anew and falls back to an empty or zero value when
 * there is none.
 */
#include "game/GameSoundHelper.h"

#include "data/GameTableHelper.h"

namespace {

const SoundRow* soundRow(int32_t soundId) { return GameTableHelper::instance()->getRow<SoundRow>(eTable::Sound, soundId); }

// The base is one below the first id of its block, since car types count from 1: gear base 206
// with type 3 gives 209, while type 5 gives 0.
int32_t raceSound(eCar carType, int32_t base) {
    const auto type = static_cast<int32_t>(carType);
    return type >= 1 && type <= 4 ? base + type : 0;
}

}  // namespace

int32_t GameSoundHelper::raceGearSoundId(eCar carType) { return raceSound(carType, 206); }
int32_t GameSoundHelper::raceTurboSoundId(eCar carType) { return raceSound(carType, 202); }
int32_t GameSoundHelper::raceEnterSoundId(eCar carType) { return raceSound(carType, 220); }

void GameSoundHelper::playRaceGear(eCar carType) { playSingle(raceGearSoundId(carType), false); }
void GameSoundHelper::playRaceTurbo(eCar carType) { playSingle(raceTurboSoundId(carType), false); }
void GameSoundHelper::playRaceEnter(eCar carType) { playShare(raceEnterSoundId(carType)); }

// Takes two steps: the sound row yields a resource id, and the resource table turns that into the
// path.
std::string GameSoundHelper::getClipPath(int32_t soundId) const {
    const SoundRow* row = soundRow(soundId);
    return row ? GameTableHelper::instance()->getResourcePath(row->m_resourceId) : std::string();
}

std::string GameSoundHelper::getClipName(int32_t soundId) const {
    const SoundRow* row = soundRow(soundId);
    return row ? GameTableHelper::instance()->getResourceName(row->m_resourceId) : std::string();
}

float GameSoundHelper::getVolume(int32_t soundId) const {
    const SoundRow* row = soundRow(soundId);
    return row ? row->m_volume : 0.0f;
}

bool GameSoundHelper::isLoop(int32_t soundId) const {
    const SoundRow* row = soundRow(soundId);
    return row && row->m_isLoop;
}
