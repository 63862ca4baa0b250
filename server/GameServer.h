#pragma once
// The game's on-device server: the nine player databases, the protocol registry (one table of
// id, save flag and handler), the error texts and boxes with the shortcut to the currency
// shop, and the hook after each saving answer. The boxes, windows and scene changes go
// through a ServerUi that the app sets.
//
//   GameServer::getInstance()->request<S2C_GetCar>(std::make_shared<C2S_GetCar>(uuid), onCar);

#include "server/LeagueRoom.h"
#include "server/ServerEnums.h"
#include "server/ServerUi.h"
#include "server/framework/LocalServer.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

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

    // The league room of the race flow; none by default, when the league reads give none.
    LeagueRoom* leagueRoom() const { return m_leagueRoom.get(); }
    void setLeagueRoom(std::shared_ptr<LeagueRoom> room) { m_leagueRoom = std::move(room); }

private:
    std::shared_ptr<LeagueRoom> m_leagueRoom;

private:
    std::unique_ptr<ServerUi> m_ui = std::make_unique<LoggingServerUi>();
};
