#pragma once
// The effect over a kart that spins out: shown for a while, then hidden by its animator, whose
// hide animation's end event gives it back (to its pool, or destroyed when it was instantiated
// in a league race).
#include "foundation/PoolObject.h"

#include "engine/core/Object.h"
#include "engine/ui/Animator.h"

#include <cstdint>

class EffSpinOut : public KorvaneHelper::PoolObject {
public:
    enum class eMotion : int32_t { Show = 0, Hide = 1 };

    engine::Ref<engine::Animator> m_animator;

    // Under `parent` (local position, rotation and scale reset), shown, hidden after showTime.
    void initialize(engine::Transform* parent, float showTime);
    void setMotion(eMotion motion);
    // Whether it was instantiated (a league race): it is destroyed, not pooled, at its end.
    bool m_isInstantiated = false;
    // The end: destroyed when instantiated, else back to its pool (also when cut short).
    void finish();

private:
    engine::Routine coHide(float showTime);
    engine::RoutineHandle m_coHide;
};

class EffSpinOutAnimator : public engine::Component, public engine::IAnimationEventHandler {
public:
    engine::Ref<EffSpinOut> m_pool;
    void onAnimationEndEvent();
    void onAnimationEvent(std::string_view handler, const engine::AnimationEventArg& argument) override;
};
