// The game's options at start-up: the stored quality level and speed unit against the game
// language, what is stored back, what reaches the engine; the setters and the engine.
#include "game/GameOptionHelper.h"

#include "tests/game/GameTest.h"

#include "foundation/LanguageHelper.h"

#include "engine/render/QualitySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace game_tests {
namespace {

using KorvaneHelper::eLanguage;
using KorvaneHelper::LanguageHelper;

// Runs GameOptionHelper on the fixture's memory store and compares three places: the helper's own
// values, the stored integers and the engine's active quality level. initialize() settles the
// stored values, writes them back and hands the level to the engine. The setters update helper and
// store but leave the engine alone until another helper initializes. A helper that was only
// constructed, or that only read an empty store, still reports -1 and Unknown.
class GameOptionTest : public GameTest {};

TEST_F(GameOptionTest, StartUpSettlesTheStoredOptionsByLanguage) {
    const int32_t top = engine::QualitySettings::levelCount() - 1;
    // The sweep needs two distinct levels. With a single one, the level set before each start
    // could not differ from the expected one, and a start that never reached the engine would
    // pass.
    ASSERT_GE(top, 1);
    // Every language against every stored quality and unit: absent, each value, out of range.
    const std::optional<int32_t> qualities[] = {std::nullopt, 0, 1, top, top + 5, -4};
    const std::optional<int32_t> units[] = {std::nullopt, 0, 1, 2, 7, -1};
    for (eLanguage language : {eLanguage::En, eLanguage::Kr, eLanguage::De}) {
        for (const std::optional<int32_t>& storedQuality : qualities) {
            for (const std::optional<int32_t>& storedUnit : units) {
                // One store serves all 3 × 6 × 6 = 108 combinations. Without emptying it, an
                // "absent" case would find the value that the previous start stored back.
                m_store->deleteAll();
                LanguageHelper::language = language;
                if (storedQuality) m_store->setInt("GrahpicQualityLevel", *storedQuality);
                if (storedUnit) m_store->setInt("SpeedUnit", *storedUnit);
                // Never chosen or below the levels: 0; above them: the top level.
                const int32_t quality = storedQuality ? std::clamp(*storedQuality, 0, top) : 0;
                // A unit never chosen, Unknown or no unit at all: by language.
                const bool chosen = storedUnit && (*storedUnit == 0 || *storedUnit == 1);
                // A stored 1 stays MPH even in Kr or De, while 2, 7, -1 or no value gives MPH in
                // En and KMH in the other two.
                const eSpeedUnit unit = chosen ? static_cast<eSpeedUnit>(*storedUnit)
                                               : (language == eLanguage::En ? eSpeedUnit::MPH : eSpeedUnit::KMH);
                engine::QualitySettings::setQualityLevel(quality == top ? 0 : top);  // another level before

                GameOptionHelper options;
                options.initialize();
                const std::string name = KorvaneHelper::SystemHelper::getEnumName(language) + " quality " +
                                         (storedQuality ? std::to_string(*storedQuality) : "absent") + " unit " +
                                         (storedUnit ? std::to_string(*storedUnit) : "absent");
                EXPECT_EQ(options.graphicQualityLevel(), quality) << name;
                // The fallback -100 matches no level and no unit, so a value that was never stored
                // back fails here. A stored top + 5 must come back as top, and -4 as 0.
                EXPECT_EQ(m_store->getInt("GrahpicQualityLevel", -100), quality) << name;
                EXPECT_EQ(engine::QualitySettings::getQualityLevel(), quality) << name;
                EXPECT_EQ(options.speedUnit(), unit) << name;
                EXPECT_EQ(m_store->getInt("SpeedUnit", -100), static_cast<int32_t>(unit)) << name;
            }
        }
    }
}

TEST_F(GameOptionTest, BeforeInitializeTheOptionsAreUnchosen) {
    GameOptionHelper options;
    EXPECT_EQ(options.graphicQualityLevel(), -1);
    EXPECT_EQ(options.speedUnit(), eSpeedUnit::Unknown);
    // Reading alone does not settle absent values; on the same empty store initialize() would give
    // level 0 and a unit by language.
    options.getPrefValues();
    EXPECT_EQ(options.graphicQualityLevel(), -1);
    EXPECT_EQ(options.speedUnit(), eSpeedUnit::Unknown);
    EXPECT_FALSE(m_store->hasKey("GrahpicQualityLevel")) << "reading stores nothing";
    EXPECT_FALSE(m_store->hasKey("SpeedUnit"));
}

TEST_F(GameOptionTest, SettersStoreAtOnceAndLeaveTheEngineAlone) {
    GameOptionHelper options;
    options.initialize();
    ASSERT_EQ(engine::QualitySettings::getQualityLevel(), 0);
    // Counted after initialize(), so that what the start itself stores stays out of the sum; each
    // of the two setters must then add one save.
    const int32_t saves = m_store->committedSaves();

    options.setQualityLevel(1);
    options.setSpeedUnit(eSpeedUnit::MPH);
    EXPECT_EQ(options.graphicQualityLevel(), 1);
    EXPECT_EQ(options.speedUnit(), eSpeedUnit::MPH);
    EXPECT_EQ(engine::QualitySettings::getQualityLevel(), 0) << "a new level waits for the next start";
    EXPECT_EQ(m_store->committedSaves(), saves + 2);
    m_store->reopen();
    EXPECT_EQ(m_store->getInt("GrahpicQualityLevel", -1), 1);
    EXPECT_EQ(m_store->getInt("SpeedUnit", -1), 1);

    options.setQualityLevel(engine::QualitySettings::levelCount() + 3);
    EXPECT_EQ(options.graphicQualityLevel(), engine::QualitySettings::levelCount() - 1) << "clamped to the engine's";

    // A second helper on the same store plays the next start: it carries the stored top level into
    // the engine, which the setter did not do.
    GameOptionHelper nextStart;
    nextStart.initialize();
    EXPECT_EQ(engine::QualitySettings::getQualityLevel(), engine::QualitySettings::levelCount() - 1);
    EXPECT_EQ(nextStart.speedUnit(), eSpeedUnit::MPH);
}

}  // namespace
}  // namespace game_tests
