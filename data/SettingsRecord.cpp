/*
 * Holds the steps of settings loading that do not depend on the record type: building the path,
 * fetching the text and reporting failures. The logged line also goes back to the caller, which
 * can keep it.
 */
#include "data/SettingsRecord.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"

namespace settings_detail {

std::string assetPath(std::string_view name) {
    std::string path = "Settings/";
    path.append(name);
    return path;
}

std::optional<std::string> loadAssetText(const std::string& path, std::string& failure) {
    const std::shared_ptr<engine::TextAsset> asset = engine::Resources::load<engine::TextAsset>(path);
    if (!asset) {
        // `failure` is written only here, so on success it keeps whatever the caller had in it.
        failure = "Failed to load settings " + path + ": the defaults are used (no such asset)";
        engine::Log::error(failure);
        return std::nullopt;
    }
    return asset->text();
}

std::string reportInvalid(const std::string& path, const std::vector<std::string>& readerErrors, bool holdsSecrets) {
    std::string line = "Failed to read settings " + path + ": the defaults are used";
    // Reader errors can quote the asset's content, so they are left out entirely for secrets.
    if (!holdsSecrets) {
        std::string why;
        for (const std::string& error : readerErrors) {
            if (!why.empty()) why += "; ";
            why += error;
        }
        // Errors A and B give "(A; B)".
        line += " (" + (why.empty() ? std::string("the asset is empty") : why) + ")";
    }
    engine::Log::error(line);
    return line;
}

void addResetHook(void (*drop)()) { engine::Runtime::instance().addResetHook(drop); }

}  // namespace settings_detail
