/*
 * Defines the tuning values as plain records that can be copied whole or walked field by field.
 * The two paths differ when a field is added: assignment between a preset and the kart picks it up
 * by itself, while the JSON functions see it only once it is also listed in that record's
 * forEachField. Because the kart inherits all the records, a field name must stay unique across
 * them to be usable there without qualification.
 */
#pragma once
// The nine groups of kart tuning. Each record is both a shareable preset asset and a group of
// the kart's own fields (Kart derives from all nine, so the field names match one for one).
// The defaults here are the shipped default set.
//
// Every record lists its fields once in forEachField(f), which the JSON reader and writer walk.

#include "engine/core/Layers.h"
#include "engine/core/Types.h"
#include "kart/physics/KartEnums.h"

#include <limits>
#include <string>

namespace DrovaneKartPhysics {

// Passes the field's own name as text along with the field, so KART_FIELD(maxSpeed) becomes
// f("maxSpeed", maxSpeed). The name is therefore the JSON key: after a rename, older preset texts
// no longer set the field, and it keeps its previous value without an error. The macro expects the
// visitor to be called f.
#define KART_FIELD(name) f(#name, name)

struct KartDimensionsPreset {
    float rotationRateFactor = 10.0f;
    float minRotationRate = 0.1f;
    float maxRotationRate = 0.3f;
    float visualRotationRate = 0.1f;
    float airFlattenRate = 0.01f;
    float frontLength = 1.0f;
    float backLength = 1.0f;
    float sideWidth = 1.0f;
    engine::Vector3 cornerCastSize{1.0f, 0.0f, 1.0f};
    engine::Vector3 cornerCastOffset{0.0f};
    bool oneCornerCastPerFrame = false;
    float cornerCastDistance = 1.0f;
    // Radians per second at full spin speed. One turn at 10 takes about 0.86 s: 0.53 s up to the
    // last radian, then 0.33 s of slowing down.
    float spinRate = 10.0f;
    // Peak lift of a pitch or roll spin, reached halfway through; a yaw spin gets no lift.
    float spinHeight = 1.0f;

    // The visitor receives fields of several types, here float, bool and Vector3, so it must be
    // generic or overloaded. It gets them as modifiable values, which lets a reader fill the
    // record in place.
    template <class F> void forEachField(F&& f) {
        KART_FIELD(rotationRateFactor); KART_FIELD(minRotationRate); KART_FIELD(maxRotationRate);
        KART_FIELD(visualRotationRate); KART_FIELD(airFlattenRate); KART_FIELD(frontLength);
        KART_FIELD(backLength); KART_FIELD(sideWidth); KART_FIELD(cornerCastSize); KART_FIELD(cornerCastOffset);
        KART_FIELD(oneCornerCastPerFrame); KART_FIELD(cornerCastDistance); KART_FIELD(spinRate); KART_FIELD(spinHeight);
    }
};

struct KartSpeedPreset {
    // Also the scale for traffic impacts: a hit at this speed or above gives the full number of
    // spin-out turns, a slower one a proportional share rounded down.
    float maxSpeed = 30.0f;
    float maxReverseSpeed = 10.0f;
    float acceleration = 1.0f;
    float brakeForce = 1.5f;
    float coastingFriction = 0.5f;
    float slopeFriction = 0.5f;
    float airDriveFriction = 0.0f;
    float autoStopSpeed = 1.0f;
    float autoStopForce = 1.0f;
    float maxFallSpeed = 30.0f;
    float spinDecel = 1.0f;

    template <class F> void forEachField(F&& f) {
        KART_FIELD(maxSpeed); KART_FIELD(maxReverseSpeed); KART_FIELD(acceleration); KART_FIELD(brakeForce);
        KART_FIELD(coastingFriction); KART_FIELD(slopeFriction); KART_FIELD(airDriveFriction);
        KART_FIELD(autoStopSpeed); KART_FIELD(autoStopForce); KART_FIELD(maxFallSpeed); KART_FIELD(spinDecel);
    }
};

struct KartSteerPreset {
    float steerRate = 1.0f;
    float maxSteer = 1.0f;
    float minSteer = 0.5f;
    float airSteer = 0.5f;
    float steerSpeedLimit = 30.0f;
    float steerSlowLimit = 5.0f;
    float brakeSteerIncrease = 0.5f;
    float visualSteerRate = 0.1f;
    float visualSteerSpeedLimit = 10.0f;
    float turnTiltAmount = 0.0f;
    float turnTiltReferenceSpeed = 20.0f;
    float turnTiltRate = 1.0f;
    float turnTiltSideOffsetFactor = 1.0f;
    bool invertTurnTiltHeightOffset = false;
    float localTiltOffsetCompensation = 0.0f;
    float accelTiltAmount = 0.0f;
    float sidewaysFriction = 10.0f;
    float airSidewaysFriction = 5.0f;
    float brakeSlipAmount = 0.0f;

