#pragma once
// The kit's small button widgets, plain components placed by the templates:
//
//   UIInteractableButton  greys its listed images and texts while its button is disabled and
//                         gives them back the colours they had when the object woke;
//   UIToggleButton        an on/off button showing one set of graphics per state, reporting
//                         each primary click with the new state;
//   UIToggleButtonGroup   a row of buttons of which the one chosen by index wears the on colours.
//
//   toggle->m_onClick1.addListener([](bool on) { options.setMusic(on); });
//   group->initialize(1);                // the second button on

#include "ui/kit/UIEvent.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <vector>

namespace KorvaneHelper {

class UIInteractableButton : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> m_images;
    std::vector<engine::Ref<engine::Text>> m_texts;
    engine::Color m_notInteractableColor{0.5f, 0.5f, 0.5f, 1.0f};

    engine::Button* button() const { return m_button.get(); }
    // Sets the button's flag; disabled greys every listed image and text, enabled gives each
    // the colour recorded when the object woke (entries listed later, with no recorded
    // colour, keep their own).
    void setInteractable(bool isInteractable);
    bool isInteractable() const;

    const std::vector<engine::Color>& oriImageColors() const { return m_oriImageColors; }
    const std::vector<engine::Color>& oriTextColors() const { return m_oriTextColors; }

protected:
    void awake() override;
    void setOriColors();

    std::vector<engine::Color> m_oriImageColors;
    std::vector<engine::Color> m_oriTextColors;
    engine::Ref<engine::Button> m_button;
};

class UIToggleButton : public engine::Component, public engine::IPointerClickHandler {
public:
    struct Status {
        struct StatusGraphic {
            engine::Ref<engine::Graphic> graphic;
            engine::Color color = engine::Color::white();
        };
        std::vector<StatusGraphic> graphics;
        // Shows or hides each graphic's object; shown ones take the record's colour.
        void setActive(bool isActive) const;
    };

    Status m_on;
    Status m_off;
    UIEvent<bool> m_onClick1;
    UIEvent<> m_onClick2;

    bool isOn() const { return m_isOn; }
    virtual void initialize(bool defaultOn) { setToggle(defaultOn); }
    virtual void toggle() { setToggle(!m_isOn); }
    // Hides every graphic of both states, then shows those of the chosen one.
    virtual void setToggle(bool on);
    // Primary button (left, or a touch) only: toggles, then the bool listeners with the new
    // state, then the plain ones.
    void onPointerClick(engine::PointerEventData& e) override;

protected:
    bool m_isOn = false;
};

class UIToggleButtonGroup : public engine::Component {
public:
    struct ToggleColor {
        engine::Color bg = engine::Color::white();
        engine::Color text = engine::Color::white();
    };
    struct ToggleButton {
        engine::Ref<engine::Image> bg;
        engine::Ref<engine::Text> text;
    };

    ToggleColor m_onColor;
    ToggleColor m_offColor;
    std::vector<ToggleButton> m_toggleButtons;
    UIEvent<int32_t> m_onClick1;
    UIEvent<> m_onClick2;

    virtual void initialize(int32_t onIndex) { setOn(onIndex); }
    // Every button off, then the one at `onIndex` on (none for an index outside the list).
    void setOn(int32_t onIndex);
    // Bound to each button with its index: setOn, then the index listeners, then the plain ones.
    void onClick(int32_t index);

private:
    static void apply(const ToggleButton& button, const ToggleColor& color);
};

}  // namespace KorvaneHelper
