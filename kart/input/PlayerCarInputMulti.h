#pragma once
// A remote league car's input: the network moves the car; the input only tracks its road
// node and, after the finish, brakes it and freezes it once slow.
#include "kart/input/RacingCarInput.h"
#include "race/track/GameRoadPathNode.h"

class PlayerCarInputMulti : public RacingCarInput {
public:
    void initialize(const CarData* data, Car& car) override;
    void updateFinish() override;

protected:
    GameRoadPathNode::LinkedNodeFindData m_findData;
};
