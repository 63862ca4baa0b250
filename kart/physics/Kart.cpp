/*
 * Drives an arcade kart by pushing one rigid body with accelerations while a separate rotator node
 * carries the heading and a visual holder carries the lean. The setters only store inputs;
 * physicsStep consumes them once per fixed step. It samples velocity and axes, derives a target
 * speed, lets GroundCheck cast rays for contact, normal and grip, then applies spring, sideways
 * and drive forces before boostStep and the visual pose. That order matters, because each stage
 * reads fields the previous one wrote, and boostReserve links the boost code to speed, push and
 * tilt. awake has to run first, as the step does nothing without a body, rotator, visual holder
 * and wheels.
 */
#include "kart/physics/Kart.h"

#include "data/eLayer.h"
#include "data/eTag.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "foundation/Logx.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DrovaneKartPhysics {

using engine::Clamp01;
using engine::Quaternion;
using engine::Sign;
using engine::Vector3;
using engine::sgn;

namespace {
const Vector3 kWorldUp(0, 1, 0);
constexpr float kMaxVisualTiltRadians = 89.0f * 3.14159265f / 180.0f;

// NaN fails both comparisons and comes back unchanged, which is why SetSteer passes its value
// through finiteOrZero first.
float clampf(float x, float a, float b) {
    if (x < a) return a;
    if (x > b) return b;
    return x;
}
// t is not limited here. Callers that pass a rate times dt clamp it to 0..1 first, so a large rate
// lands on the target and does not overshoot.
float lerpf(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

float Kart::finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// ---- lifecycle ----

void Kart::awake() {
    tr = transform();
    rb = getComponent<engine::RigidBody>();
    // The body itself must not turn: heading and ground alignment are written to the rotator, so a
    // collision cannot tip the kart over.
    if (rb) rb->setConstraints(engine::RigidBodyConstraints::FreezeRotation);
    if (!rotator) rotator = tr->find("Rotator");
    if (!visualHolder && rotator) visualHolder = rotator->find("VisualHolder");
    if (wheels.empty()) wheels = getComponentsInChildren<KartWheel>(true);
    cornerCastPoints.fill(Vector3(0.0f));
    stableWheelPoints.clear();
    for (KartWheel* w : wheels) {
        if (!w) continue;
        if (!w->kartParent) w->kartParent = this;
        // Wheel positions are kept in the rotator's space as they are at awake. castKartGround
        // casts from these fixed points, so later movement of a wheel node does not disturb the
        // suspension.
        stableWheelPoints.push_back(rotator ? rotator->inverseTransformPoint(w->transform()->position())
                                            : w->transform()->position());
    }
    wallDetector = WallCollision::CreateFromType(wallCollisionProps.wallDetectionType);
    m_normalBotTagName = KorvaneHelper::SystemHelper::getEnumName(eTag::NormalBot);
    m_raceObjectTagName = KorvaneHelper::SystemHelper::getEnumName(eTag::RaceObject);
    m_kartBoxTriggers.reserve(8);
}

// Starting as grounded makes the first physicsStep see wasGrounded as true, so a kart placed on
// the ground does not fire landEvent.
void Kart::start() { grounded = true; }

// ---- inputs ----

void Kart::SetAccel(float value) { m_accelInput = active ? Clamp01(finiteOrZero(value)) : 0.0f; }
// An inactive kart stores zero, and so does a non-finite value: positive infinity gives 0, not
// full brake.
void Kart::SetBrake(float value) { m_brakeInput = active ? Clamp01(finiteOrZero(value)) : 0.0f; }
void Kart::SetSteer(float value) { m_steerInput = active ? clampf(finiteOrZero(value), -1.0f, 1.0f) : 0.0f; }

// The press edge must be computed before driftButton is overwritten, as it compares with the
// previous call. Two calls with true give driftButtonDown true, then false.
void Kart::SetDrift(bool value) {
    driftButtonDown = value && active && !driftButton;
    driftButton = value && active;
}

void Kart::SetBoost(bool value) {
    boostButtonDown = value && active && !boostButton;
    boostButton = value && active;
    if (KorvaneHelper::Logx::isActive() && boostButtonDown) KorvaneHelper::Logx::trace("boostButtonDown {0}", boostButtonDown);
}

// ---- game operations ----

void Kart::initialize() {
    setFreeze(false);
    // The ground casts' hit buffer, made now rather than at the first cast of the race.
    const size_t hitSize = static_cast<size_t>(std::max(maxWheelCastHits, 0));
    if (hits.size() != hitSize) hits.assign(hitSize, engine::RaycastHit{});
    // Back to None, so the first ground type found afterwards is sent to the tyre-mark makers even
    // if it equals the last one sent.
    m_wheelSmokeParticle = eWheelSmokeParticle::None;
}

// Vertical movement stays free while X and Z are locked. physicsStep also returns early while
// frozen, so the spring and the other kart forces stop too.
void Kart::setFreeze(bool isFreeze) {
    m_isFreeze = isFreeze;
    if (rb) {
        using C = engine::RigidBodyConstraints;
        rb->setConstraints(isFreeze ? (C::FreezeRotation | C::FreezePositionX | C::FreezePositionZ) : C::FreezeRotation);
    }
    for (KartWheel* w : wheels) {
        if (w) w->setFreeze(isFreeze);
    }
}

float Kart::getSpeed() const { return rb ? glm::length(rb->velocity()) : 0.0f; }

// Gives a sine-like value from -1 to 1, not an angle: the flat cross product of travel direction
// and heading. With the kart facing +Z, moving along +Z gives 0 and sliding along +X gives 1.
float Kart::getRotationAngle() const {
    if (!rb) return 0.0f;
    const Vector3 v = engine::safeNormalize(rb->velocity());
    return v.x * forwardDir.z - v.z * forwardDir.x;
}

std::vector<KartWheel*> Kart::getDrivenWheels() const {
    std::vector<KartWheel*> out;
    for (KartWheel* w : wheels) {
        if (w && w->driven) out.push_back(w);
    }
    return out;
}

bool Kart::IsWheelSliding() const {
    return std::any_of(wheels.begin(), wheels.end(), [](const KartWheel* w) { return w && w->sliding; });
}

const GroundSurfacePreset* Kart::GetWheelSurface(bool onlySliding) const {
    for (const KartWheel* w : wheels) {
        if (w && w->grounded && (!onlySliding || w->sliding)) return w->surfaceProps;
    }
    return nullptr;
}

void Kart::beginRacing() {
    for (KartWheel* w : wheels) {
        if (w && w->tireMarkMaker) w->tireMarkMaker->beginRacing(this);
    }
}
void Kart::endRacing() {
    for (KartWheel* w : wheels) {
        if (w && w->tireMarkMaker) w->tireMarkMaker->endRacing();
    }
}
void Kart::onStage() {
    for (KartWheel* w : wheels) {
        if (w && w->tireMarkMaker) w->tireMarkMaker->onStage();
    }
}

// ---- boost ----

void Kart::AddBoost(float amount) {
    if (!canBoost) return;
    // Manual boost fills a meter that boostStep converts to reserve while the button is held; the
    // drift types fill the reserve directly, so their boost acts at once.
    if (boostType == KartBoostType::Manual) {
        boostAmount = std::min(boostAmount + amount, boostAmountLimit);
    } else {
        boostReserve = std::min(boostReserve + amount, boostReserveLimit);
    }
}

void Kart::AddBoost(float amount, float push) {
    if (!canBoost) return;
    AddBoost(amount);
    // A velocity change ignores mass and step length, so push is the speed gained at once along
    // the heading.
    if (rb) rb->addForce(forwardDir * push, engine::ForceMode::VelocityChange);
}

// Ends the drift and pays for the charges collected. With boostPower 0.5 and boostCount 2 it adds
// 1.0 of boost and a speed kick of 2. The payment must come before boostCount is cleared; a count
// of zero adds nothing and fires no event.
void Kart::EndDriftBoost() {
    drifting = false;
    driftDir = 0;
    driftSwingTime = 0.0f;
    if (canBoost) {
        AddBoost(boostPower * static_cast<float>(boostCount), static_cast<float>(boostCount));
        if (boostCount >= 1) boostStartEvent.Invoke();
    }
    boostFailed = false;
    boostCount = 0;
    boostTime = 0.0f;
}

// Drops the charge but leaves the drift running. With failed set, boostStep collects no new charge
// until it sees the drift end.
void Kart::CancelDriftBoost(bool failed) {
    boostFailed = failed;
    boostCount = 0;
    boostTime = 0.0f;
}

// Leaves boostTime and boostCount alone. With DriftAuto, the next boostStep therefore finds a
// charge without a drift and pays it out through EndDriftBoost.
void Kart::CancelDrift() {
    drifting = false;
    driftDir = 0;
    driftSwingTime = 0.0f;
}

float Kart::GetBoostValue() const {
    switch (boostType) {
        case KartBoostType::Manual: return boostAmount / std::max(boostAmountLimit, 0.01f);
        case KartBoostType::DriftManual: return boostTime;
        case KartBoostType::DriftAuto: {
            if (boostCount >= maxBoosts) return 1.0f;
            const float interval = std::max(autoBoostInterval, 0.01f);
            // Progress towards the next charge: with an interval of 0.5 and boostTime 1.2, two
            // whole intervals are removed, leaving 0.2, which returns 0.4. The clamp below absorbs
            // rounding at the interval's edges.
            float r = boostTime - std::floor(boostTime / interval) * interval;
            r = clampf(r, 0.0f, std::max(autoBoostInterval, 0.0f));
            return r / interval;
        }
    }
    return 0.0f;
}

bool Kart::IsBoostReady() const {
    switch (boostType) {
        case KartBoostType::Manual: return boostAmount >= manualEnableMinBoostAmount;
        case KartBoostType::DriftManual: return boostTime >= driftManualBoostLimit;
        case KartBoostType::DriftAuto: return boostCount > 0;
    }
    return false;
}

void Kart::boostStep(float dt) {
    // Drift boosts burn their reserve on every step, before the push is computed. Manual is left
    // out because its own case below decides whether the reserve grows or burns.
    if (boostType == KartBoostType::DriftAuto || boostType == KartBoostType::DriftManual) {
        boostReserve = std::max(boostReserve - boostBurnRate * dt, 0.0f);
    }
    if (rb) {
        // The push is limited to a reserve of 1, so 1.8 pushes no harder than 1.0. The surplus
        // makes the boost last longer and feeds the wheelie tilt in physicsStep.
        rb->addForce(forwardDir * Clamp01(boostReserve) * (grounded ? boostGroundPush : boostAirPush),
                     engine::ForceMode::Acceleration);
    }
    const bool sided = drifting && driftDir != 0;
    switch (boostType) {
        case KartBoostType::DriftAuto:
            if (sided) {
                if (!boostFailed) {
                    boostTime += boostRate * dt;
                    const float count = std::floor(boostTime / std::max(autoBoostInterval, 0.01f));
                    // The limit is compared as a float before the cast, so a very large count
                    // cannot overflow the integer. An interval of 0.5 and a boostTime of 1.2 give
                    // 2 charges.
                    boostCount = count >= static_cast<float>(maxBoosts) ? maxBoosts : static_cast<int32_t>(count);
                }
            } else if (boostTime > 0.0f) {
                // The drift has ended with charge left, so this is where the automatic boost is
                // paid. The call zeroes boostTime, so the next step takes the plain reset branch.
                EndDriftBoost();
            } else {
                boostFailed = false;
                boostCount = 0;
                boostTime = 0.0f;
            }
            break;
        case KartBoostType::DriftManual: {
            bool justFailed = false;
            if (sided) {
                if (!boostFailed) {
                    boostTime = Clamp01(boostTime + boostRate * dt);
                    // In this mode a full charge is a failure: reaching 1 discards it and fires
                    // the event once, as boostFailed then blocks charging until the drift ends.
                    // Ending the drift earlier also clears the charge without paying it here.
                    if (boostTime >= 1.0f) {
                        boostFailEvent.Invoke();
                        boostFailed = true;
                        boostCount = 0;
                        boostTime = 0.0f;
                        justFailed = true;
                    }
                }
            } else {
                boostFailed = false;
                boostCount = 0;
                boostTime = 0.0f;
            }
            if (!justFailed && boostCount > maxBoosts - 1) {
                boostFailed = true;
                boostCount = 0;
                boostTime = 0.0f;
            }
            break;
        }
        case KartBoostType::Manual: {
            float t = 0.0f;
            bool gain = false;
            bool boosting = false;
            if (sided) {
                // Drifting refills the meter only while no reserve is left, so a boost still
                // burning cannot earn more.
                gain = boostReserve <= 0.0f;
                if (gain) AddBoost(driftBoostAdd * dt);
                // The meter must exceed twice one step's drift gain before it can be spent. With
                // driftBoostAdd 0.5 and dt 0.02 the step gains 0.01 but the threshold is 0.02, so
                // a fresh gain cannot start a boost by itself.
                t = 2.0f * driftBoostAdd * dt;
            }
            if (boostButton && boostAmount > t && validBoost && !spinningOut) {
                boostAmount = std::max(boostAmount - boostBurnRate * dt, 0.0f);
                boostReserve = std::min(boostReserve + boostRate * dt, boostReserveLimit);
                boosting = true;
            } else if (boostButton && boostAmount > t && validBoost) {
                // Reached only while spinning out: the meter and reserve both hold their values
                // and validBoost survives, so a held button can resume boosting after the spin.
                boosting = false;
            } else {
                boostReserve = std::max(boostReserve - boostBurnRate * dt, 0.0f);
                boosting = false;
                // Releasing the button or draining the meter ends this boost. boostStep does not
                // set validBoost again, so a meter that refills under a held button does not
                // restart it here.
                validBoost = false;
            }
            if (driftingCallback) driftingCallback(gain);
            if (boostingCallback) boostingCallback(boosting);
            break;
        }
    }
}

// ---- ground ----

bool Kart::isOwnNode(const engine::Transform* node) const {
    return node && tr && (node == tr || node->isChildOf(tr));
}

// Picks the nearest hit that is not part of this kart, without relying on the buffer's order.
// Entries past hitCount can be left from earlier casts, so they are not read. On failure hit is
// left empty, and callers must not use its collider.
bool Kart::EvaluateGroundHits(const std::vector<engine::RaycastHit>& buffer, int32_t hitCount,
                              engine::RaycastHit& hit) const {
    hit = engine::RaycastHit{};
    const int32_t n = std::min<int32_t>(hitCount, static_cast<int32_t>(buffer.size()));
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        const engine::RaycastHit& h = buffer[static_cast<size_t>(i)];
        engine::Collider* c = h.collider.get();
        if (!c) continue;
        if (isOwnNode(c->transform())) continue;
        if (hitCount == 1) {
            hit = h;
            return true;
        }
        if (h.distance < best) {
            best = h.distance;
            hit = h;
            found = true;
        }
    }
    return found;
}

// Every cast writes into the shared hits buffer, so its result has to be evaluated before the next
// cast. The buffer's size, set from maxWheelCastHits, bounds what can be stored.
int32_t Kart::cast(const Vector3& origin, const Vector3& direction, float length) {
    engine::CastOptions options;
    options.mask = wheelCastMask;
    options.triggers = engine::QueryTriggers::Ignore;
    options.skip = rb;
    return engine::Physics::rayCastAll(origin, direction, hits, length, options);
}

void Kart::setWheelSmokeParticle(eWheelSmokeParticle type) {
    // None means no wheel touched ground in this pass; the previous type is kept, so a jump does
    // not switch the smoke. Makers are called only when the type changes.
    if (type == eWheelSmokeParticle::None || type == m_wheelSmokeParticle) return;
    m_wheelSmokeParticle = type;
    for (KartWheel* w : wheels) {
        if (w && w->tireMarkMaker) w->tireMarkMaker->setTerrainHit(type == eWheelSmokeParticle::Terrain);
    }
}

// Updates one wheel's own contact data, casting from the wheel's current position along its own
// down axis. The kart's grounded state is left to castKartGround, which casts separately from the
// stored points.
void Kart::castWheelContact(size_t i, eWheelSmokeParticle& smoke) {
    KartWheel* w = wheels[i];
    if (!w) return;
    engine::Transform* wt = w->transform();
    const int32_t n = cast(wt->position(), -wt->up(), w->suspensionDistance);
    engine::RaycastHit hit;
    if (EvaluateGroundHits(hits, n, hit)) {
        w->grounded = true;
        const Vector3 bodyVel = rb ? rb->velocity() : Vector3(0.0f);
        w->localVel = wt->inverseTransformDirection(bodyVel);
        w->setContactPoint(hit.point);
        w->contactNormal = hit.normal;
        w->contactTr = hit.collider->transform();
        w->contactDistance = hit.distance;
        if (engine::RigidBody* other = hit.collider->attachedRigidBody()) {
            // Makes the wheel's velocity relative to what it stands on: riding at 5 on a platform
            // that also moves at 5 gives 0, so the wheel does not appear to slip.
            w->localVel -= wt->inverseTransformDirection(other->pointVelocity(wt->position()));
        }
        w->SetSurface(nullptr);
        // When all wheels are cast, the last one that hits decides the smoke for the whole kart.
        smoke = hit.collider->gameObject()->layer() == static_cast<int32_t>(eLayer::Terrain) ? eWheelSmokeParticle::Terrain
                                                                                            : eWheelSmokeParticle::Default;
    } else {
        w->grounded = false;
        w->SetSurface(nullptr);
    }
}

void Kart::castKartGround(size_t i, int32_t& hitCount) {
    KartWheel* w = wheels[i];
    if (!w || i >= stableWheelPoints.size()) return;
    const Vector3 origin = rotatorPoint(stableWheelPoints[i]);
    const int32_t n = cast(origin, -upDir, w->suspensionDistance);
    engine::RaycastHit hit;
    if (!EvaluateGroundHits(hits, n, hit)) return;
    grounded = true;
    if (oneWheelCastPerFrame) {
        // Remembers which wheel found ground, so GroundCheck keeps grounded set until that wheel's
        // turn comes round again.
        lastGroundedWheel = curWheelCast;
        maxGroundFriction = w->surfaceFriction;
        maxGroundSpeed = w->surfaceSpeed;
    } else {
        // Wheel 0 starts from zero instead of GroundCheck's default of 1; otherwise a slippery
        // surface would be hidden by the default. Friction 0.4 under wheel 0 and 0.6 under wheel 1
        // gives 0.6.
        const float prevF = i == 0 ? 0.0f : maxGroundFriction;
        const float prevS = i == 0 ? 0.0f : maxGroundSpeed;
        maxGroundFriction = std::max(prevF, w->surfaceFriction);
        maxGroundSpeed = std::max(prevS, w->surfaceSpeed);
    }
    if (engine::RigidBody* other = hit.collider->attachedRigidBody()) {
        groundVel = other->pointVelocity(rotator->position());
        groundAngVel = other->angularVelocity();
    }
    // Despite its name this grows as the suspension extends: 0 is ground at the cast origin, 1 is
    // ground at full reach. A hit at 0.3 with a suspensionDistance of 0.5 adds 0.6; GroundCheck
    // averages the sum.
    compression += w->suspensionDistance > 0.0f ? Clamp01(hit.distance / w->suspensionDistance) : 0.0f;
    rawGroundNormal += hit.normal;
    ++hitCount;
}

void Kart::castCorner(int32_t c) {
    const int32_t n = cast(cornerCastPoints[static_cast<size_t>(c)], -upDir, cornerCastDistance);
    engine::RaycastHit hit;
    if (!EvaluateGroundHits(hits, n, hit)) return;
    airGrounded = true;
    if (oneCornerCastPerFrame) lastGroundedCorner = c;
    rawGroundNormal += hit.normal;
}

// Refreshes the contact state for physicsStep, which must have set localVel and upDir beforehand.
// Wheels come first, and corners are tried only if no wheel holds the kart. airGrounded therefore
// means close to the ground without wheel support.
void Kart::GroundCheck() {
    if (!rotator || wheels.empty()) return;
    const float dt = engine::Time::fixedDeltaTime();
    rawGroundNormal = Vector3(0.0f);
    compression = 0.0f;
    maxGroundFriction = maxGroundSpeed = 1.0f;

    // The rotator's matrix once for the corner points and the wheels' cast origins (the same
    // product its transformPoint would make for each).
    m_rotatorMatrix = rotator->localToWorldMatrix();
    const Vector3 s = cornerCastSize;
    const Vector3 o = cornerCastOffset;
    cornerCastPoints[0] = rotatorPoint({o.x + s.x / 2, o.y + s.y, o.z + s.z / 2});
    cornerCastPoints[1] = rotatorPoint({o.x - s.x / 2, o.y + s.y, o.z + s.z / 2});
    cornerCastPoints[2] = rotatorPoint({o.x - s.x / 2, o.y + s.y, o.z - s.z / 2});
    cornerCastPoints[3] = rotatorPoint({o.x + s.x / 2, o.y + s.y, o.z - s.z / 2});

    const int32_t wheelCount = static_cast<int32_t>(wheels.size());
    // Wraps any index into range, including a negative one or one left over from a longer wheel
    // list: with 4 wheels, -1 becomes 3 and 5 becomes 1.
    curWheelCast = wheelCount > 0 ? ((curWheelCast % wheelCount) + wheelCount) % wheelCount : 0;
    curCornerCast = ((curCornerCast % 4) + 4) % 4;
    // With one cast per frame, a miss by another wheel must not lift the kart. If wheel 2 hit
    // last, grounded survives misses by wheels 3, 0 and 1, and is cleared only when wheel 2 is due
    // to prove contact again. Corners follow the same rule.
    if (!(oneWheelCastPerFrame && curWheelCast != lastGroundedWheel)) grounded = false;
    if (!(oneCornerCastPerFrame && curCornerCast != lastGroundedCorner)) airGrounded = false;

    const size_t hitSize = static_cast<size_t>(std::max(maxWheelCastHits, 0));
    if (hits.size() != hitSize) hits.assign(hitSize, engine::RaycastHit{});

    eWheelSmokeParticle smoke = eWheelSmokeParticle::None;
    if (oneWheelCastPerFrame) {
        castWheelContact(static_cast<size_t>(curWheelCast), smoke);
    } else {
        for (size_t i = 0; i < wheels.size(); ++i) castWheelContact(i, smoke);
    }
    setWheelSmokeParticle(smoke);

    groundVel = groundAngVel = Vector3(0.0f);
    int32_t hitCount = 0;
    if (oneWheelCastPerFrame) {
        castKartGround(static_cast<size_t>(curWheelCast), hitCount);
        curWheelCast = (curWheelCast + 1) % wheelCount;
    } else {
        for (size_t i = 0; i < wheels.size(); ++i) castKartGround(i, hitCount);
    }

    // From here localVel is relative to moving ground, so a kart standing still on a platform
    // reads as still. physicsStep copies the components only after this call.
    localVel -= rotator->inverseTransformDirection(groundVel);
    // Turns the sum into an average; a single hit is already its own average. Hits at 0.4 and 0.8
    // give 0.6.
    if (hitCount >= 2) compression = Clamp01(compression / static_cast<float>(hitCount));

    if (!grounded) {
        if (oneCornerCastPerFrame) {
            castCorner(curCornerCast);
            curCornerCast = (curCornerCast + 1) % 4;
        } else {
            for (int32_t c = 0; c < 4; ++c) castCorner(c);
        }
    }

    rawGroundNormal = engine::safeNormalize(rawGroundNormal);
    if (grounded || airGrounded) {
        // Toward a zero raw normal (hits that cancel out) the smoothed normal stays as it is.
        if (rawGroundNormal != Vector3(0.0f)) groundNormal = engine::slerp(groundNormal, rawGroundNormal, groundNormalSmoothRate * dt);
    } else {
        // In free air the normal follows the kart's own up, so smoothing after landing starts from
        // the current pose and not from the last ground touched.
        groundNormal = upDir;
    }
}

// ---- the step ----

void Kart::driveForce(float q, float T) {
    const float lvz = localVel.z;
    // The push is proportional to the gap between target and current speed, so it fades as the
    // kart reaches the target and reverses beyond it. Target 20 at speed 15 with q 1 gives 5
    // before the factors below.
    const Vector3 D = forwardDir * q * (T - lvz);
    const float a = (std::fabs(T) > std::fabs(lvz) && Sign(T) == Sign(lvz)) ? acceleration + boostAccelAdd * Clamp01(boostReserve) : 1.0f;
    const float b = sgn(targetInput) == sgn(lvz) ? 1.0f : brakeForce;
    float c = 1.0f;
    // With no drive input, coastingFriction scales the slowdown, except when the kart rolls faster
    // than a target in the same direction, as it does while a boost fades.
    if (targetInput == 0.0f) c = (std::fabs(lvz) > std::fabs(T) && Sign(T) == Sign(lvz)) ? 1.0f : coastingFriction;
    // Climbing weakens the drive: slopeFriction 0.2 on a slope where the direction's upward part
    // is 0.5 gives 0.7. Flat or downhill travel is capped at 1; sgn(T) makes reversing uphill
    // count as climbing too.
    const float slope = Clamp01(1.0f + slopeFriction - glm::dot(forwardDir * sgn(T), kWorldUp));
    rb->addForce(D * a * b * c * slope, engine::ForceMode::Acceleration);
}

void Kart::physicsStep() {
    // 1. wiring and freeze
    if (!rotator || !visualHolder || rotator == visualHolder || wheels.empty() || m_isFreeze || !rb) return;
    const float dt = engine::Time::fixedDeltaTime();
    using engine::ForceMode;

    // 2. extra gravity on top of the world's
    rb->addForce(kWorldUp * gravityAdd, ForceMode::Acceleration);

    // 3. velocities and axes
    const Vector3 bodyVel = rb->velocity();
    localVelPrev = localVel;
    velMag = glm::length(bodyVel);
    localVel = rotator->inverseTransformDirection(bodyVel);
    // This is the change over one step, not divided by dt; the tilt code near the end clamps it to
    // -1..1.
    localAccel = localVel - localVelPrev;
    forwardDir = rotator->forward();
    upDir = rotator->up();
    rightDir = rotator->right();

    // 4. drive input and target speed
    targetInput = Clamp01(m_accelInput + boostReserve * boostDrive) - m_brakeInput;
    // With half throttle, maxSpeed 30, a reserve of 0.4, boostSpeedAdd 10 and a ground factor of
    // 1, this gives 15 + 4 = 19. maxGroundSpeed still holds the previous step's value, as
    // GroundCheck runs later.
    float T = maxGroundSpeed * (std::fabs(targetInput) * (targetInput >= 0.0f ? maxSpeed : -maxReverseSpeed) +
                                Clamp01(boostReserve) * boostSpeedAdd);
    if (targetInput > 0.0f) T += maxSpeed * aiSpeedPercent;

    // 5. brake cancels
    if (m_brakeInput > 0.1f) {
        if (brakeCancelsBoost) boostReserve = 0.0f;
        if (brakeCancelsDrift) CancelDrift();
    }

    // 6. timers
    jumpTime = std::max(jumpTime - dt, 0.0f);
    driftSwingTime = std::max(driftSwingTime - dt, 0.0f);
    wallHitTime = std::max(wallHitTime - dt, 0.0f);
    wallBounceTurn = lerpf(wallBounceTurn, 0.0f, Clamp01(wallBounceTurnDecayRate * dt));
    if (airDownForceIgnoreTime > 0.0f) airDownForceIgnoreTime = std::max(airDownForceIgnoreTime - dt, 0.0f);

    // 7. ground
    const bool wasGrounded = grounded;
    // Needs the velocity and axes from section 3. The old grounded value is saved just before,
    // since this call overwrites it and landing is detected by comparing the two.
    GroundCheck();
    if (inTheAirCallback) inTheAirCallback(grounded);

    // 8. rising pull
    if (airDownForceIgnoreTime == 0.0f && !grounded && bodyVel.y > 0.0f) {
        // Damps upward motion off the ground, so bumps do not launch the kart: rising at 2 is
        // pulled down at 24. airDownForceIgnoreTime suspends this for as long as it runs.
        rb->addForce(-kWorldUp * bodyVel.y * 12.0f, ForceMode::Acceleration);
    }

    // 9. ground alignment
    if (grounded || airGrounded) {
        // Removes the part of the heading along the normal, so the kart tilts onto the surface
        // without changing its direction of travel across it.
        const Vector3 f = engine::safeNormalize(forwardDir - groundNormal * glm::dot(forwardDir, groundNormal));
        const Quaternion current = rotator->rotation();
        Quaternion target = current;
        engine::tryFacing(f, groundNormal, target);
        // Alignment speeds up when the body moves away from the surface, as over a crest. Moving
        // along it or into it gives a zero or negative product, which the clamp raises to
        // minRotationRate.
        const float rate = clampf(rotationRateFactor * velMag * glm::dot(engine::safeNormalize(bodyVel), groundNormal),
                                  minRotationRate, maxRotationRate);
        rotator->setRotation(engine::nlerp(current, target, rate));
        if (groundAngVel != Vector3(0.0f)) rotator->rotate(groundAngVel * 57.29578f * dt, engine::Space::World);
        rotator->setLocalPosition(Vector3(0.0f));
    }

    const float lvz = localVel.z;
    const float lvx = localVel.x;
    const float lvy = localVel.y;

    // 10. burnout
    const bool pedalsBoth = m_accelInput > 0.9f && m_brakeInput > 0.9f;
    // Two thresholds keep the burnout from flickering: with a limit of 2 it starts below 1.9 and
    // lasts until 2.1.
    if (burnout) {
        burnout = grounded && std::fabs(lvz) < burnoutSpeedLimit + 0.1f && pedalsBoth;
    } else {
        burnout = grounded && std::fabs(lvz) < burnoutSpeedLimit - 0.1f && pedalsBoth;
    }
    float R = 0.0f;
    float driftAngle = 0.0f;
    const bool sided = drifting && driftDir != 0;
    // Steering into the drift widens the angle and steering against it narrows it. For driftDir 1,
    // steer 1 gives maxDriftAngle, 0 the midpoint and -1 minDriftAngle.
    if (sided) driftAngle = lerpf(minDriftAngle, maxDriftAngle, std::min(std::fabs((m_steerInput + driftDir) * 0.5f), 1.0f));
    if (burnout) {
        T = burnoutSpeed;
        R = m_steerInput;
    } else {
        // 11. turn target
        const float g = lerpf(maxSteer, minSteer, Clamp01(std::fabs(lvz) / std::max(steerSpeedLimit, 0.01f)));
        if (sided) {
            R = g * driftAngle * static_cast<float>(driftDir);
        } else if (grounded) {
            // Fades steering at low speed so the kart does not turn on the spot: a limit of 5 at
            // speed 2 gives 0.4. A limit of zero or less turns the fade off.
            const float slow = steerSlowLimit <= 0.0f ? 1.0f : Clamp01(std::fabs(lvz) / std::max(steerSlowLimit, 0.01f));
            R = m_steerInput * g * slow * sgn(lvz);
        } else {
            // A hop that still has ground under a corner keeps full steering; once leftGroundJump
            // is set, airSteer applies.
            const float a = (jumped && airGrounded && !leftGroundJump) ? 1.0f : airSteer;
            R = m_steerInput * g * a;
        }
        if (sgn(targetInput) != sgn(lvz) && std::fabs(targetInput) > 0.001f) R *= 1.0f + brakeSteerIncrease;
    }

    // 12. yaw rate
    targetTurnSpeed = lerpf(targetTurnSpeed, R, Clamp01(steerRate * 100.0f * dt));

    // 13. visual steer; at or below the speed limit (standstill included) the scale is 1
    float visualTarget;
    if (drifting) {
        visualTarget = -m_steerInput - static_cast<float>(driftDir);
    } else {
        const float limit = std::max(visualSteerSpeedLimit, 0.0f);
        const float speed = std::fabs(lvz);
        visualTarget = m_steerInput * (speed <= limit ? 1.0f : limit / speed);
    }
    visualSteer = lerpf(visualSteer, visualTarget, Clamp01(visualSteerRate * 100.0f * dt));

    // 14. slip
    const float p = lvz > 0.0f ? m_brakeInput : m_accelInput;
    // The pedal that opposes the motion reduces sideways grip, more so at speed. brakeSlipAmount
    // 0.5 with full brake at speed 5 gives 0.75; even with no pedal the result is capped at 0.9.
    const float s = clampf(1.0f - brakeSlipAmount * p * Clamp01(velMag * 0.1f), 0.0f, 0.9f);

    // 15. lateral force
    const float w = Clamp01(driftSwingTime) * static_cast<float>(driftDir) * 100.0f * driftSwingForce;
    if (grounded || (jumped && airGrounded && !leftGroundJump)) {
        const float k = grounded ? maxGroundFriction : 1.0f;
        // Pushes against the sideways velocity to stop sliding. The w term adds the swing at the
        // start of a drift, opposite to driftDir, and is gone when driftSwingTime runs out.
        rb->addForce(rightDir * (s * sidewaysFriction * (-lvx) * k - w), ForceMode::Acceleration);
    } else {
        // Airborne grip fades as the kart rolls onto its side: with its right axis pointing
        // straight up or down the factor is 0, so this force does not fight gravity.
        rb->addForce(rightDir * (-w - s * airSidewaysFriction * lvx * (1.0f - std::fabs(glm::dot(rightDir, kWorldUp)))),
                     ForceMode::Acceleration);
    }

    if (grounded) {
        // 16a. spring
        const float m = jumpTime == 0.0f ? springDampVelMax : 0.0f;
        // While the jump push runs the upper bound is 0, so damping does not hold back the rise; a
        // downward speed is still damped.
        const float dv = clampf(lvy, springDampVelMin, m);
        // The nearer the ground, the stronger the push: compression 0.6 with factor 1 and no
        // vertical speed gives 0.4 of springForce. A falling kart has negative dv, which adds to
        // the push.
        rb->addForce(groundNormal * springForce * (1.0f - compression * Clamp01(compressionSpringFactor) - springDampening * dv),
                     ForceMode::Acceleration);
        // 16b.
        if (jumpTime == 0.0f) {
            if (canBoost && jumped && leftGroundJump && airLandBoost > 0.0f && !spinningOut) {
                // Rewards a completed jump by its air time, capped at airLandBoost. It has to run
                // before airTime is cleared below; a jump that never lost corner contact has no
                // leftGroundJump from this flight.
                AddBoost(boostPower * std::min(airLandBoost, airTime), airLandBoost * Clamp01(boostReserve));
                boostStartEvent.Invoke();
            }
            jumped = false;
            // Pulls the kart down once the suspension is extended beyond groundStickCompression,
            // such as 0.8 against 0.5, which keeps it on the road over crests. The last factor
            // removes the pull on vertical walls.
            rb->addForce(-groundNormal * groundStickForce * Clamp01(compression - groundStickCompression) *
                             Clamp01(glm::dot(groundNormal, kWorldUp)),
                         ForceMode::Acceleration);
        }
        // 16c.
        airTime = 0.0f;
        // 16d.
        if (!spinningOut) {
            driveForce(maxGroundFriction, T);
            if (std::fabs(targetInput) < 0.001f && velMag < autoStopSpeed) {
                // Without drive input at low speed, this damps the whole body velocity so the kart
                // settles and does not creep.
                rb->addForce(-bodyVel * autoStopForce, ForceMode::Acceleration);
            }
        }
        // 16e.
        if (!wasGrounded) landEvent.Invoke();
    } else {
        // 17.
        if (airGrounded) {
            if (jumped && jumpTime == 0.0f) {
                rb->addForce(-groundNormal * jumpStickForce * Clamp01(glm::dot(groundNormal, kWorldUp)), ForceMode::Acceleration);
            }
        } else {
            const Vector3 f = engine::safeNormalize(Vector3(forwardDir.x, 0.0f, forwardDir.z));
            const Quaternion current = rotator->rotation();
            Quaternion target = current;
            engine::tryFacing(f, kWorldUp, target);
            rotator->setRotation(engine::nlerp(current, target, airFlattenRate * 100.0f * dt));
            rotator->setLocalPosition(Vector3(0.0f));
            // Corners and wheels have all lost the ground, which marks the kart as truly airborne
            // for steering, sideways grip and the landing boost.
            leftGroundJump = true;
        }
        airTime += dt;
        if (airDriveFriction > 0.0f) driveForce(airDriveFriction, T);
    }

    // 19. boost
    boostStep(dt);

    // 20. visual targets
    if (drifting) {
        const float th = visualDriftFactor * static_cast<float>(driftDir) * driftAngle;
        targetForward = Vector3(std::sin(th), 0.0f, std::cos(th));
    } else if (grounded) {
        targetForward = Vector3(0, 0, 1);
    } else if (canDrift && driftButton && lvz >= minDriftSpeed) {
        // Holding drift in the air at sufficient speed turns only the visual nose in the steering
        // direction, hinting at the drift before landing.
        const float ph = minDriftAngle * m_steerInput * visualDriftAirFactor;
        targetForward = Vector3(std::sin(ph), 0.0f, std::cos(ph));
    } else {
        targetForward = Vector3(0, 0, 1);
    }
    // The wheelie uses only the reserve above 1, so 1.5 gives half of boostWheelie. The sum is
    // added to targetForward.y below, which raises the nose.
    forwardTilt = boostWheelie * Clamp01(boostReserve - 1.0f) + accelTiltAmount * clampf(localAccel.z, -1.0f, 1.0f);
    const float roll = accelTiltAmount * clampf(localAccel.x, -1.0f, 1.0f) +
                       sgn(lvz) * turnTiltAmount * clampf(targetTurnSpeed, -1.0f, 1.0f) *
                           Clamp01(velMag / std::max(turnTiltReferenceSpeed, 0.01f));
    sideTilt = lerpf(sideTilt, roll, Clamp01(turnTiltRate * 100.0f * dt));
    targetForward.y += forwardTilt;

    // 21. visual pose
    if (spinningOut) {
        // Takes the place of visualPose during a spin, so the rotator gets no steering yaw either,
        // since that yaw is applied at the end of visualPose.
        visualHolder->setLocalRotation(
            engine::nlerp(visualHolder->localRotation(), engine::Facing(spinForward, spinUp, visualHolder->localRotation()), dt * 20.0f));
        const Vector3 lp = visualHolder->localPosition();
        visualHolder->setLocalPosition(lp + (spinOffset - lp) * Clamp01(dt * 20.0f));
        rb->addForce(Vector3(-bodyVel.x, 0.0f, -bodyVel.z) * spinDecel, ForceMode::Acceleration);
    } else {
        visualPose(dt, driftAngle);
    }

    // 22. fall cap
    if (!grounded && lvy < -maxFallSpeed) rb->addForce(kWorldUp * -(maxFallSpeed + lvy), ForceMode::Acceleration);

    // 23. jump push
    if (jumpTime > 0.0f) rb->addForce(upDir * jumpForce * jumpTime, ForceMode::Acceleration);
}

// Poses the visual holder from the targets physicsStep has just set, then turns the rotator. It
// must therefore run once per step: the last lines change the real heading, not just the picture.
void Kart::visualPose(float dt, float /*driftAngle*/) {
    const Quaternion current = visualHolder->localRotation();
    const Quaternion facing = engine::Facing(targetForward, Vector3(0, 1, 0), current);
    const Quaternion target = facing * glm::angleAxis(glm::radians(-sideTilt), Vector3(0, 0, 1));
    const Quaternion r = engine::nlerp(current, target, visualRotationRate * 100.0f * dt);
    visualHolder->setLocalRotation(r);

    const Vector3 f = r * Vector3(0, 0, 1);
    const Vector3 rt = r * Vector3(1, 0, 0);
    const Vector3 fn = engine::safeNormalize(Vector3(0.0f, f.y, f.z));
    // Kept short of a right angle so the tangents below stay finite.
    const float pitch = clampf(std::atan2(fn.y, fn.z), -kMaxVisualTiltRadians, kMaxVisualTiltRadians);
    const float roll = clampf(std::atan2(rt.y, rt.x), -kMaxVisualTiltRadians, kMaxVisualTiltRadians);
    // A raised nose pivots about the rear and a lowered nose about the front, so the distance to
    // the matching end sets how much height the tilt needs.
    const float L = pitch > 0.0f ? backLength : frontLength;
    const float h = std::tan(pitch) * L;
    const float side = std::tan(roll) * sideWidth * 0.5f;
    const float lift = invertTurnTiltHeightOffset ? -std::fabs(side) : std::fabs(side);
    // Lifts the model by what pitch and roll would push below the ground, and shifts it so it
    // seems to lean on its lower edge. sideWidth 1 at a roll of 0.2 radians gives about 0.1 for
    // side.
    visualHolder->setLocalPosition(Vector3(0, 1, 0) * (std::fabs(h) + lift) -
                                   Vector3(1, 0, 0) * (2.0f * side * turnTiltSideOffsetFactor * std::fabs(targetForward.z)) -
                                   Vector3(0, 0, 1) * h);
    if (localTiltOffsetCompensation != 0.0f) {
        visualHolder->setPosition(visualHolder->position() - visualHolder->up() * std::fabs(side) * localTiltOffsetCompensation);
    }

    // The only yaw of the kart.
    const float yaw = (targetTurnSpeed + wallBounceTurn) * 100.0f * dt;
    // Multiplying on the right turns about the rotator's own up axis, so yaw follows the slope. A
    // turn speed of 0.9 with no wall bounce and dt 0.02 gives 1.8 degrees for this step.
    rotator->setRotation(rotator->rotation() * glm::angleAxis(glm::radians(yaw), Vector3(0, 1, 0)));
}

}  // namespace DrovaneKartPhysics
