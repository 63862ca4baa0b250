/*
 * Works out where shipped assets are read from and where saved data goes. An override that is set
 * wins over the default; an empty one means the default applies. The asset search runs at most
 * once per process, while the persistent default is worked out from the environment on each call.
 * The first use of the overrides hooks their clearing to the runtime's reset.
 */
#include "engine/storage/AppFolders.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

struct FolderState {
    fs::path assetOverride;
    fs::path persistentOverride;
};

FolderState& state() {
    static FolderState s;
    static bool registered = false;
    if (!registered) {
        registered = true;
        Runtime::instance().addResetHook([] { AppFolders::resetOverrides(); });
    }
    return s;
}

// Tries the executable's folder, then up to four parents. For /opt/game/bin/app it tests
// /opt/game/bin/assets, /opt/game/assets, /opt/assets and /assets, then stops at the root, whose
// parent is itself.
fs::path findAssetFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        for (int up = 0; up <= 4 && !dir.empty(); ++up) {
            fs::path candidate = dir / "assets";
            if (fs::is_directory(candidate, ec)) return candidate;
            if (dir == dir.root_path()) break;
            dir = dir.parent_path();
        }
    }
    return fs::current_path(ec) / "assets";
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

fs::path defaultPersistentFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        fs::path p(xdg);
        // The base-directory rules say a relative value is to be ignored.
        if (p.is_absolute()) return p / "kart";
    }
    fs::path home = homeFolder();
    if (home.empty()) {
        Log::error("AppFolders: no home folder; using the working folder for saved data");
        std::error_code ec;
        return fs::current_path(ec) / ".kart";
    }
    return home / ".local" / "share" / "kart";
}

}  // namespace

fs::path AppFolders::assetFolder() {
    FolderState& s = state();
    if (!s.assetOverride.empty()) return s.assetOverride;
    // Kept for the process: clearing the overrides does not repeat the search, so a later change
    // of working folder has no effect here.
    static const fs::path found = findAssetFolder();
    return found;
}

void AppFolders::setAssetFolder(fs::path folder) { state().assetOverride = std::move(folder); }

fs::path AppFolders::persistentDataFolder() {
    FolderState& s = state();
    fs::path folder = s.persistentOverride.empty() ? defaultPersistentFolder() : s.persistentOverride;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) Log::error("AppFolders: cannot create the data folder " + folder.string() + ": " + ec.message());
    }
    return folder;
}

void AppFolders::setPersistentDataFolder(fs::path folder) { state().persistentOverride = std::move(folder); }

// Going through persistentDataFolder() means creation of the folder is attempted before anyone
// opens the database in it.
fs::path AppFolders::preferencesFile() { return persistentDataFolder() / "preferences.db"; }

void AppFolders::resetOverrides() {
    FolderState& s = state();
    s.assetOverride.clear();
    s.persistentOverride.clear();
}

}  // namespace engine
