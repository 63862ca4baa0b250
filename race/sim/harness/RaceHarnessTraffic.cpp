/*
 * Puts traffic cars on the road of a harness race and keeps tallies of resets and smashes. The
 * racing cars go in first through setRacingCars, because place takes the race direction from the
 * first of them and traffic places are numbered after them. The traffic then waits frozen for
 * beginRacing, and stopNormalBots halts it. Meanwhile two static callbacks, registered with this
 * object as their context, feed the reset counts, the reset lines and the smash tallies.
 */
#include "race/sim/harness/RaceHarnessTraffic.h"

#include "race/track/GameRoadHelper.h"
#include "race/track/GameRoadPathNode.h"
#include "race/track/GameRoadPathTool.h"

#include "kart/car/NormalBot.h"
#include "kart/car/NormalBotTemplates.h"
#include "kart/car/RacingCar.h"
#include "kart/physics/Kart.h"

#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"

#include "data/AINormalTable.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>

// Holds a car's pedals at accelerator 0 and brake 1 after its input and goals have written
// them. The kart reads brake 1 as reverse drive once it stands (accelerator − brake), as the
// finish knows: like the finish, the stall takes the reverse speed away, so the car stops.
class RaceHarnessStall final : public engine::Component {
protected:
    void update() override {
        auto* car = getComponent<RacingCar>();
        DrovaneKartPhysics::Kart* kart = car ? car->kart() : nullptr;
        // A frozen car, or one without a kart, is left as it is, its reverse limit included.
        if (!kart || car->isFreeze()) return;
        kart->maxReverseSpeed = 0.0f;
        kart->SetAccel(0.0f);
        kart->SetBrake(1.0f);
    }
};

namespace {

// The words of the reset lines. There is no default case, so a compiler can warn when a new
// watchdog has no word here.
const char* watchdogName(CarReset::eWatchdog watchdog) {
    switch (watchdog) {
        case CarReset::eWatchdog::WrongWay: return "wrongway";
        case CarReset::eWatchdog::Stuck: return "stuck";
        case CarReset::eWatchdog::OffRoad: return "offroad";
    }
    return "none";
}

}  // namespace

RaceHarnessTraffic::RaceHarnessTraffic() {
    CarReset::setResetListener(&RaceHarnessTraffic::onReset, this);
    NormalBot::setSmashListener(&RaceHarnessTraffic::onSmash, this);
}

// Clears both callbacks, which would otherwise keep a pointer to a destroyed object.
RaceHarnessTraffic::~RaceHarnessTraffic() {
    CarReset::setResetListener(nullptr, nullptr);
    NormalBot::setSmashListener(nullptr, nullptr);
}

// m_smashed runs parallel to m_racingCars, so the two are replaced together; a second call sets
// the tallies back to zero. A null entry still takes up a place.
void RaceHarnessTraffic::setRacingCars(const std::vector<Car*>& carsByPlace) {
    m_racingCars = carsByPlace;
    m_smashed.assign(carsByPlace.size(), 0);
}

// Walks the road once to collect the nodes far enough from the start, then loads cars on evenly
// spread ones. True does not mean that `count` cars were placed: short roads and skipped rows give
// fewer, and placedCount tells how many there are.
bool RaceHarnessTraffic::place(GameRoadPathTool& road, int32_t count, int32_t firstSuid, engine::Transform* parent,
                               std::string& error) {
    if (count <= 0) return true;
    registerNormalBotTemplates();
    GameTableHelper& tables = *GameTableHelper::instance();
    const auto* traffic = tables.getTable<AINormalTable>(eTable::AINormal);
    if (!traffic) {
        error = "no traffic table";
        return false;
    }
    // The race's own road from its start, one link at a time (forks chosen at random).
    const eRoadDrivingDirection raceDir = m_racingCars.empty() || !m_racingCars[0] ? eRoadDrivingDirection::Forward
                                                                                    : m_racingCars[0]->roadDrivingDirection();
    const GameRoadPathNode* start = road.getStartNode(raceDir);
    if (!start) {
        error = "the road has no start node to place traffic from";
        return false;
    }
    const engine::Vector3 startPosition = road.getStart(raceDir).position;
    const float minDistance = GameSettings::instance().race().normalBot.createMinDistanceFromStartNode;
    std::vector<const GameRoadPathNode*> candidates;
    // Bounds the walk, which would not end by itself on a road whose links close into a loop.
    const int32_t total = road.getTotalNodeCount(raceDir);
    const GameRoadPathNode* node = start;
    for (int32_t i = 0; node && i < total; ++i) {
        // The distance is a straight line, not one along the road, so a later stretch that passes
        // near the start is left out too.
        if (glm::length(node->position() - startPosition) > minDistance) candidates.push_back(node);
        GameRoadPathNode::LinkedNodeFindData find{-1, 1, raceDir, false, false};
        node = node->getLinkedNext(find);
    }
    if (candidates.empty()) return true;
    // At most one car per candidate, which also keeps the step between spots at one or more, so no
    // spot is used twice.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(candidates.size()));
    for (int32_t k = 0; k < n; ++k) {
        // The middle of the k-th of n equal shares: 10 candidates and 4 cars give 10/8, 30/8, 50/8
        // and 70/8, so spots 1, 3, 6 and 8. The product is taken in 64 bits so that it cannot
        // overflow.
        const size_t at = static_cast<size_t>((static_cast<int64_t>(k) * 2 + 1) * static_cast<int64_t>(candidates.size()) / (2 * n));
        const GameRoadPathNode& spot = *candidates[std::min(at, candidates.size() - 1)];
        const int32_t rowId = traffic->getAppearRowId();
        const AINormalRow* row = rowId > 0 ? tables.getRow<AINormalRow>(eTable::AINormal, rowId) : nullptr;
        // The spot stays empty and its suid unused, so the suids can have gaps. No lane is drawn
        // for it either, which shifts the random draws that follow.
        if (!row) continue;
        const int32_t lane = engine::Random::range(1, 5);
        NormalBotData data;
        data.id = rowId;
        data.suid = firstSuid + k;
        data.entityType = eEntity::NormalBot;
        // The car's own direction comes from its lane and not from the race, so a Backward race
        // has Forward traffic in lanes 1 and 2 as well.
        data.roadDrivingDirection = lane <= 2 ? eRoadDrivingDirection::Forward : eRoadDrivingDirection::Backward;
        data.resourceId = row->modelId();
        data.nodeId = spot.id();
        data.lane = lane;
        // Signed for the car's own direction: lane 3 of four at half width 8 lies 2 to the right
        // of Forward, so its Backward car gets -2.
        data.lanePosition = GameRoadHelper::getLanePosition(lane, spot, data.roadDrivingDirection);
        data.speed = row->speed();
        data.acceleration = row->accel();
        data.corner = row->corner();
        data.nitro = row->nitro();
        data.isMultiPlay = false;
        NormalBot* bot = GameResourceHelper::loadEntity<NormalBot>(parent, data);
        if (!bot) continue;
        bot->setFreeze(true);
        // The node search's per-car buffer, made now rather than at the car's first search.
        road.findNode(bot->transform()->position(), data.suid, true);
        m_normalBots[data.suid] = bot;
        // Unlike the map entry, this one outlives removeNormalBot, so the car keeps its number in
        // the reset lines.
        m_placedBots.push_back(bot);
        ++m_placed;
    }
    // The smash's explosion effects, one per car, made now.
    if (GamePoolHelper* pools = GamePoolHelper::getInstance()) {
        // The effects are held until the last is popped; disposing of each at once could let the
        // pool hand the same one out again.
        std::vector<KorvaneHelper::PoolParticle*> warm;
        for (int32_t k = 0; k < m_placed; ++k) {
            if (auto* effect = pools->pop<KorvaneHelper::PoolParticle>(NormalBot::kExplosionEffectId)) warm.push_back(effect);
        }
        for (KorvaneHelper::PoolParticle* effect : warm) effect->Dispose();
    }
    return true;
}

