#pragma once
// Settings shared by a UI element and everything under it: the alpha they are drawn with,
// whether they take input and whether they catch pointer hits.

#include "engine/core/Component.h"
#include "engine/ui/UiDirty.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha() const { return m_alpha; }
    // Clamped to 0..1; NaN is taken as 0.
    void setAlpha(float alpha);
    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable) { m_interactable = interactable; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void setBlocksRaycasts(bool blocks) {
        if (blocks == m_blocksRaycasts) return;
        m_blocksRaycasts = blocks;
        ui::markStructureChanged();
    }
    // Stops the groups above from applying here and below.
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void setIgnoreParentGroups(bool ignore) {
        if (ignore == m_ignoreParentGroups) return;
        m_ignoreParentGroups = ignore;
        ui::markStructureChanged();
    }

    // What the groups from `object` up to its canvas (or an ignoring group) allow together:
    // alpha multiplied, interactable and blocking only when every group says so.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect effectOn(const GameObject* object);

protected:
    void onEnable() override { ui::markStructureChanged(); }
    void onDisable() override { ui::markStructureChanged(); }

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace engine
