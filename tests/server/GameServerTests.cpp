// The game server: the protocol registry against the table of ids and save flags, the texts
// and boxes of error codes, the shop offer's buttons, and the way to the currency shop.
#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"

#include "engine/core/GameObject.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include "tests/data/TableRegistryTest.h"

#include "foundation/TypeName.h"

#include <gtest/gtest.h>

#include <any>
#include <typeinfo>
#include <set>

namespace server_tests {
namespace {

// Records what the server asks of the UI.
class RecordingUi : public ServerUi {
public:
    // Not owned. It points at the fixture's list, where each request becomes one line of text; the
    // tests compare the whole list, so order and number of calls count.
    std::vector<std::string>* calls;
    // These three flags are what the UI claims about itself; a test sets them to put the player
    // somewhere.
    bool shopOpen = false;
    bool shopOnTop = false;
    bool raceScene = false;
    // The callbacks of the last box opened, kept so that a test can press a button by calling one.
    // An empty one means that the server gave that button nothing to do.
    std::function<void()> ok;
    std::function<void()> cancel;
    std::function<void()> center;

    explicit RecordingUi(std::vector<std::string>* out) : calls(out) {}

    void openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> okCallback,
                            std::function<void()> cancelCallback) override {
        calls->push_back("okCancel " + title + " | " + body);
        ok = std::move(okCallback);
        cancel = std::move(cancelCallback);
    }
    void openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> centerCallback) override {
        calls->push_back("center " + title + " | " + body);
        center = std::move(centerCallback);
    }
    bool isOpenWindow(std::string_view name) const override { return shopOpen && name == "UIShopWindow"; }
    // A window can only be on top if it is open, so shopOnTop alone is not enough.
    bool isCurrentWindow(std::string_view name) const override { return shopOpen && shopOnTop && name == "UIShopWindow"; }
    void closeUntilTargetWindow(std::string_view name) override { calls->push_back("closeUntil " + std::string(name)); }
    void closeAllWindow() override { calls->push_back("closeAll"); }
    void selectShopTab(eShopCategory tab, bool isFirst) override {
        calls->push_back("tab " + std::to_string(static_cast<int>(tab)) + (isFirst ? " first" : " not first"));
    }
    bool isRaceScene() const override { return raceScene; }
    void loadLobby(eLobbyState state, KorvaneHelper::Args args) override { calls->push_back("loadLobby " + describe(state, args)); }
    void setLobbyState(eLobbyState state, KorvaneHelper::Args args) override { calls->push_back("lobbyState " + describe(state, args)); }

    // Writes the state as a number and then the arguments in order: state 5 with shop category 3
    // reads "5 tab 3".
    static std::string describe(eLobbyState state, const KorvaneHelper::Args& args) {
        std::string text = std::to_string(static_cast<int32_t>(state));
        for (const std::any& a : args) {
            // The pointer form of any_cast gives null for another type instead of throwing, so an
            // unexpected argument shows as " ?" and fails the comparison.
            const auto* tab = std::any_cast<eShopCategory>(&a);
            text += tab ? " tab " + std::to_string(static_cast<int>(*tab)) : " ?";
        }
        return text;
    }
};

// Builds one tab-separated row: the id, the code and the same text in 17 columns, so the tests get
// that text whichever of these columns is read.
std::string stringRow(int id, const std::string& code, const std::string& text) {
    std::string row = std::to_string(id) + "\t" + code;
    for (int i = 0; i < 17; ++i) row += "\t" + text;
    return row + "\n";
}

class GameServerTest : public data_tests::TableRegistryTest {
protected:
    void SetUp() override {
        TableRegistryTest::SetUp();
        // Replaces the shared preference store with one in memory before the server is made, so
        // the tests do not touch stored settings. TearDown() undoes it.
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
        // Only the texts that the tests look for are loaded. The "{0}" in the error row is where
        // the code number goes.
        loadRegistry({{"StringTable", stringRow(1, "common_not_enough_gold", "Gold short") +
                                          stringRow(2, "common_not_enough_cash", "Cash short") +
                                          stringRow(3, "common_not_enough_token", "Token short") +
                                          stringRow(4, "system_league_point_lack", "Points short") +
                                          stringRow(5, "system_cant_anymore_upgrade", "Maxed") +
                                          stringRow(6, "system_protocol_error_occur", "Error {0}") +
                                          stringRow(7, "common_alarm", "Alarm") + stringRow(8, "common_move_to_buy", "Buy?") +
                                          stringRow(9, "system_error", "Oops")}});
        // Created inactive and switched on only when the component is in place; initialize()
        // follows after that.
        engine::GameObject* go = engine::GameObject::create("GameServer", false);
        server = go->addComponent<GameServer>();
        go->setActive(true);
        server->initialize({});
        auto owned = std::make_unique<RecordingUi>(&calls);
        // Keeps a plain pointer before ownership moves to the server, so the tests can still set
        // flags and press buttons. It is good only as long as the server keeps this UI.
        ui = owned.get();
        server->setUi(std::move(owned));
    }
    void TearDown() override {
        // Takes the in-memory store away again before the base class cleans up, the reverse of
        // SetUp().
        engine::PreferenceStore::resetShared();
        TableRegistryTest::TearDown();
    }

