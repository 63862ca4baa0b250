/*
 * Plays a panel's open and close motions and has UIHelper remove it by object name once closing is
 * over.
 */
#include "ui/kit/UIPanel.h"

#include "ui/kit/UIHelper.h"

namespace KorvaneHelper {

void UIPanel::open() {
    UIWidget::open();
    if (isAnimator()) setMotion(openMotion());
}

void UIPanel::onClose() {
    // An inactive object cannot play Close to its end, so it is removed at once.
    if (isAnimator() && gameObject()->activeInHierarchy()) setMotion(closeMotion());
    else closeEntry();
}

void UIPanel::onAnimationCloseEndEvent() { closeEntry(); }

void UIPanel::closeEntry() {
    if (UIHelper* ui = UIHelper::getInstance<UIHelper>()) ui->closePanel(gameObject()->name());
}

void UIPanel::onDestroy() {
    UIWidget::onDestroy();
    if (UIHelper* ui = UIHelper::getInstance<UIHelper>()) ui->panelHelper().onInstanceDestroyed(this);
}

}  // namespace KorvaneHelper
