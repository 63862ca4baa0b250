#pragma once
// The race UI's start-rpm panel as the player's start-rpm goal plays it. The race UI installs
// its panel while it is up and removes it when the panel goes; the goal plays only the panel
// that is installed.
#include "data/RaceEnums.h"
#include <cstdint>

class IStartRpmPanel {
public:
    virtual ~IStartRpmPanel() = default;
    // Set by the AI: the panel then ignores the player's touches.
    virtual bool isAI() const = 0;
    virtual void setAI(bool isAI) = 0;
    // The row id of the panel's StartRpmRow.
    virtual int32_t startRpmId() const = 0;
    // The result of the needle where it stands, with its ratio along its range.
    virtual eStartRpmResult getResult(float& ratio) const = 0;
    // Press and release the pedal.
    virtual void stepOnAccel() = 0;
    virtual void stepOffAccel() = 0;

    // The panel of the race UI, or null. The race UI keeps it alive while installed.
    static IStartRpmPanel* current() { return s_current; }
    static void setCurrent(IStartRpmPanel* panel) { s_current = panel; }

private:
    static inline IStartRpmPanel* s_current = nullptr;
};
