// The kart's contacts: hazards, walls (drift and boost cancels, drag and the yaw kick), the
// traffic impact, the trigger watch of other karts' boxes, and the spin-out cycle.
#include "kart/physics/Kart.h"

#include "data/GameSettings.h"
#include "data/eLayer.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "kart/physics/F.h"
#include "kart/physics/Wall.h"
#include "kart/physics/WallCollision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DrovaneKartPhysics {

using engine::Vector3;

namespace {
const Vector3 kWorldUp(0, 1, 0);
// One loader serves every kart. As a function-local static it is built on first use, so it can be
// set or read during start-up whatever the initialization order of other globals.
Kart::SpinOutEffectLoader& spinOutEffectLoader() {
    static Kart::SpinOutEffectLoader loader;
    return loader;
}
bool hasTag(const engine::Collider* c, const std::string& tag) { return c && c->compareTag(tag); }
}  // namespace

// ---- wall tests ----

bool Kart::wallTest(const engine::ContactPoint& c) {
    // Without a detector nothing counts as a wall. The detector judges the contact against the
    // kart's own up axis or the world's, as localUpWallDotComparison says, which matters on banked
    // or looping track.
    if (!wallDetector) return false;
    const WallCollisionProps props(c, localUpWallDotComparison ? upDir : kWorldUp, wallCollisionProps.wallDotLimit,
                                   wallCollisionProps.wallMask, wallCollisionProps.wallTag);
    return wallDetector->WallTest(props);
}

// Hazards are tried for each point, outside the speed and hit-time gate. The first wall, kart or
// track object that passes the gate restarts wallHitTime, and with a nonzero duration this holds
// back the contact's remaining points and later hits until the time is back at zero.
void Kart::onContactBegin(const engine::Contact& contact) {
    const Vector3 relative = contact.relativeVelocity;
    const float relativeSpeed = glm::length(relative);
    bool handled = false;
    for (const engine::ContactPoint& c : contact.points) {
        const engine::Collider* other = c.otherCollider.get();
        if (!other) continue;
        // 1. hazard
        if (!spinningOut) {
            if (const Hazard* hazard = other->gameObject()->getComponent<Hazard>()) SpinOut(hazard->spinAxis, hazard->spinCount);
        }
        // 2. walls, karts and track objects, gated by the hit time
        if (wallHitTime != 0.0f || !(relativeSpeed > minWallHitSpeed)) continue;
        const bool isKart = F::IsKart(other);
        const bool isRaceObject = hasTag(other, m_raceObjectTagName);
        const bool isWall = !handled && wallTest(c) && !F::IsSpawnedProjectileItem(other);
        if (!(isWall || isKart || isRaceObject)) continue;

        wallHitTime = wallHitDuration;
        collisionEnterEvent.Invoke(c.point, relative);
        contactPointCollisionEnterEvent.Invoke(c, relative);

        // The yaw kick: away from the side that was hit.
        if (rotator) {
            // The normal's share against the forward axis scales the kick: full for a head-on hit,
            // none for a pure side scrape. At relative speed 10, head-on, with amount 0.5 and the
            // point on the positive x side, the kick is 10 * 1 * -1 * 0.5 = -5. MaxAbs then picks
            // between it and the turn still pending, so repeated hits do not add up.
            const float x = rotator->inverseTransformPoint(c.point).x;
            const float kick = relativeSpeed * glm::dot(-forwardDir, c.normal) * (x > 0.0f ? -1.0f : 1.0f) * wallBounceTurnAmount;
            const float pair[2] = {wallBounceTurn, kick};
            wallBounceTurn = F::MaxAbs(pair);
        }

        // The traffic impact: a traffic car spins a kart out unless it boosts.
        if (isKart && boostReserve <= 0.0f && hasTag(other, m_normalBotTagName)) {
            // A collider whose object has no KartBoxCollider yields friction 0, which skips both
            // the spin and the drag.
            const KartBoxCollider* box = other->gameObject()->getComponent<KartBoxCollider>();
            const float friction = box ? box->otherCollisionKartFriction() : 0.0f;
            if (friction > 0.0f && rb) {
                // The velocity is read once, before the spin starts, and serves as both the spin's
                // force and the drag. The drag leaves the vertical part alone: (10, -2, 0) with
                // friction 2 gives an acceleration of (-20, 0, 0).
                const Vector3 v = rb->velocity();
                spinOut(glm::length(v));
                rb->addForce(Vector3(-v.x, 0.0f, -v.z) * friction, engine::ForceMode::Acceleration);
            }
        }
        handled = true;
    }
}

// The cancels and the drag run once per contact, at the first point that passes the wall test.
// Later points skip that test and only raise the stay events, so a wall touched at four points
// does not brake four times as hard.
void Kart::onContactStay(const engine::Contact& contact) {
    if (!rotator) return;
    const Vector3 relative = contact.relativeVelocity;
    bool handled = false;
    for (const engine::ContactPoint& c : contact.points) {
        const engine::Collider* other = c.otherCollider.get();
        if (!other || hasTag(other, m_normalBotTagName)) continue;
        if (!handled) {
            if (!wallTest(c) || F::IsKart(other) || F::IsSpawnedProjectileItem(other)) continue;
            if (wallCollisionCancelsDrift) {
                CancelDrift();
                CancelDriftBoost(true);
            }
            if (wallCollisionCancelsBoost) boostReserve = 0.0f;
            if (grounded && !spinningOut && rb) {
                const Vector3 v = rb->velocity();
                rb->addForce(Vector3(-v.x, 0.0f, -v.z) * wallFriction, engine::ForceMode::Acceleration);
            }
        }
        collisionStayEvent.Invoke(c.point, relative);
        contactPointCollisionStayEvent.Invoke(c, relative);
        handled = true;
    }
}

