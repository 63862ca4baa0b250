#pragma once
// The app's folders: the read-only data folder (the shipped assets) and the persistent data
// folder (saved state such as the preference store). Main thread only.

#include <filesystem>

namespace engine {

class AppFolders {
public:
    // The read-only data folder. Unless set, the first folder named "assets" found beside the
    // executable or up to four folders above it, else "assets" in the working folder.
    static std::filesystem::path assetFolder();
    static void setAssetFolder(std::filesystem::path folder);

    // The persistent data folder, created when asked for: $XDG_DATA_HOME/kart when that is an
    // absolute path, else ~/.local/share/kart. A folder that cannot be created is reported
    // through Log::error; the path is still given, and whatever writes there reports its own
    // failures.
    static std::filesystem::path persistentDataFolder();
    // Points the persistent data folder somewhere else (tests); an empty path restores the
    // default. Runtime::reset() restores both defaults.
    static void setPersistentDataFolder(std::filesystem::path folder);

    // The preference database inside the persistent data folder.
    static std::filesystem::path preferencesFile();

    static void resetOverrides();
};

}  // namespace engine
