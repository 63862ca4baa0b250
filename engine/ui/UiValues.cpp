/*
 * Works out the effective state of UI elements and runs button clicks. A button asks
 * CanvasGroup::effectOn, which walks from its object towards the root canvas, and combines the
 * answer with its own flag for clicking and for tinting. Listeners may change the list while a
 * click walks it, so removal only empties entries and click() erases them at the end.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// NaN is caught first because std::clamp would hand it back unchanged.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void Image::setFillAmount(float amount) { m_fillAmount = clamp01(amount); }

void CanvasGroup::setAlpha(float alpha) { m_alpha = clamp01(alpha); }

CanvasGroup::Effect CanvasGroup::effectOn(const GameObject* object) {
    Effect e;
    for (const GameObject* go = object; go;) {
        for (int i = 0; i < go->componentCount(); ++i) {
            auto* g = dynamic_cast<const CanvasGroup*>(go->componentAt(i));
            if (!g || !g->enabled()) continue;
            e.alpha *= g->m_alpha;
            e.interactable = e.interactable && g->m_interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->m_blocksRaycasts;
            // The ignoring group itself still counts. An alpha of 0.5 under a parent of 0.5 gives
            // 0.25, but 0.5 if the inner group ignores its parents.
            if (g->m_ignoreParentGroups) return e;
        }
        // Checked after the groups on the same object, so those on the root canvas count and those
        // above it do not.
        if (auto* c = go->getComponent<Canvas>(); c && c->isRootCanvas()) break;
        Transform* p = go->transform()->parent();
        go = p ? p->gameObject() : nullptr;
    }
    return e;
}

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

bool Button::isInteractable() const { return m_interactable && CanvasGroup::effectOn(gameObject()).interactable; }

Graphic* Button::targetGraphic() const {
    if (Graphic* g = m_target.get()) return g;
    return getComponent<Graphic>();
}

int32_t Button::addOnClick(std::function<void()> listener) {
    const int32_t id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    ++m_version;
    return id;
}

void Button::removeOnClick(int32_t id) {
    for (auto& l : m_listeners)
        if (l.id == id) l.fn = nullptr;  // cleared, not erased: a click in progress walks on
    ++m_version;
}

void Button::removeAllOnClick() {
    for (auto& l : m_listeners) l.fn = nullptr;
    ++m_version;
}

void Button::click() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // A listener may destroy the button, so this is tested before the members are touched again.
    Ref<Button> self(this);
    const size_t count = m_listeners.size();  // listeners added during the click wait for the next
    for (size_t i = 0; i < count && self; ++i) {
        if (!m_listeners[i].fn) continue;
        // Runs a copy, since the listener may remove itself or add others and so move the vector's
        // storage.
        auto fn = m_listeners[i].fn;
        fn();
    }
    if (self) std::erase_if(m_listeners, [](const Listener& l) { return !l.fn; });
}

Color Button::currentTint() const { return tintWhen(CanvasGroup::effectOn(gameObject()).interactable); }

Color Button::tintWhen(bool groupsAllow) const {
    if (!m_interactable || !groupsAllow) return colors.disabled;
    if (m_pressed) return colors.pressed;
    if (m_hovered) return colors.highlighted;
    return colors.normal;
}

}  // namespace engine
