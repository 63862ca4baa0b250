/*
 * Watches a racing car with three routines, each with its own fault count, and puts the car back
 * when a count passes its limit. The placements all end in the reset that takes a position, which
 * starts a fresh flicker; while that runs the watchdogs skip their checks, so a car just put back
 * is not judged at once. m_isRacing outlives the routines: onDisable stops them but leaves it set,
 * and onEnable reads it to start them again.
 */
#include "kart/car/CarReset.h"
#include "kart/car/Car.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadPathNode.h"
#include "race/track/GameRoadPathTool.h"
#include "data/GameSettings.h"
#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "foundation/Logx.h"

#include <glm/geometric.hpp>

#include <algorithm>

using KorvaneHelper::Logx;

namespace {

CarReset::ResetListener s_listener = nullptr;
void* s_listenerContext = nullptr;

const GameSettings::Race::Reset& settings() { return GameSettings::instance().race().reset; }

float kartSpeed(const Car& car) {
    const DrovaneKartPhysics::Kart* kart = car.kart();
    // A car without a kart or body reads as standing still.
    return kart && kart->rb ? glm::length(kart->rb->velocity()) : 0.0f;
}

// One check that sees the fault: true when the count has passed the limit (the flag is then off).
bool count(bool& isTiming, float& elapsed, float limit) {
    // The first faulty check already counts as 1, and the limit must be exceeded, not reached:
    // with a limit of 3 the fourth check in a row returns true. Checks are a second apart, so the
    // count is roughly in seconds.
    if (!isTiming) {
        isTiming = true;
        elapsed = 0.0f;
    }
    elapsed += 1.0f;
    if (elapsed > limit) {
        isTiming = false;
        return true;
    }
    return false;
}

void stopHandle(Car& car, engine::RoutineHandle& handle) {
    if (handle.isRunning()) car.stopRoutine(handle);
    handle = {};
}

}  // namespace

void CarReset::setResetListener(ResetListener listener, void* context) {
    s_listener = listener;
    s_listenerContext = context;
}

float CarReset::fallHeight() {
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    if (!road || road->roadPaths().nodes().empty()) return 0.0f;
    const float spacing = GameSettings::instance().race().road.layerHeightSpacing;
    // With the lowest node at 4 and a spacing of 10 the height is -6; with the lowest node at 25
    // the 15 is capped to 0.
    return std::min(0.0f, road->roadPaths().lowestNodeHeight() - spacing);
}

void CarReset::beginRacing(Car& car) {
    m_isRacing = true;
    // On an inactive car only the flag is set, and onEnable starts the routines later.
    if (car.gameObject() && car.gameObject()->activeInHierarchy()) startAllCoroutines(car);
}

void CarReset::endRacing(Car& car) {
    m_isRacing = false;
    stopAllCoroutines(car);
}

void CarReset::onEnable(Car& car) {
    if (m_isRacing) startAllCoroutines(car);
}

void CarReset::onDisable(Car& car) {
    if (m_isRacing) stopAllCoroutines(car);
}

void CarReset::startAllCoroutines(Car& car) {
    // A handle that still runs is left alone, so calling this twice does not give a car two
    // watchdogs of one kind.
    if (!m_coCheckForward.isRunning()) m_coCheckForward = car.startRoutine(coCheckForward(car));
    if (!m_coCheckSpeed.isRunning()) m_coCheckSpeed = car.startRoutine(coCheckSpeed(car));
    if (!m_coCheckCurrentNode.isRunning()) m_coCheckCurrentNode = car.startRoutine(coCheckCurrentNode(car));
}

void CarReset::stopAllCoroutines(Car& car) {
    stopHandle(car, m_coCheckForward);
    stopHandle(car, m_coCheckSpeed);
    stopHandle(car, m_coCheckCurrentNode);
    stopFlicker(car);
}

void CarReset::stopFlicker(Car& car) {
    if (!m_coFlicker.isRunning()) {
        m_coFlicker = {};
        return;
    }
    car.stopRoutine(m_coFlicker);
    m_coFlicker = {};
    // The routine may have been stopped in its hidden half, which would leave the car invisible.
    car.setActiveMeshes(true);
}

