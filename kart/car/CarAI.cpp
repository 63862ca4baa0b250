/*
 * Keeps a car's goals in two structures that must agree: m_goals owns them by kind, and the first
 * m_count entries of m_order list those kinds in adding order. addGoal gets a goal from the
 * installed factory and hands it to insertGoal; removeGoal undoes both entries and disposes the
 * goal. The goal helpers reach back through the car to its AI, input and road node. The factories
 * are static, shared by the cars, and read at call time, so they have to be installed before the
 * AIs are created.
 */
#include "kart/car/CarAI.h"
#include "kart/car/Car.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadPathNode.h"
#include "race/track/GameRoadPathTool.h"
#include "data/AIBattleDifficultyTable.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "foundation/Logx.h"

using KorvaneHelper::Logx;

namespace {
// The kind doubles as an array index, so the kinds must run from 0 without gaps: 0 to 6 pass, -1
// and 7 do not.
bool isInList(eCarAIGoal goalType) {
    const auto k = static_cast<int32_t>(goalType);
    return k >= 0 && k < kCarAIGoalCount;
}
}  // namespace

const char* toString(eCarAIGoal goalType) {
    // Without a default case, a compiler can warn when a new kind has no text here.
    switch (goalType) {
        case eCarAIGoal::StartRpm: return "StartRpm";
        case eCarAIGoal::Steer: return "Steer";
        case eCarAIGoal::ChangeLane: return "ChangeLane";
        case eCarAIGoal::ChangeLaneTest: return "ChangeLaneTest";
        case eCarAIGoal::ControlSpeed: return "ControlSpeed";
        case eCarAIGoal::Booster: return "Booster";
        case eCarAIGoal::NormalBot: return "NormalBot";
    }
    return "";
}

// ---- the goal base

void CarAIGoal::initialize(Car* car, const KorvaneHelper::Args& args) {
    (void)args;
    m_car = car;
}

const AIBattleDifficultyRow& CarAIGoal::getDifficultyRow() const {
    // Static, because the method returns a reference that has to outlive the call.
    static const AIBattleDifficultyRow kZeros;
    const CarAI* ai = m_car ? m_car->ai() : nullptr;
    const int32_t id = ai ? ai->aiBattleDifficultyId() : 0;
    const AIBattleDifficultyRow* row = nullptr;
    if (id > 0) {
        const auto* table = GameTableHelper::instance()->getTable<AIBattleDifficultyTable>(eTable::AIBattleDifficulty);
        if (table && table->existRow(id)) row = table->getRow(id);
    }
    if (row) return *row;
    // The flag belongs to the goal, so one that asks on every step logs the missing row once. It
    // is mutable because the method is const.
    if (!m_isMissingRowLogged) {
        m_isMissingRowLogged = true;
        Logx::warn("CarAIGoal: no AI difficulty row {0}; its weights read as 0", id);
    }
    return kZeros;
}

const GameRoadPathNode* CarAIGoal::getNextNode(const Car* car, int32_t linkCount) const {
    const CarInput* input = car ? car->input() : nullptr;
    const int32_t nodeId = input ? input->currentNodeId() : 0;
    // A null car or a missing input also gives id 0 and leaves here, so car can be dereferenced
    // below.
    if (nodeId <= 0) return nullptr;
    GameRoadPathTool* road = GameRoadPathTool::instance();
    const GameRoadPathNode* node = road ? road->findNode(nodeId) : nullptr;
    if (!node) return nullptr;
    GameRoadPathNode::LinkedNodeFindData find;
    // The id is that of the goal's own car, while the start node and direction come from the car
    // passed in; the two may differ when a goal looks ahead for another car.
    find.carSuid = m_car ? m_car->suid() : car->suid();
    find.linkCount = linkCount;
    find.roadDrivingDirection = car->roadDrivingDirection();
    find.isExistCrossing = false;
    find.isAddAutoSteerExceptionPath = car->ai() && car->ai()->isGoal(eCarAIGoal::Steer);
    return node->getLinkedNext(find);
}

int32_t CarAIGoal::getSteerGoalNextNodeOffset() const {
    const DrovaneKartPhysics::Kart* kart = m_car ? m_car->kart() : nullptr;
    if (!kart) return 1;
    return GameSettings::instance().carAI().goal.steer.getNextNodeOffset(*kart);
}

// ---- the table

void CarAI::installFactories(AICreator aiCreator, GoalCreator goalCreator) {
    s_aiCreator = aiCreator;
    s_goalCreator = goalCreator;
}

// Destroying the owning pointers alone would not call the goals' Dispose, and their routines would
// not be stopped.
CarAI::~CarAI() { removeAllGoals(); }

