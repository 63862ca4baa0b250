#pragma once
// The player's sound and vibration switches, kept in the preference store under "Bgm", "sfx"
// and "Vibration" (flags, on when absent) and applied to the sound service.
//
//   OptionHelper::instance()->initialize();         // at start-up: read and apply
//   OptionHelper::instance()->setBgmOn(false);       // stored at once; the music goes silent
//
// The switches are read from the store only in getPrefValues(); afterwards they change only
// through the setters, which write through at once. The game's own options use the same
// preference rules through getInt/setInt and getBool/setBool.

#include "foundation/NonMonoSingleton.h"

#include <cstdint>
#include <string_view>

namespace KorvaneHelper {

class OptionHelper : public NonMonoSingleton<OptionHelper> {
public:
    OptionHelper() = default;
    virtual ~OptionHelper() = default;

    bool isBgmOn() const { return m_isBgmOn; }
    bool isSfxOn() const { return m_isSfxOn; }
    bool isVibrationOn() const { return m_isVibrationOn; }

    // Reads the switches, then pauses the music while it is off and resumes it otherwise, and
    // the same for the sound effects.
    virtual void initialize();
    // Reads the three switches from the store (each on when absent).
    virtual void getPrefValues();

    // Stores the switch, writes its flag (saved at once) and pauses or resumes the music.
    void setBgmOn(bool on);
    // The same for the sound effects.
    void setSfxOn(bool on);
    // Stores the switch and writes its flag; the vibration service asks isVibrationOn().
    void setVibrationOn(bool on);

    // The preference rules of PlayerPrefsHelper, text keys.
    static bool getBool(std::string_view key, bool defaultValue);
    static void setBool(std::string_view key, bool value);
    static int32_t getInt(std::string_view key, int32_t defaultValue);
    static void setInt(std::string_view key, int32_t value);

protected:
    bool m_isBgmOn = true;
    bool m_isSfxOn = true;
    bool m_isVibrationOn = true;
};

}  // namespace KorvaneHelper
