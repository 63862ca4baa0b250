/*
 * Adds up a race's driving figures step by step, in whole-race totals and in a second record for
 * the HUD that restarts with each streak. Each add method compares the new state with the stored
 * one to spot a change, so the flag must be stored last.
 */
#include "kart/car/CarRaceRecord.h"
#include "engine/core/Time.h"

void CarRaceRecord::initialize() {
    m_record.initialize();
    m_recordForHud.initialize();
    m_isDrifting = false;
    m_isBoosting = false;
    m_isGround = true;
    m_isIgnoreInTheAirCallback = false;
}

void CarRaceRecord::addDriftLength(float speed, bool isDrifting) {
    // The step that ends a drift clears the HUD's length; the race total keeps it.
    if (m_isDrifting && !isDrifting) m_recordForHud.driftLength = 0.0f;
    if (isDrifting) {
        const float length = engine::Time::fixedDeltaTime() * speed;
        m_record.driftLength += length;
        m_recordForHud.driftLength += length;
    }
    m_isDrifting = isDrifting;
}

void CarRaceRecord::addBoostingLength(float speed, int32_t boostMode, bool isBoosting) {
    (void)boostMode;
    if (m_isBoosting && !isBoosting) m_recordForHud.boostLength = 0.0f;
    if (isBoosting) {
        const float length = engine::Time::fixedDeltaTime() * speed;
        m_record.boostLength += length;
        m_recordForHud.boostLength += length;
    }
    m_isBoosting = isBoosting;
}

void CarRaceRecord::addInTheAirTime(bool isGround) {
    if (isGround && !m_isGround) {
        // Landing ends the ignoring, so it covers a single flight.
        m_isIgnoreInTheAirCallback = false;
        m_recordForHud.inTheAirTime = 0.0f;
    }
    if (!isGround && !m_isIgnoreInTheAirCallback) {
        const float dt = engine::Time::fixedDeltaTime();
        m_record.inTheAirTime += dt;
        m_recordForHud.inTheAirTime += dt;
    }
    m_isGround = isGround;
}
