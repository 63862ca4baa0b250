#pragma once
// The server's UI calls answered over the game UI facade: its boxes are the game box (1012),
// window queries and closing go by window name, the currency-shop walk switches the lobby or
// loads it, UI messages go on the facade's bus, the notices, the car-card queue and the race
// tip open through the facade, the currency displays are set by SetCurrencyItemMsg. Still logged
// only (their screens come later): the shop tab and the store page. A badge refresh goes to
// the game's badge registry (UIGameNotificationHelper) when there is one.
//
//   server->setUi(std::make_unique<GameServerUi>());
//   server->setShortcutUi(std::make_unique<GameShortcutUi>());

#include "server/ServerUi.h"
#include "server/ShortcutUi.h"

class GameServerUi : public ServerUi {
public:
    void openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> okCallback,
                            std::function<void()> cancelCallback) override;
    void openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> centerCallback) override;
    bool isOpenWindow(std::string_view windowName) const override;
    bool isCurrentWindow(std::string_view windowName) const override;
    void closeUntilTargetWindow(std::string_view windowName) override;
    void closeAllWindow() override;
    void selectShopTab(eShopCategory tab, bool isFirstSetTab) override;
    bool isRaceScene() const override;
    void loadLobby(eLobbyState lobbyState, KorvaneHelper::Args args) override;
    void setLobbyState(eLobbyState lobbyState, KorvaneHelper::Args args) override;

private:
    LoggingServerUi m_logging;
};

class GameShortcutUi : public ShortcutUi {
public:
    void postSetCurrencyItem(std::string_view valueId, std::shared_ptr<KorvaneHelper::LocalItem> item,
                             engine::GameObject* eventStartObject, bool isPlaySfx, bool isAnimation) override;
    void loadRaceScene(int32_t raceId) override;
    void sendMessage(eUIMessage message, std::any data1, std::any data2, std::any data3) override;
    void openItemSingleNotice(int32_t itemId, int64_t itemCount, float showTime) override;
    void openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                             std::shared_ptr<ItemDB::Items> localItems) override;
    void addCanBeAssembledCarBuffer(std::shared_ptr<KorvaneHelper::LocalItem> localItem, std::shared_ptr<LocalCar> localCar,
                                    std::shared_ptr<ItemDB::Items> localItems) override;
    void loadRaceTip(engine::GameObject* parent, int32_t resourceId) override;
    void refreshNotification(eNotification notification) override;
    bool isTutorialInactive() const override;
    void playSfx(eSfx sfx, bool isForce) override;
    void openMarket() override;

private:
    LoggingShortcutUi m_logging;
};
