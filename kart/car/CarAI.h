#pragma once
// The per-car container of AI goals: goals by kind, at most one per kind, run in the order
// they were added. The goals themselves (speed, boost, start, steer, lane change, traffic)
// come with the AI; until then a car's AI holds only what is entered into it.
#include "kart/entity/EntityData.h"
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Car;

// The kind of an AI goal.
enum class eCarAIGoal : int32_t {
    StartRpm = 0, Steer = 1, ChangeLane = 2, ChangeLaneTest = 3, ControlSpeed = 4, Booster = 5, NormalBot = 6
};

class CarAIGoal {
public:
    virtual ~CarAIGoal() = default;
    virtual void initialize(Car* car) { m_car = car; }
    virtual void fixedUpdate() {}
    virtual void Dispose(bool disposing) { (void)disposing; }
    Car* car() const { return m_car; }

protected:
    Car* m_car = nullptr;
};

// The boost goal as the car inputs read it: whether it holds the boost.
class CarAIBoosterGoal : public CarAIGoal {
public:
    bool isBoosting() const { return m_isBoosting; }

protected:
    bool m_isBoosting = false;
};

// The steer goal as the car inputs read it: whether it holds the drift. It writes the steer
// target itself.
class CarAISteerGoal : public CarAIGoal {
public:
    bool isDrifting() const { return m_isDrifting; }

protected:
    bool m_isDrifting = false;
};

class CarAI {
public:
    virtual ~CarAI() = default;

    // A traffic car or a racing car gets an AI holding the difficulty id and no goals; any
    // other entity kind gets none.
    static std::unique_ptr<CarAI> create(const Car& car, int32_t aiBattleDifficultyId);

    int32_t aiBattleDifficultyId() const { return m_aiBattleDifficultyId; }

    // Enters a goal of the kind, initialised with the car; nothing when one of that kind exists.
    void insertGoal(eCarAIGoal goalType, std::unique_ptr<CarAIGoal> goal, Car* car);
    // The goal of that kind when it exists and is a T, else null.
    template <class T>
    T* getGoal(eCarAIGoal goalType) const {
        for (const auto& [type, goal] : m_goals) {
            if (type == goalType) return dynamic_cast<T*>(goal.get());
        }
        return nullptr;
    }
    bool isGoal(eCarAIGoal goalType) const;
    // Empties the table; the goals are not disposed.
    void removeAllGoals() { m_goals.clear(); }
    size_t goalCount() const { return m_goals.size(); }

    // Each goal's fixedUpdate once, in the order they were added.
    void fixedUpdate();
    virtual void beginCountDown(Car& car) { (void)car; }
    virtual void endCountDown() {}
    virtual void beginRacing(Car& car) { (void)car; }
    virtual void endRacing() {}

private:
    int32_t m_aiBattleDifficultyId = 0;
    std::vector<std::pair<eCarAIGoal, std::unique_ptr<CarAIGoal>>> m_goals;
};
