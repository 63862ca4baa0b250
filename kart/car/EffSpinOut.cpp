/*
 * Shows an effect under a parent transform for a set time, then switches its animator to the hide
 * motion. The timer does not end the effect: the animation's end event reaches the handler
 * component, which calls finish().
 */
#include "kart/car/EffSpinOut.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "foundation/PoolHelper.h"

void EffSpinOut::initialize(engine::Transform* parent, float showTime) {
    engine::Transform* t = transform();
    t->setParent(parent, false);
    t->setLocalPosition(engine::Vector3(0.0f));
    t->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    t->setLocalScale(engine::Vector3(1.0f));
    gameObject()->setActive(true);
    setMotion(eMotion::Show);
    // A timer left from an earlier showing would hide this one too early.
    if (m_coHide.isRunning()) stopRoutine(m_coHide);
    m_coHide = startRoutine(coHide(showTime));
}

engine::Routine EffSpinOut::coHide(float showTime) {
    co_await engine::wait::seconds(showTime);
    setMotion(eMotion::Hide);
}

void EffSpinOut::setMotion(eMotion motion) {
    if (engine::Animator* a = m_animator.get()) a->setInteger("motion", static_cast<int32_t>(motion));
}

void EffSpinOut::finish() {
    // Without a pool helper there is nowhere to return it, so it is destroyed as well.
    if (m_isInstantiated || KorvaneHelper::PoolHelper::isNullInstance()) {
        engine::destroy(gameObject());
    } else {
        Dispose();
    }
}

void EffSpinOutAnimator::onAnimationEndEvent() {
    if (EffSpinOut* eff = m_pool.get()) eff->finish();
}

void EffSpinOutAnimator::onAnimationEvent(std::string_view handler, const engine::AnimationEventArg&) {
    if (handler == "onAnimationEndEvent") onAnimationEndEvent();
}