    template <class F> void forEachField(F&& f) {
        KART_FIELD(steerRate); KART_FIELD(maxSteer); KART_FIELD(minSteer); KART_FIELD(airSteer);
        KART_FIELD(steerSpeedLimit); KART_FIELD(steerSlowLimit); KART_FIELD(brakeSteerIncrease);
        KART_FIELD(visualSteerRate); KART_FIELD(visualSteerSpeedLimit); KART_FIELD(turnTiltAmount);
        KART_FIELD(turnTiltReferenceSpeed); KART_FIELD(turnTiltRate); KART_FIELD(turnTiltSideOffsetFactor);
        KART_FIELD(invertTurnTiltHeightOffset); KART_FIELD(localTiltOffsetCompensation); KART_FIELD(accelTiltAmount);
        KART_FIELD(sidewaysFriction); KART_FIELD(airSidewaysFriction); KART_FIELD(brakeSlipAmount);
    }
};

struct KartSuspensionPreset {
    float springForce = 50.0f;
    float springDampening = 0.1f;
    float springDampVelMin = -1.0f;
    float springDampVelMax = 1.0f;
    float compressionSpringFactor = 0.5f;
    float groundStickForce = 100.0f;
    float groundStickCompression = 0.5f;

    template <class F> void forEachField(F&& f) {
        KART_FIELD(springForce); KART_FIELD(springDampening); KART_FIELD(springDampVelMin);
        KART_FIELD(springDampVelMax); KART_FIELD(compressionSpringFactor); KART_FIELD(groundStickForce);
        KART_FIELD(groundStickCompression);
    }
};

struct KartWheelsPreset {
    engine::LayerMask wheelCastMask{1u};
    int32_t maxWheelCastHits = 2;
    bool oneWheelCastPerFrame = false;
    float groundNormalSmoothRate = 10.0f;

    template <class F> void forEachField(F&& f) {
        KART_FIELD(wheelCastMask); KART_FIELD(maxWheelCastHits); KART_FIELD(oneWheelCastPerFrame);
        KART_FIELD(groundNormalSmoothRate);
    }
};

struct KartJumpPreset {
    bool canJump = true;
    float jumpForce = 100.0f;
    // Starting value of the jump timer. A drift can be armed during the hop, but its side is
    // chosen only when the timer is back at zero and the kart is grounded.
    float jumpDuration = 0.1f;
    float jumpStickForce = 10.0f;
    // Grace time after leaving the ground: a jump press still works while airTime is at most this
    // value.
    float airJumpTimeLimit = 0.1f;
    float gravityAdd = -10.0f;

    template <class F> void forEachField(F&& f) {
        KART_FIELD(canJump); KART_FIELD(jumpForce); KART_FIELD(jumpDuration); KART_FIELD(jumpStickForce);
        KART_FIELD(airJumpTimeLimit); KART_FIELD(gravityAdd);
    }
};

struct KartDriftPreset {
    bool canDrift = true;
    float minDriftAngle = 0.5f;
    float maxDriftAngle = 1.5f;
    float visualDriftFactor = 0.5f;
    float visualDriftAirFactor = 0.5f;
    // Loaded into driftSwingTime at the moment the drift takes its side.
    float driftSwingDuration = 0.5f;
    float driftSwingForce = 1.0f;
    // Compared with the signed forward speed while the drift button is held, so rolling backward
    // counts as too slow. At exactly 5 the drift goes on; at 4.9 it is cancelled.
    float minDriftSpeed = 5.0f;
    // Applies on wall contact that lasts, not on the first touch, and drops the drift's boost
    // along with the drift.
    bool wallCollisionCancelsDrift = true;
    bool brakeCancelsDrift = false;
    float burnoutSpeed = 1.0f;
    float burnoutSpeedLimit = 5.0f;

