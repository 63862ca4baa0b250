/*
 * Resolves start and finish by driving direction from one stored record, swapping the two for
 * Backward, and hands the resolved finish pose to a loader shared by the whole process.
 */
#include "race/track/GameRoadStartFinish.h"

#include <utility>

namespace {

GameRoadStartFinish::RaceFinishLoader& raceFinishLoader() {
    // Built on first call, so a loader can be installed even during static initialisation.
    static GameRoadStartFinish::RaceFinishLoader loader;
    return loader;
}

bool isBackward(eRoadDrivingDirection dir) { return dir == eRoadDrivingDirection::Backward; }

}  // namespace

void GameRoadStartFinish::setRaceFinishLoader(RaceFinishLoader loader) { raceFinishLoader() = std::move(loader); }

const LocalTransform& GameRoadStartFinish::getStart(eRoadDrivingDirection dir) const {
    return isBackward(dir) ? finish : start;
}

const LocalTransform& GameRoadStartFinish::getFinish(eRoadDrivingDirection dir) const {
    return isBackward(dir) ? start : finish;
}

int32_t GameRoadStartFinish::getStartNodeId(eRoadDrivingDirection dir) const {
    return isBackward(dir) ? finishNodeId : startNodeId;
}

int32_t GameRoadStartFinish::getFinishNodeId(eRoadDrivingDirection dir) const {
    return isBackward(dir) ? startNodeId : finishNodeId;
}

void GameRoadStartFinish::loadRaceFinish(eRoadDrivingDirection dir) const {
    // An empty std::function tests false; calling it would throw.
    if (const RaceFinishLoader& loader = raceFinishLoader()) loader(getFinish(dir), dir);
}
