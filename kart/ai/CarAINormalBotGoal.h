#pragma once
// The traffic car's one goal: every physics step it steers towards its lane point on the node a
// link or so ahead, and now and then it moves the car one lane left or right (a fair coin, kept
// inside the node's lanes). No look-ahead blending, no drift, no braking.
#include "kart/car/CarAI.h"

class CarAINormalBotGoal final : public CarAIGoal {
public:
    // Stores the car and draws the first cool time.
    void initialize(Car* car, const KorvaneHelper::Args& args) override;
    void fixedUpdate() override;
    // "steer {targetSteer} coolTime {coolTime}".
    std::string toString() const override;

    // A uniform draw from the settings' cool-time range.
    void setChangeLaneCoolTime();
    void updateSteer();
    void updateChangeLane();

    float changeLaneCoolTime() const { return m_changeLaneCoolTime; }
    void changeLaneCoolTime(float value) { m_changeLaneCoolTime = value; }
    float targetSteer() const { return m_targetSteer; }

private:
    float m_changeLaneCoolTime = 0.0f;
    float m_targetSteer = 0.0f;
};
