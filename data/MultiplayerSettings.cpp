/*
 * Adds up the waiting-room stages: 10 to 17 seconds with the defaults.
 */
#include "data/MultiplayerSettings.h"

int32_t MultiplayerSettings::Room::getTotalTime() const {
    return searchingTime.value() + matchCompleteTime + readyTime;
}
