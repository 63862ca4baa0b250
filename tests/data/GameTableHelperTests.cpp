// The game's registry: the 58 tables in their order, the registry lookups and their misses,
// the text table by id and by code in one language, resource paths and names, and the
// shipped table assets of the build.
#include "data/AESSettings.h"
#include "data/GameTableHelper.h"
#include "data/StringHelper.h"

#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/LanguageHelper.h"

#include "engine/storage/AppFolders.h"

#include "tests/data/DataTableTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using KorvaneHelper::Crypto;
using KorvaneHelper::eLanguage;
using KorvaneHelper::LanguageHelper;
using engine::LogType;

namespace {

// writeTables() enciphers with this pair and the tests pass the same one to initialize(); the two
// uses must stay equal or the tables cannot be read back.
const Crypto kPair("Sw2ytE441PC8zGwHqZo6Nw==", "0NjRDOmTPnRglFOcIKWdbKxh+Utn6JtilIKDs5SBhX0=");

// Binary mode keeps the bytes as they are on disk, which matters for enciphered assets. A file
// that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GameTableHelperTest : public data_tests::DataTableTest {
protected:
    // Every table of the repository's sources (header lines and the few rows there are),
    // enciphered with the pair, with some tables replaced by the given texts.
    void writeTables(const std::map<std::string, std::string>& replaced = {}, const Crypto& crypto = kPair) {
        // The loop walks the source files, not the map, so a name in `replaced` that matches no
        // .tsv stem is silently ignored. Check the spelling when a replacement seems to have no
        // effect.
        for (const auto& entry : std::filesystem::directory_iterator(repositoryAssets() / "tables")) {
            if (entry.path().extension() != ".tsv") continue;
            const std::string stem = entry.path().stem().string();
            const auto it = replaced.find(stem);
            // A replacement stands for the whole file: it has to bring its own header line, and
            // none of the repository's rows remain beside it.
            const std::string text = it != replaced.end() ? it->second : readFile(entry.path());
            // An empty pair writes plain text, so the same helper can serve both forms of asset.
            writeAsset("Table/" + stem + ".txt", crypto.isEmpty() ? text : KorvaneHelper::AES::Encode(text, crypto, true));
        }
    }

    // The registry is one shared instance that outlives each test, so a test calls initialize()
    // before relying on what it holds.
    GameTableHelper& registry() { return *GameTableHelper::instance(); }

    // The row gets two cells plus one for each text. Passing fewer texts than there are language
    // columns makes a short row on purpose: (5, "short", {"k"}) gives three cells.
    static std::string stringRow(int32_t id, const std::string& code, const std::vector<std::string>& texts) {
        std::string line = std::to_string(id) + "\t" + code;
        for (const std::string& text : texts) line += "\t" + text;
        return line + "\n";
    }
};

TEST_F(GameTableHelperTest, TheRegistryLoadsEveryTableInItsOrder) {
    // With no asset at all, each load reports its path under the table's name: the messages
    // give the load order.
    registry().initialize(kPair);
    EXPECT_EQ(registry().tableCount(), 58);
    std::vector<std::string> order;
    // The marker starts at the bracket that closes the asset path, so whatever follows it in a
    // message is the bare asset name.
    const std::string missing = "): text is null, not found Table/";
    for (const std::string& error : errors()) {
        const size_t at = error.find(missing);
        // Errors of another form are left out and do not disturb the order that is being
        // collected.
        if (at == std::string::npos) continue;
        const std::string asset = error.substr(at + missing.size());
        // The name cut from the end must also stand in the brackets before the marker, as in
        // "(Table/ItemTable): text is null, not found Table/ItemTable". This ties the reported
        // table to the asset it asked for.
        EXPECT_NE(error.find(" (Table/" + asset + missing), std::string::npos) << error;
        order.push_back(asset);
    }
    // Comparing whole vectors catches a missing, repeated or moved table at once. A table added to
    // the registry needs its name here at its load position, and the counts of 58 in this file
    // change with it.
    const std::vector<std::string> expected = {
        "ItemTable", "CarTable", "Car_ExpTable", "Parts_UpgradeTable", "Special_PartsTable", "Special_Parts_EquipTable",
        "CustomTable", "StringTable", "ResourceTable", "PathTable", "PoolTable", "ChapterTable", "RaceTable",
        "Race_EventTable", "Race_Gold_Reward_RateTable", "Item_RewardTable", "GameSettingTable", "PlayerTable",
        "MissionTable", "Daily_MissionTable", "AchievementsTable", "ShopTable", "Shop_UpgradeTable",
        "Shop_Rand_TypeTable", "Shop_SaleTable", "ShopSettingTable", "Shop_PackageTable",
        "Daily_Mission_Clear_RewardTable", "Start_RpmTable", "Car_DestroyTable", "Item_CardpackTable",
        "Item_RandTable", "Item_Rand_TypeTable", "Item_Type_Grade_RandTable", "Item_BundlePackageTable", "MapTable",
        "DecalTable", "Race_ObjectTable", "OilTable", "AI_Battle_SpeedTable", "AI_Battle_SettingTable",
        "AI_Battle_LaneTable", "AI_Battle_DifficultyTable", "AI_BattleTable", "AI_NormalTable",
        "Extra_AI_GroupTable", "SoundTable", "Race_SettingTable", "AI_Battle_RankTable", "Item_Car_TokenTable",
        "Item_Random_RewardTable", "TutorialTable", "TutorialSettingTable", "Race_DailyTable", "Shop_MultiTable",
        "Race_MultiTable", "Multi_PointTable", "Mulit_Bot_NameTable",
    };
    EXPECT_EQ(order, expected);
}

