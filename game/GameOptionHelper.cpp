/*
 * Loads the stored quality level and speed unit, fills in what is unset or out of range, and
 * passes the quality to the engine. Fields and store are written together by the setters, while
 * getPrefValues fills only the fields.
 */
#include "game/GameOptionHelper.h"

#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"
#include "foundation/OptionHelper.h"
#include "foundation/PlayerPrefsHelper.h"
#include "foundation/PlayerPrefsKey.h"

#include "engine/render/QualitySettings.h"

using KorvaneHelper::Logx;
using KorvaneHelper::PlayerPrefsHelper;
using KorvaneHelper::PlayerPrefsKey;

void GameOptionHelper::initialize() {
    KorvaneHelper::OptionHelper::instance()->initialize();
    getPrefValues();
    // Comparing the level with its clamped form catches both the unset -1 and a level that is too
    // high.
    if (m_graphicQualityLevel != engine::QualitySettings::clampLevel(m_graphicQualityLevel)) {
        // Never chosen (-1), or a level this engine does not have.
        if (m_graphicQualityLevel >= 0 && Logx::isActive()) {
            Logx::warn("GrahpicQualityLevel {0} is beyond the engine's levels", m_graphicQualityLevel);
        }
        setQualityLevel(m_graphicQualityLevel < 0 ? 0 : m_graphicQualityLevel);
    }
    // Comes after the correction above, so the engine receives a level within its range.
    engine::QualitySettings::setQualityLevel(m_graphicQualityLevel);
    // The language must be settled before this runs: the unit chosen is stored, so a later
    // language change does not alter it.
    if (m_speedUnit == eSpeedUnit::Unknown) {
        const bool isEnglish = KorvaneHelper::LanguageHelper::language == KorvaneHelper::eLanguage::En;
        setSpeedUnit(isEnglish ? eSpeedUnit::MPH : eSpeedUnit::KMH);
    }
}

void GameOptionHelper::getPrefValues() {
    m_graphicQualityLevel = PlayerPrefsHelper::getInt(PlayerPrefsKey::GrahpicQualityLevel, -1);
    const int32_t unit = PlayerPrefsHelper::getInt(PlayerPrefsKey::SpeedUnit, static_cast<int32_t>(eSpeedUnit::Unknown));
    // Checked before the cast; the test relies on KMH being the lowest value and Unknown the
    // highest.
    if (unit < static_cast<int32_t>(eSpeedUnit::KMH) || unit > static_cast<int32_t>(eSpeedUnit::Unknown)) {
        if (Logx::isActive()) Logx::warn("SpeedUnit {0} is not a speed unit", unit);
        m_speedUnit = eSpeedUnit::Unknown;
    } else {
        m_speedUnit = static_cast<eSpeedUnit>(unit);
    }
}

void GameOptionHelper::setQualityLevel(int32_t level) {
    m_graphicQualityLevel = engine::QualitySettings::clampLevel(level);
    PlayerPrefsHelper::setInt(PlayerPrefsKey::GrahpicQualityLevel, m_graphicQualityLevel);
}

void GameOptionHelper::setSpeedUnit(eSpeedUnit unit) {
    // Storing Unknown makes the next initialize choose by language again.
    m_speedUnit = unit;
    PlayerPrefsHelper::setInt(PlayerPrefsKey::SpeedUnit, static_cast<int32_t>(unit));
}
