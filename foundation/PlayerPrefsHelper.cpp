/*
 * Reads and writes typed values in the shared preference store, saving after each write.
 * Integer-key overloads turn the key into text and call the text overloads, so the rules for a
 * type live in one place. Flags are kept as integers and vectors as JSON texts. The two cloud
 * functions for BaseCloudData copy flags between that record and the store, while the virtual pair
 * is left to a subclass.
 */
#include "foundation/PlayerPrefsHelper.h"

#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"
#include "foundation/PlayerPrefsKey.h"

#include <charconv>

namespace KorvaneHelper {
namespace {

// Looked up on each call and not cached, so a replaced shared store is used from the next call on.
engine::PreferenceStore& store() { return engine::PreferenceStore::shared(); }

// The text under which an integer key is stored: its decimal digits, a minus sign when negative.
class IntKey {
public:
    // to_chars writes no terminating zero, so the length is taken from its end pointer: -3 gives
    // the two characters "-3". The longest key needs 11 characters, so the conversion cannot run
    // out of room.
    explicit IntKey(int32_t key) {
        const auto end = std::to_chars(m_text, m_text + sizeof m_text, key).ptr;
        m_size = static_cast<size_t>(end - m_text);
    }
    operator std::string_view() const { return {m_text, m_size}; }

private:
    char m_text[12];  // "-2147483648"
    size_t m_size = 0;
};

void setAndSave(std::string_view key, int32_t value) {
    engine::PreferenceStore& prefs = store();
    prefs.setInt(key, value);
    prefs.save();
}

}  // namespace

// ---- integers ----

int32_t PlayerPrefsHelper::getInt(std::string_view key, int32_t defaultValue) { return store().getInt(key, defaultValue); }
// IntKey converts to a text view and not to an integer, so this selects the text overload instead
// of calling itself. The temporary lives until the call has returned, which keeps the view valid
// for that time.
int32_t PlayerPrefsHelper::getInt(int32_t key, int32_t defaultValue) { return getInt(IntKey(key), defaultValue); }

void PlayerPrefsHelper::setInt(std::string_view key, int32_t value) { setAndSave(key, value); }
void PlayerPrefsHelper::setInt(int32_t key, int32_t value) { setInt(IntKey(key), value); }

// ---- flags ----

bool PlayerPrefsHelper::getBool(std::string_view key, bool defaultValue) {
    // The default goes through the same 1 or 0 encoding, so one comparison serves both a stored
    // and an absent value.
    return store().getInt(key, defaultValue ? 1 : 0) == 1;
}
bool PlayerPrefsHelper::getBool(int32_t key, bool defaultValue) { return getBool(IntKey(key), defaultValue); }

void PlayerPrefsHelper::setBool(std::string_view key, bool value) { setAndSave(key, value ? 1 : 0); }
void PlayerPrefsHelper::setBool(int32_t key, bool value) { setBool(IntKey(key), value); }

// ---- floats ----

float PlayerPrefsHelper::getFloat(std::string_view key, float defaultValue) { return store().getFloat(key, defaultValue); }
float PlayerPrefsHelper::getFloat(int32_t key, float defaultValue) { return getFloat(IntKey(key), defaultValue); }

void PlayerPrefsHelper::setFloat(std::string_view key, float value) {
    engine::PreferenceStore& prefs = store();
    prefs.setFloat(key, value);
    prefs.save();
}
void PlayerPrefsHelper::setFloat(int32_t key, float value) { setFloat(IntKey(key), value); }

// ---- texts ----

std::string PlayerPrefsHelper::getString(std::string_view key, std::string_view defaultValue) {
    return store().getString(key, defaultValue);
}
std::string PlayerPrefsHelper::getString(int32_t key, std::string_view defaultValue) {
    return getString(IntKey(key), defaultValue);
}

void PlayerPrefsHelper::setString(std::string_view key, std::string_view value) {
    engine::PreferenceStore& prefs = store();
    prefs.setString(key, value);
    prefs.save();
}
void PlayerPrefsHelper::setString(int32_t key, std::string_view value) { setString(IntKey(key), value); }

// ---- the rest ----

bool PlayerPrefsHelper::hasKey(std::string_view key) { return store().hasKey(key); }
bool PlayerPrefsHelper::hasKey(int32_t key) { return hasKey(IntKey(key)); }

glm::vec3 PlayerPrefsHelper::getVector3(std::string_view key) {
    const std::string text = store().getString(key);
    // An absent key and an empty text both end here, before the JSON reader could report them as
    // malformed.
    if (text.empty()) return glm::vec3(0.0f);
    return JsonHelper::fromJson<glm::vec3>(text).value_or(glm::vec3(0.0f));
}

void PlayerPrefsHelper::setVector3(std::string_view key, const glm::vec3& value) {
    setString(key, JsonHelper::toJson(value));
}

bool PlayerPrefsHelper::incInt(std::string_view key, int32_t maxValue) {
    const int32_t value = store().getInt(key, 0);
    // Checking first also rules out overflow: a value below maxValue can take one more. With
    // maxValue 3, a stored 2 becomes 3 and gives true; the next call gives false. True means the
    // value was raised, not that the save succeeded.
    if (value >= maxValue) return false;
    setAndSave(key, value + 1);
    return true;
}

bool PlayerPrefsHelper::save() { return store().save(); }

// ---- cloud save ----

void PlayerPrefsHelper::setCloudData(std::string_view /*data*/, const Crypto& /*crypto*/) {
    Logx::error("Need override setCloudData()");
}

std::optional<std::string> PlayerPrefsHelper::getCloudData(const Crypto& /*crypto*/) {
    Logx::error("Need override getCloudData()");
    return std::nullopt;
}

void PlayerPrefsHelper::getCloudData(BaseCloudData& cloudData) {
    cloudData.AutoGpgGameCentreLogin = getBool(PlayerPrefsKey::AutoGpgGameCenterLogin, true);
    cloudData.Bgm = getBool(PlayerPrefsKey::Bgm, true);
    cloudData.Sfx = getBool(PlayerPrefsKey::Sfx, true);
    cloudData.Vibration = getBool(PlayerPrefsKey::Vibration, true);
}

void PlayerPrefsHelper::setCloudData(const BaseCloudData& cloudData) {
    // Each call saves on its own; a caller who wants the four flags in one transaction can open a
    // Batch around this.
    setBool(PlayerPrefsKey::AutoGpgGameCenterLogin, cloudData.AutoGpgGameCentreLogin);
    setBool(PlayerPrefsKey::Bgm, cloudData.Bgm);
    setBool(PlayerPrefsKey::Sfx, cloudData.Sfx);
    setBool(PlayerPrefsKey::Vibration, cloudData.Vibration);
}

}  // namespace KorvaneHelper
