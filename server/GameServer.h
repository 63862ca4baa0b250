#pragma once
// The game's on-device server: the nine player databases, the protocol registry (one table of
// id, save flag and handler), the error texts and boxes with the shortcut to the currency
// shop, and the hook after each saving answer. The boxes, windows and scene changes go
// through a ServerUi that the app sets.
//
//   GameServer::getInstance()->request<S2C_GetCar>(std::make_shared<C2S_GetCar>(uuid), onCar);

#include "server/PlayerDatabases.h"
#include "server/ServerAnalytics.h"
#include "server/LeagueRoom.h"
#include "server/ServerEnums.h"
#include "server/ServerUi.h"
#include "server/ShortcutUi.h"
#include "server/framework/LocalServer.h"

#include "data/CarEnums.h"

#include "game/eItemStatus.h"

#include "foundation/LevelExp.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}
struct S2C_BuyShopItem;
struct S2C_GetCurrency;
struct S2C_LevelUpCar;

// The result of the assembly check of a car card (the car-assemble window's kind).
struct UICarAssembleLevelUpWindowData {
    enum class eType : int32_t { None = 0, Assemble = 1, LevelUp = 2 };
};

class GameServer : public KorvaneHelper::LocalServer {
public:
    // One row of the protocol registry. `readRequest` reads a request of the protocol from its
    // JSON (the server tool's "send"); none while the protocol's handler has not landed.
    struct ProtocolEntry {
        eProtocol id;
        bool isSaveDB;
        std::string_view name;  // the eProtocol value's name
        std::shared_ptr<KorvaneHelper::LocalProtocol> (*makeHandler)();
        std::shared_ptr<KorvaneHelper::C2S> (*readRequest)(const KorvaneHelper::Json& request);
    };
    static const std::array<ProtocolEntry, kProtocolCount>& protocolTable();
    // The handler class's name: "Protocol" and the value's name ("ProtocolgetPlayRaceId" for 64).
    static std::string handlerName(const ProtocolEntry& entry);
    // Whether the hook after a saving answer restores data for this id (the buying, shop-refresh,
    // oil and daily-race-refresh protocols).
    static bool isIosRestoreProtocol(int32_t pid);

    // The registered server as a GameServer, or nullptr.
    static GameServer* getInstance() { return KorvaneHelper::LocalServer::getInstance<GameServer>(); }

    void initDBs() override;
    void initProtocols() override;
    std::string errorToText(int32_t error) override;
    void openErrorMsgBox(int32_t error, const KorvaneHelper::Args& errorArgs, const std::string& errorText) override;
    void saveIosRestoreDatas(int32_t pid) override;

    // The currency tab of the shop: in the open shop window, or by loading the lobby's shop
    // state (from the race scene) or switching to it.
    void openCurrencyShopWindow();

    ServerUi& ui() { return *m_ui; }
    void setUi(std::unique_ptr<ServerUi> ui);

    // ---- request shortcuts (GameServerRequests.cpp) ----
    // Each sends one request (or one batch) and turns a successful answer into its callback or
    // presentation; an error answer has shown the server's box and calls nothing back (the
    // race tip calls back false). A required callback that is empty is logged as an assertion
    // and never called; the request still goes.
    ShortcutUi& shortcutUi() { return *m_shortcutUi; }
    void setShortcutUi(std::unique_ptr<ShortcutUi> shortcutUi);
    ServerAnalytics& analytics() { return *m_analytics; }
    void setAnalytics(std::unique_ptr<ServerAnalytics> analytics);

    void requestGetCar(const std::string& carUuid, int32_t itemId, std::function<void(std::shared_ptr<LocalCar>)> callback);
    void requestGetItemCount(int32_t itemId, std::function<void(int64_t)> callback);
    void requestGetAllItems(std::function<void(std::shared_ptr<ItemDB::Items>, std::shared_ptr<CarDB::Cars>)> callback);
    void requestLevelUpCar(const std::string& carUuid, std::function<void(std::shared_ptr<S2C_LevelUpCar>)> callback);
    // The callback may be empty.
    void requestGetUserInfo(std::function<void(std::shared_ptr<KorvaneHelper::LevelExp>)> callback);
    // An empty uuid sends nothing and calls back 0 at once.
    void requestGetCoolTime(const std::string& coolTimeUuid, std::function<void(int64_t)> callback);
    void requestGetPartsItemStatus(int32_t itemId, std::function<void(eItemStatus)> callback);
    void requestIsEnableUpgradeCar(const std::string& carUuid, std::function<void(bool, eParts)> callback);
    // The purchase presentation, then the callback (may be empty).
    void requestBuyShopItem(int32_t shopId, int32_t buyCount, bool isFree, bool isCardPack, engine::GameObject* currencyIcon,
                            int32_t shopItemIndex, std::function<void(std::shared_ptr<S2C_BuyShopItem>)> callback);
    void requestGetCurrentCar(std::function<void(std::shared_ptr<LocalCar>)> callback);
    void requestSetCurrentCar(const std::string& carUuid);
    // The callback may be empty.
    void requestGetCurrency(std::function<void(std::shared_ptr<S2C_GetCurrency>)> callback);
    // A batch of GetCar (by the card) and GetItems; calls back the card's kind of use and the
    // owned car's uuid (empty without a car) once both succeeded.
    void requestCanBeAssembledCarBufferInfo(int32_t itemId,
                                            std::function<void(UICarAssembleLevelUpWindowData::eType, std::string)> callback);
    void requestClickPackageOnceItem(int32_t shopId);
    void requestEnterRace(int32_t raceId, int32_t carId);
    // False at once while the tutorial overlay shows; otherwise whether the campaign races
    // played have not passed the race setting's tip count.
    void isShowRaceTip(std::function<void(bool)> callback);
    void loadRaceTip(engine::GameObject* parent, int32_t resourceId);
    // The store-review prompt when the server says it is due.
    void checkReviewPopup();
    // What a successful BuyShopItem answer shows, in order: the spent currency, the grants,
    // the upgrade flags and mission badges, the assembly buffer and shop prices, analytics.
    void presentBuyShopItem(const S2C_BuyShopItem& answer, int32_t shopId, int32_t buyCount, bool isCardPack,
                            engine::GameObject* currencyIcon, int32_t shopItemIndex);

    // The league room of the race flow; none by default, when the league reads give none.
    LeagueRoom* leagueRoom() const { return m_leagueRoom.get(); }
    void setLeagueRoom(std::shared_ptr<LeagueRoom> room) { m_leagueRoom = std::move(room); }

private:
    std::shared_ptr<LeagueRoom> m_leagueRoom;
    std::unique_ptr<ServerUi> m_ui = std::make_unique<LoggingServerUi>();
    std::unique_ptr<ShortcutUi> m_shortcutUi = std::make_unique<LoggingShortcutUi>();
    std::unique_ptr<ServerAnalytics> m_analytics = std::make_unique<LoggingServerAnalytics>();
};
