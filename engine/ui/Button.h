#pragma once
// A clickable element: while interactable (and every canvas group above allows it), a click
// calls its listeners in the order added. Its state tints its target graphic when drawn; the
// graphic's own colour is never written.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiDirty.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Graphic;

class Button : public Component,
               public IPointerClickHandler, public IPointerEnterHandler, public IPointerExitHandler,
               public IPointerDownHandler, public IPointerUpHandler {
public:
    // Only the left button (and touches) press and click a button.
    void onPointerClick(PointerEventData& e) override {
        if (e.button == 0) click();
    }
    void onPointerEnter(PointerEventData&) override { m_hovered = true; }
    void onPointerExit(PointerEventData&) override { m_hovered = false; }
    void onPointerDown(PointerEventData& e) override {
        if (e.button == 0) m_pressed = true;
    }
    void onPointerUp(PointerEventData& e) override {
        if (e.button == 0) m_pressed = false;
    }

    struct ColorBlock {
        Color normal = Color::white();
        Color highlighted{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
        Color pressed{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
        Color disabled{0.7843137f, 0.7843137f, 0.7843137f, 0.5f};
    };

    bool interactable() const { return m_interactable; }
    void setInteractable(bool on) { m_interactable = on; }
    // Interactable here and allowed by the canvas groups above.
    bool isInteractable() const;
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g) { m_target = g; }
    ColorBlock colors;

    // Returns an id for removeOnClick.
    int32_t addOnClick(std::function<void()> listener);
    void removeOnClick(int32_t id);
    void removeAllOnClick();
    // Calls the listeners (the event system does on a click).
    void click();

    // ---- the event system's state ----
    void setHovered(bool on) { m_hovered = on; }
    void setPressed(bool on) { m_pressed = on; }
    // The tint for the current state.
    Color currentTint() const;
    // The same when the canvas groups above allow interaction or not (tree walks that carry it).
    Color tintWhen(bool groupsAllow) const;
    // The target graphic set, none when it falls back on the object's first graphic.
    Graphic* explicitTarget() const { return m_target.get(); }

private:
    struct Listener {
        int32_t id;
        std::function<void()> fn;
    };
    bool m_interactable = true;
    bool m_hovered = false, m_pressed = false;
    Ref<Graphic> m_target;
    std::vector<Listener> m_listeners;
    int32_t m_nextId = 1;
    uint32_t m_version = 0;
};

// Clips what is drawn under it to its rectangle shrunk by four paddings (left, bottom, right,
// top; negative grows it), and stops hits outside that.
class RectMask : public Component {
public:
    const Vector4& padding() const { return m_padding; }
    void setPadding(const Vector4& p) {
        if (p == m_padding) return;
        m_padding = p;
        ui::markStructureChanged();
    }

protected:
    void onEnable() override { ui::markStructureChanged(); }
    void onDisable() override { ui::markStructureChanged(); }

private:
    Vector4 m_padding{0.0f};
};

}  // namespace engine
