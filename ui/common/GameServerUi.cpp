/*
 * Carries the server's UI requests to whichever game singleton handles them: the UI facade, scene
 * helper, message helper, badge registry or sound helper. Each call looks its singleton up afresh,
 * so nothing is cached here and the objects may be created before those helpers exist. When the
 * helper is missing, window and scene queries answer false and most commands do nothing, while
 * message boxes and currency updates fall back to the logging implementation held as a member.
 */
#include "ui/common/GameServerUi.h"

#include "ui/common/badges/UIGameNotifications.h"
#include "foundation/SystemHelper.h"

#include "engine/platform/services/DeviceBridge.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/UIGameScene.h"
#include "ui/common/items/CurrencyValueBroadcaster.h"

#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameSceneHelper.h"
#include "game/GameSceneLoaders.h"

#include "foundation/Args.h"
#include "foundation/SoundHelper.h"

#include <utility>

// ---------------------------------------------------------------- ServerUi

void GameServerUi::openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> okCallback,
                                      std::function<void()> cancelCallback) {
    // The callbacks are moved in one branch only, so whichever implementation is chosen receives
    // them intact.
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openOkCancelMsgBox(title, body, std::move(okCallback), std::move(cancelCallback));
    else m_logging.openOkCancelMsgBox(title, body, std::move(okCallback), std::move(cancelCallback));
}

void GameServerUi::openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> centerCallback) {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openCenterMsgBox(title, body, std::move(centerCallback));
    else m_logging.openCenterMsgBox(title, body, std::move(centerCallback));
}

// Without a facade no window counts as open, so the server can ask this before the UI exists.
bool GameServerUi::isOpenWindow(std::string_view windowName) const {
    const GameUIHelper* ui = GameUIHelper::getInstance();
    return ui && ui->isOpenWindow(windowName);
}

bool GameServerUi::isCurrentWindow(std::string_view windowName) const {
    const GameUIHelper* ui = GameUIHelper::getInstance();
    return ui && ui->isCurrentWindow(windowName);
}

void GameServerUi::closeUntilTargetWindow(std::string_view windowName) {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->closeUntilTargetWindow(windowName);
}

void GameServerUi::closeAllWindow() {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->closeAllWindow();
}

void GameServerUi::selectShopTab(eShopCategory tab, bool isFirstSetTab) { m_logging.selectShopTab(tab, isFirstSetTab); }

bool GameServerUi::isRaceScene() const {
    const GameSceneHelper* scenes = GameSceneHelper::getInstance();
    return scenes && scenes->isCurrentScene(GameSceneName::Race);
}

void GameServerUi::loadLobby(eLobbyState lobbyState, KorvaneHelper::Args args) {
    // The state travels as a plain int32_t next to the args, which InGameSceneLoader receives.
    // Without a scene helper the request is dropped, args included.
    if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) {
        scenes->asyncLoad<InGameSceneLoader>(eScene::Lobby, false, static_cast<int32_t>(lobbyState), std::move(args));
    }
}

void GameServerUi::setLobbyState(eLobbyState lobbyState, KorvaneHelper::Args args) {
    // Unlike loadLobby this loads no scene: it hands the state and args to the message helper as a
    // SetLobbyStateMsg, which the helper then owns.
    if (GameMsgHelper* messages = GameMsgHelper::getInstance()) messages->add(std::make_unique<SetLobbyStateMsg>(lobbyState, std::move(args)), 0.0f);
}

// ---------------------------------------------------------------- ShortcutUi

void GameShortcutUi::postSetCurrencyItem(std::string_view valueId, std::shared_ptr<KorvaneHelper::LocalItem> item,
                                         engine::GameObject* eventStartObject, bool isPlaySfx, bool isAnimation) {
    // The helper is tested before anything is moved, so the logging path still gets the item.
    GameMsgHelper* messages = GameMsgHelper::getInstance();
    if (!messages) {
        m_logging.postSetCurrencyItem(valueId, std::move(item), eventStartObject, isPlaySfx, isAnimation);
        return;
    }
    // Only this path converts the text id with toCurrencyValueId; the logging path receives the id
    // as the server gave it.
    messages->add(std::make_unique<SetCurrencyItemMsg>(toCurrencyValueId(valueId), std::move(item), eventStartObject, isPlaySfx, isAnimation),
                  0.0f);
}

void GameShortcutUi::loadRaceScene(int32_t raceId) {
    if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) scenes->loadRaceScene(raceId);
}

void GameShortcutUi::sendMessage(eUIMessage message, std::any data1, std::any data2, std::any data3) {
    GameUIHelper* ui = GameUIHelper::getInstance();
    if (!ui) return;
    // The data items up to the last one given; an empty one before it stays in its place.
    KorvaneHelper::Args datas{std::move(data1), std::move(data2), std::move(data3)};
    while (!datas.empty() && !datas.back().has_value()) datas.pop_back();
    // With nothing given the overload without data is used. For an empty data1, 5 as data2 and an
    // empty data3, the list is cut to two items and 5 stays at index 1, where a receiver reading
    // by position expects it.
    if (datas.empty()) ui->sendMessage(static_cast<int32_t>(message));
    else ui->sendMessage(static_cast<int32_t>(message), datas);
}

void GameShortcutUi::openItemSingleNotice(int32_t itemId, int64_t itemCount, float showTime) {
    // The panel the facade returns is dropped, so the server is not told whether a notice was
    // shown. The multi notice and the race tip below work the same way.
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openItemSingleNotice(itemId, itemCount, showTime);
}

void GameShortcutUi::openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                                         std::shared_ptr<ItemDB::Items> localItems) {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openItemMultiNotice(shopId, std::move(localAddItemActor), std::move(localItems));
}

void GameShortcutUi::addCanBeAssembledCarBuffer(std::shared_ptr<KorvaneHelper::LocalItem> localItem, std::shared_ptr<LocalCar> localCar,
                                                std::shared_ptr<ItemDB::Items> localItems) {
    // The facade decides whether the card qualifies; an item that fails its check is ignored, so
    // the server may pass one without testing it first.
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->addCanBeAssembledCarBuffer(std::move(localItem), std::move(localCar), std::move(localItems));
}

void GameShortcutUi::loadRaceTip(engine::GameObject* parent, int32_t resourceId) {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->loadRaceTip(parent, resourceId);
}

void GameShortcutUi::refreshNotification(eNotification notification) {
    // Logged before the lookup, so the request leaves a trace even when there is no badge
    // registry.
    m_logging.refreshNotification(notification);
    if (UIGameNotificationHelper* badges = UIGameNotificationHelper::getInstance()) badges->refresh(notification, {});
}

bool GameShortcutUi::isTutorialInactive() const { return ITutorialHelper::isInactive(); }

void GameShortcutUi::playSfx(eSfx sfx, bool isForce) {
    // The enum value itself is the id the sound helper plays, so renumbering eSfx would change
    // which sound is heard.
    if (auto* sound = KorvaneHelper::SoundHelper::getInstance<KorvaneHelper::SoundHelper>()) sound->playSingle(static_cast<int32_t>(sfx), isForce);
}

void GameShortcutUi::openMarket() { KorvaneHelper::SystemHelper::openMarket(engine::DeviceBridge::instance().packageName()); }
