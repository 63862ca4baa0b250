// The preference part of the cloud-save blob: its exact JSON, the keys behind each field,
// enciphered round trips, and restores that fail without writing.
#include "game/GamePlayerPrefsHelper.h"

#include "tests/game/GameTest.h"

#include "foundation/Crypto.h"
#include "foundation/PlayerPrefsHelper.h"

#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace game_tests {
namespace {

using KorvaneHelper::Crypto;
using KorvaneHelper::PlayerPrefsHelper;

// Moves the cloud preferences both ways: getCloudData() turns the stored integers into JSON,
// enciphered when a pair is given, and setCloudData() reads such a text back into the store. The
// two halves of a restore are also tested apart: parseCloudData() gives a record without touching
// the store, and applyCloudData() writes that record, joining a batch that is open. Tests set and
// read the store directly by key, and use the count of committed saves and a reopened store to
// tell pending writes from saved ones.
const Crypto kPair{"oKGio6SlpqeoqaqrrK2urw==", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="};
// Differs from kPair in both strings, which the wrong-pair case relies on: a text enciphered with
// one pair must not read with the other.
const Crypto kOtherPair{"AAECAwQFBgcICQoLDA0ODw==", "ICEiIyQlJicoKSorLC0uLzAxMjM0NTY3ODk6Ozw9Pj8="};

class CloudDataTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The base SetUp() has to come first, as it installs the store the component works on. The
        // object keeps the component; prefs only points to it.
        prefs = engine::GameObject::create("Prefs")->addComponent<GamePlayerPrefsHelper>();
    }

    // A store with every cloud preference set to something other than its default.
    void fillStore() {
        // These are the store's spellings, not the blob's: AutoGpgGameCenterLogin becomes
        // AutoGpgGameCentreLogin in the JSON, and sfx becomes Sfx. Renaming either side would cut
        // off values already saved.
        m_store->setInt("AutoGpgGameCenterLogin", 0);
        m_store->setInt("Bgm", 1);
        m_store->setInt("sfx", 0);
        m_store->setInt("Vibration", 1);
        m_store->setInt("GrahpicQualityLevel", 2);
        m_store->setInt("LoadingGuideImageId", 953);
        m_store->setInt("SpeedUnit", 1);
    }

    GamePlayerPrefsHelper* prefs = nullptr;
};

TEST_F(CloudDataTest, TheGameServiceIsTheRegisteredPreferenceService) {
    EXPECT_EQ(GamePlayerPrefsHelper::getInstance(), prefs);
    EXPECT_EQ(PlayerPrefsHelper::instance(), prefs);
}

TEST_F(CloudDataTest, TheBlobIsTheJsonOfTheStoreInFieldOrder) {
    fillStore();
    // Flags are stored as integers but leave as JSON booleans: Bgm 1 gives true, sfx 0 gives
    // false. Language is false although no such key is stored.
    EXPECT_EQ(prefs->getCloudData(Crypto::empty()).value_or(""),
              R"({"AutoGpgGameCentreLogin":false,"Bgm":true,"Sfx":false,"Vibration":true,"Language":false,)"
              R"("GrahpicQualityLevel":2,"LoadingGuideImageId":953,"SpeedUnit":1})");
}

TEST_F(CloudDataTest, AbsentKeysGiveFlagsOnAndNumbersZero) {
    // A device that never stored the quality level carries 0 for it (not the options' -1).
    EXPECT_EQ(prefs->getCloudData(Crypto::empty()).value_or(""),
              R"({"AutoGpgGameCentreLogin":true,"Bgm":true,"Sfx":true,"Vibration":true,"Language":false,)"
              R"("GrahpicQualityLevel":0,"LoadingGuideImageId":0,"SpeedUnit":0})");
    EXPECT_FALSE(m_store->hasKey("GrahpicQualityLevel")) << "reading writes nothing";

    // A blob without some keys restores them as an empty store reads them.
    prefs->setCloudData(R"({"Bgm":false,"SpeedUnit":1})", Crypto::empty());
    // A key missing from the blob is written with its default, not skipped: sfx and the login flag
    // become 1, the quality level 0. The fallback -1 proves that each was really stored.
    EXPECT_EQ(m_store->getInt("Bgm", -1), 0);
    EXPECT_EQ(m_store->getInt("sfx", -1), 1);
    EXPECT_EQ(m_store->getInt("AutoGpgGameCenterLogin", -1), 1);
    EXPECT_EQ(m_store->getInt("GrahpicQualityLevel", -1), 0);
    EXPECT_EQ(m_store->getInt("SpeedUnit", -1), 1);
    EXPECT_TRUE(errors().empty());
}