void CarReset::reset(Car& car) {
    // The lane goes back to 0 before a place is looked for, so it changes even when the car ends
    // up staying where it is.
    car.changeLanePosition(0.0f, true);
    engine::Vector3 position(0.0f);
    engine::Vector3 forward(0.0f);
    const CarInput* input = car.input();
    if (input && input->getCurrentNodeTransform(position, forward)) {
        reset(car, position, forward);
        return;
    }
    // No current node: the start of the car's own direction, never the world origin.
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    const GameRoadPathNode* start = road ? road->getStartNode(car.roadDrivingDirection()) : nullptr;
    if (!start) {
        if (!m_isNoNodeLogged) {
            m_isNoNodeLogged = true;
            Logx::warn("CarReset.reset: car {0} has no current node and the road no start node; the car stays", car.suid());
        }
        return;
    }
    start->getTransform(0.0f, car.roadDrivingDirection(), position, forward);
    reset(car, position, forward);
}

void CarReset::resetToNextNode(Car& car) {
    CarInput* input = car.input();
    const GameRoadPathNode* current = input ? input->currentNode() : nullptr;
    const GameRoadPathNode* next = nullptr;
    if (current) {
        GameRoadPathNode::LinkedNodeFindData find{car.suid(), 1, car.roadDrivingDirection(), false, true};
        // A failed search must leave next null, since that alone selects the fallback to the
        // current node.
        if (!current->tryGetLinkedNext(find, next)) next = nullptr;
    }
    if (!next) {
        reset(car);
        return;
    }
    car.changeLanePosition(0.0f, true);
    engine::Vector3 position(0.0f);
    engine::Vector3 forward(0.0f);
    next->getTransform(0.0f, car.roadDrivingDirection(), position, forward);
    reset(car, position, forward);
    // The car now stands one link ahead, so the input is moved to that node as well. input cannot
    // be null here: next is only found through it.
    input->resetCurrentNodeId(next->id());
}

void CarReset::reset(Car& car, const engine::Vector3& position, const engine::Vector3& forward) {
    engine::Transform* tr = car.transform();
    const engine::Vector3 up(0.0f, 1.0f, 0.0f);
    tr->setPositionAndRotation(position + up, engine::Facing(forward, up, tr->rotation()));
    if (DrovaneKartPhysics::Kart* kart = car.kart()) {
        // The speed stays, but not a fall: a car that dropped off a bridge would keep plunging
        // through the deck it is put back on, and be reset there every second.
        if (kart->rb) {
            const engine::Vector3 v = kart->rb->velocity();
            // A velocity of (10, -8, 3) becomes (10, 0, 3), while an upward part is kept.
            if (v.y < 0.0f) kart->rb->setVelocity(engine::Vector3(v.x, 0.0f, v.z));
        }
        const engine::Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
        if (kart->rotator) kart->rotator->setLocalRotation(identity);
        if (kart->visualHolder) {
            kart->visualHolder->setLocalPosition(engine::Vector3(0.0f));
            kart->visualHolder->setLocalRotation(identity);
        }
    }
    // The old flicker has to end first, or two routines would switch the same meshes on and off
    // against each other.
    stopFlicker(car);
    m_coFlicker = car.startRoutine(coFlicker(car));
}

void CarReset::acted(Car& car, eWatchdog watchdog) {
    // Counted before the listener is told, so a listener that reads resetCount sees this reset
    // included. The enum value is the array index, so a new watchdog needs a larger m_resetCounts.
    ++m_resetCounts[static_cast<int32_t>(watchdog)];
    if (s_listener) s_listener(s_listenerContext, car, watchdog);
}

engine::Routine CarReset::coFlicker(Car& car) {
    // Each round is one hidden and one visible wait: a count of 3 and a time of 0.1 flicker for
    // about 0.6 seconds. The finish is looked at between rounds, so a car that finishes during one
    // still completes it.
    for (int32_t i = 0; static_cast<float>(i) < settings().flickerCount && !car.isFinish(); ++i) {
        car.setActiveMeshes(false);
        co_await engine::wait::seconds(settings().flickerTime);
        car.setActiveMeshes(true);
        co_await engine::wait::seconds(settings().flickerTime);
    }
    car.setActiveMeshes(true);
    m_coFlicker = {};
}

