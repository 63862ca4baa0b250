#pragma once
// The start and finish record of a map (its own track file): the Forward direction's start and
// finish poses and nodes. A Backward race swaps the roles: it starts at the Forward finish and
// ends at the Forward start.
//
// The finish-line object is placed through a loader that the race's track markers install
// (setRaceFinishLoader); without one, no finish line is placed.

#include "race/track/LocalTransform.h"

#include "data/RaceEnums.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <functional>

class GameRoadStartFinish {
public:
    // Places the finish line at a pose for a driving direction.
    using RaceFinishLoader = std::function<void(const LocalTransform& finish, eRoadDrivingDirection dir)>;
    static void setRaceFinishLoader(RaceFinishLoader loader);

    const LocalTransform& getStart(eRoadDrivingDirection dir) const;
    const LocalTransform& getFinish(eRoadDrivingDirection dir) const;
    int32_t getStartNodeId(eRoadDrivingDirection dir) const;
    int32_t getFinishNodeId(eRoadDrivingDirection dir) const;

    // Places the finish line at the direction's finish pose.
    void loadRaceFinish(eRoadDrivingDirection dir) const;
    void initialize(eRoadDrivingDirection dir) const { loadRaceFinish(dir); }

    LocalTransform start;
    LocalTransform finish;
    int32_t startNodeId = 0;
    int32_t finishNodeId = 0;
    int32_t length = 0;

    KH_FIELDS(GameRoadStartFinish, start, finish, startNodeId, finishNodeId, length)
};