TEST_F(CloudDataTest, ABlobRestoresEveryKeyOnAnotherDevicePlainAndEnciphered) {
    for (const Crypto& crypto : {Crypto::empty(), kPair}) {
        const bool enciphered = !crypto.isEmpty();
        m_store->deleteAll();
        fillStore();
        const std::optional<std::string> blob = prefs->getCloudData(crypto);
        ASSERT_TRUE(blob.has_value());
        // Catches an enciphering step that hands the JSON back unchanged, which the round trip
        // below would not notice.
        EXPECT_EQ(blob->starts_with("{"), !enciphered) << *blob;

        m_store->deleteAll();
        // Opposite values on the receiving device show that a restore overwrites existing keys as
        // well as adding absent ones: both go from 0 to 1.
        m_store->setInt("Bgm", 0);
        m_store->setInt("SpeedUnit", 0);
        prefs->setCloudData(*blob, crypto);
        m_store->reopen();  // everything reached the disk
        EXPECT_EQ(m_store->getInt("AutoGpgGameCenterLogin", -1), 0) << enciphered;
        EXPECT_EQ(m_store->getInt("Bgm", -1), 1) << enciphered;
        EXPECT_EQ(m_store->getInt("sfx", -1), 0) << enciphered;
        EXPECT_EQ(m_store->getInt("Vibration", -1), 1) << enciphered;
        EXPECT_EQ(m_store->getInt("GrahpicQualityLevel", -1), 2) << enciphered;
        EXPECT_EQ(m_store->getInt("LoadingGuideImageId", -1), 953) << enciphered;
        EXPECT_EQ(m_store->getInt("SpeedUnit", -1), 1) << enciphered;
        EXPECT_FALSE(m_store->hasKey("Language")) << "Language is never written";
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(CloudDataTest, BgmFalseRestoresZero) {
    prefs->setCloudData(R"({"Bgm":false})", Crypto::empty());
    EXPECT_EQ(m_store->getInt("Bgm", -1), 0);
    // With true as the fallback, false can only come from a stored 0; an absent key would read
    // true.
    EXPECT_FALSE(PlayerPrefsHelper::getBool("Bgm", true));
}

TEST_F(CloudDataTest, ATextThatDoesNotReadChangesNothing) {
    const std::string enciphered = prefs->getCloudData(kPair).value_or("");
    ASSERT_FALSE(enciphered.empty());
    struct Case {
        const char* name;
        std::string text;
        Crypto crypto;
    };
    // In the wrong-type case the number 0 for Bgm rejects the whole text, although the store
    // itself keeps that flag as an integer.
    const Case cases[] = {
        {"empty", "", Crypto::empty()},
        {"not JSON", "{\"Bgm\":fal", Crypto::empty()},
        {"wrong type", R"({"Bgm":0,"sfx":false})", Crypto::empty()},
        {"an array", "[1,2]", Crypto::empty()},
        {"the wrong pair", enciphered, kOtherPair},
        {"plain text for a pair", R"({"Bgm":false})", kPair},
        {"enciphered without a pair", enciphered, Crypto::empty()},
    };
    for (const Case& c : cases) {
        m_store->deleteAll();
        fillStore();
        clearLogs();
        // Taken after fillStore(), so its writes are not counted and an equal number later means
        // that the failed restore saved nothing.
        const int32_t saves = m_store->committedSaves();
        prefs->setCloudData(c.text, c.crypto);
        EXPECT_EQ(m_store->committedSaves(), saves) << c.name;
        EXPECT_EQ(m_store->getInt("Bgm", -1), 1) << c.name;
        EXPECT_EQ(m_store->getInt("sfx", -1), 0) << c.name;
        EXPECT_EQ(m_store->getInt("GrahpicQualityLevel", -1), 2) << c.name;
        EXPECT_FALSE(errors().empty()) << c.name << ": a failed restore is reported";
        EXPECT_EQ(GamePlayerPrefsHelper::parseCloudData(c.text, c.crypto), std::nullopt) << c.name;
    }
}

TEST_F(CloudDataTest, ParsingWritesNothingAndApplyingJoinsAnOpenBatch) {
    const std::optional<GamePlayerPrefsHelper::CloudData> parsed =
        GamePlayerPrefsHelper::parseCloudData(R"({"Bgm":false,"GrahpicQualityLevel":1})", Crypto::empty());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->Bgm);
    // Sfx is not in the text, so the record already holds its default; defaults are filled in by
    // parsing, not by applying.
    EXPECT_TRUE(parsed->Sfx);
    EXPECT_EQ(parsed->GrahpicQualityLevel, 1);
    EXPECT_FALSE(m_store->hasKey("Bgm"));

    const int32_t saves = m_store->committedSaves();
    {
        PlayerPrefsHelper::Batch batch;
        GamePlayerPrefsHelper::applyCloudData(*parsed);
        EXPECT_EQ(m_store->committedSaves(), saves) << "nothing reaches the disk before the commit";
        // The batch is dropped: the restore is undone as a whole.
    }
    EXPECT_FALSE(m_store->hasKey("Bgm"));
    EXPECT_FALSE(m_store->hasKey("GrahpicQualityLevel"));
    {
        PlayerPrefsHelper::Batch batch;
        GamePlayerPrefsHelper::applyCloudData(*parsed);
        EXPECT_TRUE(batch.commit());
    }
    // The dropped batch added no save, and the committed one adds a single save for all the keys
    // it wrote.
    EXPECT_EQ(m_store->committedSaves(), saves + 1);
    m_store->reopen();
    EXPECT_EQ(m_store->getInt("Bgm", -1), 0);
    EXPECT_EQ(m_store->getInt("GrahpicQualityLevel", -1), 1);
}

}  // namespace
}  // namespace game_tests
