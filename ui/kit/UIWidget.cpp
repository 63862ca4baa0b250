/*
 * Drives a widget from set-up to disposal: its motions through the animator's integer, its input
 * blocker and its closing. initialize has to run before the motion calls, which do nothing until
 * it has found the animator. A delayed close raises the blocker, waits, lowers it and then calls
 * the virtual onClose.
 */
#include "ui/kit/UIWidget.h"

#include "foundation/AndroidBackButton.h"

namespace KorvaneHelper {

namespace {
constexpr std::string_view kMotion = "motion";
}

void UIWidget::initialize(UIWidgetData& data) {
    m_destroyCallback = data.destroyCallback;
    m_animator = getComponent<engine::Animator>();
    if (engine::GameObject* block = m_block.get()) block->setActive(false);
}

void UIWidget::open() { gameObject()->setActive(true); }

void UIWidget::onClose(float delay) {
    // A hidden widget runs no routine: it closes at once.
    if (delay <= 0.0f || !gameObject()->activeInHierarchy()) {
        onClose();
        return;
    }
    // If no routine could be started, the widget still closes, without the delay.
    if (!startRoutine(coDelayClose(delay))) onClose();
}

engine::Routine UIWidget::coDelayClose(float delay) {
    setActiveBlock(true, true);
    co_await engine::wait::seconds(delay);
    // Lowered before onClose, since an override may dispose the widget.
    setActiveBlock(false, true);
    onClose();
}

void UIWidget::setActiveBlock(bool isBlock, bool isApplyAndroidBackButton) {
    engine::GameObject* block = m_block.get();
    if (!block) return;
    block->setActive(isBlock);
    if (!isBlock) {
        // Given back whatever the flag says, so a block taken with it is not left behind by a call
        // without it.
        releaseBackBlock();
    } else if (isApplyAndroidBackButton && !m_holdsBackBlock && !AndroidBackButton::isNullInstance()) {
        AndroidBackButton::setActiveBlock(true);
        m_holdsBackBlock = true;
    }
}

void UIWidget::releaseBackBlock() {
    if (!m_holdsBackBlock) return;
    // Cleared first, so a second release, as from onDestroy after Dispose, returns above and one
    // take is matched by one give-back.
    m_holdsBackBlock = false;
    AndroidBackButton::setActiveBlock(false);
}

bool UIWidget::isBlockShown() const {
    engine::GameObject* block = m_block.get();
    return block && block->activeSelf();
}

void UIWidget::setMotion(int32_t motion) {
    engine::Animator* a = m_animator.get();
    if (!a || a->getInteger(kMotion) == motion) return;
    a->setInteger(kMotion, motion);
}

bool UIWidget::isMotion(int32_t motion) const {
    engine::Animator* a = m_animator.get();
    return a && a->getInteger(kMotion) == motion;
}

int32_t UIWidget::getMotion() const {
    engine::Animator* a = m_animator.get();
    return a ? a->getInteger(kMotion) : 0;
}

void UIWidget::playMotion(std::string_view stateName, int32_t motion, float normalizedTime, bool isForce) {
    engine::Animator* a = m_animator.get();
    // Unforced, a motion already set is not restarted; forced, its state plays again from
    // normalizedTime.
    if (!a || (!isForce && a->getInteger(kMotion) == motion)) return;
    a->setInteger(kMotion, motion);
    a->play(stateName, 0, normalizedTime);
}

void UIWidget::onAnimationEvent(std::string_view handler, const engine::AnimationEventArg&) {
    if (handler == "onAnimationOpenEndEvent") onAnimationOpenEndEvent();
    else if (handler == "onAnimationActiveContentEvent") onAnimationActiveContentEvent();
    else if (handler == "onAnimationCloseEndEvent") onAnimationCloseEndEvent();
}

void UIWidget::Dispose(bool disposing) {
    UIComponent::Dispose(disposing);
    if (!disposing) return;
    if (m_destroyCallback) {
        // Moved out and emptied before the call, so a callback that disposes the widget again does
        // not run twice.
        const std::function<void()> callback = std::move(m_destroyCallback);
        m_destroyCallback = nullptr;
        callback();
    }
    releaseBackBlock();
    engine::destroy(gameObject());
}

void UIWidget::onDestroy() {
    releaseBackBlock();
    UIComponent::onDestroy();
}

}  // namespace KorvaneHelper
