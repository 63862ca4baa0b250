#pragma once
// The game's message box (resource 1012): the kit's box with a button to the more-games window,
// hidden unless setActiveMoreGames shows it. Pressing it closes the box and opens the
// more-games window as the quit form.

#include "ui/kit/UIMsgBox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class UIGameMsgBox : public KorvaneHelper::UIMsgBox {
public:
    engine::Ref<engine::GameObject> m_moreGames;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    void setActiveMoreGames();
    void onMoreGames();

private:
    bool m_isMoreGamesBound = false;
};
