// The cloud-save blob: packing and restoring with and without a key pair, a partial database
// part, blobs that do not read (nothing written, nothing changed), unknown keys, records held
// across a restore, and a restore whose write fails.
#include "server/GameCloudData.h"

#include "game/GamePlayerPrefsHelper.h"

#include "foundation/AES.h"
#include "foundation/PlayerPrefsNodes.h"

#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>

namespace server_tests {
namespace {

using KorvaneHelper::AES;
using KorvaneHelper::CloudDataParser;
using KorvaneHelper::Crypto;
using KorvaneHelper::JsonHelper;
using KorvaneHelper::PlayerPrefsNodes;


// Starts a server whose databases and settings are saved, lets a test restore a blob into it, and
// reads the result back from the store. start() has to come first: it sets m_crypto, which
// parser(), plain() and prefsPart() rely on to use the same key pair as the server. What is in the
// store and what the server holds in memory are checked separately, through storedValue() or
// snapshot() and through peekDB().
class CloudTest : public ServerTest {
protected:
    // Changes A and B but leaves C alone, then commits databases and settings. A test therefore
    // starts with nothing unsaved, and a later change in snapshot() or committedSaves() comes from
    // its own steps.
    TestServer* start(const Crypto& crypto) {
        m_crypto = crypto;
        TestServer* server = makeServer(crypto);
        server->getDB<TestDB>("A")->m_value = 5;
        server->getDB<TestDB>("B")->m_note = "b";
        server->saveUsedDBs();
        store().setInt("Bgm", 0);
        store().setInt("SpeedUnit", 2);
        store().save();
        return server;
    }
    // Makes a new parser for each call, so nothing is carried from packing to restoring except the
    // blob itself.
    CloudDataParser parser(LocalServer& server) { return makeGameCloudDataParser(server, m_crypto); }

    // Gives the stored JSON whichever way the test runs; with an empty pair the stored text is
    // already plain.
    std::string plain(const std::string& key) {
        const std::string stored = store().getString(key);
        return m_crypto.isEmpty() ? stored : AES::Decode(stored, m_crypto, true);
    }
    // Reads the store, not the server's memory. Text that does not parse as a record gives -1,
    // which none of the tests stores as a value.
    int32_t storedValue(const std::string& key) {
        const auto db = JsonHelper::fromJson<TestDB>(plain(key));
        return db ? db->m_value : -1;
    }
    // Every key the tests touch, with its kind and text, and whether anything is unsaved.
    std::string snapshot() {
        // Two snapshots are equal only if kind, text and number of each listed key agree. A
        // missing key shows "-" for its kind, and the -7 stands for a number that is not there.
        std::string text;
        for (const char* key : {"A", "B", "C", "Zed", "Bgm", "sfx", "Vibration", "AutoGpgGameCenterLogin", "GrahpicQualityLevel",
                                "LoadingGuideImageId", "SpeedUnit"}) {
            const auto kind = store().kindOf(key);
            text += std::string(key) + "=" + (kind ? std::to_string(static_cast<int>(*kind)) : "-") + ":" + store().getString(key) +
                    ":" + std::to_string(store().getInt(key, -7)) + "\n";
        }
        // Ends with the unsaved state, so a restore that puts the values back but leaves a change
        // pending still differs.
        return text + (store().hasUnsavedChanges() ? "unsaved" : "saved");
    }
    // A blob whose database part holds the given nodes (their values plain JSON).
    std::string blob(const PlayerPrefsNodes& nodes, const Crypto& dbPair, const std::string& prefs) {
        // The pair for the database part is a parameter so that a test can encipher it with one
        // the server does not have. The prefs text goes in as given, and an empty one means no
        // preference part.
        CloudDataParser::Data data;
        data.version = "1";
        data.db = JsonHelper::toJson(nodes, dbPair);
        data.prefs = prefs;
        return JsonHelper::toJson(data);
    }
    // SpeedUnit is 1 here against the 2 saved by start(), so it shows whether the preferences were
    // restored; Bgm is off in both.
    std::string prefsPart() {
        GamePlayerPrefsHelper::CloudData prefs;
        prefs.Bgm = false;
        prefs.SpeedUnit = 1;
        return JsonHelper::toJson(prefs, m_crypto);
    }

