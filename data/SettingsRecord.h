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
// A missing asset, or one that is not a valid record, is logged once as an error and the
// record's defaults are kept in its place; the asset is not read again. (A missing record
// would leave every caller on a per-frame path holding nothing, so the defaults stand in.)
// isAssetLoaded() tells the two cases apart.
//
// A record that holds secrets sets `static constexpr bool kHoldsSecrets = true;`: a fault in
// its asset is then logged by the asset's path alone, never with any of its content.
//
// engine::Runtime::reset() drops every held record (tests), so the next instance() reads its
// asset again.

#include "foundation/JsonHelper.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace settings_detail {

// The asset path of a settings record: "Settings/" + name.
std::string assetPath(std::string_view name);
// The text of the asset at `path`, or none when there is no such asset (logged).
std::optional<std::string> loadAssetText(const std::string& path);
// The document of the text, parsed without logging anything of it; none when it is not JSON.
std::optional<KorvaneHelper::Json> parseQuietly(std::string_view text);
// Logs that the asset at `path` is not a valid record.
void reportInvalid(const std::string& path);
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

    // Drops the held record; the next instance() reads the asset again.
    static void resetInstance() {
        s_instance.reset();
        s_isAssetLoaded = false;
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
        if (const std::optional<std::string> text = settings_detail::loadAssetText(path)) {
            record = read(*text);
            if (!record) settings_detail::reportInvalid(path);
        }
        s_isAssetLoaded = record.has_value();
        s_instance = record ? std::make_unique<T>(std::move(*record)) : std::make_unique<T>();
        return *s_instance;
    }

    static std::optional<T> read(const std::string& text) {
        if constexpr (holdsSecrets()) {
            // JsonHelper's own reports quote the values they stumble on; nothing of a key
            // pair may reach the log, so this record is read without them.
            const std::optional<KorvaneHelper::Json> node = settings_detail::parseQuietly(text);
            if (!node) return std::nullopt;
            T value{};
            if (!KorvaneHelper::JsonHelper::read(*node, value)) return std::nullopt;
            return value;
        } else {
            return KorvaneHelper::JsonHelper::fromJson<T>(text);
        }
    }

    static inline std::unique_ptr<T> s_instance;
    static inline bool s_isAssetLoaded = false;
};
