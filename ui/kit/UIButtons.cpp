/*
 * Dims and restores a button's graphics, swaps the two graphic sets of an on/off button, and
 * paints one entry of a group as chosen. The interactable button records its colours in awake, and
 * setInteractable later reads them back by index, so the image and text lists must keep their
 * order after waking. Clicks on the toggle and the group change state first and invoke listeners
 * afterwards, those with an argument before the plain ones.
 */
#include "ui/kit/UIButtons.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"

namespace KorvaneHelper {

// ---------------------------------------------------------------- interactable button

void UIInteractableButton::awake() {
    m_button = getComponent<engine::Button>();
    if (Logx::isActive()) Logx::assert_(m_button.get() != nullptr, "Failed UIInteractableButton, not find {0} button", gameObject()->name());
    setOriColors();
}

// Pushes one colour per list entry, white standing in for an empty reference, so that index i here
// is still index i in setInteractable.
void UIInteractableButton::setOriColors() {
    for (const auto& image : m_images)
        m_oriImageColors.push_back(image ? image->color() : engine::Color::white());
    for (const auto& text : m_texts)
        m_oriTextColors.push_back(text ? text->color() : engine::Color::white());
}

void UIInteractableButton::setInteractable(bool isInteractable) {
    if (engine::Button* b = m_button.get()) b->setInteractable(isInteractable);
    for (size_t i = 0; i < m_images.size(); ++i) {
        engine::Image* image = m_images[i].get();
        if (!image) continue;
        if (!isInteractable) image->setColor(m_notInteractableColor);
        else if (i < m_oriImageColors.size()) image->setColor(m_oriImageColors[i]);
    }
    for (size_t i = 0; i < m_texts.size(); ++i) {
        engine::Text* text = m_texts[i].get();
        if (!text) continue;
        if (!isInteractable) text->setColor(m_notInteractableColor);
        else if (i < m_oriTextColors.size()) text->setColor(m_oriTextColors[i]);
    }
}

bool UIInteractableButton::isInteractable() const {
    const engine::Button* b = m_button.get();
    return b && b->interactable();
}

// ---------------------------------------------------------------- toggle button

void UIToggleButton::Status::setActive(bool isActive) const {
    for (const StatusGraphic& g : graphics) {
        engine::Graphic* graphic = g.graphic.get();
        if (!graphic) continue;
        graphic->gameObject()->setActive(isActive);
        if (isActive) graphic->setColor(g.color);
    }
}

void UIToggleButton::setToggle(bool on) {
    m_isOn = on;
    // Both sets are hidden before the chosen one is shown, so a graphic listed in both ends up
    // visible.
    m_on.setActive(false);
    m_off.setActive(false);
    (on ? m_on : m_off).setActive(true);
}

void UIToggleButton::onPointerClick(engine::PointerEventData& e) {
    if (e.button != 0) return;
    toggle();
    m_onClick1.invoke(m_isOn);
    m_onClick2.invoke();
}

// ---------------------------------------------------------------- toggle group

void UIToggleButtonGroup::apply(const ToggleButton& button, const ToggleColor& color) {
    if (engine::Image* bg = button.bg.get()) bg->setColor(color.bg);
    if (engine::Text* text = button.text.get()) text->setColor(color.text);
}

void UIToggleButtonGroup::setOn(int32_t onIndex) {
    // Painting every entry off first means the earlier choice need not be remembered; with three
    // buttons, an index of -1 or 3 leaves all of them off.
    for (const ToggleButton& b : m_toggleButtons) apply(b, m_offColor);
    if (onIndex >= 0 && static_cast<size_t>(onIndex) < m_toggleButtons.size())
        apply(m_toggleButtons[static_cast<size_t>(onIndex)], m_onColor);
}

void UIToggleButtonGroup::onClick(int32_t index) {
    setOn(index);
    m_onClick1.invoke(index);
    m_onClick2.invoke();
}

}  // namespace KorvaneHelper