    // Empty, which stands for no key pair, until start() sets it.
    Crypto m_crypto;
};

// The parameter says whether the server works with a key pair.
class CloudRoundTripTest : public CloudTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloudRoundTripTest, ARestoredBlobBringsBackTheDatabasesAndPreferencesInOneTransaction) {
    TestServer* server = start(GetParam() ? kPair : Crypto{});
    const std::string packed = parser(*server).getData();
    const auto data = JsonHelper::fromJson<CloudDataParser::Data>(packed);
    ASSERT_TRUE(data);
    if (GetParam()) {
        // A plain JSON object would have an opening brace.
        EXPECT_EQ(data->db.find('{'), std::string::npos) << "the database part is enciphered";
    }
    const std::string storedA = store().getString("A");

    // Saves other values after the packing, so the restore has something to undo both in the store
    // and in memory.
    server->getDB<TestDB>("A")->m_value = 9;
    server->saveUsedDBs();
    store().setInt("Bgm", 1);
    store().setInt("SpeedUnit", 0);
    store().save();
    // Counted after the last save of the setup, so exactly one more shows that databases and
    // preferences were committed together.
    const int32_t saves = store().committedSaves();

    ASSERT_TRUE(parser(*server).setData(packed));
    EXPECT_EQ(store().committedSaves(), saves + 1);
    EXPECT_EQ(store().getString("A"), storedA) << "the stored value comes back as it was";
    EXPECT_EQ(storedValue("A"), 5);
    // The record is in the store as not used.
    EXPECT_NE(plain("A").find("\"m_isUsed\":false"), std::string::npos);
    EXPECT_EQ(std::static_pointer_cast<const TestDB>(server->peekDB("A"))->m_value, 5) << "reloaded";
    EXPECT_EQ(store().getInt("Bgm"), 0);
    EXPECT_EQ(store().getInt("SpeedUnit"), 2);
}

INSTANTIATE_TEST_SUITE_P(PlainAndEnciphered, CloudRoundTripTest, ::testing::Bool());

TEST_F(CloudTest, ABlobWithOnlyOneDatabaseReplacesItAndReloadsTheOthersFromTheStore) {
    TestServer* server = start(kPair);
    const std::string storedB = store().getString("B");
    const std::string storedC = store().getString("C");
    server->getDB<TestDB>("B")->m_value = 77;  // never written: lost by the restore
    PlayerPrefsNodes nodes;
    // The node says it is used, but the check on the stored text below wants false: the restore
    // clears the mark.
    nodes.add("A", std::string("{\"m_isUsed\":true,\"m_name\":\"A\",\"m_value\":3}"));
    ASSERT_TRUE(parser(*server).setData(blob(nodes, kPair, "")));
    EXPECT_EQ(storedValue("A"), 3);
    EXPECT_NE(plain("A").find("\"m_isUsed\":false"), std::string::npos);
    EXPECT_EQ(store().getString("B"), storedB);
    EXPECT_EQ(store().getString("C"), storedC);
    // The 77 is gone and the value is back to what was stored, as start() changed only B's note.
    EXPECT_EQ(std::static_pointer_cast<const TestDB>(server->peekDB("B"))->m_value, 1);
    EXPECT_EQ(store().getInt("SpeedUnit"), 2) << "no preference part, no preference change";
}

// Holds a function rather than a finished blob, because the cases are listed before a fixture
// exists and the blob needs the fixture's key pair.
struct BadBlobCase {
    const char* name;
    std::function<std::string(CloudTest&)> make;
};

// Makes the two protected helpers public, so that the case functions outside the class can call
// them.
class BadBlobTest : public CloudTest, public ::testing::WithParamInterface<BadBlobCase> {
public:
    using CloudTest::blob;
    using CloudTest::prefsPart;
};

TEST_P(BadBlobTest, ABlobThatDoesNotReadChangesNothing) {
    TestServer* server = start(kPair);
    auto heldA = server->getDB<TestDB>("A");
    heldA->m_value = 55;  // an unsaved change in memory stays
    // Taken after the change to the held record, which lives in memory only and so is not part of
    // the snapshot.
    const std::string before = snapshot();
    const int32_t saves = store().committedSaves();
    EXPECT_FALSE(parser(*server).setData(GetParam().make(*this)));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(store().committedSaves(), saves);
    // Compares the pointers: a reload would have put a new object in place of this one.
    EXPECT_EQ(server->peekDB("A"), heldA) << "not reloaded";
    EXPECT_EQ(heldA->m_value, 55);
    EXPECT_FALSE(logsOf(engine::LogType::Error).empty());
}

// A record that restores without trouble, so each bad case fails through its one fault. Its value
// 3 differs from the saved 5, so a write would show.
PlayerPrefsNodes goodNodes() {
    PlayerPrefsNodes nodes;
    nodes.add("A", std::string("{\"m_isUsed\":false,\"m_name\":\"A\",\"m_value\":3}"));
    return nodes;
}

INSTANTIATE_TEST_SUITE_P(
    Blobs, BadBlobTest,
    ::testing::Values(BadBlobCase{"NotJson", [](CloudTest&) { return std::string("{\"version\":\"1\",\"db\":"); }},
                      BadBlobCase{"AnotherPair",
                                  [](CloudTest& t) {
                                      // Only the database part has the wrong pair; the preferences
                                      // would read. The cast holds because make() is called with a
                                      // BadBlobTest.
                                      return static_cast<BadBlobTest&>(t).blob(goodNodes(), kOtherPair, static_cast<BadBlobTest&>(t).prefsPart());
                                  }},
                      BadBlobCase{"ANodeNotItsRecord",
                                  [](CloudTest& t) {
                                      PlayerPrefsNodes nodes = goodNodes();
                                      // A number is needed where this has text. A, added before
                                      // it, is good and still must not be written, so the nodes
                                      // have to be checked before the first write.
                                      nodes.add("B", std::string("{\"m_value\":\"three\"}"));
                                      return static_cast<BadBlobTest&>(t).blob(nodes, kPair, static_cast<BadBlobTest&>(t).prefsPart());
                                  }},
                      BadBlobCase{"APreferencePartThatDoesNotRead",
                                  [](CloudTest& t) { return static_cast<BadBlobTest&>(t).blob(goodNodes(), kPair, "not a part"); }}),
    [](const ::testing::TestParamInfo<BadBlobCase>& info) { return std::string(info.param.name); });

TEST_F(CloudTest, AnEmptyDatabasePartRestoresOnlyThePreferences) {
    TestServer* server = start(kPair);
    const auto heldA = server->peekDB("A");
    const std::string storedA = store().getString("A");
    // Leaves the database part empty, which counts as nothing to restore and not as an error.
    CloudDataParser::Data data;
    data.prefs = prefsPart();
    ASSERT_TRUE(parser(*server).setData(JsonHelper::toJson(data)));
    EXPECT_EQ(store().getInt("Bgm"), 0);
    EXPECT_EQ(store().getInt("SpeedUnit"), 1);
    EXPECT_EQ(store().getString("A"), storedA);
    EXPECT_EQ(server->peekDB("A"), heldA) << "the databases are not reloaded";
}

TEST_F(CloudTest, AnUnknownKeyIsIgnoredWithAWarning) {
    TestServer* server = start(kPair);
    PlayerPrefsNodes nodes = goodNodes();
    // A stands beside it in the same blob and must still be restored.
    nodes.add("Zed", std::string("{}"));
    ASSERT_TRUE(parser(*server).setData(blob(nodes, kPair, "")));
    EXPECT_FALSE(store().hasKey("Zed"));
    EXPECT_TRUE(loggedContaining(engine::LogType::Warning, "\"Zed\" names no database"));
    EXPECT_EQ(storedValue("A"), 3);
}

TEST_F(CloudTest, ARecordHeldByAScreenStaysValidAcrossARestore) {
    TestServer* server = start(kPair);
    std::shared_ptr<TestDB> held = server->getDB<TestDB>("A");
    held->m_list = {1, 2, 3};
    ASSERT_TRUE(parser(*server).setData(blob(goodNodes(), kPair, "")));
    // The restore puts a new object in the server instead of writing into the old one. The
    // holder's shared pointer keeps the old record alive with its own values, unsaved list
    // included.
    EXPECT_NE(server->peekDB("A"), held);
    EXPECT_EQ(held->m_list, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(held->m_value, 5);
    EXPECT_EQ(std::static_pointer_cast<const TestDB>(server->peekDB("A"))->m_value, 3);
}

TEST_F(CloudTest, ARestoreWhoseWriteFailsLeavesTheStoreAndTheDatabasesAsTheyWere) {
    TestServer* server = start(kPair);
    const auto heldA = server->peekDB("A");
    const std::string before = snapshot();
    store().setWritesFail(true);
    // The blob is a good one with both parts, so only the failing write can refuse it.
    EXPECT_FALSE(parser(*server).setData(blob(goodNodes(), kPair, prefsPart())));
    EXPECT_EQ(snapshot(), before) << "values back as they were, nothing left unsaved";
    EXPECT_EQ(server->peekDB("A"), heldA);
    // The same must hold for the server's own way in, which takes the database part without the
    // blob round it.
    EXPECT_FALSE(server->setCloudData(JsonHelper::toJson(goodNodes(), kPair), kPair));
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace server_tests
