#pragma once
// Fixture of the game-library tests: a clean engine with the log captured (EngineTest), the
// logger, the debug flag and the language at their start state, and a memory preference store
// of the test's own as the app's store.

#include "foundation/Debugx.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"

#include "tests/support/EngineTest.h"

#include <memory>
#include <string>
#include <vector>

namespace game_tests {

class GameTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetGlobals();
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        m_store = store.get();
        engine::PreferenceStore::setShared(std::move(store));
    }
    void TearDown() override {
        resetGlobals();
        EngineTest::TearDown();
    }

    std::vector<std::string> errors() const { return logsOf(engine::LogType::Error); }

    engine::MemoryPreferenceStore* m_store = nullptr;

private:
    static void resetGlobals() {
        using KorvaneHelper::Logx;
        Logx::setLevel(Logx::eLevel::All);
        Logx::setFilter("");
        Logx::setFilename("");
        KorvaneHelper::Debugx::isActive = false;
        KorvaneHelper::LanguageHelper::language = KorvaneHelper::eLanguage::Kr;
    }
};

}  // namespace game_tests
