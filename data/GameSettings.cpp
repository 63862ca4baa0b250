/*
 * Picks colours, quality entries and steering offsets out of the loaded settings lists. The two
 * item colour getters share one index calculation and one bounds check, while the range-based
 * getters scan in a fixed direction and take the first match, so the order of entries in the asset
 * matters. The list getters only read the record and have a fallback, so their callers need no
 * check for an empty list.
 */
#include "data/GameSettings.h"

#include "foundation/LanguageHelper.h"

#include <cstddef>

namespace {

using Color = engine::Color;

// The colour at `index` of the list; white when the list has no such entry.
Color colorAt(const std::vector<Color>& colors, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(colors.size())) return Color::white();
    return colors[static_cast<size_t>(index)];
}

// Index of a grade in the one list of grade colours (D, C, B, A, S): car grades run from C 3,
// every other kind's from D 1.
int64_t gradeColorIndex(eItem itemType, int32_t grade) {
    // Both S grades meet at index 4: a car's 6 − 2 and a part's 5 − 1. A car grade of 1 becomes
    // −1, which colorAt answers with white.
    const bool isCar = itemType == eItem::Car || itemType == eItem::CarCard;
    return static_cast<int64_t>(grade) - (isCar ? 2 : 1);
}

}  // namespace

const std::string& GameSettings::Game::getTutorialYoutubeUrl() const {
    return KorvaneHelper::LanguageHelper::language == KorvaneHelper::eLanguage::Kr ? tutorialYoutubeKrUrl
                                                                                   : tutorialYoutubeEnUrl;
}

const GameSettings::Graphic::AutoQuality& GameSettings::Graphic::getAutoQuality(int32_t qualityLevel) const {
    static const AutoQuality kDefault;
    if (autoQualities.empty()) return kDefault;
    // Handles negative levels before the cast to size_t, which would turn them into huge indexes
    // and pick the last entry.
    if (qualityLevel <= 0) return autoQualities.front();
    const size_t index = static_cast<size_t>(qualityLevel);
    return index < autoQualities.size() ? autoQualities[index] : autoQualities.back();
}

GameSettings::Color GameSettings::PartsGradeColor::getColor(ePartsGrade grade) const {
    switch (grade) {
        case ePartsGrade::D: return common;
        case ePartsGrade::C: return uncommon;
        case ePartsGrade::B: return rare;
        case ePartsGrade::A: return epic;
        case ePartsGrade::S: return legend;
    }
    return Color::white();
}

GameSettings::Color GameSettings::Item::getGradeBgColor(eItem itemType, int32_t grade) const {
    return colorAt(gradeBgColors, gradeColorIndex(itemType, grade));
}

GameSettings::Color GameSettings::Item::getGradeGlowColor(eItem itemType, int32_t grade) const {
    return colorAt(gradeGlowColors, gradeColorIndex(itemType, grade));
}

GameSettings::Color GameSettings::Upgrade::getPartsLevelColor(int32_t partsLevel) const {
    if (partsLevelColors.empty()) return Color::white();
    for (const PartsLevelColor& entry : partsLevelColors) {
        if (entry.levelRange.isIn(partsLevel)) return entry.color;
    }
    return partsLevelColors.back().color;
}

GameSettings::Color GameSettings::Lobby::getRecommendRankColor(int32_t recommendRank, int32_t carRank) const {
    if (recommendRankColors.empty()) return Color::white();
    // In 64 bits: the difference of two 32-bit ranks always fits.
    const int64_t d = static_cast<int64_t>(recommendRank) - static_cast<int64_t>(carRank);
    for (const RecommendRankColor& entry : recommendRankColors) {
        // A negative number means an open side, so no bound can name a negative difference: the
        // range −1 to 0 takes every d of 0 or less.
        const bool aboveMin = entry.diffRange.min < 0 || d >= entry.diffRange.min;
        const bool belowMax = entry.diffRange.max < 0 || d <= entry.diffRange.max;
        if (aboveMin && belowMax) return entry.color;
    }
    return recommendRankColors.front().color;
}

GameSettings::Color GameSettings::Race::Effect::getBrakeSmokeColor(bool isFront, bool isTerrainHit) const {
    if (isTerrainHit) return isFront ? frontBrakeTerrainSmokeColor : backBrakeTerrainSmokeColor;
    return isFront ? frontBrakeSmokeColor : backBrakeSmokeColor;
}

int32_t GameSettings::CarAI::Goal::Steer::getNextNodeOffset(const IKart& kart) const {
    // A kart without a positive top speed counts as at full speed; a NaN speed too.
    float rate = 1.0f;
    const float maxSpeed = kart.getMaxSpeed();
    if (maxSpeed > 0.0f) {
        // Speed 45 of 60 gives 0.75, while 70 of 60 keeps the 1. A negative speed passes through
        // as a negative rate.
        const float ratio = kart.getSpeed() / maxSpeed;
        if (ratio < 1.0f) rate = ratio;
    }
    // Going backwards lets the later entry win where ranges touch: with 0 to 0.5 and 0.5 to 1, a
    // rate of 0.5 takes the second.
    for (auto it = nextNodeOffsets.rbegin(); it != nextNodeOffsets.rend(); ++it) {
        if (it->speedRate.isIn(rate)) return it->offset;
    }
    return 1;
}
