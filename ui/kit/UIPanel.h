#pragma once
// A named overlay outside the window stack (UIPanelHelper keeps it by name). Its open and close
// never raise the blocker.

#include "ui/kit/UIWidget.h"

namespace KorvaneHelper {

struct UIPanelData : UIWidgetData {};

class UIPanel : public UIWidget {
public:
    using UIWidget::onClose;

    void open() override;
    // With an animator plays Close and waits for its end; without one closes at once.
    void onClose() override;
    void onAnimationCloseEndEvent() override;

protected:
    // Plain destruction: the registry forgets the panel.
    void onDestroy() override;

private:
    void closeEntry();
};

}  // namespace KorvaneHelper