void RaceHarnessTraffic::stall(RacingCar* car) {
    if (car) car->gameObject()->addComponent<RaceHarnessStall>();
}

void RaceHarnessTraffic::beginRacing() {
    for (auto& [suid, bot] : m_normalBots) {
        (void)suid;
        if (bot) bot->beginRacing();
    }
}

void RaceHarnessTraffic::stopNormalBots() {
    for (auto& [suid, bot] : m_normalBots) {
        (void)suid;
        if (bot) bot->stop();
    }
}

// Nulling the entry also keeps iterators valid if a removal comes while the map is being walked,
// which is why beginRacing and stopNormalBots test for null.
void RaceHarnessTraffic::removeNormalBot(int32_t suid) {
    auto it = m_normalBots.find(suid);
    if (it != m_normalBots.end()) it->second = nullptr;  // kept as a hole: a removal frees nothing mid-race
}

// Null both for an unknown suid and for a removed car.
NormalBot* RaceHarnessTraffic::findNormalBot(int32_t suid) const {
    auto it = m_normalBots.find(suid);
    return it == m_normalBots.end() ? nullptr : it->second;
}

// Places count from 1, and 0 means the car is in neither list. With 8 racing cars, the third
// traffic car placed is 8 + 2 + 1 = 11. Only addresses are compared, so a removed car is not read.
int32_t RaceHarnessTraffic::placeOf(const Car& car) const {
    for (size_t i = 0; i < m_racingCars.size(); ++i) {
        if (m_racingCars[i] == &car) return static_cast<int32_t>(i) + 1;
    }
    for (size_t i = 0; i < m_placedBots.size(); ++i) {
        if (m_placedBots[i] == &car) return static_cast<int32_t>(m_racingCars.size() + i) + 1;
    }
    return 0;
}

int32_t RaceHarnessTraffic::smashedBy(const Car* car) const {
    for (size_t i = 0; i < m_racingCars.size(); ++i) {
        if (m_racingCars[i] == car) return m_smashed[i];
    }
    return 0;
}

void RaceHarnessTraffic::onReset(void* context, Car& car, CarReset::eWatchdog watchdog) {
    auto* self = static_cast<RaceHarnessTraffic*>(context);
    // Counted before the lines are considered, so resetCount holds with recording off. The enum
    // value is the index, so m_resetCounts needs a slot for each watchdog.
    ++self->m_resetCounts[static_cast<int32_t>(watchdog)];
    if (!self->m_recordsLines) return;
    char line[96];
    std::snprintf(line, sizeof(line), "reset car %d watchdog %s time %.3f\n", self->placeOf(car), watchdogName(watchdog),
                  static_cast<double>(self->m_clock ? *self->m_clock : 0.0f));
    self->m_resetLines.emplace_back(line);
}

void RaceHarnessTraffic::onSmash(void* context, NormalBot& bot, RacingCar* racingCar) {
    (void)bot;
    auto* self = static_cast<RaceHarnessTraffic*>(context);
    for (size_t i = 0; i < self->m_racingCars.size(); ++i) {
        // The null test keeps a smash without a racing car from being credited to an empty place.
        if (racingCar && self->m_racingCars[i] == racingCar) ++self->m_smashed[i];
    }
}
