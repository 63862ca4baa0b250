/*
 * Sets up the on-device server and decides how its errors reach the player. The kProtocols table
 * drives the setup: initProtocols registers a handler for each row, and the same rows supply
 * handler names and JSON readers. initDBs registers the databases under the names from dbName,
 * which GameProtocol::getDB uses to find them again. An error code becomes text in errorToText and
 * a box in openErrorMsgBox, which for gold or cash can lead on to openCurrencyShopWindow.
 * Everything visible goes through m_ui, which is never null.
 */
#include "server/GameServer.h"

#include "server/PlayerDatabases.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/ShopProtocols.h"
#include "server/protocols/MissionProtocols.h"
#include "server/protocols/RaceProtocols.h"
#include "server/protocols/RaceQueryProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "data/StringHelper.h"
#include "data/eResource.h"

#include "foundation/SystemHelper.h"

#include <algorithm>
#include <optional>

using KorvaneHelper::C2S;
using KorvaneHelper::Json;
using KorvaneHelper::LocalProtocol;

namespace {

// A handler that has not landed yet: the base process, which logs and does not answer.
std::shared_ptr<LocalProtocol> stubHandler() { return std::make_shared<LocalProtocol>(); }

// Gives every handler class a plain function of the same signature, so that its address fits the
// table's makeHandler pointer.
template <class H>
std::shared_ptr<LocalProtocol> makeHandler() {
    return std::make_shared<H>();
}

// A request of type R from its JSON (the protocol id is the record's own, whatever the JSON says).
template <class R>
std::shared_ptr<C2S> readRequest(const Json& request) {
    // Works on a copy because the caller's JSON is const. Only an object has a key to erase; any
    // other value goes to fromNode unchanged, and a failed read becomes a null request.
    Json fields = request;
    if (fields.is_object()) fields.erase("m_pid");
    std::optional<R> read = KorvaneHelper::JsonHelper::fromNode<R>(fields);
    if (!read) return nullptr;
    return std::make_shared<R>(std::move(*read));
}

// Rows made this way have a null readRequest, so whoever reads the table must test the pointer
// before calling it.
#define KART_PROTOCOL(Name, saves) \
    GameServer::ProtocolEntry { eProtocol::Name, saves, #Name, &stubHandler, nullptr }
// Builds the whole row from one name: Login needs eProtocol::Login, a class ProtocolLogin and a
// record C2S_Login. A handler whose types do not follow this pattern will not compile here.
#define KART_HANDLER(Name, saves) \
    GameServer::ProtocolEntry { eProtocol::Name, saves, #Name, &makeHandler<Protocol##Name>, &readRequest<C2S_##Name> }

// The second argument tells the server whether the request saves the databases. The number of rows
// must equal kProtocolCount: a surplus row does not compile, but a lacking one would leave a row
// with a null makeHandler, which initProtocols would call.
const std::array<GameServer::ProtocolEntry, kProtocolCount> kProtocols{{
    KART_HANDLER(Login, true),
    KART_HANDLER(GetCurrentCar, false),
    KART_HANDLER(SetCurrentCar, true),
    KART_HANDLER(UpgradeParts, true),
    KART_HANDLER(EquipSpecialParts, true),
    KART_PROTOCOL(GetCustomInfo, false),
    KART_PROTOCOL(GetPartsInfo, false),
    KART_HANDLER(EnterRace, true),
    KART_HANDLER(StartRace, false),
    KART_HANDLER(FinishRace, true),
    KART_HANDLER(FinishCar, false),
    KART_HANDLER(GetRaceResult, true),
    KART_HANDLER(ReceiveRaceResultReward, true),
    KART_HANDLER(GetCampaign, false),
    KART_HANDLER(GetCars, false),
    KART_HANDLER(GetCar, false),
    KART_HANDLER(GetUserInfo, false),
    KART_HANDLER(GetCurrency, false),
    KART_HANDLER(GetItemCount, false),
    KART_HANDLER(GetItems, false),
    KART_HANDLER(GetAllItems, false),
    KART_HANDLER(LevelUpCar, true),
    KART_HANDLER(ApplyCustom, true),
    KART_HANDLER(BuyCustom, true),
    KART_HANDLER(GetParts, false),
    KART_HANDLER(GetRaceRanking, false),
    KART_HANDLER(ReceiveRaceMissionReward, true),
    KART_HANDLER(GetShopItem, false),
    KART_HANDLER(GetShopItems, false),
    KART_HANDLER(BuyShopItem, true),
    KART_HANDLER(BuyShopUpgradeItem, true),
    KART_HANDLER(GetCoolTime, false),
    KART_HANDLER(GetShopCategory, false),
    KART_HANDLER(RefreshShopCategory, true),
    KART_HANDLER(ResetShopItem, true),
    KART_HANDLER(ClickPackageOnceItem, true),
    KART_HANDLER(GetPartsItemStatus, false),
    KART_HANDLER(IsEnableUpgradeCar, false),
    KART_HANDLER(IsEnableLevelUpCar, false),
    KART_HANDLER(AssembleCar, true),
    KART_HANDLER(GetLocalRace, false),
    KART_PROTOCOL(ReduceOilCoolTime, true),
    KART_PROTOCOL(SetOilChargeCoolTime, true),
    KART_PROTOCOL(CheckOilChargeCoolTime, true),
    KART_HANDLER(ReceiveDailyMissionReward, true),
    KART_HANDLER(ReceiveDailyMissionLastReward, true),
    KART_HANDLER(ReceiveAchievementMissionReward, true),
    KART_HANDLER(ReceiveAllAchievementMissionReward, true),
    KART_HANDLER(GetDailyMissions, false),
    KART_HANDLER(GetAchievementMissions, false),
    KART_HANDLER(TutorialStartRace, false),
    KART_HANDLER(TutorialFinishRace, true),
    KART_HANDLER(GetDailyRaceInfo, true),
    KART_HANDLER(RefreshDailyRaceReward, true),
    KART_HANDLER(IsDailyRaceClear, false),
    KART_HANDLER(GetEntranceCars, false),
    KART_HANDLER(IsHaveCanEntranceCar, false),
    KART_HANDLER(SetDailyRaceSelectRaceId, true),
    KART_HANDLER(IsAllClearRaceMission, false),
    KART_PROTOCOL(GetFreeOilChargeCount, false),
    KART_HANDLER(BuyLeagueItem, true),
    KART_PROTOCOL(IsOilCoolTime, false),
    KART_HANDLER(CreateMultiEnemyCars, false),
    KART_HANDLER(GetRacePlayCount, false),
    KART_HANDLER(GetPlayRaceId, false),
    KART_HANDLER(IsShowReviewPopup, true),
    KART_HANDLER(SetOpenedReviewPopup, true),
}};

#undef KART_PROTOCOL
#undef KART_HANDLER

// Keep the size in step with the list. With too few ids the rest would be filled with the value 0,
// and isIosRestoreProtocol would then accept protocol 0 as well.
constexpr std::array<eProtocol, 11> kIosRestoreProtocols{
    eProtocol::BuyCustom,          eProtocol::BuyShopItem,          eProtocol::BuyShopUpgradeItem,
    eProtocol::RefreshShopCategory, eProtocol::ResetShopItem,       eProtocol::ClickPackageOnceItem,
    eProtocol::ReduceOilCoolTime,  eProtocol::SetOilChargeCoolTime, eProtocol::CheckOilChargeCoolTime,
    eProtocol::RefreshDailyRaceReward, eProtocol::BuyLeagueItem,
};

}  // namespace

// These names are the keys that initDBs registers and getDB looks up, so both sides must take them
// from here. The views point at string literals and stay valid; a value outside the enum gives an
// empty view.
std::string_view dbName(eDB db) {
    switch (db) {
        case eDB::User: return "User";
        case eDB::Car: return "Car";
        case eDB::Campaign: return "Campaign";
        case eDB::Item: return "Item";
        case eDB::Race: return "Race";
        case eDB::Shop: return "Shop";
        case eDB::CoolTime: return "CoolTime";
        case eDB::Mission: return "Mission";
        case eDB::DailyRace: return "DailyRace";
    }
    return {};
}

const std::array<GameServer::ProtocolEntry, kProtocolCount>& GameServer::protocolTable() { return kProtocols; }

// Prefixes the value's name, so Login gives ProtocolLogin. The one exception is spelled with a
// small g, which only affects this text and not the class that the table creates.
std::string GameServer::handlerName(const ProtocolEntry& entry) {
    if (entry.id == eProtocol::GetPlayRaceId) return "ProtocolgetPlayRaceId";
    return "Protocol" + std::string(entry.name);
}

// Compares as integers, so an id that matches no protocol simply gives false.
bool GameServer::isIosRestoreProtocol(int32_t pid) {
    return std::any_of(kIosRestoreProtocols.begin(), kIosRestoreProtocols.end(),
                       [pid](eProtocol id) { return static_cast<int32_t>(id) == pid; });
}

// The base class sets up first. The type given to each addDB must be the one that callers later
// pass to getDB with the same name, since a database of another type is not handed out.
void GameServer::initDBs() {
    LocalServer::initDBs();
    addDB<UserDB>(std::string(dbName(eDB::User)));
    addDB<CarDB>(std::string(dbName(eDB::Car)));
    addDB<CampaignDB>(std::string(dbName(eDB::Campaign)));
    addDB<ItemDB>(std::string(dbName(eDB::Item)));
    addDB<RaceDB>(std::string(dbName(eDB::Race)));
    addDB<ShopDB>(std::string(dbName(eDB::Shop)));
    addDB<CoolTimeDB>(std::string(dbName(eDB::CoolTime)));
    addDB<MissionDB>(std::string(dbName(eDB::Mission)));
    addDB<DailyRaceDB>(std::string(dbName(eDB::DailyRace)));
}

void GameServer::initProtocols() {
    LocalServer::initProtocols();
    // Rows without a real handler are registered too, with the base process, so their ids are
    // known to the server. Each row gets its own handler object, created once here.
    for (const ProtocolEntry& entry : kProtocols) addProtocol(static_cast<int32_t>(entry.id), entry.isSaveDB, entry.makeHandler());
}

// Only some codes have a text of their own; the others share a general one that includes the
// number. NotEnoughPoint falls into that group here and gets its wording in openErrorMsgBox.
std::string GameServer::errorToText(int32_t error) {
    switch (static_cast<eProtocolError>(error)) {
        case eProtocolError::NotEnoughGold: return StringHelper::get("common_not_enough_gold");
        case eProtocolError::NotEnoughCash: return StringHelper::get("common_not_enough_cash");
        case eProtocolError::NotEnoughToken: return StringHelper::get("common_not_enough_token");
        case eProtocolError::CantAnymoreEquipSpecialParts:
        case eProtocolError::CantAnymoreUpgradeParts: return StringHelper::get("system_cant_anymore_upgrade");
        default: return StringHelper::get("system_protocol_error_occur", error);
    }
}

void GameServer::openErrorMsgBox(int32_t error, const KorvaneHelper::Args&, const std::string& errorText) {
    const auto code = static_cast<eProtocolError>(error);
    // Gold and cash are the shortages that offer a way to the shop; a lack of tokens gets the
    // plain box below.
    if (code == eProtocolError::NotEnoughGold || code == eProtocolError::NotEnoughCash) {
        m_ui->openOkCancelMsgBox(
            StringHelper::get("common_alarm"), errorText + "\n" + StringHelper::get("common_move_to_buy"),
            [] {
                // The button may be pressed long after this call, so the server is looked up again
                // at that moment, and nothing happens if none is registered.
                if (GameServer* server = GameServer::getInstance()) server->openCurrencyShopWindow();
            },
            nullptr);
        return;
    }
    // League points replace the general text that errorToText produced for this code.
    const std::string body = code == eProtocolError::NotEnoughPoint ? StringHelper::get("system_league_point_lack") : errorText;
    m_ui->openCenterMsgBox(StringHelper::get("system_error"), body, nullptr);
}

void GameServer::saveIosRestoreDatas(int32_t pid) {
    // After a purchase or a refresh the game would also store its data for a restore on the
    // device's own account; this build has no such store, so the hook has nothing to do.
    (void)pid;
}

// Three situations are tried in order: the shop is already open, the race scene is showing, or the
// player is elsewhere in the lobby.
void GameServer::openCurrencyShopWindow() {
    const std::string shopWindow = KorvaneHelper::SystemHelper::getEnumName(eResource::UIShopWindow);
    if (m_ui->isOpenWindow(shopWindow)) {
        // Other windows are closed down to the shop first, so that the selected tab is the one in
        // front.
        if (!m_ui->isCurrentWindow(shopWindow)) m_ui->closeUntilTargetWindow(shopWindow);
        m_ui->selectShopTab(eShopCategory::Currency, false);
        return;
    }
    // The lobby has to be loaded from a race, so the shop state and its tab travel along as
    // arguments.
    if (m_ui->isRaceScene()) {
        m_ui->loadLobby(eLobbyState::Shop, KorvaneHelper::Args{eShopCategory::Currency});
        return;
    }
    m_ui->closeAllWindow();
    m_ui->setLobbyState(eLobbyState::Shop, KorvaneHelper::Args{eShopCategory::Currency});
}

// A null is ignored, which keeps m_ui usable without tests in the code above. Replacing it
// destroys the old object, so a reference taken earlier from ui() must not be kept.
void GameServer::setUi(std::unique_ptr<ServerUi> ui) {
    if (ui) m_ui = std::move(ui);
}
