// The data tables at start-up: the start-up steps load every table of the built asset folder,
// after the debug settings and the language, and report each table's row count; the registry
// names each table in what its load reports and, with the game's logger off, still reports the
// first failure; a wrong pair never reads as a table.
#include "tests/support/Repository.h"
#include "app/GameScenes.h"
#include "app/InitializeApp.h"

#include "data/GameTableHelper.h"

#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/Debugx.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

#include "tests/support/EngineTest.h"
#include "tests/support/TempAssets.h"

#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tools_tests {

class StartUpTablesTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        engine::PreferenceStore::resetShared();
        KorvaneHelper::Debugx::isActive = false;
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        KorvaneHelper::LanguageHelper::language = KorvaneHelper::eLanguage::Kr;
        EngineTest::TearDown();
    }
};

TEST_F(StartUpTablesTest, LoadsEveryTableAndReportsItsRowsBeforeTheSceneService) {
    GameTableHelper::instance()->clear();
    std::vector<std::string> report;  // each step as it begins, "name: line"
    bool finished = false;
    InitializeApp::onStep = [&finished, &report](const std::string& step, const std::string& line) {
        report.push_back(line.empty() ? step : step + ": " + line);
        finished = step == "start scene";
    };
    ASSERT_NE(startApp(std::make_unique<engine::MemoryPreferenceStore>()), nullptr);
    for (int n = 0; !finished && n < 300; ++n) frame(1.0f / 30.0f);
    InitializeApp::onStep = nullptr;
    ASSERT_TRUE(finished);

    EXPECT_EQ(GameTableHelper::instance()->tableCount(), 58);
    GameTableHelper::forEachTable(
        [&]<class B>(std::type_identity<B>, eTable key, std::string_view name, std::string_view asset) {
            const int32_t rows = GameTableHelper::instance()->getRowCount(key);
            const std::string expected = "start-up: table " + std::string(name) + " (" + std::string(asset) +
                                         "): " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
            EXPECT_TRUE(logged(engine::LogType::Info, expected)) << expected;
        });

    // The steps in their order: debug settings, language, settings records, tables, services.
    const auto at = [&](const std::string& start) {
        return std::find_if(report.begin(), report.end(),
                            [&](const std::string& line) { return line.rfind(start, 0) == 0; }) -
               report.begin();
    };
    const auto debug = at("debug settings: ");
    const auto language = at("locale");
    const auto settings = at("crash reporter");
    const auto tables = at("tables: 58 tables, ");
    const auto scenes = at("scene service");
    ASSERT_LT(scenes, static_cast<long>(report.size()));
    EXPECT_LT(debug, language);
    EXPECT_LT(language, settings);
    EXPECT_LT(settings, tables);
    EXPECT_LT(tables, scenes);
}

namespace {

using KorvaneHelper::Crypto;
using KorvaneHelper::Logx;

const Crypto kPair("Sw2ytE441PC8zGwHqZo6Nw==", "0NjRDOmTPnRglFOcIKWdbKxh+Utn6JtilIKDs5SBhX0=");

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every table of the repository's sources, enciphered with the pair, into a throw-away asset
// folder; the pool table has a bad cell on its line 3 and the path table is missing.
class TableFailureTest : public StartUpTablesTest {
protected:
    void SetUp() override {
        StartUpTablesTest::SetUp();
        root = testing_support::makeTempAssetRoot("tablefailures");
        const std::filesystem::path sources = testing_support::repositoryRoot() / "assets/tables";
        for (const auto& entry : std::filesystem::directory_iterator(sources)) {
            const std::string stem = entry.path().stem().string();
            std::string text = readFile(entry.path());
            if (stem == "PathTable") continue;
            if (stem == "PoolTable") text = "id\tm_initCount\tm_maxCount\tm_isUI\tm_isAsync\tm_reallocateCount\tm_isPreload\n1\t1\t1\t0\t0\t1\t1\n2\t1\tmany\t0\t0\t1\t1\n";
            testing_support::writeAsset(root, "Table/" + stem + ".txt", KorvaneHelper::AES::Encode(text, kPair, true));
        }
    }
    void TearDown() override {
        StartUpTablesTest::TearDown();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
};

}  // namespace

TEST_F(TableFailureTest, WithTheLoggerOffTheFirstFailureIsStillOneLineAndEveryFailedTableIsListed) {
    Logx::setLevel(Logx::eLevel::Off);
    GameTableHelper& registry = *GameTableHelper::instance();
    registry.initialize(kPair);
    EXPECT_EQ(Logx::level(), Logx::eLevel::Off) << "the logger stays as the settings set it";
    EXPECT_EQ(logsOf(engine::LogType::Error),
              (std::vector<std::string>{"Path (Table/PathTable): text is null, not found Table/PathTable (2 tables failed to load)"}));
    const std::vector<TableLoadFailure>& failures = registry.loadFailures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].name, "Path");
    EXPECT_EQ(failures[0].asset, "Table/PathTable");
    EXPECT_EQ(failures[1].name, "Pool");
    EXPECT_EQ(failures[1].count, 1);
    EXPECT_TRUE(failures[1].message.starts_with("Pool (Table/PoolTable): line 3: id 2, value : many, column 2, ")) << failures[1].message;
    EXPECT_EQ(registry.getRowCount(eTable::Pool), 2) << "the load goes on past the bad cell";

    // A clean load forgets the failures of the one before.
    std::filesystem::remove(root / "assets/Table/PoolTable.txt");
    testing_support::writeAsset(root, "Table/PathTable.txt", KorvaneHelper::AES::Encode("id\tm_path\n1\tUI\n", kPair, true));
    testing_support::writeAsset(root, "Table/PoolTable.txt", KorvaneHelper::AES::Encode("id\tm_initCount\n", kPair, true));
    clearLogs();
    registry.initialize(kPair);
    EXPECT_TRUE(registry.loadFailures().empty());
    EXPECT_TRUE(logs().empty());
}

TEST_F(TableFailureTest, WithTheLoggerOnEveryMessageIsShownUnderItsTable) {
    Logx::setLevel(Logx::eLevel::All);
    GameTableHelper::instance()->initialize(kPair);
    const std::vector<std::string> errors = logsOf(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u) << "no summary line when the messages show";
    EXPECT_EQ(errors[0], "Path (Table/PathTable): text is null, not found Table/PathTable");
    EXPECT_TRUE(errors[1].starts_with("Pool (Table/PoolTable): line 3: id 2, value : many, column 2, ")) << errors[1];
}

TEST_F(TableFailureTest, AWrongPairWhosePaddingChecksOutDoesNotReadAsATable) {
    // Look for a key whose deciphering of the car table happens to end in a valid padding: the
    // plain text it gives is noise.
    const std::string cipher = readFile(root / "assets/Table/CarTable.txt");
    std::optional<Crypto> lucky;
    for (int k = 0; k < 20000 && !lucky; ++k) {
        std::string key(32, 'A');
        std::string digits = std::to_string(k);
        key.replace(0, digits.size(), digits);
        const Crypto candidate(kPair.iv, key + "AAAAAAAAAAA=");
        if (!KorvaneHelper::AES::Decode(cipher, candidate, true).empty()) lucky = candidate;
    }
    ASSERT_TRUE(lucky.has_value());
    Logx::setLevel(Logx::eLevel::All);
    CarTable cars;
    cars.load("Table/CarTable", *lucky);
    EXPECT_EQ(cars.rowCount(), 0);
    EXPECT_EQ(logsOf(engine::LogType::Error), (std::vector<std::string>{"Table/CarTable does not decipher with the key pair"}));
}

}  // namespace tools_tests
