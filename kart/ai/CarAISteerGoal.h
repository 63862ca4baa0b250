#pragma once
// Drives a computer-controlled car along the road graph: every physics step it aims at a point
// on the car's lane a few nodes ahead (the look-ahead grows with speed), steers towards it,
// brakes while the point lies behind the car and decides with hysteresis whether to drift.
// It writes the steer and brake targets into the car's input; the input copies the drift
// decision into its drift button.
//
// The step walks k + next2LinkedCount links and allocates nothing.
#include "kart/car/CarAI.h"
#include "race/track/GameRoadPathNode.h"

class CarAISteerGoal final : public CarAIGoal, public ICarAISteerGoal {
public:
    enum class eDriftTiming : int32_t { Perfect = 0, Early = 1, Late = 2 };

    // Stores the car; sets the kart's maxDriftAngle from the steer settings; fills the walk
    // record (the car's id and direction, next2LinkedCount links, branch memory on); reads the
    // drift weights and sets the thresholds.
    void initialize(Car* car, const KorvaneHelper::Args& args) override;
    void fixedUpdate() override;
    // "steer {targetSteer}".
    std::string toString() const override;
    bool isDrifting() const override { return m_isDrifting; }

    // The three drift weights from the difficulty row.
    void setDifficultyPercentage();
    // The player's car: the perfect start threshold; any other: one weighted draw of perfect,
    // early and late. The end threshold from the settings.
    void setOnSteerThreshhold();

    float targetSteer() const { return m_targetSteer; }
    float startThreshold() const { return m_startThreshold; }
    float endThreshold() const { return m_endThreshold; }
    // The aim of the last step that reached it.
    const engine::Vector3& target() const { return m_target; }
    // The drift value of the last step that reached it.
    float driftValue() const { return m_driftValue; }

private:
    float m_targetSteer = 0.0f;
    bool m_isDrifting = false;
    float m_perfectPercentage = 0.0f;
    float m_earlyPercentage = 0.0f;
    float m_latePercentage = 0.0f;
    float m_startThreshold = 0.0f;
    float m_endThreshold = 0.0f;
    GameRoadPathNode::LinkedNodeFindData m_findData;
    engine::Vector3 m_target{0.0f};
    float m_driftValue = 0.0f;
};
