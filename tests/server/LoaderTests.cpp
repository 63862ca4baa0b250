// Loading the databases: the first start, values from an older build, damaged values (all
// set aside raw, all nine fresh, reported), and a stored name that is not its key.
#include "server/GameServer.h"
#include "server/PlayerDatabases.h"

#include "foundation/AES.h"

#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>

namespace server_tests {
namespace {

using KorvaneHelper::AES;
using KorvaneHelper::Crypto;
using KorvaneHelper::JsonHelper;

// Order is part of the expectation: the list is compared whole with dbNames() and with the created
// list of the load report, so moving an entry fails the first-start test just as a missing one
// does.
const std::vector<std::string> kNine{"User", "Car", "Campaign", "Item", "Race", "Shop", "CoolTime", "Mission", "DailyRace"};

// An empty pair means the store holds clear text, which is returned as it is. The flag true is the
// same one DamagedTest passes to Encode when it prepares enciphered values.
std::string plainOf(const std::string& stored, const Crypto& crypto) {
    return crypto.isEmpty() ? stored : AES::Decode(stored, crypto, true);
}

// A freshly made database as stored: a JSON object opening with the base fields, not in use
// and named by its key, followed by the database's own first-start fields.
::testing::AssertionResult isFresh(const std::string& name, const std::string& plain) {
    // The closing brace is left off so that the database's own fields may follow; for "Car" the
    // head is {"m_isUsed":false,"m_name":"Car". Searching backwards from position 0 can match
    // nowhere but at the start, which makes rfind a prefix test.
    const std::string head = "{\"m_isUsed\":false,\"m_name\":\"" + name + "\"";
    if (plain.rfind(head, 0) != 0) return ::testing::AssertionFailure() << plain << " does not open with " << head;
    // A matching head alone would also let through a text cut off after the name, so the whole
    // must parse too.
    if (!KorvaneHelper::Json::accept(plain)) return ::testing::AssertionFailure() << plain << " is not JSON";
    return ::testing::AssertionSuccess();
}

class LoaderTest : public ServerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LoaderTest, TheFirstStartWritesNineFreshDatabasesInOneTransaction) {
    const Crypto crypto = GetParam() ? kPair : Crypto{};
    GameServer* server = makeServer<GameServer>(crypto);
    EXPECT_EQ(server->loadReport().outcome, LocalServer::eLoadOutcome::Created);
    EXPECT_EQ(server->loadReport().created, kNine);
    EXPECT_EQ(server->dbNames(), kNine);
    // Nine databases and a count of 1: a save per database would give 9 here.
    EXPECT_EQ(store().committedSaves(), 1);
    for (const std::string& name : kNine) {
        const std::string stored = store().getString(name);
        // Base64 has no brace in its alphabet, so finding one would mean clear JSON reached the
        // store. The next check then deciphers the text with the same pair.
        if (!crypto.isEmpty()) EXPECT_EQ(stored.find('{'), std::string::npos) << name << " is enciphered";
        EXPECT_TRUE(isFresh(name, plainOf(stored, crypto)));
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndEnciphered, LoaderTest, ::testing::Bool());

TEST_F(ServerTest, AStoredValueMissingAFieldReadsItsDefaultAndOnlyTheMissingKeysAreCreated) {
    store().setString("A", "{\"m_isUsed\":false,\"m_name\":\"A\",\"m_value\":5}");
    store().save();
    TestServer* server = makeServer();
    // peekDB hands out the database without marking it as used, unlike getDB, so looking at A here
    // does not make it due for writing.
    const auto a = std::static_pointer_cast<const TestDB>(server->peekDB("A"));
    EXPECT_EQ(a->m_value, 5);
    EXPECT_EQ(a->m_note, "default");
    EXPECT_EQ(a->checkValidCalls, 1);
    EXPECT_EQ(server->loadReport().outcome, LocalServer::eLoadOutcome::Loaded);
    EXPECT_EQ(server->loadReport().created, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(store().getString("A"), "{\"m_isUsed\":false,\"m_name\":\"A\",\"m_value\":5}") << "not rewritten";
}

TEST_F(ServerTest, AStoredNameThatIsNotItsKeyLoadsUnderTheKeyAndNeverOverwritesAnother) {
    store().setString("A", "{\"m_isUsed\":false,\"m_name\":\"B\",\"m_value\":5}");
    // The 7 is what stands to be lost: if A were kept under the name it stores, saving it would go
    // to key B.
    store().setString("B", "{\"m_isUsed\":false,\"m_name\":\"B\",\"m_value\":7}");
    store().save();
    TestServer* server = makeServer();
    EXPECT_TRUE(loggedContaining(engine::LogType::Warning, "\"A\" names itself \"B\""));
    EXPECT_EQ(server->getDB<TestDB>("A")->name(), "A");
    server->getDB<TestDB>("A")->m_value = 6;
    ASSERT_TRUE(server->saveUsedDBs());
    // A was fetched, so it is written out in full, with the corrected name and the defaults for
    // the fields the old text lacked. B was not fetched, and its text stays as short as it was
    // stored.
    EXPECT_EQ(store().getString("A"), "{\"m_isUsed\":false,\"m_name\":\"A\",\"m_value\":6,\"m_note\":\"default\",\"m_list\":[]}");
    EXPECT_EQ(store().getString("B"), "{\"m_isUsed\":false,\"m_name\":\"B\",\"m_value\":7}");
}

struct DamageCase {
    const char* name;
    bool enciphered;
    std::function<void(engine::PreferenceStore&)> damage;  // damages "Item"
    const char* why;
};

class DamagedTest : public ServerTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedTest, EveryValueIsKeptAsideRawAndAllNineStartFresh) {
    const DamageCase& c = GetParam();
    const Crypto crypto = c.enciphered ? kPair : Crypto{};
    // A store of an earlier run, with one value damaged.
    for (const std::string& name : kNine) {
        const std::string json = "{\"m_isUsed\":false,\"m_name\":\"" + name + "\"}";
        store().setString(name, c.enciphered ? AES::Encode(json, crypto, true) : json);
    }
    c.damage(store());
    store().save();
    // Kind and text are taken before the server starts, since loading replaces the values under
    // these same keys. The kind matters for AnotherKind, where Item is an integer and a copy
    // stored as text would be a change.
    std::map<std::string, std::pair<std::optional<engine::PreferenceKind>, std::string>> before;
    for (const std::string& name : kNine) before[name] = {store().kindOf(name), store().getString(name)};
    const int32_t savesBefore = store().committedSaves();

    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    GameServer* server = makeServer<GameServer>(crypto);
    EXPECT_EQ(server->loadReport().outcome, LocalServer::eLoadOutcome::FellBack);
    // Damage in one value moves all nine aside, yet the report names just the culprit.
    ASSERT_EQ(server->loadReport().damaged.size(), 1u);
    EXPECT_EQ(server->loadReport().damaged[0], std::string("Item: ") + c.why);
    EXPECT_TRUE(loggedContaining(engine::LogType::Error, std::string("Item: ") + c.why)) << "shown with logging off";
    for (const auto& l : logs()) EXPECT_NE(l.type, engine::LogType::Exception) << l.text;
    EXPECT_EQ(store().committedSaves(), savesBefore + 1) << "aside values and fresh databases in one transaction";
    for (const std::string& name : kNine) {
        EXPECT_EQ(store().kindOf(name + ".bad"), before[name].first) << name;
        EXPECT_EQ(store().getString(name + ".bad"), before[name].second) << name << " kept byte for byte";
        EXPECT_TRUE(isFresh(name, plainOf(store().getString(name), crypto)));
    }
    if (store().kindOf("Item.bad") == engine::PreferenceKind::Int) {
        EXPECT_EQ(store().getInt("Item.bad"), 5);
    }