TEST_F(GameTableHelperTest, TheSourcesLoadWithNoFailureAndEveryKeyHasItsClass) {
    writeTables();
    registry().initialize(kPair);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(registry().tableCount(), 58);
    int32_t count = 0;
    // forEachTable hands over each table's class as a std::type_identity, which lets the lambda
    // name it as B and ask for the typed table. A table registered under a key with a different
    // class would come back null here.
    GameTableHelper::forEachTable([&]<class B>(std::type_identity<B>, eTable key, std::string_view, std::string_view) {
        EXPECT_NE(registry().getTable<B>(key), nullptr) << static_cast<int32_t>(key);
        ++count;
    });
    // Counted apart from tableCount(), so the list of tables and the registry's contents have to
    // agree.
    EXPECT_EQ(count, 58);
    // A typed lookup with the wrong class gives null without logging, as the check after it shows;
    // only a key that is not registered is an error.
    EXPECT_EQ(registry().getTable<PathTable>(eTable::String), nullptr) << "a table of another class is none";
    EXPECT_TRUE(errors().empty());

    // A second initialize empties the registry first: the same 58, loaded again.
    registry().initialize(kPair);
    EXPECT_EQ(registry().tableCount(), 58);
    registry().clear();
    EXPECT_EQ(registry().tableCount(), 0);
}

TEST_F(GameTableHelperTest, RegistryMissesAreLoggedAndGiveNone) {
    writeTables({{"PathTable", "id\tpath\n4\tUI\n"}});
    registry().initialize(kPair);
    // Drops whatever loading logged, since the comparisons below expect exact message lists.
    clearLogs();

    // Key 28 was never registered.
    EXPECT_EQ(registry().getTable(28), nullptr);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed getTable(), 28 is not found"});

    clearLogs();
    EXPECT_EQ(registry().getTable(0), nullptr);
    // Key 0 is reported twice: first as invalid, then by the ordinary miss, because the lookup
    // goes on after the first message.
    EXPECT_EQ(errors(), (std::vector<std::string>{"Invalid key 0", "Failed getTable(), 0 is not found"}));

    clearLogs();
    EXPECT_EQ(registry().getRow<PathRow>(eTable::Path, 4)->path(), "UI");
    EXPECT_TRUE(registry().existRow(eTable::Path, 4));
    EXPECT_EQ(registry().getRowCount(eTable::Path), 1);
    EXPECT_EQ(registry().getRowEnumerator(eTable::Path).size(), 1u);
    // The row exists but is no ResourceRow, so the result is null and, like a table of the wrong
    // class, it is not logged.
    EXPECT_EQ(registry().getRow<ResourceRow>(eTable::Path, 4), nullptr) << "not a resource row";
    EXPECT_TRUE(errors().empty());

    EXPECT_EQ(registry().getRow(eTable::Path, 0), nullptr);
    // Three checks each report row 0, in this order. The first two messages differ only in the
    // case of their first letter and both are expected.
    EXPECT_EQ(errors(), (std::vector<std::string>{"invalid row 0", "Invalid row 0", "Failed PathTable getRow(), 0 is not found"}));

    clearLogs();
    // On an unregistered key these calls fall back to false, 0 and an empty list, and each logs
    // one miss of its own.
    EXPECT_FALSE(registry().existRow(28, 1));
    EXPECT_EQ(registry().getRowCount(28), 0);
    EXPECT_TRUE(registry().getRowEnumerator(28).empty());
    EXPECT_EQ(errors(), (std::vector<std::string>{"Failed getTable(), 28 is not found", "Failed getTable(), 28 is not found",
                                                  "Failed getTable(), 28 is not found"}));

    // A key registers once; the first table stays.
    clearLogs();
    // The second load names a different asset, so if it had replaced the first table, row 4 would
    // no longer read "UI". The 10 in the message is the number of eTable::Path.
    registry().load<PathTable>(eTable::Path, "Table/ResourceTable", kPair);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed load(), 10 is already registered"});
    EXPECT_EQ(registry().getRow<PathRow>(eTable::Path, 4)->path(), "UI");
}

