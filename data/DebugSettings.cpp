/*
 * Returns the authored switches in a debug run, otherwise a function-local static holding the
 * defaults.
 */
#include "data/DebugSettings.h"

const DebugSettings::Item& DebugSettings::item() const {
    static const Item kRelease;
    return m_isDebug ? m_item : kRelease;
}

const DebugSettings::Race& DebugSettings::race() const {
    static const Race kRelease;
    return m_isDebug ? m_race : kRelease;
}
