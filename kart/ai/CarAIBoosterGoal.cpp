/*
 * Decides over time whether a computer-driven car holds its boost button. Initialization loads the
 * weights and starts a routine on the car, which runs one decision cycle per interval. The state
 * kept between cycles is the drawn pattern, the committed-run flag and the last meter reading; the
 * result is a single flag for the car's input to read.
 */
#include "kart/ai/CarAIBoosterGoal.h"
#include "kart/car/Car.h"
#include "kart/physics/Kart.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "foundation/Logx.h"
#include "foundation/ProbabilityHelper.h"

#include <cstdio>

using KorvaneHelper::Logx;
using KorvaneHelper::ProbabilityHelper;

namespace {
constexpr int32_t kSettingRowId = 1;
}  // namespace

void CarAIBoosterGoal::initialize(Car* car, const KorvaneHelper::Args& args) {
    CarAIGoal::initialize(car, args);
    const auto* table = GameTableHelper::instance()->getTable<AIBattleSettingTable>(eTable::AIBattleSetting);
    const AIBattleSettingRow* row = table && table->existRow(kSettingRowId) ? table->getRow(kSettingRowId) : nullptr;
    if (row) {
        m_setting = *row;
    } else {
        m_setting = AIBattleSettingRow{};
        Logx::warn("CarAIBoosterGoal: no AI setting row {0}; its weights read as 0", kSettingRowId);
    }
    // Clearing first keeps a second initialize from adding the two weights twice.
    m_patternSelector.clear();
    m_patternSelector.add(static_cast<int32_t>(ePattern::Normal), m_setting.boosterPatternNormal());
    m_patternSelector.add(static_cast<int32_t>(ePattern::Power), m_setting.boosterPatternPower());
    if (m_car) m_coUpdate = m_car->startRoutine(coUpdate());
}

std::string CarAIBoosterGoal::toString() const {
    const DrovaneKartPhysics::Kart* kart = m_car ? m_car->kart() : nullptr;
    char text[48];
    std::snprintf(text, sizeof(text), "Booster %.1f", static_cast<double>(kart ? kart->boostAmount : 0.0f));
    return text;
}

void CarAIBoosterGoal::Dispose(bool disposing) {
    if (!disposing) return;
    if (m_car && m_coUpdate.isRunning()) m_car->stopRoutine(m_coUpdate);
    m_coUpdate = {};
}

bool CarAIBoosterGoal::isMaxBoostAmount(float amount) {
    return amount >= GameSettings::instance().race().boost.maxBoostAmount;
}

CarAIBoosterGoal::ePattern CarAIBoosterGoal::getPattern() const {
    const auto pattern = static_cast<ePattern>(m_patternSelector.selectId());
    if (Logx::isActive()) Logx::trace("AIBoosterGoal pattern {0}", static_cast<int32_t>(pattern));
    return pattern;
}

bool CarAIBoosterGoal::isUseNormal() const {
    // The foundation's test passes a chance of 0 on a draw of exactly 0; for the AI a chance of
    // 0 or less means never.
    const float chance = m_setting.boosterUseNormal();
    return chance > 0.0f && ProbabilityHelper::isIn(chance);
}

void CarAIBoosterGoal::updateBoosting() {
    if (m_pattern == ePattern::None) m_pattern = getPattern();
    const DrovaneKartPhysics::Kart* kart = m_car ? m_car->kart() : nullptr;
    if (!kart) return;
    const float amount = kart->boostAmount;
    // A committed run skips the minimum and drift tests below. The cycle that ends it still
    // reports boosting; a later cycle clears the flag at those tests, and dropping the pattern
    // makes the next cycle draw a new one.
    if (m_isBoostingReserve) {
        m_boosting = true;
        if (amount <= 0.0f || !kart->validBoost) {
            m_pattern = ePattern::None;
            m_isBoostingReserve = false;
        }
        return;
    }
    if (amount <= kart->manualEnableMinBoostAmount || kart->drifting) {
        m_boosting = false;
        return;
    }
    bool start = false;
    switch (m_pattern) {
        case ePattern::Normal:
            if (isMaxBoostAmount(amount)) {
                start = true;
            } else {
                // The gain is measured between consecutive cycles, so slow filling does not add
                // up. From 2.0 to 3.2 the gain is 1.2 and the chance is drawn; from 2.0 to 2.6 it
                // is not, and 2.6 becomes the new base.
                const float gain = amount - m_lastBoostAmount;
                m_lastBoostAmount = amount;
                start = gain >= 1.0f && isUseNormal();
            }
            break;
        case ePattern::Power:
            start = isMaxBoostAmount(amount);
            break;
        case ePattern::None:
            break;
    }
    if (!start) return;
    // Only a change from not boosting to boosting commits a run; while the flag is still set from
    // an earlier run, it just stays set.
    if (!m_boosting) m_isBoostingReserve = true;
    m_boosting = true;
}

engine::Routine CarAIBoosterGoal::coUpdate() {
    // Read once, so a changed setting takes effect only when the routine is started again.
    const float interval = GameSettings::instance().carAI().goal.booster.updateTime;
    for (;;) {
        updateBoosting();
        co_await engine::wait::seconds(interval);
    }
}
