// The kart's frame routine: the jump, the drift's start and side, and the boost schemes'
// button rules. The boost bookkeeping of the physics step is in Kart.cpp.
#include "kart/physics/Kart.h"

#include "engine/core/MathUtil.h"
#include "foundation/Logx.h"

namespace DrovaneKartPhysics {

using engine::sgn;

void Kart::frameUpdate() {
    if (m_isFreeze) return;

    // 1. jump
    if (canJump && driftButtonDown && !jumped && !spinningOut &&
        (grounded || airGrounded || airTime <= airJumpTimeLimit)) {
        jumped = true;
        leftGroundJump = false;
        jumpTime = jumpDuration;
        jumpEvent.Invoke();
    }

    // 2. drift start: armed at once, its side taken only on the ground after the hop
    if (canDrift && driftButton && driftReleased && !spinningOut) {
        drifting = true;
        if (grounded && jumpTime == 0.0f && driftDir == 0) {
            if (m_steerInput != 0.0f) {
                driftDir = static_cast<int32_t>(sgn(m_steerInput));
                driftSwingTime = driftSwingDuration;
            }
            driftReleased = false;
        }
    }

    // 3. drift side at the first grounded moment with steering
    if (drifting && driftDir == 0 && grounded && jumpTime == 0.0f && m_steerInput != 0.0f) {
        driftDir = static_cast<int32_t>(sgn(m_steerInput));
        driftSwingTime = driftSwingDuration;
    }

    // 4. by scheme
    const bool tooSlow = burnout || localVel.z < minDriftSpeed;
    if (boostType == KartBoostType::DriftAuto) {
        if (!driftButton) {
            driftReleased = true;
            EndDriftBoost();
        } else if (tooSlow) {
            CancelDrift();
        }
        return;
    }

    if (!driftButton) {
        CancelDrift();
        driftReleased = true;
    } else if (tooSlow) {
        CancelDrift();
    }

    if (boostType == KartBoostType::Manual) {
        if (canBoost && boostButtonDown && boostAmount > 0.0f && !spinningOut) {
            validBoost = true;
            boostStartEvent.Invoke();
            if (KorvaneHelper::Logx::isActive()) KorvaneHelper::Logx::trace("------------> boostStartEvent");
        }
    } else if (boostType == KartBoostType::DriftManual) {
        if (canBoost && boostButtonDown) {
            if (boostTime >= driftManualBoostLimit) {
                boostCount += 1;
                AddBoost(boostPower * boostTime * static_cast<float>(boostCount), static_cast<float>(boostCount));
                boostTime = 0.0f;
                boostStartEvent.Invoke();
            } else {
                // Too early: the press fails the charge.
                if (drifting && boostTime > 0.0f && driftDir != 0) boostFailEvent.Invoke();
                if (driftManualFailCancel) {
                    CancelDriftBoost(true);
                } else {
                    boostTime = 0.0f;
                    boostCount += 1;
                }
            }
        }
    }
}

}  // namespace DrovaneKartPhysics
