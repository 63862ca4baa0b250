/*
 * Keeps three switches in memory, in the preference store and, for music and effects, in the sound
 * service. initialize() carries stored values to the members and then to the service; a setter
 * updates the member, the store and the service in that order. Without a sound service the first
 * two still happen, so a later initialize() can apply the stored choice.
 */
#include "foundation/OptionHelper.h"

#include "foundation/PlayerPrefsHelper.h"
#include "foundation/PlayerPrefsKey.h"
#include "foundation/SoundHelper.h"

namespace KorvaneHelper {
namespace {

// The sound service, when one is in the scene; switches are still kept without one.
SoundHelper* soundService() { return SoundHelper::isNullInstance() ? nullptr : SoundHelper::instance(); }

}  // namespace

void OptionHelper::initialize() {
    // A virtual call, so a subclass can read more here; the pauses below need its results.
    getPrefValues();
    if (SoundHelper* sound = soundService()) {
        // The service takes a pause flag, the opposite of the switch: on = true passes false.
        sound->setPauseBgm(!m_isBgmOn);
        sound->setPauseSfx(!m_isSfxOn);
    }
}

void OptionHelper::getPrefValues() {
    m_isBgmOn = getBool(PlayerPrefsKey::Bgm, true);
    m_isSfxOn = getBool(PlayerPrefsKey::Sfx, true);
    m_isVibrationOn = getBool(PlayerPrefsKey::Vibration, true);
}

void OptionHelper::setBgmOn(bool on) {
    m_isBgmOn = on;
    setBool(PlayerPrefsKey::Bgm, on);
    if (SoundHelper* sound = soundService()) sound->setPauseBgm(!on);
}

void OptionHelper::setSfxOn(bool on) {
    m_isSfxOn = on;
    setBool(PlayerPrefsKey::Sfx, on);
    if (SoundHelper* sound = soundService()) sound->setPauseSfx(!on);
}

void OptionHelper::setVibrationOn(bool on) {
    m_isVibrationOn = on;
    setBool(PlayerPrefsKey::Vibration, on);
}

bool OptionHelper::getBool(std::string_view key, bool defaultValue) { return PlayerPrefsHelper::getBool(key, defaultValue); }
void OptionHelper::setBool(std::string_view key, bool value) { PlayerPrefsHelper::setBool(key, value); }
int32_t OptionHelper::getInt(std::string_view key, int32_t defaultValue) { return PlayerPrefsHelper::getInt(key, defaultValue); }
void OptionHelper::setInt(std::string_view key, int32_t value) { PlayerPrefsHelper::setInt(key, value); }

}  // namespace KorvaneHelper
