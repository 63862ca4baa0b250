#pragma once
// The game's own options beside the foundation's sound and vibration switches: the graphic
// quality level and the speed unit, kept under "GrahpicQualityLevel" and "SpeedUnit".
//
//   GameOptionHelper::instance()->initialize();        // at start-up, once
//   if (GameOptionHelper::instance()->speedUnit() == eSpeedUnit::MPH) ...
//
// initialize() reads both, settles the ones not chosen yet (quality 0; the speed unit from the
// game language: MPH for English, KMH otherwise) and hands the quality level to the engine.
// The setters store at once and leave the engine alone: a new quality level reaches the engine
// at the next start, while each scene reads graphicQualityLevel() when it starts.
//
// Out-of-range stored values: a quality level outside the engine's levels is clamped into them
// and stored back; a speed unit outside KMH..Unknown counts as Unknown.

#include "game/eSpeedUnit.h"

#include "foundation/NonMonoSingleton.h"

#include <cstdint>

class GameOptionHelper : public KorvaneHelper::NonMonoSingleton<GameOptionHelper> {
public:
    GameOptionHelper() = default;

    int32_t graphicQualityLevel() const { return m_graphicQualityLevel; }
    eSpeedUnit speedUnit() const { return m_speedUnit; }

    void initialize();
    // Reads both options from the store (quality -1 and Unknown when absent).
    void getPrefValues();

    // Stores the level, clamped into the engine's levels, in the field and under its key.
    void setQualityLevel(int32_t level);
    // Stores the unit in the field and under its key.
    void setSpeedUnit(eSpeedUnit unit);

private:
    int32_t m_graphicQualityLevel = -1;
    eSpeedUnit m_speedUnit = eSpeedUnit::Unknown;
};
