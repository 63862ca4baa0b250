#pragma once
// How the settings records are reached: each derives from SettingsRecord<Itself> and names
// its asset, and code reads it through the static instance():
//
//   class GameSettings : public KorvaneHelper::BaseGameSettings, public SettingsRecord<GameSettings> {
//   public:
//       static constexpr std::string_view kSettingsName = "GameSettings";
//       ...
//   };
//
//   float amount = GameSettings::instance().race().boost.maxBoostAmount;
//
// The first instance() reads the text asset "Settings/" + kSettingsName through
// engine::Resources, as JSON by field name (see JsonHelper and SettingsJson.h: absent fields
// keep their defaults, unknown fields are ignored), and keeps the record for the rest of the
// run. Every later instance() is a read of that pointer: no lookup, no allocation, no disk.
//
// A missing asset, or one that is not a valid record, is reported once as one error line
// through the engine log, whatever the game's logger is set to (a game without its settings
// is not usable, and a release run must say so):
//
//   Failed to load settings Settings/GameSettings: the defaults are used (no such asset)
//   Failed to read settings Settings/GameSettings: the defaults are used (JsonHelper: cannot
//       read GameSettings: m_shop.maxCardPackBuyCount: expected an integer, found "eight")
//
// The reader's own report (which names the field where it knows it) is folded into that line
// rather than logged on its own. The record's defaults are kept in its place and the asset is
// not read again. (A missing record would leave every caller on a per-frame path holding
// nothing, so the defaults stand in.) isAssetLoaded() tells the two cases apart, and
// loadFailure() gives the line that was reported.
//
// A record that holds secrets sets `static constexpr bool kHoldsSecrets = true;`: a fault in
// its asset is then reported by the asset's path alone, never with any of its content.
//
// engine::Runtime::reset() drops every held record (tests), so the next instance() reads its
// asset again.

#include "data/HeldReadMessages.h"

#include "foundation/JsonHelper.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings_detail {

// The asset path of a settings record: "Settings/" + name.
std::string assetPath(std::string_view name);
// The text of the asset at `path`; none when there is no such asset, which is reported and
// its line put in `failure`.
std::optional<std::string> loadAssetText(const std::string& path, std::string& failure);
// Reports that the asset at `path` is not a valid record, with what the reader said about it
// unless the record holds secrets; gives the line reported.
std::string reportInvalid(const std::string& path, const std::vector<std::string>& readerErrors, bool holdsSecrets);
// Runs `drop` at every engine::Runtime::reset().
void addResetHook(void (*drop)());

}  // namespace settings_detail

template <class T>
class SettingsRecord {
public:
    // The record, read from its asset on first use (the defaults when that failed).
    static const T& instance() {
        if (const T* record = s_instance.get()) [[likely]] return *record;
        return loadInstance();
    }

    // Whether the record came from its asset (reads it when not done yet).
    static bool isAssetLoaded() {
        instance();
        return s_isAssetLoaded;
    }

    // The line reported when the asset did not give the record; empty when it did (reads it
    // when not done yet).
    static const std::string& loadFailure() {
        instance();
        return s_loadFailure;
    }

    // Drops the held record; the next instance() reads the asset again.
    static void resetInstance() {
        s_instance.reset();
        s_isAssetLoaded = false;
        s_loadFailure.clear();
    }

    // Holds `record` in place of the asset's until the next resetInstance() (tools that run
    // with changed settings). A record already held is overwritten in place, so references
    // taken from instance() stay valid.
    static void setInstance(const T& record) {
        instance();
        *s_instance = record;
    }

    // The asset path of the record.
    static std::string assetPath() { return settings_detail::assetPath(T::kSettingsName); }

private:
    static constexpr bool holdsSecrets() {
        if constexpr (requires { T::kHoldsSecrets; }) {
            return T::kHoldsSecrets;
        } else {
            return false;
        }
    }

    [[gnu::noinline]] static const T& loadInstance() {
        static const bool hooked = [] {
            settings_detail::addResetHook(&SettingsRecord::resetInstance);
            return true;
        }();
        (void)hooked;

        const std::string path = assetPath();
        std::optional<T> record;
        s_loadFailure.clear();
        if (const std::optional<std::string> text = settings_detail::loadAssetText(path, s_loadFailure)) {
            std::vector<std::string> readerErrors;
            {
                // The reader's reports are held back and folded into the one line below; for a
                // record of secrets they are dropped, since they quote what they stumble on.
                const HeldReadMessages held;
                record = KorvaneHelper::JsonHelper::fromJson<T>(*text);
                if (!record) readerErrors = held.errors();
            }
            if (!record) s_loadFailure = settings_detail::reportInvalid(path, readerErrors, holdsSecrets());
        }
        s_isAssetLoaded = record.has_value();
        s_instance = record ? std::make_unique<T>(std::move(*record)) : std::make_unique<T>();
        return *s_instance;
    }

    static inline std::unique_ptr<T> s_instance;
    static inline bool s_isAssetLoaded = false;
    static inline std::string s_loadFailure;
};
