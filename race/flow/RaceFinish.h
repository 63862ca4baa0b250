#pragma once
// The finish line: a model and a trigger box tagged "RaceFinish" across the road and its walls
// (20 wide, 5 high, 1 deep), placed on the start and finish file's finish pose. Its template is
// resource 20003; installRaceFinishLoader makes the road graph's start and finish place it.
//
//   registerRaceFinishTemplate();
//   installRaceFinishLoader();           // every loaded road graph places its finish line

#include "race/track/LocalTransform.h"

#include "data/RaceEnums.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class RaceFinish : public engine::Component {
public:
    static constexpr float kWidth = 20.0f;
    static constexpr float kHeight = 5.0f;
    static constexpr float kDepth = 1.0f;

    engine::Ref<engine::GameObject> m_model;

    // Takes the pose's position and rotation, then the direction.
    void initialize(const LocalTransform& localTransform, eRoadDrivingDirection roadDrivingDirection);
    // The model turns half a turn about the vertical for Backward, none for Forward.
    void setDrivingDirection(eRoadDrivingDirection roadDrivingDirection);
};

// The finish line's object: "RaceFinish" with a child "Model" holding the trigger box.
engine::GameObject* buildRaceFinish(engine::Transform* parent = nullptr);
void registerRaceFinishTemplate();
// The road graph's start and finish instantiates resource 20003 for the finish pose.
void installRaceFinishLoader();
