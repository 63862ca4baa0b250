#pragma once
// The game's window and panel bases and their records. A game window or panel is named by its
// resource id (GameUIHelper fills the name and the template path from it) and plays its opening
// sound once the kit has opened it: a window OpenPopup 104, a panel OpenToast 103, none for 0.
//
// The race shows windows while game time stands still, so their motions run on real time unless
// the template sets m_isUnscaledMotion to false.

#include "game/SoundIds.h"

#include "ui/kit/UIPanel.h"
#include "ui/kit/UIWindow.h"

#include <cstdint>

struct UIGameWindowData : KorvaneHelper::UIWindowData {
    int32_t resourceId = 0;  // an eResource id
};

struct UIGamePanelData : KorvaneHelper::UIPanelData {
    int32_t resourceId = 0;  // an eResource id
};

// Plays `sfx` on the single-effect channel; nothing for None or without a sound service.
void playGameUISfx(eSfx sfx);

class UIGameWindow : public KorvaneHelper::UIWindow {
public:
    eSfx m_openSfxId = eSfx::OpenPopup;
    bool m_isUnscaledMotion = true;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    // The kit's open, then the opening sound.
    void open() override;
    void playOpenSfx() { playGameUISfx(m_openSfxId); }
};

class UIGamePanel : public KorvaneHelper::UIPanel {
public:
    eSfx m_openSfxId = eSfx::OpenToast;
    bool m_isUnscaledMotion = true;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    void open() override;
    void playOpenSfx() { playGameUISfx(m_openSfxId); }
};