// ---- trigger watch ----

void Kart::watchKartBox(const engine::ColliderInfo& other) {
    if (other.layer != static_cast<int32_t>(eLayer::KartBoxCollider)) return;
    // Stay reports the same box again and again, so an id is added only if it is not yet listed.
    if (std::find(m_kartBoxTriggers.begin(), m_kartBoxTriggers.end(), other.instanceId) == m_kartBoxTriggers.end()) {
        m_kartBoxTriggers.push_back(other.instanceId);
    }
    isKartBoxTrigger = true;
}

void Kart::onTriggerEnter(const engine::ColliderInfo& other) { watchKartBox(other); }
void Kart::onTriggerStay(const engine::ColliderInfo& other) { watchKartBox(other); }

void Kart::onTriggerExit(const engine::ColliderInfo& other) {
    // By id whatever the layer is now: a box that changed layer or is gone still leaves.
    std::erase(m_kartBoxTriggers, other.instanceId);
    // The flag follows the list, so leaving one of two overlapped boxes keeps it set.
    isKartBoxTrigger = !m_kartBoxTriggers.empty();
}

// ---- spin-out ----

void Kart::SpinOut(SpinAxis axis, int32_t count) {
    // A spin in progress wins over a new request. The drift and the boost state are cleared before
    // the routine starts; spinningOut itself is set inside the routine. A negative count becomes
    // 0, which ends the cycle without a turn.
    if (spinningOut) return;
    CancelDrift();
    boostCount = 0;
    boostTime = 0.0f;
    boostReserve = 0.0f;
    boostFailed = true;
    m_spinRoutine = startRoutine(coSpinCycle(axis, std::max(count, 0)));
    spinOutEvent.Invoke();
}

// Turns an impact strength into whole turns and hands them to SpinOut as a yaw spin. With maxSpeed
// 30 and maxSpinCount 3, a force of 22 gives 2.2, so 2 turns; a force of 9 gives 0.9, so nothing
// happens. Forces above maxSpeed count as maxSpeed, and the 0.01 floor keeps the division valid
// when maxSpeed is zero.
void Kart::spinOut(float force) {
    if (!std::isfinite(force)) return;
    const int32_t maxSpinCount = GameSettings::instance().race().racingCar.spinOut.maxSpinCount;
    const float share = std::min(force / std::max(maxSpeed, 0.01f), 1.0f);
    const float turns = std::trunc(share * static_cast<float>(maxSpinCount));
    if (!(turns > 0.0f)) return;
    const auto count = static_cast<int32_t>(turns);
    SpinOut(SpinAxis::Yaw, count);
    loadSpinOutEffect(count);
}

void Kart::loadSpinOutEffect(int32_t spinCount) {
    if (const SpinOutEffectLoader& loader = spinOutEffectLoader()) loader(*this, spinCount);
}

void Kart::setSpinOutEffectLoader(SpinOutEffectLoader loader) { spinOutEffectLoader() = std::move(loader); }

// Restores the neutral spin pose; shared by the routine's normal end and by onEnable after an
// interrupted spin.
void Kart::endSpinCycle() {
    spinningOut = false;
    spinForward = Vector3(0, 0, 1);
    spinOffset = Vector3(0.0f);
    spinUp = kWorldUp;
}

void Kart::onEnable() {
    // A cycle stopped with its object (deactivated mid-spin) would leave the kart spinning for
    // good: it comes back upright.
    if (spinningOut && !m_spinRoutine.isRunning()) endSpinCycle();
}

// Advances the angle once per physics step, in a random direction, until it has covered count full
// turns. It relies on a positive spinRate, since the loop ends only when the angle reaches the
// maximum.
engine::Routine Kart::coSpinCycle(SpinAxis axis, int32_t count) {
    spinningOut = true;
    const float direction = engine::Random::value() <= 0.5f ? 1.0f : -1.0f;
    float angle = 0.0f;
    const float maximum = static_cast<float>(count) * 2.0f * std::numbers::pi_v<float>;
    while (std::fabs(angle) < maximum) {
        const float dt = engine::Time::fixedDeltaTime();
        // The speed drops with the remaining angle over the last radian. The 0.1 floor makes the
        // spin finish instead of creeping toward its end. With spinRate 10 and a 0.02 s step, the
        // angle moves 0.2 per step at first and 0.02 at the slowest.
        angle += dt * direction * spinRate * std::clamp(maximum - std::fabs(angle), 0.1f, 1.0f);
        switch (axis) {
            case SpinAxis::Yaw:
                spinForward = Vector3(std::sin(angle), 0.1f * std::sin(2.0f * angle), std::cos(angle));
                spinUp = kWorldUp;
                break;
            case SpinAxis::Pitch:
                // Forward and up turn together and stay perpendicular: at a quarter turn forward
                // is (0, 1, 0) and up is (0, 0, -1).
                spinForward = Vector3(0.0f, std::sin(angle), std::cos(angle));
                spinUp = Vector3(0.0f, std::cos(angle), -std::sin(angle));
                break;
            case SpinAxis::Roll:
                spinUp = Vector3(std::sin(angle), std::cos(angle), 0.0f);
                break;
        }
        if (axis != SpinAxis::Yaw) {
            // Half a sine wave over the whole spin: no lift at the start, spinHeight at the
            // halfway point, and back down at the end, however many turns there are.
            spinOffset = kWorldUp * spinHeight * std::sin(std::fabs(angle) / maximum * std::numbers::pi_v<float>);
        }
        co_await engine::wait::fixedStep();
    }
    // The last step can overshoot the maximum, so the pose is set to neutral exactly.
    endSpinCycle();
}

}  // namespace DrovaneKartPhysics
