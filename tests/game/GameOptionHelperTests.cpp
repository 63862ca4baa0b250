// The game's options at start-up: the stored quality level and speed unit against the game
// language, what is stored back, what reaches the engine; the setters and the engine.
#include "game/GameOptionHelper.h"

#include "tests/game/GameTest.h"

#include "foundation/LanguageHelper.h"

#include "engine/render/QualitySettings.h"

#include <gtest/gtest.h>

#include <optional>

namespace game_tests {
namespace {

using KorvaneHelper::eLanguage;
using KorvaneHelper::LanguageHelper;

class GameOptionTest : public GameTest {};

TEST_F(GameOptionTest, StartUpSettlesTheStoredOptionsByLanguage) {
    const int32_t top = engine::QualitySettings::levelCount() - 1;
    ASSERT_GE(top, 1);
    struct Case {
        const char* name;
        eLanguage language;
        std::optional<int32_t> storedQuality;
        std::optional<int32_t> storedUnit;
        int32_t quality;  // the field, the stored key and the engine's level
        eSpeedUnit unit;  // the field and the stored key
    };
    const Case cases[] = {
        {"first start, English", eLanguage::En, std::nullopt, std::nullopt, 0, eSpeedUnit::MPH},
        {"first start, Korean", eLanguage::Kr, std::nullopt, std::nullopt, 0, eSpeedUnit::KMH},
        {"first start, German", eLanguage::De, std::nullopt, std::nullopt, 0, eSpeedUnit::KMH},
        {"KMH kept in English", eLanguage::En, 1, 0, 1, eSpeedUnit::KMH},
        {"MPH kept in Korean", eLanguage::Kr, 0, 1, 0, eSpeedUnit::MPH},
        {"stored Unknown, English", eLanguage::En, top, 2, top, eSpeedUnit::MPH},
        {"stored Unknown, Korean", eLanguage::Kr, 1, 2, 1, eSpeedUnit::KMH},
        {"out of range, English", eLanguage::En, top + 5, 7, top, eSpeedUnit::MPH},
        {"out of range, Korean", eLanguage::Kr, -4, -1, 0, eSpeedUnit::KMH},
    };
    for (const Case& c : cases) {
        m_store->deleteAll();
        engine::QualitySettings::setQualityLevel(c.quality == top ? 0 : top);  // another level before
        LanguageHelper::language = c.language;
        if (c.storedQuality) m_store->setInt("GrahpicQualityLevel", *c.storedQuality);
        if (c.storedUnit) m_store->setInt("SpeedUnit", *c.storedUnit);

        GameOptionHelper options;
        options.initialize();
        EXPECT_EQ(options.graphicQualityLevel(), c.quality) << c.name;
        EXPECT_EQ(m_store->getInt("GrahpicQualityLevel", -100), c.quality) << c.name;
        EXPECT_EQ(engine::QualitySettings::getQualityLevel(), c.quality) << c.name;
        EXPECT_EQ(options.speedUnit(), c.unit) << c.name;
        EXPECT_EQ(m_store->getInt("SpeedUnit", -100), static_cast<int32_t>(c.unit)) << c.name;
    }
}

TEST_F(GameOptionTest, BeforeInitializeTheOptionsAreUnchosen) {
    GameOptionHelper options;
    EXPECT_EQ(options.graphicQualityLevel(), -1);
    EXPECT_EQ(options.speedUnit(), eSpeedUnit::Unknown);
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

    GameOptionHelper nextStart;
    nextStart.initialize();
    EXPECT_EQ(engine::QualitySettings::getQualityLevel(), engine::QualitySettings::levelCount() - 1);
    EXPECT_EQ(nextStart.speedUnit(), eSpeedUnit::MPH);
}

}  // namespace
}  // namespace game_tests