// ---- the text table ----

TEST_F(GameTableHelperTest, TextsByIdAndByCodeInTheLanguageLoaded) {
    // In these literals "\\n" is a backslash and the letter n, as a table file would hold it. Row
    // 5 has it in a text, row 6 in the code, rows 5 and 7 share a code, and row 8 has an unclosed
    // placeholder.
    const std::string strings = "id\tcode\tKr\tEn\tJp\n" + stringRow(5, "greeting", {"annyeong", "Hello\\nWorld", "konnichiwa"}) +
                                stringRow(6, "code\\nkept", {"k", "Coins: {0}", "j"}) +
                                stringRow(7, "greeting", {"second", "second", "second"}) +
                                stringRow(8, "broken_format", {"k", "{0", "j"});
    writeTables({{"StringTable", strings}});
    LanguageHelper::language = eLanguage::En;
    registry().initialize(kPair);
    EXPECT_TRUE(errors().empty());

    // Loading turned the two characters in the text cell into a real line break.
    EXPECT_EQ(registry().getString(5), "Hello\nWorld");
    EXPECT_EQ(registry().getString("greeting"), "Hello\nWorld") << "of rows sharing a code, the first answers";
    EXPECT_EQ(registry().getString("code\\nkept"), "Coins: {0}") << "the code cell keeps backslash-n";
    // The argument fills {0} of the stored text, so "Coins: {0}" with 1200 reads "Coins: 1200".
    // Lookups by id and by code both take arguments.
    EXPECT_EQ(registry().getString(6, 1200), "Coins: 1200");
    EXPECT_EQ(registry().getString("code\\nkept", "many"), "Coins: many");
    EXPECT_EQ(registry().getString(8, 3), "{0") << "a text that is no valid format comes back as it is";
    EXPECT_EQ(StringHelper::get("greeting"), "Hello\nWorld");
    EXPECT_EQ(StringHelper::get("code\\nkept", 7), "Coins: 7");
    EXPECT_EQ(registry().getString("Greeting"), "") << "codes compare exactly";
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed find string code Greeting"});

    clearLogs();
    EXPECT_EQ(registry().getString(99), "");
    // The string table reports the missing row first, then getString() adds its own message.
    EXPECT_EQ(errors(), (std::vector<std::string>{"Failed StringTable getRow(), 99 is not found", "Failed getString, Invalid string id 99"}));
    clearLogs();
    // With an argument the miss is the same: two messages and an empty text, with nothing to
    // format.
    EXPECT_EQ(registry().getString(99, 1), "");
    EXPECT_EQ(errors().size(), 2u);

    clearLogs();
    EXPECT_EQ(registry().getString(""), "");
    // An empty code has its own message and does not reach the "Failed find" one.
    EXPECT_EQ(errors(), std::vector<std::string>{"Null string code"});

    // The language is read when the table loads.
    LanguageHelper::language = eLanguage::Kr;
    // Changing the language alone leaves the loaded English texts in place; only the initialize()
    // below brings in the Korean column.
    EXPECT_EQ(registry().getString(5), "Hello\nWorld");
    registry().initialize(kPair);
    EXPECT_EQ(registry().getString(5), "annyeong");
}

TEST_F(GameTableHelperTest, AStringRowWithoutTheLanguageColumnKeepsTheEmptyText) {
    const std::string strings = "id\tcode\tKr\tEn\n" + stringRow(5, "short", {"k"}) + stringRow(6, "full", {"k", "english"});
    writeTables({{"StringTable", strings}});
    LanguageHelper::language = eLanguage::En;
    registry().initialize(kPair);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "String (Table/StringTable): line 2: Failed parse string table, id 5, code short",
                            "String (Table/StringTable): line 2: the row has 3 cells, no text column 3 for the language 1"}));
    EXPECT_EQ(registry().getString(5), "");
    EXPECT_EQ(registry().getString("short"), "") << "the row is there, without its text";
    EXPECT_EQ(registry().getString(6), "english") << "the rows after it load";
    // The short row is counted too: a missing text does not drop the row.
    EXPECT_EQ(registry().getRowCount(eTable::String), 2);
}

