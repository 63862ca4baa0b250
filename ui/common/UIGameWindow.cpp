/*
 * Adds two things to the kit's windows and panels: motions on unscaled time and a sound after
 * opening. Each override calls the kit's version first and then does its own part.
 */
#include "ui/common/UIGameWindow.h"

#include "foundation/SoundHelper.h"

#include "engine/ui/Animator.h"

namespace {

// A false flag changes nothing, so the animator keeps the update mode it already had.
void setUnscaled(engine::Animator* animator, bool isUnscaled) {
    if (animator && isUnscaled) animator->updateMode = engine::Animator::UpdateMode::UnscaledTime;
}

}  // namespace

void playGameUISfx(eSfx sfx) {
    if (sfx == eSfx::None) return;
    if (auto* sound = KorvaneHelper::SoundHelper::getInstance<KorvaneHelper::SoundHelper>()) {
        sound->playSingle(static_cast<int32_t>(sfx), false);
    }
}

void UIGameWindow::initialize(KorvaneHelper::UIWidgetData& data) {
    UIWindow::initialize(data);
    setUnscaled(animator(), m_isUnscaledMotion);
}

void UIGameWindow::open() {
    UIWindow::open();
    playOpenSfx();
}

void UIGamePanel::initialize(KorvaneHelper::UIWidgetData& data) {
    UIPanel::initialize(data);
    setUnscaled(animator(), m_isUnscaledMotion);
}

void UIGamePanel::open() {
    UIPanel::open();
    playOpenSfx();
}
