#pragma once
// Typed access to the app's preference store (engine::PreferenceStore::shared()), and the
// hooks by which the cloud save collects and restores the option preferences.
//
//   PlayerPrefsHelper::setBool(PlayerPrefsKey::Bgm, false);      // written and saved at once
//   const bool on = PlayerPrefsHelper::getBool(PlayerPrefsKey::Bgm, true);
//
// Every operation takes a text key or an integer key; an integer key is the preference named
// by its decimal text ("7", "-3"), so setInt(7, …) and getInt("7", …) reach the same value.
// Every set saves the store at once. A save that fails is reported by the store, which keeps
// the last saved values on the disk and the new value in memory until a later save succeeds.
//
// Flags are the integers 1 (on) and 0 (off); when read, only 1 is on, so a stored 2 is off.
// Getters give the caller's default when the key is absent or holds another kind of value.
//
// Several writes in one transaction: the sets inside a Batch save when it is committed.
//
//   PlayerPrefsHelper::Batch batch;
//   PlayerPrefsHelper::setString("User", userJson);
//   PlayerPrefsHelper::setString("Car", carJson);
//   batch.commit();          // one transaction; without it the writes are undone
//
// The typed access is static and needs no instance in the scene; the cloud hooks are members of
// the registered service, which the game replaces with its own subclass.

#include "foundation/Crypto.h"
#include "foundation/Fields.h"
#include "foundation/MonoSingleton.h"

#include "engine/storage/PreferenceStore.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KorvaneHelper {

class PlayerPrefsHelper : public MonoSingleton<PlayerPrefsHelper> {
public:
    // The option flags carried in the cloud save. The field names are the JSON keys of the
    // blob's preference part; note AutoGpgGameCentreLogin against the preference key
    // "AutoGpgGameCenterLogin". Language is never read or written here and stays false.
    struct BaseCloudData {
        bool AutoGpgGameCentreLogin = false;
        bool Bgm = false;
        bool Sfx = false;
        bool Vibration = false;
        bool Language = false;

        bool operator==(const BaseCloudData&) const = default;

        KH_FIELDS(BaseCloudData, AutoGpgGameCentreLogin, Bgm, Sfx, Vibration, Language)
    };

    // A group of writes saved in one transaction when committed; undone when the scope ends
    // without commit(). Batches nest; only the outermost commit writes. The batch belongs to
    // the store that was shared when it began: do not replace the shared store while one is open.
    class Batch {
    public:
        Batch() : m_batch(engine::PreferenceStore::shared()) {}
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Saves every write of the batch (the outermost one); false when the save failed.
        bool commit() { return m_batch.commit(); }
        // Undoes every write since the batch began.
        void rollback() { m_batch.rollback(); }

    private:
        engine::PreferenceBatch m_batch;
    };

    // ---- typed access ----

    static int32_t getInt(std::string_view key, int32_t defaultValue);
    static int32_t getInt(int32_t key, int32_t defaultValue);
    static void setInt(std::string_view key, int32_t value);
    static void setInt(int32_t key, int32_t value);

    // True when the stored integer, or the default (as 1 or 0) when the key is absent, is 1.
    static bool getBool(std::string_view key, bool defaultValue);
    static bool getBool(int32_t key, bool defaultValue);
    // Stores 1 or 0 and saves.
    static void setBool(std::string_view key, bool value);
    static void setBool(int32_t key, bool value);

    static float getFloat(std::string_view key, float defaultValue);
    static float getFloat(int32_t key, float defaultValue);
    static void setFloat(std::string_view key, float value);
    static void setFloat(int32_t key, float value);

    static std::string getString(std::string_view key, std::string_view defaultValue);
    static std::string getString(int32_t key, std::string_view defaultValue);
    static void setString(std::string_view key, std::string_view value);
    static void setString(int32_t key, std::string_view value);

    static bool hasKey(std::string_view key);
    static bool hasKey(int32_t key);

    // The vector stored as the JSON {"x":…,"y":…,"z":…}; the zero vector when the key is absent
    // or empty, or its text does not read as a vector (reported by JsonHelper).
    static glm::vec3 getVector3(std::string_view key);
    static void setVector3(std::string_view key, const glm::vec3& value);

    // Reads the integer (0 when absent); below maxValue it stores it plus one, saves and gives
    // true; otherwise it changes nothing and gives false.
    static bool incInt(std::string_view key, int32_t maxValue);

    // Saves what is not saved yet (inside a batch, at its commit); false when the save failed.
    static bool save();

    // ---- cloud save ----

    // Reads the preferences from `data` (deciphered with `crypto` when that pair is not empty)
    // and writes them. The base only reports "Need override setCloudData()".
    virtual void setCloudData(std::string_view data, const Crypto& crypto);
    // The JSON of the preferences, enciphered with `crypto` when that pair is not empty. The
    // base reports "Need override getCloudData()" and gives none.
    virtual std::optional<std::string> getCloudData(const Crypto& crypto);

    // Fills the four flags from the store, each with default on; Language is left as it is.
    static void getCloudData(BaseCloudData& cloudData);
    // Writes the four flags back, in field order, saving after each.
    static void setCloudData(const BaseCloudData& cloudData);
};

}  // namespace KorvaneHelper
