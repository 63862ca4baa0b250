// The data tables at start-up: the start-up steps load every table of the built asset folder,
// after the debug settings and the language, and report each table's row count.
#include "app/GameScenes.h"
#include "app/InitializeApp.h"

#include "data/GameTableHelper.h"

#include "foundation/Debugx.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

#include "tests/support/EngineTest.h"

#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    InitializeApp* init = startApp(std::make_unique<engine::MemoryPreferenceStore>());
    ASSERT_NE(init, nullptr);
    bool finished = false;
    std::vector<std::string> report;  // the start-up object removes itself once done
    init->onFinished = [&finished, &report, init] {
        finished = true;
        report = init->report();
    };
    for (int n = 0; !finished && n < 300; ++n) frame(1.0f / 30.0f);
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
    const auto debug = at("debug settings applied");
    const auto language = at("language ");
    const auto settings = at("settings records loaded");
    const auto tables = at("data tables loaded: 58 tables, ");
    const auto scenes = at("scene service initialised");
    ASSERT_LT(scenes, static_cast<long>(report.size()));
    EXPECT_LT(debug, language);
    EXPECT_LT(language, settings);
    EXPECT_LT(settings, tables);
    EXPECT_LT(tables, scenes);
}

}  // namespace tools_tests