    GameServer* server = nullptr;
    RecordingUi* ui = nullptr;
    std::vector<std::string> calls;
};

TEST_F(GameServerTest, RegistersEveryIdOnceWithItsSaveFlag) {
    // The ids that save, from the protocol table.
    const std::set<int32_t> saving{0,  2,  3,  4,  7,  9,  11, 12, 21, 22, 23, 26, 29, 30, 33, 34, 35, 39, 41, 42,
                                   43, 44, 45, 46, 47, 51, 52, 53, 57, 60, 65, 66};
    std::set<KorvaneHelper::LocalProtocol*> handlers;
    // The ids run from 0 to 66 without a gap; 67 and -1, just outside, must give null.
    for (int32_t id = 0; id < 67; ++id) {
        KorvaneHelper::LocalProtocol* p = server->findProtocol(id);
        // Stops the test on a missing handler, since the next line uses the pointer.
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->isSaveDB(), saving.contains(id)) << id;
        // A set of pointers, so a handler object shared by two ids would leave it smaller than 67.
        handlers.insert(p);
    }
    EXPECT_EQ(handlers.size(), 67u) << "one handler object per id";
    EXPECT_EQ(server->findProtocol(67), nullptr);
    EXPECT_EQ(server->findProtocol(-1), nullptr);
    EXPECT_FALSE(logged(engine::LogType::Error, "Duplicated protocol id 0"));
    EXPECT_EQ(GameServer::handlerName(GameServer::protocolTable()[64]), "ProtocolgetPlayRaceId");
    EXPECT_EQ(GameServer::handlerName(GameServer::protocolTable()[0]), "ProtocolLogin");
    // The position in the table equals the id, which the two name checks above rely on when they
    // index it with 64 and 0.
    for (size_t i = 0; i < GameServer::protocolTable().size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(GameServer::protocolTable()[i].id), i);
    }
}

// A request carrying only a protocol id.
struct ProbeRequest : KorvaneHelper::C2S {
    // The base request has no particular protocol, so setting the id by hand lets one type reach
    // any handler.
    explicit ProbeRequest(int32_t pid) { m_pid = pid; }
};

// The whole registry: each id's handler class and save flag (the race result, id 11, saves),
// and the seven stubs, which never answer.
TEST_F(GameServerTest, TheRegistryIsCompleteWithSevenStubs) {
    const std::set<int32_t> saving{0,  2,  3,  4,  7,  9,  11, 12, 21, 22, 23, 26, 29, 30, 33, 34, 35, 39, 41, 42,
                                   43, 44, 45, 46, 47, 51, 52, 53, 57, 60, 65, 66};
    // 41, 42 and 43 are also in the saving set: a stub keeps its save flag although it does
    // nothing.
    const std::set<int32_t> stubs{5, 6, 41, 42, 43, 59, 61};
    for (const GameServer::ProtocolEntry& entry : GameServer::protocolTable()) {
        const int32_t id = static_cast<int32_t>(entry.id);
        KorvaneHelper::LocalProtocol* p = server->findProtocol(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->isSaveDB(), saving.contains(id)) << id;
        // typeid on the object gives the class it was really made as, so a stub shows up as the
        // bare base class.
        const std::string className = KorvaneHelper::typeName(typeid(*p));
        if (stubs.contains(id)) {
            EXPECT_EQ(className, "KorvaneHelper::LocalProtocol") << id;
            EXPECT_EQ(entry.readRequest, nullptr) << id;
            int answers = 0;
            // Clears the log for each stub, so the error found below comes from this id and not
            // from the one before.
            clearLogs();
            // The callback only counts. Zero right after the call, with the error in the log,
            // shows that the request reached the handler and got no answer.
            server->request<KorvaneHelper::S2C>(std::make_shared<ProbeRequest>(id), [&](std::shared_ptr<KorvaneHelper::S2C>) { ++answers; });
            EXPECT_EQ(answers, 0) << id;
            EXPECT_TRUE(logged(engine::LogType::Error, "Need override process")) << id;
        } else {
            EXPECT_EQ(className, GameServer::handlerName(entry)) << id;
            EXPECT_NE(entry.readRequest, nullptr) << id;
        }
    }
}

TEST_F(GameServerTest, AStubHandlerAnswersNothing) {
    int calls = 0;
    // Goes through a real request type instead of the probe, so its own protocol id has to lead to
    // a stub.
    server->request<KorvaneHelper::S2C>(std::make_shared<C2S_GetCustomInfo>(), [&](std::shared_ptr<KorvaneHelper::S2C>) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logged(engine::LogType::Error, "Need override process"));
}

