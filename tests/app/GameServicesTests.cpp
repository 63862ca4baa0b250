// The first scene's services are the game's facades.
#include "app/GameScenes.h"
#include "app/InitializeApp.h"

#include "game/GameCoroutineHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GamePlayerPrefsHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSoundHelper.h"

#include "foundation/Debugx.h"
#include "foundation/Logx.h"

#include "tests/support/EngineTest.h"

#include "engine/storage/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace app_tests {
namespace {

// Starts the app on an in-memory preference store and checks that each of the six game helper
// singletons has an instance afterwards, with four single sound effects in the sound helper.
// TearDown resets the shared preference store and switches the Debugx flag off before the base
// fixture's own teardown, because both are process-wide and would otherwise carry over into the
// next test.
class GameServicesTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        engine::PreferenceStore::resetShared();
        KorvaneHelper::Debugx::isActive = false;
        EngineTest::TearDown();
    }
};

TEST_F(GameServicesTest, TheFirstSceneRegistersTheGamesServices) {
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
    ASSERT_NE(startApp(std::make_unique<engine::MemoryPreferenceStore>()), nullptr);
    EXPECT_NE(GameSoundHelper::getInstance(), nullptr);
    EXPECT_NE(GameResourceHelper::getInstance(), nullptr);
    EXPECT_NE(GamePoolHelper::getInstance(), nullptr);
    EXPECT_NE(GameCoroutineHelper::getInstance(), nullptr);
    EXPECT_NE(GameMsgHelper::getInstance(), nullptr);
    EXPECT_NE(GamePlayerPrefsHelper::getInstance(), nullptr);
    // Repeats the check as an ASSERT because the next line dereferences the pointer; the EXPECT
    // above only records a failure and lets the test run on.
    ASSERT_NE(GameSoundHelper::getInstance(), nullptr);
    EXPECT_EQ(GameSoundHelper::getInstance()->m_singleSfxes.size(), 4u);
}

}  // namespace
}  // namespace app_tests
