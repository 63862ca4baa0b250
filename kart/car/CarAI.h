#pragma once
// The per-car container of AI goals, as the car layer holds it: goals by kind, at most one per
// kind, run in the order they were added, plus the base every goal derives from with the
// helpers the goals share. The concrete AIs (the player's, the rivals', the traffic cars') and
// the goals live in kart/ai, which installs its factories here at start-up
// (CarAIFactory::install); with none installed a car gets the plain container, which creates
// no goals by kind.
//
//   car.initAI(difficultyId);                       // CarAI::create through the installed factory
//   car.ai()->beginRacing(car);                     // adds the goals the settings switch on
//   if (auto* steer = car.ai()->getGoal<ICarAISteerGoal>(eCarAIGoal::Steer)) steer->isDrifting();
//
// The table is fixed storage (one slot per kind and the adding order), so stepping goals
// allocates nothing. Every way a goal leaves the table (removeGoal, removeAllGoals, the AI's
// destruction) disposes it, which stops its routines.
#include "kart/entity/EntityData.h"
#include "foundation/Args.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class AIBattleDifficultyRow;
class Car;
class GameRoadPathNode;

// The kind of an AI goal.
enum class eCarAIGoal : int32_t {
    StartRpm = 0, Steer = 1, ChangeLane = 2, ChangeLaneTest = 3, ControlSpeed = 4, Booster = 5, NormalBot = 6
};
inline constexpr int32_t kCarAIGoalCount = 7;
// "StartRpm", "Steer", ...; "" outside the list.
const char* toString(eCarAIGoal goalType);

class CarAIGoal {
public:
    virtual ~CarAIGoal() = default;
    void Dispose() { Dispose(true); }
    // Stores the car; `args` is empty for every goal but the player's start-rpm goal.
    virtual void initialize(Car* car, const KorvaneHelper::Args& args);
    virtual void fixedUpdate() {}
    // A short debug text; none in the base.
    virtual std::string toString() const { return {}; }
    // Goals with routines stop them here.
    virtual void Dispose(bool disposing) { (void)disposing; }

    Car* car() const { return m_car; }

    // The difficulty row of the car AI's difficulty id; a missing one is logged once and reads
    // as zeros.
    const AIBattleDifficultyRow& getDifficultyRow() const;
    // None without a current node id above 0 or when that node does not exist; otherwise the
    // node `linkCount` links ahead on the car's own path, with the car's id and direction and
    // the branch memory exactly when the car has a Steer goal.
    const GameRoadPathNode* getNextNode(const Car* car, int32_t linkCount) const;
    // The steer settings' look-ahead for the kart's current speed (1 without a kart).
    int32_t getSteerGoalNextNodeOffset() const;

protected:
    // The goal lives in its car's AI, which the car owns: the car outlives it.
    Car* m_car = nullptr;

private:
    mutable bool m_isMissingRowLogged = false;
};

// What the car inputs read of the Booster and Steer goals.
class ICarAIBoosterGoal {
public:
    virtual ~ICarAIBoosterGoal() = default;
    // The boost button the AI holds.
    virtual bool boosting() const = 0;
};
class ICarAISteerGoal {
public:
    virtual ~ICarAISteerGoal() = default;
    // The drift decision; the goal writes the steer and brake targets itself.
    virtual bool isDrifting() const = 0;
};

class CarAI {
public:
    // The installed factories: the AI for a car (null for entity kinds without one) and a new
    // goal of a kind (null for kinds without a class).
    using AICreator = std::unique_ptr<CarAI> (*)(const Car& car);
    using GoalCreator = std::unique_ptr<CarAIGoal> (*)(eCarAIGoal goalType);
    static void installFactories(AICreator aiCreator, GoalCreator goalCreator);

    CarAI() = default;
    virtual ~CarAI();
    CarAI(const CarAI&) = delete;
    CarAI& operator=(const CarAI&) = delete;

    // With factories installed, the AI they give the car; without, a traffic car or a racing
    // car gets the plain container and any other entity kind none. The AI holds the difficulty
    // id and no goals.
    static std::unique_ptr<CarAI> create(const Car& car, int32_t aiBattleDifficultyId);

    int32_t aiBattleDifficultyId() const { return m_aiBattleDifficultyId; }
    int32_t steerGoalNextNodeOffset() const { return m_steerGoalNextNodeOffset; }
    void setSteerGoalNextNodeOffset(int32_t offset) { m_steerGoalNextNodeOffset = offset; }

    // Nothing when a goal of the kind exists; otherwise a new goal of the kind's class,
    // initialised with the car and the arguments, enters the table. Kinds without a class
    // (ChangeLaneTest, values outside the list, any kind without an installed factory) create
    // nothing.
    void addGoal(eCarAIGoal goalType, Car* car, const KorvaneHelper::Args& args = {});
    // The same with a goal made by the caller; nothing (the goal dropped) when the kind exists
    // or lies outside the list.
    void insertGoal(eCarAIGoal goalType, std::unique_ptr<CarAIGoal> goal, Car* car,
                    const KorvaneHelper::Args& args = {});
    // The goal of that kind when it exists and is a T, else null.
    template <class T>
    T* getGoal(eCarAIGoal goalType) const {
        CarAIGoal* goal = slot(goalType);
        return goal ? dynamic_cast<T*>(goal) : nullptr;
    }
    bool isGoal(eCarAIGoal goalType) const { return slot(goalType) != nullptr; }
    // Disposes and removes the goal of that kind; nothing when absent.
    void removeGoal(eCarAIGoal goalType);
    // Disposes and removes every goal, in adding order.
    void removeAllGoals();
    int32_t goalCount() const { return m_count; }
    // The kind of the goal at a place of the adding order (0 first).
    eCarAIGoal goalTypeAt(int32_t index) const { return m_order[static_cast<size_t>(index)]; }

    // Each goal's fixedUpdate once, in the order they were added.
    void fixedUpdate();
    virtual void beginCountDown(Car& car) { (void)car; }
    virtual void endCountDown() {}
    // Removes the StartRpm goal, then adds, in this order and with no arguments, Steer,
    // ChangeLane, ChangeLaneTest, ControlSpeed and Booster as the car's settings record (the
    // player record for the player's car, else the enemy record) switches them on.
    virtual void beginRacing(Car& car);
    // Removes the Steer and the ControlSpeed goal; ChangeLane and Booster stay.
    virtual void endRacing();
    // One line per goal, "{kind} : {goal text}".
    std::string toString() const;
    void Dispose() { Dispose(true); }
    virtual void Dispose(bool disposing);

private:
    CarAIGoal* slot(eCarAIGoal goalType) const;

    int32_t m_aiBattleDifficultyId = 0;
    int32_t m_steerGoalNextNodeOffset = 0;
    std::array<std::unique_ptr<CarAIGoal>, kCarAIGoalCount> m_goals{};
    std::array<eCarAIGoal, kCarAIGoalCount> m_order{};
    int32_t m_count = 0;

    static inline AICreator s_aiCreator = nullptr;
    static inline GoalCreator s_goalCreator = nullptr;
};
