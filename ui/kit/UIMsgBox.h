#pragma once
// A window with a title, a body and one (Centre) or two (OK, Cancel) buttons. Each button
// closes the box and then runs its callback; the back key answers as Cancel on an OK/Cancel
// box and as Centre on a one-button box. A box may pause the game's time while it is up.

#include "ui/kit/UIWindow.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace KorvaneHelper {

class UIMsgBox : public UIWindow {
public:
    using UIWindow::onClose;

    enum class eType : int32_t { Center = 0, OkCancel = 1 };

    engine::Ref<engine::Text> m_title;
    engine::Ref<engine::Text> m_body;
    engine::Ref<engine::GameObject> m_ok;
    engine::Ref<engine::GameObject> m_cancel;
    engine::Ref<engine::GameObject> m_center;
    engine::Ref<engine::Image> m_npc;

    UIMsgBox() { m_inactiveCurrent = UIWindowData::eInactiveCurrent::Immediately; }

    // The window's initialize; then the type, texts and callbacks of the box data; the buttons
    // are bound to onOk, onCancel and onCenter; the pause flag is cleared.
    void initialize(UIWidgetData& data) override;
    // Resumes game time first when the box paused it.
    void onClose() override;
    void back() override;

    virtual void onOk();
    virtual void onCancel();
    virtual void onCenter();
    virtual void setOkText(const std::string& text) { setText(m_ok.get(), text); }
    virtual void setCancelText(const std::string& text) { setText(m_cancel.get(), text); }
    virtual void setCenterText(const std::string& text) { setText(m_center.get(), text); }

    // OkCancel shows OK and Cancel, Center the centre button; other values none.
    void setType(int32_t type);
    void setTitle(const std::string& text);
    void setBody(const std::string& text);
    // The first text label under `object`.
    static void setText(engine::GameObject* object, const std::string& text);
    void setNpc(std::string spritePath);
    // Pauses or resumes the game's time; acts only when the flag changes.
    void setPause(bool isPause);
    bool isPause() const { return m_isPause; }
    eType type() const { return m_type; }

protected:
    // Plain destruction: a pause the box holds is given back.
    void onDestroy() override;

    std::function<void()> m_okCallback;
    std::function<void()> m_cancelCallback;
    std::function<void()> m_centerCallback;
    bool m_isPause = false;

private:
    void answer(const std::function<void()>& callback);
    void bind(engine::GameObject* button, void (UIMsgBox::*handler)());

    eType m_type = eType::Center;
    bool m_isBound = false;
};

struct UIMsgBoxData : UIWindowData {
    std::string title;
    std::string body;
    std::function<void()> okCallback;
    std::function<void()> cancelCallback;
    std::function<void()> centerCallback;
    UIMsgBox::eType type = UIMsgBox::eType::Center;
};

}  // namespace KorvaneHelper