TEST_F(GameTableHelperTest, GradeNames) {
    writeTables();
    registry().initialize(kPair);
    // The two enums name their grades differently: C is "Uncommon" for parts but "Common" for
    // cars, so a letter cannot be carried over from one to the other.
    EXPECT_EQ(StringHelper::get(ePartsGrade::D), "Common");
    EXPECT_EQ(StringHelper::get(ePartsGrade::C), "Uncommon");
    EXPECT_EQ(StringHelper::get(ePartsGrade::S), "Legend");
    EXPECT_EQ(StringHelper::get(eCarGrade::C), "Common");
    EXPECT_EQ(StringHelper::get(eCarGrade::B), "Rare");
    EXPECT_EQ(StringHelper::get(eCarGrade::S), "Legend");
    EXPECT_EQ(StringHelper::get(eCarGrade::None), "");
    EXPECT_EQ(StringHelper::get(static_cast<ePartsGrade>(9)), "");
    EXPECT_TRUE(errors().empty()) << "an out-of-range grade looks nothing up";
}

// ---- resources ----

TEST_F(GameTableHelperTest, ResourcePathsWithAndWithoutAPathRow) {
    // The third column of ResourceTable refers to a PathTable row. The rows cover a found folder
    // (1), no folder (0 and -1) and a folder row that does not exist (9).
    writeTables({{"PathTable", "id\tpath\n1\tUI/Window\n2\tWorld\n"},
                 {"ResourceTable", "id\tfile\tpath\tpool\n1023\tUIShopWindow\t1\t0\n20000\tRaceIntroCamera\t0\t0\n"
                                   "30\tModels/Car/Kart01\t-1\t0\n31\tLost\t9\t0\n"}});
    registry().initialize(kPair);
    struct Case {
        int32_t id;
        std::string path;
        std::string name;
    };
    // Row 1023 joins folder and file, while rows 20000 and 30 give the file cell alone. The name
    // is the last segment, so "Models/Car/Kart01" is named "Kart01".
    const std::vector<Case> cases = {
        {1023, "UI/Window/UIShopWindow", "UIShopWindow"},
        {20000, "RaceIntroCamera", "RaceIntroCamera"},
        {30, "Models/Car/Kart01", "Kart01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registry().getResourcePath(c.id), c.path) << c.id;
        EXPECT_EQ(registry().getResourceName(c.id), c.name) << c.id;
    }
    EXPECT_EQ(registry().getResourcePath(eResource::UIShopWindow), "UI/Window/UIShopWindow");
    EXPECT_TRUE(errors().empty());

    // A missing folder row empties the whole path; the file name "Lost" is not returned on its
    // own.
    EXPECT_EQ(registry().getResourcePath(31), "") << "the path row is missing";
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed PathTable getRow(), 9 is not found"});
    clearLogs();
    EXPECT_EQ(registry().getResourcePath(77), "");
    EXPECT_EQ(registry().getResourceName(77), "");
    EXPECT_EQ(errors(), (std::vector<std::string>{"Failed ResourceTable getRow(), 77 is not found",
                                                  "Failed ResourceTable getRow(), 77 is not found"}));
    clearLogs();
    EXPECT_EQ(registry().getResourcePath(0), "");
    // Id 0 is first reported as a resource id, and the row lookup still runs and adds its two
    // messages.
    EXPECT_EQ(errors(), (std::vector<std::string>{"Invalid resource id 0", "Invalid row 0", "Failed ResourceTable getRow(), 0 is not found"}));
}

TEST_F(GameTableHelperTest, PoolRowsReadTheirFlags) {
    // The counts 2, 10 and 4 all differ, so reading a neighbouring column would show. The grow
    // count sits between the flags, after async and before preload.
    writeTables({{"PoolTable", "id\tinit\tmax\tui\tasync\tgrow\tpreload\n3\t2\t10\t1\t0\t4\t1\n"}});
    registry().initialize(kPair);
    const PoolRow* pool = registry().getRow<PoolRow>(eTable::Pool, 3);
    // A fatal check, because the pointer is dereferenced below.
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->initCount(), 2);
    EXPECT_EQ(pool->maxCount(), 10);
    EXPECT_TRUE(pool->isUI());
    EXPECT_FALSE(pool->isAync());
    EXPECT_EQ(pool->reallocateCount(), 4);
    EXPECT_TRUE(pool->isPreload());
}

