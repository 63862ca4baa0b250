#pragma once
// The game's scenes, as code. The first scene, "Logo", holds the services (which keep
// themselves across scene changes), the logo scene's root and the start-up object; start-up
// ends by loading "Start", which logs in and goes on to the lobby or to the tutorial race.
// "Restart" goes back to "Start" as a later start. "Race" and each map scene ("Build" + its
// file name) are the race flow's, registered once the tables are loaded.

#include "game/GameSceneHelper.h"

#include "server/databases/UserDB.h"

#include "engine/storage/PreferenceStore.h"

#include <memory>
#include <string>
#include <vector>

class LocalePlugin;

// The logo scene's root: brings the services up, then loads the start scene.
class LogoScene : public GameScene {
public:
    engine::Ref<LocalePlugin> m_localePlugin;

protected:
    void initialize() override;

private:
    void initApp();
};

// Logs the player in and goes on to the lobby, or to the tutorial race while the tutorial is
// in progress. On a first start the notification check and the ad start come first, and the
// login is sent when the ads are done (or kWaitBound seconds of real time have passed).
class StartScene : public GameScene {
public:
    // True only when the load record's first argument is true.
    static bool isFirstStart();
    // The two lines printed after the login: its answer and the player.
    static const std::vector<std::string>& loginLines() { return s_loginLines; }
    // The tutorial status of the last login's answer (None before the first).
    static eTutorialStatus lastTutorialStatus() { return s_lastTutorialStatus; }

    void requestLogin();
    void loadTutorialRaceScene();

protected:
    void initialize() override;

private:
    engine::Routine coBoundAdStart();
    void printLine(std::string line);

    bool m_isLoginSent = false;
    static inline std::vector<std::string> s_loginLines;
    static inline eTutorialStatus s_lastTutorialStatus = eTutorialStatus::None;
};

// Sends the game back to the start scene, as a later start.
class RestartScene : public GameScene {
protected:
    void initialize() override;
};

// The placeholder root of a race's scenes: selects the motion-blur renderer.
class RaceScenePlaceholder : public GameScene {
protected:
    void initialize() override;
};

class NotificationPermissionChecker {
public:
    static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";
    // On API level 33 and above, asks for the notification permission when it is not granted;
    // does not wait for the answer.
    static void check();
};

namespace GameSceneName {
inline constexpr const char* Logo = "Logo";
}

// Registers the scenes and the loading-screen templates.
void registerGameScenes();
// Registers a race placeholder for each map's scene in the map table.
void registerMapScenes();

// What the process does before its first frame: the audio service reads from the asset
// folder, `preferences` becomes the shared preference store, the scenes and templates are
// registered and the logo scene is loaded. Gives the logo scene's root.
LogoScene* startApp(std::unique_ptr<engine::PreferenceStore> preferences);

// The scene flow as seen once a frame: main and additive scene and whether a loading screen
// is up.
struct SceneFlowFrame {
    std::string scene;
    std::string additiveScene;
    bool isLoadingScreenUp = false;
    bool operator==(const SceneFlowFrame&) const = default;
    std::string describe() const;
};
SceneFlowFrame observeSceneFlow();
