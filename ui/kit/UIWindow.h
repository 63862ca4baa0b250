#pragma once
// A widget that lives in the window stack (UIWindowHelper). Opening raises its blocker with a
// back-key block and plays Open; the open-end event lowers it and hides the window that was
// current when it opened Lazily. Closing shows that window again, marks the window closing,
// raises the blocker and plays Close; the close-end event hands the window back to the stack.
// Without an animator both happen at once.

#include "ui/kit/UIWidget.h"

#include <cstdint>

namespace KorvaneHelper {

class UIWindow;

struct UIWindowData : UIWidgetData {
    enum class eAddPosition : int32_t { First = 0, Last = 1 };
    // What happens to the current window when this one opens over it.
    enum class eInactiveCurrent : int32_t { None = 0, Lazy = 1, Immediately = 2 };

    eAddPosition addPosition = eAddPosition::First;
    eInactiveCurrent inactiveCurrent = eInactiveCurrent::Immediately;
    engine::Ref<UIWindow> lazyInactiveWindow;   // filled by the stack for Lazy
    bool isMsgBox = false;                      // unique name, message-box canvas
    bool isDontDestroy = false;                 // hidden, not destroyed, when its last record goes
    bool isQueued = false;                      // a Last record not opened yet (the stack's)
};

class UIWindow : public UIWidget {
public:
    using UIWidget::onClose;

    // initMessage(), the widget's initialize, then the Lazy settings of the data.
    void initialize(UIWidgetData& data) override;
    void open() override;
    // Nothing on a closing window.
    void onClose() override;
    // The close without a motion.
    void onCloseImmediately();
    void onAnimationOpenEndEvent() override;
    void onAnimationCloseEndEvent() override;

    // A window's own message set-up, before the rest of initialize.
    virtual void initMessage() {}
    // Shown again: current again, or opened again while it still exists.
    virtual void resume(UIWindowData& data);
    // Hidden while its instance must outlive its stack record.
    virtual void keep();
    // The back key: closes the window.
    virtual void back() { onClose(); }

    bool isClosing() const { return m_isClosing; }
    UIWindowData::eInactiveCurrent inactiveCurrent() const { return m_inactiveCurrent; }
    UIWindow* lazyInactiveWindow() const { return m_lazyInactiveWindow.get(); }

    // Shows or hides the window hidden Lazily under this one (only for Lazy).
    void setLazyInactiveWindowActive(bool isActive);

    // The stack's hide and show. A hidden window gives back its back-key block and keeps its
    // blocker; shown with the blocker up it replays its open motion (without an animator the
    // blocker drops).
    void hideWindow();
    void showWindow();

protected:
    // Plain destruction: the stack forgets the window and the one below resumes.
    void onDestroy() override;

    bool m_isClosing = false;
    UIWindowData::eInactiveCurrent m_inactiveCurrent = UIWindowData::eInactiveCurrent::Immediately;
    engine::Ref<UIWindow> m_lazyInactiveWindow;

private:
    void disposeEntry();
};

}  // namespace KorvaneHelper
