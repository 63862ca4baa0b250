// Typed preferences over the app's store: flag and integer-key rules, saving at once, batches,
// failing writes, restarts of the memory and the SQLite store, the cloud record and the nodes.
#include "foundation/Crypto.h"
#include "foundation/JsonHelper.h"
#include "foundation/PlayerPrefsHelper.h"
#include "foundation/PlayerPrefsKey.h"
#include "foundation/PlayerPrefsNodes.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/GameObject.h"
#include "engine/storage/AppFolders.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::MemoryPreferenceStore;
using engine::PreferenceStore;
using KorvaneHelper::Crypto;
using KorvaneHelper::JsonHelper;
using KorvaneHelper::PlayerPrefsHelper;
using KorvaneHelper::PlayerPrefsKey;
using KorvaneHelper::PlayerPrefsNodes;

// Two fixed pairs that differ in both parts, so that a test can show data written with one being
// refused with the other.
const Crypto kPair{"oKGio6SlpqeoqaqrrK2urw==", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="};
const Crypto kOtherPair{"AAECAwQFBgcICQoLDA0ODw==", "ICEiIyQlJicoKSorLC0uLzAxMjM0NTY3ODk6Ozw9Pj8="};

// Every test runs on a memory store of its own as the app's store.
class PlayerPrefsTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        auto store = std::make_unique<MemoryPreferenceStore>();
        m_store = store.get();
        PreferenceStore::setShared(std::move(store));
    }

    // What a restart of the app would find.
    void restart() { m_store->reopen(); }

    // Owned by the shared slot. Tests use it to look beneath the helper, to count saves and to
    // make writes fail.
    MemoryPreferenceStore* m_store = nullptr;
};

TEST_F(PlayerPrefsTest, OnlyAStoredOneReadsAsOn) {
    struct Case {
        const char* name;
        // Writes straight to the store, past the helper, so the rule for reading is tested apart
        // from the rule for writing.
        std::function<void()> store;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"1", [this] { m_store->setInt("flag", 1); }, false, true},
        {"0", [this] { m_store->setInt("flag", 0); }, true, false},
        {"2 is off", [this] { m_store->setInt("flag", 2); }, true, false},
        {"-1 is off", [this] { m_store->setInt("flag", -1); }, true, false},
        {"absent, default on", [] {}, true, true},
        {"absent, default off", [] {}, false, false},
        // A value of another kind is no flag: the default answers.
        {"the text 1", [this] { m_store->setString("flag", "1"); }, false, false},
        {"the float 1", [this] { m_store->setFloat("flag", 1.0f); }, false, false},
        {"the text 0, default on", [this] { m_store->setString("flag", "0"); }, true, true},
    };
    for (const Case& c : cases) {
        // The rows share one key, so a value left by the previous row would spoil the absent
        // cases.
        m_store->deleteAll();
        c.store();
        EXPECT_EQ(PlayerPrefsHelper::getBool("flag", c.defaultValue), c.expected) << c.name;
    }
}

TEST_F(PlayerPrefsTest, FlagsAreStoredAsOneOrZero) {
    PlayerPrefsHelper::setBool(PlayerPrefsKey::Bgm, true);
    PlayerPrefsHelper::setBool(PlayerPrefsKey::Sfx, false);
    EXPECT_EQ(m_store->getInt("Bgm", -1), 1);
    EXPECT_EQ(m_store->getInt("sfx", -1), 0);
    // The kind matters as well as the value: a flag stored as text or float would read back as its
    // default.
    EXPECT_EQ(m_store->kindOf("sfx"), engine::PreferenceKind::Int);
}

