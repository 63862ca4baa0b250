#pragma once
// The store's update check (engine::StoreUpdate), once per available version code: the
// preference "<package>_VersionCode<code>" marks a code as looked at (saved at once), whether
// or not an update was available then.
//
//   GameAndroidAppUpdateHelper::check(host, [] { /* start-up goes on */ });
//
// The game's check shows the OK/Cancel box "system_app_update" for an available update. OK
// opens the store page; the app's next return to the foreground then calls notUpdateCallback,
// once. Cancel calls it at once, and so does a box that cannot be shown.

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <string>

class AndroidAppUpdateHelper {
public:
    AndroidAppUpdateHelper() = delete;

    // Answers false at once without a network; otherwise once the store answered (nothing
    // when `host` is gone by then).
    static void check(engine::Component* host, std::function<void(bool isUpdateAvailable)> callback);
    static std::string versionCodeKey(const std::string& applicationIdentifier, int32_t versionCode);
};

class GameAndroidAppUpdateHelper {
public:
    GameAndroidAppUpdateHelper() = delete;
    static void check(engine::Component* host, std::function<void()> notUpdateCallback);
};

// Calls back once at the app's next return to the foreground, then goes.
class ForegroundWaiter : public engine::Component {
public:
    static ForegroundWaiter* create(std::function<void()> callback);

protected:
    void onApplicationPause(bool paused) override;

private:
    std::function<void()> m_callback;
};
