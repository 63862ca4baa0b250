/*
 * Fills a message box from its data and turns a button press or the back key into one answer.
 * Clicks go through the virtual handlers, as back() does for the two known types, and the handlers
 * share answer(), which closes first and then runs the callback that initialize stored. The pause
 * flag records that this box holds the game's time, so closing or destruction gives back only its
 * own pause.
 */
#include "ui/kit/UIMsgBox.h"

#include "foundation/TimeHelper.h"

#include "engine/ui/Button.h"

namespace KorvaneHelper {

void UIMsgBox::initialize(UIWidgetData& data) {
    UIWindow::initialize(data);
    if (auto* box = dynamic_cast<UIMsgBoxData*>(&data)) {
        setType(static_cast<int32_t>(box->type));
        setTitle(box->title);
        setBody(box->body);
        m_okCallback = box->okCallback;
        m_cancelCallback = box->cancelCallback;
        m_centerCallback = box->centerCallback;
    }
    // The box can be initialized again with new data; the flag keeps each button at one click
    // handler.
    if (!m_isBound) {
        m_isBound = true;
        bind(m_ok.get(), &UIMsgBox::onOk);
        bind(m_cancel.get(), &UIMsgBox::onCancel);
        bind(m_center.get(), &UIMsgBox::onCenter);
    }
    m_isPause = false;
}

void UIMsgBox::bind(engine::GameObject* button, void (UIMsgBox::*handler)()) {
    if (!button) return;
    if (auto* b = button->getComponent<engine::Button>()) b->addOnClick([this, handler] { (this->*handler)(); });
}

void UIMsgBox::setType(int32_t type) {
    // All three are hidden first, so a change of type leaves no button of the earlier one.
    for (engine::GameObject* b : {m_center.get(), m_ok.get(), m_cancel.get()}) {
        if (b) b->setActive(false);
    }
    m_type = static_cast<eType>(type);
    if (m_type == eType::OkCancel) {
        if (engine::GameObject* ok = m_ok.get()) ok->setActive(true);
        if (engine::GameObject* cancel = m_cancel.get()) cancel->setActive(true);
    } else if (m_type == eType::Center) {
        if (engine::GameObject* center = m_center.get()) center->setActive(true);
    }
}

void UIMsgBox::setTitle(const std::string& text) {
    if (engine::Text* t = m_title.get()) t->setText(text);
}

void UIMsgBox::setBody(const std::string& text) {
    if (engine::Text* t = m_body.get()) t->setText(text);
}

void UIMsgBox::setText(engine::GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->getComponentInChildren<engine::Text>(true)) label->setText(text);
}

void UIMsgBox::setNpc(std::string spritePath) {
    if (engine::Image* npc = m_npc.get()) npc->setSprite(std::move(spritePath));
}

void UIMsgBox::setPause(bool isPause) {
    if (m_isPause == isPause) return;
    m_isPause = isPause;
    if (isPause) TimeHelper::pause();
    else TimeHelper::resume();
}

void UIMsgBox::onClose() {
    if (m_isClosing) return;
    if (m_isPause) setPause(false);
    UIWindow::onClose();
}

void UIMsgBox::answer(const std::function<void()>& callback) {
    // Two fingers in one frame, or a press during the close: one answer.
    if (m_isClosing) return;
    // The parameter refers to a member of this box; the copy stays callable if closing, or the
    // callback itself, replaces or destroys that member.
    const std::function<void()> run = callback;
    onClose();
    if (run) run();
}

void UIMsgBox::onOk() { answer(m_okCallback); }
void UIMsgBox::onCancel() { answer(m_cancelCallback); }
void UIMsgBox::onCenter() { answer(m_centerCallback); }

void UIMsgBox::back() {
    if (m_type == eType::OkCancel) onCancel();
    else if (m_type == eType::Center) onCenter();
    else onClose();
}

void UIMsgBox::onDestroy() {
    // A close through onClose has already cleared the flag, so time is not resumed twice.
    if (m_isPause) setPause(false);
    UIWindow::onDestroy();
}

}  // namespace KorvaneHelper