std::unique_ptr<CarAI> CarAI::create(const Car& car, int32_t aiBattleDifficultyId) {
    std::unique_ptr<CarAI> ai;
    // An installed creator has the final word: if it returns null, the plain container is not
    // tried and the car has no AI.
    if (s_aiCreator) {
        ai = s_aiCreator(car);
    } else if (car.entityType() == eEntity::RacingCar || car.entityType() == eEntity::NormalBot) {
        ai = std::make_unique<CarAI>();
    }
    if (ai) ai->m_aiBattleDifficultyId = aiBattleDifficultyId;
    return ai;
}

CarAIGoal* CarAI::slot(eCarAIGoal goalType) const {
    return isInList(goalType) ? m_goals[static_cast<size_t>(goalType)].get() : nullptr;
}

void CarAI::addGoal(eCarAIGoal goalType, Car* car, const KorvaneHelper::Args& args) {
    // Tested before the factory runs, so no goal is built just to be dropped. The range test is
    // needed besides isGoal, which is also false for a kind outside the list.
    if (!isInList(goalType) || isGoal(goalType) || !s_goalCreator) return;
    insertGoal(goalType, s_goalCreator(goalType), car, args);
}

void CarAI::insertGoal(eCarAIGoal goalType, std::unique_ptr<CarAIGoal> goal, Car* car,
                       const KorvaneHelper::Args& args) {
    if (!goal || !isInList(goalType) || isGoal(goalType)) return;
    // Entered first, so that a goal that asks the AI about itself while it initialises (the
    // steer goal's node walks read whether the car has a Steer goal) finds itself.
    CarAIGoal* entered = goal.get();
    m_goals[static_cast<size_t>(goalType)] = std::move(goal);
    // Cannot overflow: a kind enters only while its slot is empty, so there are at most as many
    // entries as kinds.
    m_order[static_cast<size_t>(m_count++)] = goalType;
    entered->initialize(car, args);
}

void CarAI::removeGoal(eCarAIGoal goalType) {
    if (!isGoal(goalType)) return;
    // Out of the table first: a goal's disposal never finds itself still entered.
    std::unique_ptr<CarAIGoal> goal = std::move(m_goals[static_cast<size_t>(goalType)]);
    int32_t at = 0;
    while (at < m_count && m_order[static_cast<size_t>(at)] != goalType) ++at;
    // Closes the gap and keeps the order. Removing ChangeLane from Steer, ChangeLane, Booster
    // gives at = 1, moves Booster to place 1 and leaves a count of 2.
    for (int32_t i = at; i + 1 < m_count; ++i) m_order[static_cast<size_t>(i)] = m_order[static_cast<size_t>(i + 1)];
    if (at < m_count) --m_count;
    // The local pointer still owns the goal here and deletes it on return, after its disposal.
    goal->Dispose(true);
}

void CarAI::removeAllGoals() {
    while (m_count > 0) removeGoal(m_order[0]);
}

// The adding order becomes the step order in fixedUpdate. A goal still present keeps its place, so
// when ChangeLane and Booster remain from an earlier race, a new Steer goal steps after them.
void CarAI::beginRacing(Car& car) {
    removeGoal(eCarAIGoal::StartRpm);
    const GameSettings::CarAI::Active::Data& active = GameSettings::instance().carAI().getActive(car.isPlayer());
    if (active.isSteer) addGoal(eCarAIGoal::Steer, &car);
    if (active.isChangeLane) addGoal(eCarAIGoal::ChangeLane, &car);
    if (active.isChangeLaneTest) addGoal(eCarAIGoal::ChangeLaneTest, &car);
    if (active.isControlSpeed) addGoal(eCarAIGoal::ControlSpeed, &car);
    if (active.isBooster) addGoal(eCarAIGoal::Booster, &car);
}

void CarAI::endRacing() {
    removeGoal(eCarAIGoal::Steer);
    removeGoal(eCarAIGoal::ControlSpeed);
}

void CarAI::fixedUpdate() {
    // By place, re-reading the count: a goal's step never invalidates the walk.
    for (int32_t i = 0; i < m_count; ++i) {
        if (CarAIGoal* goal = slot(m_order[static_cast<size_t>(i)])) goal->fixedUpdate();
    }
}

std::string CarAI::toString() const {
    std::string text;
    for (int32_t i = 0; i < m_count; ++i) {
        const eCarAIGoal type = m_order[static_cast<size_t>(i)];
        const CarAIGoal* goal = slot(type);
        // The break goes before each line but the first, so the text has no trailing newline.
        if (!text.empty()) text += "\n";
        // The leading :: is needed, since the member toString hides the free function.
        text += ::toString(type);
        text += " : ";
        if (goal) text += goal->toString();
    }
    return text;
}

void CarAI::Dispose(bool disposing) {
    // A second call finds the count at 0 and does nothing.
    if (disposing) removeAllGoals();
}
