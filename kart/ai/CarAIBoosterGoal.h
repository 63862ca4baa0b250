#pragma once
// When a computer-driven car holds its boost button. Every interval (the settings' booster
// updateTime, read once) a cycle decides: a pattern is drawn when none is chosen (Normal or
// Power, weighted by the AI setting row); a committed boost runs until the meter is empty or
// the boost invalid; otherwise nothing below the manual minimum or while drifting; a Normal
// pattern starts on a full meter or on a gain of 1 or more since its last cycle when its chance
// allows, a Power pattern only on a full meter. The car's input copies `boosting` into the
// kart.
#include "kart/car/CarAI.h"
#include "data/AIBattleSettingTable.h"
#include "foundation/ProbabilityHelper.h"
#include "engine/core/Routine.h"

class CarAIBoosterGoal final : public CarAIGoal, public ICarAIBoosterGoal {
public:
    enum class ePattern : int32_t { None = 0, Normal = 1, Power = 2 };

    // Stores the car, reads the AI setting row 1 (a missing one logged, read as zeros) and
    // starts the routine on the car object.
    void initialize(Car* car, const KorvaneHelper::Args& args) override;
    // "Booster {boostAmount:0.0}".
    std::string toString() const override;
    void Dispose(bool disposing) override;
    bool boosting() const override { return m_boosting; }

    // amount >= the race boost settings' maxBoostAmount.
    static bool isMaxBoostAmount(float amount);
    // A weighted draw of Normal and Power.
    ePattern getPattern() const;
    // The chance test of the normal boost; a chance of 0 or less never passes.
    bool isUseNormal() const;
    // One cycle of the routine.
    void updateBoosting();

    ePattern pattern() const { return m_pattern; }
    bool isBoostingReserve() const { return m_isBoostingReserve; }
    bool isUpdating() const { return m_coUpdate.isRunning(); }

private:
    engine::Routine coUpdate();

    engine::RoutineHandle m_coUpdate;
    bool m_boosting = false;
    bool m_isBoostingReserve = false;
    ePattern m_pattern = ePattern::None;
    // The meter at the last Normal cycle below the maximum.
    float m_lastBoostAmount = 0.0f;
    AIBattleSettingRow m_setting;
    // The pattern weights, filled once: a draw during the race allocates nothing.
    mutable KorvaneHelper::ProbabilityHelper::Selector m_patternSelector;
};
