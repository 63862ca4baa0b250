#pragma once
// Fixture of the table tests: a clean engine with the log captured (EngineTest), the logger
// and the debug flag at their start state, the language back to Kr, and a scratch asset
// folder to write table assets into.

#include "tests/support/Repository.h"
#include "foundation/Debugx.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

#include "engine/scene/Resources.h"

#include "tests/support/EngineTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace data_tests {

class DataTableTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetGlobals();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        m_root = std::filesystem::temp_directory_path() / ("kart-tables-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "assets");
        engine::Resources::setRootFolder(m_root);
    }
    void TearDown() override {
        resetGlobals();
        EngineTest::TearDown();
        std::filesystem::remove_all(m_root);
    }

    // Writes an asset file under the scratch asset folder ("Table/CarTable.txt").
    void writeAsset(const std::string& relative, const std::string& content) const {
        const std::filesystem::path file = m_root / "assets" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    // The repository's own asset folder.
    static std::filesystem::path repositoryAssets() {
        return testing_support::repositoryRoot() / "assets";
    }

    std::vector<std::string> errors() const { return logsOf(engine::LogType::Error); }

private:
    static void resetGlobals() {
        using KorvaneHelper::Logx;
        Logx::setLevel(Logx::eLevel::All);
        Logx::setFilter("");
        Logx::setFilename("");
        KorvaneHelper::Debugx::isActive = false;
        KorvaneHelper::LanguageHelper::language = KorvaneHelper::eLanguage::Kr;
    }

    std::filesystem::path m_root;
};

}  // namespace data_tests
