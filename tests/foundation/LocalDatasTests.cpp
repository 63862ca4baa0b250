/*
 * Checks that a bundle of named records is written as JSON, plain or enciphered, and that reading
 * such a text puts the entries into the shared preference store. The fixture installs a fresh
 * in-memory store before a test and removes it afterwards. The tests judge fromJson by what it
 * leaves in that store, seen through m_store, and in the failure case by the error log too.
 */
#include "foundation/LocalDatas.h"
#include "foundation/MinMax.h"

#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace foundation_tests {
namespace {

using namespace KorvaneHelper;

class LocalDatasTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        // The shared holder owns the store; m_store only points to it and must not be used after
        // resetShared. The cast fits because the store just installed is of that type.
        m_store = &static_cast<engine::MemoryPreferenceStore&>(
            engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>()));
    }
    void TearDown() override {
        engine::PreferenceStore::resetShared();
        FoundationTest::TearDown();
    }

    static LocalDatas bundle() {
        LocalDatas datas;
        datas.add("Range", iMinMax(2, 9));
        datas.add("Name", std::string("kart"));
        return datas;
    }

    engine::MemoryPreferenceStore* m_store = nullptr;
};

const Crypto kCrypto("AAECAwQFBgcICQoLDA0ODw==", "EBESExQVFhcYGRobHB0eHw==");

TEST_F(LocalDatasTest, EntriesHoldThePrettyJsonOfTheirRecords) {
    const LocalDatas datas = bundle();
    ASSERT_EQ(datas.datas.size(), 2u);
    EXPECT_EQ(datas.datas[0].name, "Range");
    EXPECT_EQ(datas.datas[0].data, "{\n    \"min\": 2,\n    \"max\": 9\n}");
    // An entry's data is itself JSON, so a plain string keeps its quotes here and is escaped once
    // more in the bundle's text.
    EXPECT_EQ(datas.datas[1].data, "\"kart\"");
    EXPECT_EQ(LocalDatas::toJson(datas, Crypto()),
              R"({"datas":[{"name":"Range","data":"{\n    \"min\": 2,\n    \"max\": 9\n}"},{"name":"Name","data":"\"kart\""}]})");
}

TEST_F(LocalDatasTest, ReadingABundleWritesEveryEntryIntoTheStoreWithoutSaving) {
    for (const Crypto& crypto : {Crypto(), kCrypto}) {
        // Clears what the previous round left; saving resets the unsaved mark, so a mark found
        // later comes from fromJson.
        m_store->deleteAll();
        m_store->save();
        const std::string text = LocalDatas::toJson(bundle(), crypto);
        EXPECT_EQ(text.front() == '{', crypto.isEmpty()) << "enciphered only with a key pair";
        LocalDatas::fromJson(text, crypto);
        EXPECT_EQ(m_store->getString("Range"), "{\n    \"min\": 2,\n    \"max\": 9\n}");
        EXPECT_EQ(m_store->getString("Name"), "\"kart\"");
        EXPECT_TRUE(m_store->hasUnsavedChanges()) << "the store's owner saves it";
    }
}

TEST_F(LocalDatasTest, ATextThatDoesNotReadWritesNothing) {
    const std::string enciphered = LocalDatas::toJson(bundle(), kCrypto);
    LocalDatas::fromJson(enciphered, Crypto("AAECAwQFBgcICQoLDA0ODw==", "AAAAAAAAAAAAAAAAAAAAAA=="));  // wrong key
    LocalDatas::fromJson("{\"datas\":[{\"name\":", Crypto());                                       // malformed
    LocalDatas::fromJson("", Crypto());
    EXPECT_FALSE(m_store->hasKey("Range"));
    EXPECT_FALSE(m_store->hasUnsavedChanges());
    EXPECT_EQ(logsOf(engine::LogType::Error).size(), 1u) << "only the malformed JSON is an error";
}

}  // namespace
}  // namespace foundation_tests
