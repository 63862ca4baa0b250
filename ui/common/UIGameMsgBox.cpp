/*
 * Adds the more-games button's behaviour to the kit's message box, hiding the button at each
 * initialize and binding its click once.
 */
#include "ui/common/UIGameMsgBox.h"

#include "ui/common/GameUIHelper.h"

#include "engine/ui/Button.h"

void UIGameMsgBox::initialize(KorvaneHelper::UIWidgetData& data) {
    UIMsgBox::initialize(data);
    engine::GameObject* moreGames = m_moreGames.get();
    if (!moreGames) return;
    moreGames->setActive(false);
    // The button outlives a single initialize, so without this flag a second one would add another
    // click handler.
    if (m_isMoreGamesBound) return;
    m_isMoreGamesBound = true;
    if (auto* button = moreGames->getComponent<engine::Button>()) button->addOnClick([this] { onMoreGames(); });
}

void UIGameMsgBox::setActiveMoreGames() {
    if (engine::GameObject* moreGames = m_moreGames.get()) moreGames->setActive(true);
}

void UIGameMsgBox::onMoreGames() {
    // One answer per box, as its other buttons give.
    if (isClosing()) return;
    onClose();
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openMoreGamesWindow(true);
}
