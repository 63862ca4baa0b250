#pragma once
// Fixture of the game-library tests: the table tests' clean start (DataTableTest: the engine
// with the log captured, the logger, the debug flag and the language at their start state, a
// scratch asset folder) and a memory preference store of the test's own as the app's store.

#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"

#include "tests/data/DataTableTest.h"

#include <memory>

namespace game_tests {

class GameTest : public data_tests::DataTableTest {
protected:
    void SetUp() override {
        DataTableTest::SetUp();
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        m_store = store.get();
        engine::PreferenceStore::setShared(std::move(store));
    }

    engine::MemoryPreferenceStore* m_store = nullptr;
};

}  // namespace game_tests