// ---- the other registry lookups ----

TEST_F(GameTableHelperTest, ExperienceCarGradeStepsAndOilTimes) {
    // The CarTable header names three columns while its rows carry more cells, and that loads
    // without an error.
    writeTables({
        {"PlayerTable", "id\tlevel\tmaxExp\treward\tnext\n1\t1\t100\t0\t2\n2\t2\t250\t0\t0\n"},
        {"Car_ExpTable", "id\tgroup\tmax\tcur\tcards\tuserExp\tstat\tvalue\n"
                         "1\t10\t6\t3\t10\t5\t1\t0.5\n2\t10\t6\t4\t20\t5\t1\t0.5\n3\t11\t6\t4\t20\t5\t1\t0.5\n"},
        {"CarTable", "id\ttype\tmaxGrade\n"
                     "5\t2\t6\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\n"
                     "6\t4\t5\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\n"},
        {"OilTable", "id\ttype\tmaxGrade\ttime\tads\tcash\n1\t2\t6\t600\t60\t5\n2\t2\t5\t300\t60\t5\n"},
    });
    registry().initialize(kPair);
    EXPECT_TRUE(errors().empty()) << errors().front();

    // The argument is used as the row id of PlayerTable, as the message for 0 further down shows.
    EXPECT_EQ(registry().getUserMaxExp(2), 250);
    // Both the group and the fourth column must match: (10, 4) is row 2, (11, 4) is row 3, and
    // (10, 5) finds nothing and logs nothing.
    EXPECT_EQ(registry().findCarExpRow(10, 4)->id(), 2);
    EXPECT_EQ(registry().findCarExpRow(11, 4)->id(), 3);
    EXPECT_EQ(registry().findCarExpRow(10, 5), nullptr);
    // Car 5 has type 2 and top grade 6, which picks oil row 1 with a time of 600; times 3 that is
    // 1800. Oil row 2 shares the type but has grade 5 and must not be taken.
    EXPECT_EQ(registry().findOilChargeTime(5, 3), 1800);
    // Car 6 has type 4 and top grade 5. Oil row 2 matches the grade only, so the result is 0
    // without an error.
    EXPECT_EQ(registry().findOilChargeTime(6, 3), 0) << "no oil row for that type and grade";
    EXPECT_TRUE(errors().empty());

    EXPECT_EQ(registry().getUserMaxExp(0), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Invalid row 0", "Failed PlayerTable getRow(), 0 is not found"}));
    clearLogs();
    // Here the car itself is unknown. The result is also 0, but the car lookup logs it, unlike a
    // missing oil row.
    EXPECT_EQ(registry().findOilChargeTime(9, 1), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed CarTable getRow(), 9 is not found"});
}

// ---- the build's own assets ----

TEST_F(GameTableHelperTest, TheBuiltAssetsLoadAsTheGameFindsThem) {
    // No root folder: the app's asset folder, found from the binary as the game finds it.
    engine::Resources::setRootFolder({});
    const std::filesystem::path folder = engine::AppFolders::assetFolder();
    // Fatal, since without built tables the checks below would only repeat this failure many times
    // over.
    ASSERT_TRUE(std::filesystem::is_directory(folder / "Table")) << folder << " has no built tables";
    ASSERT_TRUE(AESSettings::isAssetLoaded());
    // The build's own pair is used, not the test pair, because these assets were not written by
    // writeTables().
    const Crypto& pair = AESSettings::instance().table;
    registry().initialize(pair);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(registry().tableCount(), 58);
    EXPECT_EQ(StringHelper::get("common_grade_rare"), "Rare");
    EXPECT_EQ(registry().getResourcePath(eResource::UIShopWindow), "UI/Window/UIShopWindow");
    // Without a pair the build's tables may be plain text, so the check on the raw file applies
    // only when there is one.
    if (!pair.isEmpty()) {
        // Enciphered: the asset text is no table text.
        const std::string text = readFile(folder / "Table" / "StringTable.txt");
        // The code searched for was just resolved through the registry, so it is known to be in
        // the table; not finding it in the raw bytes shows the file is enciphered.
        EXPECT_EQ(text.find("common_grade_rare"), std::string::npos);
    }
}

}  // namespace