engine::Routine CarReset::coCheckForward(Car& car) {
    // Together with the wait in the loop this puts the first check two seconds after the start.
    co_await engine::wait::seconds(1.0f);
    bool isTiming = false;
    float elapsed = 0.0f;
    for (;;) {
        co_await engine::wait::seconds(1.0f);
        if (car.isFinish()) break;
        // Skipping leaves the count as it was: a flicker pauses it and does not clear it.
        if (isFlickering()) continue;
        const bool wasTiming = isTiming;
        engine::Vector3 position(0.0f);
        engine::Vector3 nodeForward(0.0f);
        // Without an input nodeForward stays zero and the dot below is 0.
        if (const CarInput* input = car.input()) input->getCurrentNodeTransform(position, nodeForward);
        const DrovaneKartPhysics::Kart* kart = car.kart();
        const engine::Vector3 kartForward = kart ? kart->forwardDir : engine::Vector3(0.0f);
        // Flattened, not normalised again: the dot over the horizontal components.
        const float dot = nodeForward.x * kartForward.x + nodeForward.z * kartForward.z;
        if (dot < settings().invalidForwardDot) {
            // This watchdog counts to the minimum-speed time, as the game has always done.
            if (count(isTiming, elapsed, settings().checkMinSpeedTime)) {
                reset(car);
                acted(car, eWatchdog::WrongWay);
            }
        } else {
            isTiming = false;
        }
        // The message goes out only when the state changes, and only for the player's car. A reset
        // by this watchdog clears isTiming, so the sign set by earlier checks is switched off in
        // the same pass.
        if (car.isPlayer() && isTiming != wasTiming && !GameMsgHelper::isNullInstance()) {
            GameMsgHelper::getInstance()->add(std::make_unique<SetActiveRoadSignNoMsg>(isTiming), 0.0f);
        }
    }
    m_coCheckForward = {};
}

engine::Routine CarReset::coCheckSpeed(Car& car) {
    co_await engine::wait::seconds(1.0f);
    bool isTiming = false;
    float elapsed = 0.0f;
    for (;;) {
        co_await engine::wait::seconds(1.0f);
        if (car.isFinish()) break;
        if (isFlickering()) continue;
        if (kartSpeed(car) < settings().minSpeed) {
            // This watchdog counts to the forward time, as the game has always done.
            if (count(isTiming, elapsed, settings().checkForwardTime)) {
                const CarInput* input = car.input();
                // At a lastNodeCount of 9 or less the car returns to its current node; from 10 on
                // it is moved one link ahead.
                if (!input || input->lastNodeCount() <= 9) {
                    reset(car);
                } else {
                    resetToNextNode(car);
                }
                acted(car, eWatchdog::Stuck);
            }
        } else {
            isTiming = false;
        }
    }
    m_coCheckSpeed = {};
}

engine::Routine CarReset::coCheckCurrentNode(Car& car) {
    co_await engine::wait::seconds(1.0f);
    bool isTiming = false;
    float elapsed = 0.0f;
    for (;;) {
        co_await engine::wait::seconds(1.0f);
        if (car.isFinish()) break;
        if (isFlickering()) continue;
        // Falling needs no count: a single check at or below the height resets the car at once.
        if (car.transform()->position().y <= fallHeight()) {
            isTiming = false;
            reset(car);
            acted(car, eWatchdog::OffRoad);
            continue;
        }
        const CarInput* input = car.input();
        if (input && input->isFindCurrentNode()) {
            // A found node drops the count, and a slow car then starts again at 1 below. With a
            // limit of 1 or more the count can therefore only run out while the node stays lost
            // and the car slow.
            isTiming = false;
        } else if (!isTiming) {
            isTiming = true;
            elapsed = 0.0f;
        }
        if (kartSpeed(car) < settings().minSpeed) {
            if (count(isTiming, elapsed, settings().checkCurrentNodeTime)) {
                reset(car);
                acted(car, eWatchdog::OffRoad);
            }
        } else {
            // A car that still moves fast enough is not counted, even without a node.
            isTiming = false;
        }
    }
    m_coCheckCurrentNode = {};
}