    // The next start is clean.
    engine::destroyImmediate(server->gameObject());
    // Reopening after the first server is destroyed makes the second one read what was committed
    // rather than what was held in memory. The logs are cleared because the first start's damage
    // error would fail the last check.
    store().reopen();
    clearLogs();
    GameServer* again = makeServer<GameServer>(crypto);
    EXPECT_EQ(again->loadReport().outcome, LocalServer::eLoadOutcome::Loaded);
    EXPECT_TRUE(again->loadReport().damaged.empty());
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedTest,
    ::testing::Values(
        DamageCase{"AnotherKind", true, [](engine::PreferenceStore& s) { s.setInt("Item", 5); }, "holds an integer, not a text"},
        DamageCase{"NotBase64", true, [](engine::PreferenceStore& s) { s.setString("Item", "not base64 at all!"); },
                   "does not decipher with the database key pair (not Base64, or another pair)"},
        DamageCase{"AnotherPair", true,
                   [](engine::PreferenceStore& s) {
                       // Valid JSON in a valid encoding: the key pair is the sole defect, and it
                       // is reported with the same words as text that is no Base64.
                       s.setString("Item", AES::Encode("{\"m_isUsed\":false,\"m_name\":\"Item\"}", kOtherPair, true));
                   },
                   "does not decipher with the database key pair (not Base64, or another pair)"},
        DamageCase{"NotJson", false, [](engine::PreferenceStore& s) { s.setString("Item", "{\"m_isUsed\":fal"); }, "is not JSON"},
        DamageCase{"WrongTypes", false,
                   [](engine::PreferenceStore& s) { s.setString("Item", "{\"m_isUsed\":\"no\",\"m_name\":\"Item\"}"); },
                   "does not map onto ItemDB (a field of the wrong type)"},
        DamageCase{"NotAnObject", false, [](engine::PreferenceStore& s) { s.setString("Item", "[1,2]"); },
                   "does not map onto ItemDB (a field of the wrong type)"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server_tests
