#pragma once
// The game's car inputs over the kart package's input: they track the road node the car is on
// and the nodes it has left to the finish, and choose where the kart's targets come from by
// the car's role and the race phase (eRacingType). The package's per-frame update is replaced:
//   Racing: updateRacing(), then the kart is fed;  Finish: updateFinish(), then the kart is
//   fed;  None: nothing, the kart keeps the inputs it was last given.
#include "kart/physics/KartInput.h"
#include "data/RaceEnums.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include <cstdint>

class Car;
class GameRoadPathNode;

class CarInput : public DrovaneKartPhysics::KartInput {
public:
    enum class eRacingType : int32_t { None = 0, Racing = 1, Finish = 2 };

    // The record a traffic car passes: empty.
    class CarData {
    public:
        virtual ~CarData() = default;
    };

    // Adds the input for the car's role to the car's object and initialises it: a traffic car
    // gets a NormalBotInput; a racing car a PlayerCarInputMulti when `others`, else a
    // PlayerCarInput for the player's car and an EnemyCarInput for any other. Null for any
    // other entity kind.
    static CarInput* create(Car& car, const CarData* data, bool others);

    int32_t currentNodeId() const;
    const GameRoadPathNode* currentNode() const { return m_currentNode; }
    int32_t lastNodeCount() const { return m_lastNodeCount; }
    bool isFindCurrentNode() const { return m_isFindCurrentNode; }
    bool isDrifting() const { return drifting; }
    float steer() const { return targetSteer; }
    float accel() const { return targetAccel; }
    bool isBoosting() const { return boosting; }
    bool isFinish() const { return m_racingType == eRacingType::Finish; }
    eRacingType racingType() const { return m_racingType; }
    Car* car() const;

    virtual void initialize(const CarData* data, Car& car);
    virtual void updateRacing();
    virtual void updateFinish();

    void setTargetSteer(float steer) { targetSteer = steer; }
    void setTargetBrake(float brake) { targetBrake = brake; }
    // With a current node: its pose for the car's lane position and direction, and true;
    // without one: zero vectors and false.
    bool getCurrentNodeTransform(engine::Vector3& position, engine::Vector3& dir) const;
    // The current node becomes the node of the id (the count stays); an unknown id keeps the
    // current node (logged).
    void resetCurrentNodeId(int32_t nodeId);

    // The per-frame step by racing type (the component's update).
    void updateInput();

protected:
    void update() override { updateInput(); }
    // Finds the node under the input's object on the loaded road graph and, on a change of
    // node, recomputes the nodes left to the finish. Nothing without a road graph.
    void setCurrentNode();

    eRacingType m_racingType = eRacingType::None;
    const GameRoadPathNode* m_currentNode = nullptr;
    int32_t m_lastNodeCount = 0;
    bool m_isFindCurrentNode = false;
    engine::Ref<Car> m_car;
};
