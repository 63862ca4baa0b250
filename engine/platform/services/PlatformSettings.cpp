/*
 * Keeps one process-wide settings object, filled from a JSON file on first use or by set(),
 * whichever comes first. instance() loads through parse(), which builds a fresh object and hands
 * it over only when the whole text is good. A runtime reset empties the holder, so the next
 * instance() reads the file again.
 */
#include "engine/platform/services/PlatformSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/AppFolders.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace engine {

namespace {

// An empty optional means "not loaded yet", which is different from loaded with defaults. The
// static flag makes the first call register the reset hook, and later calls don't add it again.
std::optional<PlatformSettings>& held() {
    static std::optional<PlatformSettings> settings;
    static const bool hooked = [] {
        Runtime::instance().addResetHook([] { held().reset(); });
        return true;
    }();
    (void)hooked;
    return settings;
}

}  // namespace

bool PlatformSettings::isLaunchable(const std::string& package) const {
    return std::find(launchablePackages.begin(), launchablePackages.end(), package) != launchablePackages.end();
}

// Works on a local copy, so a failure at any key leaves `out` as the caller had it. Unknown keys
// are ignored.
bool PlatformSettings::parse(const std::string& text, PlatformSettings& out, std::string& error) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "not a JSON object";
        return false;
    }
    PlatformSettings s;
    auto readText = [&](const char* key, std::string& into) {
        auto it = json.find(key);
        if (it == json.end()) return true;
        if (!it->is_string()) {
            error = std::string(key) + " is not a text";
            return false;
        }
        into = it->get<std::string>();
        return true;
    };
    if (!readText("packageName", s.packageName) || !readText("updateInfoUrl", s.updateInfoUrl)) return false;
    if (auto it = json.find("launchablePackages"); it != json.end()) {
        if (!it->is_array()) {
            error = "launchablePackages is not a list";
            return false;
        }
        for (const auto& entry : *it) {
            if (!entry.is_string()) {
                error = "launchablePackages holds a value that is not a text";
                return false;
            }
            s.launchablePackages.push_back(entry.get<std::string>());
        }
    }
    out = std::move(s);
    return true;
}

const PlatformSettings& PlatformSettings::instance() {
    auto& settings = held();
    if (settings) return *settings;
    // Filled before the file is opened: both failure paths then return the defaults, and later
    // calls don't retry the file or repeat the message until a reset.
    settings.emplace();
    const std::filesystem::path path = AppFolders::assetFolder() / "Platform" / "DesktopPlatform.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("platform settings: " + path.string() + " not found; the defaults are used");
        return *settings;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parse(text.str(), *settings, error)) Log::error("platform settings: " + path.string() + ": " + error + "; the defaults are used");
    return *settings;
}

void PlatformSettings::set(PlatformSettings settings) { held() = std::move(settings); }

}  // namespace engine