// The text of a code and the box it opens are kept apart because they can differ: code 8 reads
// "Error 8" as text, while its box says "Points short".
struct ErrorCase {
    int32_t code;
    std::string text;
    std::string box;
};

class ErrorBoxTest : public GameServerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorBoxTest, EachCodeShowsItsTextInItsBox) {
    const ErrorCase& c = GetParam();
    const std::string text = server->errorToText(c.code);
    EXPECT_EQ(text, c.text);
    server->openErrorMsgBox(c.code, {}, text);
    // The list must hold this one box and nothing else, so a second box or a window change would
    // fail.
    EXPECT_EQ(calls, std::vector<std::string>{c.box});
}

// Codes 5 and 6 offer the way to the shop, in a box with two buttons and the "Buy?" line added.
// The other codes get a box with one button and the title "Oops". Codes 25 and 777 have no text of
// their own and fall back to the row with the number in it.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorBoxTest,
    ::testing::Values(ErrorCase{5, "Gold short", "okCancel Alarm | Gold short\nBuy?"},
                      ErrorCase{6, "Cash short", "okCancel Alarm | Cash short\nBuy?"},
                      ErrorCase{7, "Token short", "center Oops | Token short"},
                      ErrorCase{8, "Error 8", "center Oops | Points short"},
                      ErrorCase{13, "Maxed", "center Oops | Maxed"},
                      ErrorCase{14, "Maxed", "center Oops | Maxed"},
                      ErrorCase{25, "Error 25", "center Oops | Error 25"},
                      ErrorCase{777, "Error 777", "center Oops | Error 777"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(GameServerTest, TheShopOffersOkOpensTheCurrencyShopAndCancelDoesNothing) {
    server->openErrorMsgBox(5, {}, "x");
    // Must hold before the button is pressed below, since calling an empty std::function throws.
    ASSERT_TRUE(ui->ok);
    EXPECT_FALSE(ui->cancel) << "Cancel does nothing";
    // Drops the line of the box itself, so that only what OK does is compared.
    calls.clear();
    ui->ok();
    EXPECT_EQ(calls, (std::vector<std::string>{"closeAll", "lobbyState 5 tab 3"}));
}

// Where the player is when the shop is asked for, and the UI calls expected, in order.
struct ShopWalkCase {
    bool shopOpen;
    bool onTop;
    bool race;
    std::vector<std::string> calls;
};

class ShopWalkTest : public GameServerTest, public ::testing::WithParamInterface<ShopWalkCase> {};

TEST_P(ShopWalkTest, TheCurrencyShopIsReachedFromWhereThePlayerIs) {
    const ShopWalkCase& c = GetParam();
    ui->shopOpen = c.shopOpen;
    ui->shopOnTop = c.onTop;
    ui->raceScene = c.race;
    server->openCurrencyShopWindow();
    EXPECT_EQ(calls, c.calls);
}

// An open shop comes first: it is brought to the top if needed and its tab chosen, whether in a
// race or not. With the shop closed, a race loads the lobby, while outside a race the windows are
// closed and the lobby changes state. Both ways carry state 5 and tab 3.
INSTANTIATE_TEST_SUITE_P(
    Places, ShopWalkTest,
    ::testing::Values(ShopWalkCase{true, true, false, {"tab 3 not first"}},
                      ShopWalkCase{true, false, false, {"closeUntil UIShopWindow", "tab 3 not first"}},
                      ShopWalkCase{true, false, true, {"closeUntil UIShopWindow", "tab 3 not first"}},
                      ShopWalkCase{false, false, true, {"loadLobby 5 tab 3"}},
                      ShopWalkCase{false, false, false, {"closeAll", "lobbyState 5 tab 3"}}),
    [](const ::testing::TestParamInfo<ShopWalkCase>& info) {
        // Builds names such as ShopOpenOnTopInLobby from the flags. They must differ between
        // cases, so two cases with the same flags could not stand side by side.
        const ShopWalkCase& c = info.param;
        return std::string(c.shopOpen ? "ShopOpen" : "ShopClosed") + (c.onTop ? "OnTop" : "") + (c.race ? "InRace" : "InLobby");
    });

TEST_F(GameServerTest, TheRestoreHookProtocolsAreTheBuyingRefreshOilAndDailyRefreshOnes) {
    // Gathers the ids that answer yes over the whole range, so an id wrongly hooked fails as
    // surely as one left out. All of the expected ids are also among those that save.
    std::set<int32_t> hooked;
    for (int32_t id = 0; id < 67; ++id) {
        if (GameServer::isIosRestoreProtocol(id)) hooked.insert(id);
    }
    EXPECT_EQ(hooked, (std::set<int32_t>{23, 29, 30, 33, 34, 35, 41, 42, 43, 53, 60}));
}

}  // namespace
}  // namespace server_tests
