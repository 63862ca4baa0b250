#include "ui/kit/UIWindow.h"

#include "ui/kit/UIHelper.h"

namespace KorvaneHelper {

void UIWindow::initialize(UIWidgetData& data) {
    initMessage();
    UIWidget::initialize(data);
    if (auto* windowData = dynamic_cast<UIWindowData*>(&data)) {
        m_inactiveCurrent = windowData->inactiveCurrent;
        m_lazyInactiveWindow = windowData->lazyInactiveWindow;
    }
}

void UIWindow::open() {
    UIWidget::open();
    if (isAnimator()) {
        setActiveBlock(true, true);
        setMotion(openMotion());
    } else {
        setActiveBlock(false, false);
    }
}

void UIWindow::onAnimationOpenEndEvent() {
    // A window closed during its open motion keeps the blocker of its close and hides nothing.
    if (m_isClosing) return;
    setActiveBlock(false, true);
    setLazyInactiveWindowActive(false);
}

void UIWindow::setLazyInactiveWindowActive(bool isActive) {
    if (m_inactiveCurrent != UIWindowData::eInactiveCurrent::Lazy) return;
    UIWindow* window = m_lazyInactiveWindow.get();
    if (!window) return;
    UIHelper* ui = UIHelper::getInstance<UIHelper>();
    if (ui && !ui->windowHelper().isLiveInstance(window)) return;  // disposed meanwhile
    if (isActive) {
        window->showWindow();
    } else {
        if (window->isClosing()) return;
        // It comes back blocked and replays its open motion, whose end lowers the blocker.
        if (window->isAnimator()) window->setActiveBlock(true, false);
        window->hideWindow();
    }
}

void UIWindow::onClose() {
    if (m_isClosing) return;
    setLazyInactiveWindowActive(true);
    m_isClosing = true;
    stopAllRoutines();
    if (isAnimator() && gameObject()->activeInHierarchy()) {
        setActiveBlock(true, true);
        setMotion(closeMotion());
    } else {
        disposeEntry();
    }
}

void UIWindow::onCloseImmediately() {
    if (m_isClosing) return;
    setLazyInactiveWindowActive(true);
    m_isClosing = true;
    stopAllRoutines();
    disposeEntry();
}

void UIWindow::onAnimationCloseEndEvent() {
    setActiveBlock(false, true);
    disposeEntry();
}

void UIWindow::disposeEntry() {
    if (UIHelper* ui = UIHelper::getInstance<UIHelper>()) ui->disposeWindow(gameObject()->name());
}

void UIWindow::resume(UIWindowData&) { showWindow(); }

void UIWindow::keep() {
    // Its close, if any, has finished with its record: it can close again once shown.
    m_isClosing = false;
    hideWindow();
}

void UIWindow::hideWindow() {
    releaseBackBlock();
    gameObject()->setActive(false);
}

void UIWindow::showWindow() {
    gameObject()->setActive(true);
    if (!isBlockShown()) return;
    if (!isAnimator()) {
        setActiveBlock(false, false);
    } else if (!m_isClosing) {
        setActiveBlock(true, true);
        playMotion("Open", openMotion(), 0.0f, true);
    } else {
        // Its close motion was cut by the hide: the close finishes now.
        setActiveBlock(false, false);
        disposeEntry();
    }
}

void UIWindow::onDestroy() {
    UIWidget::onDestroy();
    if (UIHelper* ui = UIHelper::getInstance<UIHelper>()) ui->windowHelper().onInstanceDestroyed(this);
}

}  // namespace KorvaneHelper