    template <class F> void forEachField(F&& f) {
        KART_FIELD(canDrift); KART_FIELD(minDriftAngle); KART_FIELD(maxDriftAngle); KART_FIELD(visualDriftFactor);
        KART_FIELD(visualDriftAirFactor); KART_FIELD(driftSwingDuration); KART_FIELD(driftSwingForce);
        KART_FIELD(minDriftSpeed); KART_FIELD(wallCollisionCancelsDrift); KART_FIELD(brakeCancelsDrift);
        KART_FIELD(burnoutSpeed); KART_FIELD(burnoutSpeedLimit);
    }
};

struct KartBoostPreset {
    // Selects the button rules in the kart's frameUpdate. With DriftAuto the boost button is not
    // read there; releasing the drift button ends the drift boost instead.
    KartBoostType boostType = KartBoostType::DriftAuto;
    bool canBoost = true;
    float boostSpeedAdd = 10.0f;
    float boostAccelAdd = 1.0f;
    float boostDrive = 1.0f;
    // In the DriftManual scheme a boost is power * charge time * boost count, with the count
    // raised first. At power 1, a first charge of 0.6 s gives 0.6 and a second of 0.8 s gives 0.8
    // * 2 = 1.6.
    float boostPower = 1.0f;
    int32_t maxBoosts = 3;
    float autoBoostInterval = 1.0f;
    // Shortest charge that a DriftManual press turns into a boost; a press before it counts as
    // failed.
    float driftManualBoostLimit = 0.5f;
    // When false, a failed press resets only the charge time and still raises the boost count, so
    // the drift's boost chain goes on.
    bool driftManualFailCancel = true;
    float boostRate = 1.0f;
    float boostBurnRate = 1.0f;
    float boostGroundPush = 10.0f;
    float boostAirPush = 5.0f;
    float airLandBoost = 2.0f;
    float driftBoostAdd = 1.0f;
    // The Manual scheme starts a boost only while this is above zero.
    float boostAmount = 10.0f;
    float boostAmountLimit = 10.0f;
    float boostReserveLimit = std::numeric_limits<float>::infinity();
    bool brakeCancelsBoost = true;
    // When true, lasting wall contact empties the boost reserve. That also ends the kart's
    // protection from traffic spin-outs, which lasts while the reserve is above zero.
    bool wallCollisionCancelsBoost = false;
    float boostWheelie = 0.5f;

    template <class F> void forEachField(F&& f) {
        KART_FIELD(boostType); KART_FIELD(canBoost); KART_FIELD(boostSpeedAdd); KART_FIELD(boostAccelAdd);
        KART_FIELD(boostDrive); KART_FIELD(boostPower); KART_FIELD(maxBoosts); KART_FIELD(autoBoostInterval);
        KART_FIELD(driftManualBoostLimit); KART_FIELD(driftManualFailCancel); KART_FIELD(boostRate);
        KART_FIELD(boostBurnRate); KART_FIELD(boostGroundPush); KART_FIELD(boostAirPush); KART_FIELD(airLandBoost);
        KART_FIELD(driftBoostAdd); KART_FIELD(boostAmount); KART_FIELD(boostAmountLimit);
        KART_FIELD(boostReserveLimit); KART_FIELD(brakeCancelsBoost); KART_FIELD(wallCollisionCancelsBoost);
        KART_FIELD(boostWheelie);
    }
};

struct KartWallsPreset {
    // Multiplies the horizontal velocity into a braking acceleration, so at 5 a speed of 10 along
    // a wall is slowed at 50. It acts only while the kart is grounded and not spinning out.
    float wallFriction = 5.0f;
    float wallBounceTurnAmount = 0.5f;
    float wallBounceTurnDecayRate = 20.0f;
    // The relative speed must exceed this; a hit at exactly 5 raises no enter event and gives no
    // kick.
    float minWallHitSpeed = 5.0f;
    // Time after a hit during which further hits are ignored; hazards still take effect.
    float wallHitDuration = 0.5f;
    WallDetectProps wallCollisionProps = WallDetectProps::Default();
    bool localUpWallDotComparison = true;

    // wallCollisionProps is a nested record with no forEachField of its own, so the visitor must
    // handle that type itself.
    template <class F> void forEachField(F&& f) {
        KART_FIELD(wallFriction); KART_FIELD(wallBounceTurnAmount); KART_FIELD(wallBounceTurnDecayRate);
        KART_FIELD(minWallHitSpeed); KART_FIELD(wallHitDuration); KART_FIELD(wallCollisionProps);
        KART_FIELD(localUpWallDotComparison);
    }
};

#undef KART_FIELD

// JSON text of a preset by field name; absent keys keep the record's values, unknown keys are
// ignored. A non-finite float (boostReserveLimit's +infinity) has no JSON number and is left out.
// A malformed text or a field of the wrong type is logged and leaves the record as it was.
template <class Preset> bool presetFromJson(const std::string& text, Preset& preset);
// The omitted infinite limit survives a round trip only into a record that already holds infinity,
// as a fresh one does; a record with a finite limit keeps that limit.
template <class Preset> std::string presetToJson(const Preset& preset);

}  // namespace DrovaneKartPhysics
