#pragma once
// What the desktop stand-ins of the phone's services read from "Platform/DesktopPlatform.json"
// in the asset folder: the app's package name, the update information endpoint and the packages
// the desktop may "launch". Absent keys keep the values below; a missing or malformed file is
// reported and gives the defaults.
//
//   const engine::PlatformSettings& s = engine::PlatformSettings::instance();
//   if (s.isLaunchable("com.example.other")) ...

#include <string>
#include <vector>

namespace engine {

struct PlatformSettings {
    std::string packageName = "com.korvane.kart";
    // GET answers {"availableVersionCode": n, "updateAvailability": n}; empty: no endpoint.
    std::string updateInfoUrl;
    std::vector<std::string> launchablePackages;

    bool isLaunchable(const std::string& package) const;

    // Reads `text`; false (and `error`) when it is not an object of the right value kinds.
    static bool parse(const std::string& text, PlatformSettings& out, std::string& error);
    // The settings read from the asset folder on first use (Runtime::reset() drops them).
    static const PlatformSettings& instance();
    // Replaces the settings (tests).
    static void set(PlatformSettings settings);
};

}  // namespace engine