// The integer and text overloads must reach the same preference, so each step writes through one
// form of the key and reads through the other.
TEST_F(PlayerPrefsTest, AnIntegerKeyIsThePreferenceNamedByItsDecimalText) {
    struct Case {
        int32_t key;
        const char* text;
    };
    // The smallest integer has no positive counterpart in 32 bits, so a conversion that negates
    // first and then prints the digits would fail on it.
    const Case cases[] = {
        {7, "7"},
        {0, "0"},
        {-3, "-3"},
        {1000, "1000"},
        {std::numeric_limits<int32_t>::max(), "2147483647"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    for (const Case& c : cases) {
        m_store->deleteAll();
        EXPECT_FALSE(PlayerPrefsHelper::hasKey(c.key)) << c.text;

        PlayerPrefsHelper::setInt(c.key, 41);
        EXPECT_TRUE(PlayerPrefsHelper::hasKey(c.text)) << c.text;
        EXPECT_TRUE(PlayerPrefsHelper::hasKey(c.key)) << c.text;
        EXPECT_EQ(PlayerPrefsHelper::getInt(c.text, 0), 41) << c.text;

        PlayerPrefsHelper::setInt(c.text, 42);
        EXPECT_EQ(PlayerPrefsHelper::getInt(c.key, 0), 42) << c.text;

        PlayerPrefsHelper::setBool(c.key, false);
        EXPECT_FALSE(PlayerPrefsHelper::getBool(c.text, true)) << c.text;

        // The same key held an integer until now. A set replaces the kind together with the value.
        PlayerPrefsHelper::setFloat(c.key, 0.5f);
        EXPECT_EQ(PlayerPrefsHelper::getFloat(c.text, 0.0f), 0.5f) << c.text;

        PlayerPrefsHelper::setString(c.text, "value");
        EXPECT_EQ(PlayerPrefsHelper::getString(c.key, ""), "value") << c.text;
        EXPECT_EQ(m_store->getString(c.text), "value") << c.text;
    }
}

TEST_F(PlayerPrefsTest, AbsentKeysAndOtherKindsGiveTheDefault) {
    EXPECT_EQ(PlayerPrefsHelper::getInt("none", -5), -5);
    EXPECT_EQ(PlayerPrefsHelper::getFloat("none", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefsHelper::getString("none", "fallback"), "fallback");
    EXPECT_FALSE(PlayerPrefsHelper::hasKey("none"));

    PlayerPrefsHelper::setString("text", "12");
    // Kinds are not converted: the text "12" is not read as 12. The default answers silently,
    // which the empty log below confirms.
    EXPECT_EQ(PlayerPrefsHelper::getInt("text", -1), -1);
    EXPECT_EQ(PlayerPrefsHelper::getFloat("text", -1.0f), -1.0f);
    PlayerPrefsHelper::setInt("number", 12);
    EXPECT_EQ(PlayerPrefsHelper::getString("number", "x"), "x");
    EXPECT_TRUE(logs().empty());
}

TEST_F(PlayerPrefsTest, EverySetIsSavedAtOnceAndSurvivesARestart) {
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"setInt", [] { PlayerPrefsHelper::setInt("i", -12); }, [] { return PlayerPrefsHelper::getInt("i", 0) == -12; }},
        {"setInt, integer key", [] { PlayerPrefsHelper::setInt(5, 6); }, [] { return PlayerPrefsHelper::getInt(5, 0) == 6; }},
        {"setBool", [] { PlayerPrefsHelper::setBool("b", false); }, [] { return !PlayerPrefsHelper::getBool("b", true); }},
        {"setFloat", [] { PlayerPrefsHelper::setFloat("f", 0.1f); }, [] { return PlayerPrefsHelper::getFloat("f", 0.0f) == 0.1f; }},
        {"setString", [] { PlayerPrefsHelper::setString("s", "ä b"); }, [] { return PlayerPrefsHelper::getString("s", "") == "ä b"; }},
        {"setVector3", [] { PlayerPrefsHelper::setVector3("v", {1.0f, 2.0f, 3.0f}); },
         [] { return PlayerPrefsHelper::getVector3("v") == glm::vec3(1.0f, 2.0f, 3.0f); }},
        {"incInt", [] { PlayerPrefsHelper::incInt("n", 10); }, [] { return PlayerPrefsHelper::getInt("n", 0) == 1; }},
    };
    for (const Case& c : cases) {
        // Taken anew for each row, so the check demands exactly one save per call, for the
        // compound setters too.
        const int32_t savesBefore = m_store->committedSaves();
        c.set();
        EXPECT_EQ(m_store->committedSaves(), savesBefore + 1) << c.name;
        EXPECT_FALSE(m_store->hasUnsavedChanges()) << c.name;
        // Reopening before the check means the value can only come from what was saved, not from
        // memory. The incInt row starts from an absent key, which counts as 0, and so finds 1.
        restart();
        EXPECT_TRUE(c.check()) << c.name;
    }
    EXPECT_TRUE(logs().empty());
}

TEST_F(PlayerPrefsTest, AFailingWriteKeepsTheLastSavedValues) {
    PlayerPrefsHelper::setInt("coins", 100);
    PlayerPrefsHelper::setString("name", "first");

    // From here the store accepts values in memory but cannot save them, so the app and the saved
    // data drift apart.
    m_store->setWritesFail(true);
    PlayerPrefsHelper::setInt("coins", 250);
    PlayerPrefsHelper::setString("name", "second");
    PlayerPrefsHelper::setBool("new", true);
    EXPECT_EQ(logsOf(LogType::Error).size(), 3u);  // every failed save is reported
    EXPECT_EQ(PlayerPrefsHelper::getInt("coins", 0), 250);  // the running app sees its writes
    // The unsaved values are still pending, and an explicit save reports the failure through its
    // return value.
    EXPECT_FALSE(PlayerPrefsHelper::save());

    restart();
    // The restart throws away what was never saved: 250 falls back to 100, and the key that was
    // new is gone altogether.
    EXPECT_EQ(PlayerPrefsHelper::getInt("coins", 0), 100);
    EXPECT_EQ(PlayerPrefsHelper::getString("name", ""), "first");
    EXPECT_FALSE(PlayerPrefsHelper::hasKey("new"));
}

// A failed save does not drop its values. They stay pending, and since a save writes everything
// pending, the one for gems carries the 250 coins along.
TEST_F(PlayerPrefsTest, WritesThatFailedAreSavedByTheNextSaveThatWorks) {
    PlayerPrefsHelper::setInt("coins", 100);
    m_store->setWritesFail(true);
    PlayerPrefsHelper::setInt("coins", 250);
    m_store->setWritesFail(false);
    PlayerPrefsHelper::setInt("gems", 3);  // its save carries the earlier write too
    restart();
    EXPECT_EQ(PlayerPrefsHelper::getInt("coins", 0), 250);
    EXPECT_EQ(PlayerPrefsHelper::getInt("gems", 0), 3);
}

TEST_F(PlayerPrefsTest, ABatchSavesItsWritesInOneTransaction) {
    const int32_t savesBefore = m_store->committedSaves();
    {
        // While the batch is alive the setters change the values but do not save, so the save
        // count stands still until commit.
        PlayerPrefsHelper::Batch batch;
        PlayerPrefsHelper::setString("User", "{}");
        PlayerPrefsHelper::setString("Car", "{}");
        PlayerPrefsHelper::setInt(3, 1);
        EXPECT_EQ(m_store->committedSaves(), savesBefore);
        EXPECT_EQ(PlayerPrefsHelper::getString("Car", ""), "{}");  // seen at once
        // Must come before the closing brace, because leaving the scope without a commit undoes
        // the writes.
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(m_store->committedSaves(), savesBefore + 1);
    restart();
    EXPECT_TRUE(PlayerPrefsHelper::hasKey("User"));
    EXPECT_TRUE(PlayerPrefsHelper::hasKey("Car"));
    EXPECT_TRUE(PlayerPrefsHelper::hasKey(3));
}

// The batch's destructor does the undoing: coins goes back from 250 to 100, and gems, which did
// not exist before, is removed. Nothing may remain pending either, or a later save would bring the
// abandoned values back.
TEST_F(PlayerPrefsTest, ABatchLeftWithoutCommitIsUndone) {
    PlayerPrefsHelper::setInt("coins", 100);
    {
        PlayerPrefsHelper::Batch batch;
        PlayerPrefsHelper::setInt("coins", 250);
        PlayerPrefsHelper::setInt("gems", 3);
    }
    EXPECT_EQ(PlayerPrefsHelper::getInt("coins", 0), 100);
    EXPECT_FALSE(PlayerPrefsHelper::hasKey("gems"));
    EXPECT_FALSE(m_store->hasUnsavedChanges());
}

TEST_F(PlayerPrefsTest, ABatchWhoseSaveFailsReportsItAndTheDiskKeepsTheOldValues) {
    PlayerPrefsHelper::setInt("coins", 100);
    m_store->setWritesFail(true);
    {
        PlayerPrefsHelper::Batch batch;
        PlayerPrefsHelper::setInt("coins", 250);
        PlayerPrefsHelper::setInt("gems", 3);
        EXPECT_FALSE(batch.commit());
    }
    // Two sets but one error, because only the commit tries to save. Outside a batch each failing
    // set reports its own.
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    restart();
    EXPECT_EQ(PlayerPrefsHelper::getInt("coins", 0), 100);
    EXPECT_FALSE(PlayerPrefsHelper::hasKey("gems"));
}

TEST_F(PlayerPrefsTest, Vector3IsStoredAsCompactJson) {
    // An absent key gives the zero vector, and so does an empty text further down, both without a
    // log entry.
    EXPECT_EQ(PlayerPrefsHelper::getVector3("pos"), glm::vec3(0.0f));

    PlayerPrefsHelper::setVector3("pos", {1.5f, -2.0f, 0.1f});
    // Numbers are written in the shortest form that reads back as the same float, so 0.1f is "0.1"
    // and not a long tail of digits. Whole numbers keep their ".0".
    EXPECT_EQ(m_store->getString("pos"), R"({"x":1.5,"y":-2.0,"z":0.1})");
    EXPECT_EQ(PlayerPrefsHelper::getVector3("pos"), glm::vec3(1.5f, -2.0f, 0.1f));

    PlayerPrefsHelper::setString("pos", "");
    EXPECT_EQ(PlayerPrefsHelper::getVector3("pos"), glm::vec3(0.0f));
    PlayerPrefsHelper::setString("pos", R"({"x":4})");  // absent fields stay 0
    EXPECT_EQ(PlayerPrefsHelper::getVector3("pos"), glm::vec3(4.0f, 0.0f, 0.0f));
    // Checked before the broken text is stored, to prove that empty and partial values pass
    // silently and only malformed JSON is reported.
    EXPECT_TRUE(logs().empty());

    PlayerPrefsHelper::setString("pos", "not json");
    EXPECT_EQ(PlayerPrefsHelper::getVector3("pos"), glm::vec3(0.0f));
    EXPECT_FALSE(logsOf(LogType::Error).empty());
}

// The maximum can be reached but not passed: with 3 as the limit, three calls count 0 to 1, 2 and
// 3, and the fourth returns false.
TEST_F(PlayerPrefsTest, IncIntCountsUpToTheMaximum) {
    EXPECT_TRUE(PlayerPrefsHelper::incInt("count", 3));
    EXPECT_EQ(PlayerPrefsHelper::getInt("count", 0), 1);
    EXPECT_TRUE(PlayerPrefsHelper::incInt("count", 3));
    EXPECT_TRUE(PlayerPrefsHelper::incInt("count", 3));
    const int32_t saves = m_store->committedSaves();
    EXPECT_FALSE(PlayerPrefsHelper::incInt("count", 3));
    EXPECT_EQ(PlayerPrefsHelper::getInt("count", 0), 3);
    EXPECT_EQ(m_store->committedSaves(), saves);  // nothing changed, nothing written

    PlayerPrefsHelper::setInt("max", std::numeric_limits<int32_t>::max());
    // The limit has to be tested before adding, as one more than the largest integer would
    // overflow.
    EXPECT_FALSE(PlayerPrefsHelper::incInt("max", std::numeric_limits<int32_t>::max()));
    // An absent count is 0, which already equals this limit, so the call is refused and must not
    // create the key.
    EXPECT_FALSE(PlayerPrefsHelper::incInt("fresh", 0));
    EXPECT_FALSE(PlayerPrefsHelper::hasKey("fresh"));
}

// ---- the real store on a file ----

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kart-prefs-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // name is usable only after it succeeds.
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code does not report a failed removal by throwing, which
        // matters inside a destructor.
        fs::remove_all(m_path, ec);
    }
    // A copy would delete the same folder a second time, or while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Installs no memory store, unlike PlayerPrefsTest, so the helper works on the store that the app
// would open for itself.
class PlayerPrefsFileTest : public FoundationTest {};

TEST_F(PlayerPrefsFileTest, PreferencesSurviveARestartOfTheSqliteStoreInTheDataFolder) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Set before the shared store is dropped, so that the store opened at the next access already
    // finds this folder.
    engine::AppFolders::setPersistentDataFolder(folder.path());
    PreferenceStore::resetShared();  // the app's own store: SQLite in the data folder

    PlayerPrefsHelper::setInt("GrahpicQualityLevel", 2);
    PlayerPrefsHelper::setInt(-7, 70);
    PlayerPrefsHelper::setBool(PlayerPrefsKey::Vibration, false);
    PlayerPrefsHelper::setFloat("volume", 0.3f);
    PlayerPrefsHelper::setString("User", "{\"m_name\":\"User\"}");
    PlayerPrefsHelper::setVector3("pos", {1.0f, 2.0f, 3.0f});
    {
        PlayerPrefsHelper::Batch batch;
        PlayerPrefsHelper::setString("Car", "car");
        PlayerPrefsHelper::setString("Item", "item");
        batch.commit();
    }
    PlayerPrefsHelper::setInt("unsaved", 1);
    {
        // The 2 is never committed, so the 1 saved just before must be what the reopened file
        // holds.
        PlayerPrefsHelper::Batch abandoned;
        PlayerPrefsHelper::setInt("unsaved", 2);
    }

    PreferenceStore::resetShared();  // closes the file, as quitting the app does
    EXPECT_TRUE(fs::exists(folder.path() / "preferences.db"));
    EXPECT_EQ(PlayerPrefsHelper::getInt("GrahpicQualityLevel", 0), 2);
    // Written under the integer -7 and read by its text, so both forms of the key must agree in
    // the file too.
    EXPECT_EQ(PlayerPrefsHelper::getInt("-7", 0), 70);
    EXPECT_FALSE(PlayerPrefsHelper::getBool("Vibration", true));
    EXPECT_EQ(PlayerPrefsHelper::getFloat("volume", 0.0f), 0.3f);
    EXPECT_EQ(PlayerPrefsHelper::getString("User", ""), "{\"m_name\":\"User\"}");
    EXPECT_EQ(PlayerPrefsHelper::getVector3("pos"), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(PlayerPrefsHelper::getString("Car", ""), "car");
    EXPECT_EQ(PlayerPrefsHelper::getString("Item", ""), "item");
    EXPECT_EQ(PlayerPrefsHelper::getInt("unsaved", 0), 1);
    EXPECT_TRUE(logsOf(LogType::Error).empty());
    PreferenceStore::resetShared();  // before the folder goes
}

// ---- cloud save ----

// A preference service the way the game writes one: the flag record as JSON, enciphered with
// the pair when it is not empty.
class CloudPrefs : public PlayerPrefsHelper {
public:
    void setCloudData(std::string_view data, const Crypto& crypto) override {
        // Data that cannot be read gives no record, and then no preference is touched. The
        // qualifier is needed because the override hides the base class's overload that takes a
        // record.
        if (const auto record = JsonHelper::fromJson<BaseCloudData>(data, crypto)) PlayerPrefsHelper::setCloudData(*record);
    }
    std::optional<std::string> getCloudData(const Crypto& crypto) override {
        BaseCloudData record;
        // Fills the record from the current preferences; the qualifier is again needed to reach
        // the hidden overload.
        PlayerPrefsHelper::getCloudData(record);
        return JsonHelper::toJson(record, crypto);
    }
};

// The base class cannot know a game's record, so its hooks log an error, return nothing and leave
// the store alone. A game derives from it, as CloudPrefs does.
TEST_F(PlayerPrefsTest, TheBaseCloudHooksOnlyAskForAnOverride) {
    engine::GameObject* go = engine::GameObject::create("Prefs");
    PlayerPrefsHelper* prefs = go->addComponent<PlayerPrefsHelper>();
    // Adding the component is enough to make it the one that instance() returns.
    EXPECT_EQ(PlayerPrefsHelper::instance(), prefs);

    EXPECT_EQ(prefs->getCloudData(kPair), std::nullopt);
    EXPECT_TRUE(logged(LogType::Error, "Need override getCloudData()"));
    prefs->setCloudData(R"({"Bgm":false})", Crypto::empty());
    EXPECT_TRUE(logged(LogType::Error, "Need override setCloudData()"));
    EXPECT_FALSE(PlayerPrefsHelper::hasKey("Bgm"));
}

TEST_F(PlayerPrefsTest, TheCloudFlagsOfAFreshInstallAreAllOnAndLanguageIsFalse) {
    PlayerPrefsHelper::BaseCloudData record;
    PlayerPrefsHelper::getCloudData(record);
    // The record spells its login field "Centre" while the preference key has "Center". Both
    // spellings are stored data, so making them agree would break reading what was saved earlier.
    EXPECT_EQ(JsonHelper::toJson(record),
              R"({"AutoGpgGameCentreLogin":true,"Bgm":true,"Sfx":true,"Vibration":true,"Language":false})");
}

TEST_F(PlayerPrefsTest, TheCloudFlagsComeFromTheirPreferenceKeys) {
    // Each flag alone off, read through the key the preference has (note "sfx" and
    // "AutoGpgGameCenterLogin").
    struct Case {
        const char* key;
        // A pointer to member lets each row name the one field that its key should switch.
        bool PlayerPrefsHelper::BaseCloudData::*field;
    };
    const Case cases[] = {
        {"AutoGpgGameCenterLogin", &PlayerPrefsHelper::BaseCloudData::AutoGpgGameCentreLogin},
        {"Bgm", &PlayerPrefsHelper::BaseCloudData::Bgm},
        {"sfx", &PlayerPrefsHelper::BaseCloudData::Sfx},
        {"Vibration", &PlayerPrefsHelper::BaseCloudData::Vibration},
    };
    for (const Case& c : cases) {
        m_store->deleteAll();
        m_store->setInt(c.key, 2);  // not 1: off
        PlayerPrefsHelper::BaseCloudData record;
        PlayerPrefsHelper::getCloudData(record);
        // The values follow the order of the record's fields. The last is Language, which stays
        // false because it does not come from these keys.
        PlayerPrefsHelper::BaseCloudData expected{true, true, true, true, false};
        expected.*c.field = false;
        EXPECT_EQ(record, expected) << c.key;

        m_store->deleteAll();
        // Now the other direction: the record is written to an empty store, and the row's key must
        // hold 0 and the other three 1. The default of -1 would expose a key that was not written.
        PlayerPrefsHelper::setCloudData(expected);
        for (const Case& other : cases) {
            // The keys are compared by address, which works because both loops walk the same
            // table.
            EXPECT_EQ(m_store->getInt(other.key, -1), other.key == c.key ? 0 : 1) << c.key << " " << other.key;
        }
    }
}

TEST_F(PlayerPrefsTest, SetCloudDataSavesAfterEachFlag) {
    const int32_t saves = m_store->committedSaves();
    PlayerPrefsHelper::setCloudData(PlayerPrefsHelper::BaseCloudData{});
    // Four flags make four saves, as no batch is open. Language adds none.
    EXPECT_EQ(m_store->committedSaves(), saves + 4);
    restart();
    EXPECT_FALSE(PlayerPrefsHelper::getBool("AutoGpgGameCenterLogin", true));
    EXPECT_FALSE(PlayerPrefsHelper::getBool("Vibration", true));
}

TEST_F(PlayerPrefsTest, CloudDataRoundTripsPlainAndEnciphered) {
    engine::GameObject* go = engine::GameObject::create("Prefs");
    go->addComponent<CloudPrefs>();
    PlayerPrefsHelper* prefs = PlayerPrefsHelper::instance();
    ASSERT_NE(prefs, nullptr);

    // The same round trip runs once in plain text and once enciphered; an empty pair means plain.
    for (const Crypto& crypto : {Crypto::empty(), kPair}) {
        const bool enciphered = !crypto.isEmpty();
        m_store->deleteAll();
        PlayerPrefsHelper::setBool(PlayerPrefsKey::Bgm, false);
        PlayerPrefsHelper::setBool(PlayerPrefsKey::Vibration, false);

        const std::optional<std::string> data = prefs->getCloudData(crypto);
        ASSERT_TRUE(data.has_value());
        // Plain data is a JSON object and starts with a brace, so a leading brace in the second
        // pass would mean that it was not enciphered.
        EXPECT_EQ(data->starts_with("{"), !enciphered) << *data;

        // Another device: a fresh store with other values.
        m_store->deleteAll();
        // The opposite of what the record carries, so the import has to overwrite an existing
        // value and not just fill in missing keys.
        PlayerPrefsHelper::setBool(PlayerPrefsKey::Sfx, false);
        prefs->setCloudData(*data, crypto);
        restart();
        // Each default here is the opposite of the expected answer, so a key that was never
        // written cannot pass by accident.
        EXPECT_TRUE(PlayerPrefsHelper::getBool(PlayerPrefsKey::AutoGpgGameCenterLogin, false)) << enciphered;
        EXPECT_FALSE(PlayerPrefsHelper::getBool(PlayerPrefsKey::Bgm, true)) << enciphered;
        EXPECT_TRUE(PlayerPrefsHelper::getBool(PlayerPrefsKey::Sfx, false)) << enciphered;
        EXPECT_FALSE(PlayerPrefsHelper::getBool(PlayerPrefsKey::Vibration, true)) << enciphered;
    }

    // Data enciphered with another pair reads as nothing and changes nothing.
    const std::optional<std::string> data = prefs->getCloudData(kPair);
    ASSERT_TRUE(data.has_value());
    m_store->deleteAll();
    // The store was just emptied, so one missing key is enough to show that the unreadable data
    // wrote nothing.
    prefs->setCloudData(*data, kOtherPair);
    EXPECT_FALSE(PlayerPrefsHelper::hasKey(PlayerPrefsKey::Bgm));
}

// ---- nodes ----

struct NodeRecord {
    int32_t m_id = 0;
    std::string m_name;
    // Lists the fields for the JSON conversion, in the order in which they appear in the text.
    KH_FIELDS(NodeRecord, m_id, m_name)
};

TEST_F(PlayerPrefsTest, NodesCarryTextsAndThePlainJsonOfRecords) {
    PlayerPrefsNodes nodes;
    EXPECT_EQ(JsonHelper::toJson(nodes), R"({"nodes":[]})");

    // Texts are kept as they are, whereas a record is first turned into JSON. That is why the text
    // "{}" below stays two characters and gains no quotes.
    nodes.add("Text", "a \"quoted\" value");
    nodes.add("Record", NodeRecord{3, "car"});
    nodes.add("String", std::string("{}"));
    ASSERT_EQ(nodes.nodes.size(), 3u);
    EXPECT_EQ(nodes.nodes[1].value, R"({"m_id":3,"m_name":"car"})");
    EXPECT_EQ(nodes.nodes[2].value, "{}");

    const std::string json = JsonHelper::toJson(nodes, kPair);
    // Read back with the pair it was written with; the nodes must come back equal and in the same
    // order.
    const std::optional<PlayerPrefsNodes> back = JsonHelper::fromJson<PlayerPrefsNodes>(json, kPair);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->nodes, nodes.nodes);
    // A node's value is itself a string, so the quotes inside a record's JSON are escaped once
    // more when the list is written. A reader has to parse twice: first the list, then the value.
    EXPECT_EQ(JsonHelper::toJson(nodes),
              R"({"nodes":[{"key":"Text","value":"a \"quoted\" value"},)"
              R"({"key":"Record","value":"{\"m_id\":3,\"m_name\":\"car\"}"},{"key":"String","value":"{}"}]})");
}

}  // namespace
}  // namespace foundation_tests
