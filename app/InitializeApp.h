#pragma once
// The start-up object of the logo scene: brings the services up in a fixed order, each step
// after the previous one has answered, and then calls back (the logo scene loads the start
// scene). It lives on the logo scene and goes with it.
//
//   InitializeApp::create(logo->gameObject(), localePlugin, [] { /* load the start scene */ });
//
// A platform that never answers holds a step for at most kWaitBound seconds of real time: the
// step then goes on as when it fails (the language stays, the sign-in and analytics count as
// failed). The player's answer to the update box is waited for without a bound; after OK the
// start-up stays on the logo until the app resumes without having updated, and then goes on
// as after Cancel.
//
// After the sign-in, when the server fell back to fresh databases at this start (the stored
// ones did not read), the player is signed in and the cloud holds a save, an OK/Cancel box
// ("system_data_damaged_restore") offers to restore it: OK loads it (on failure the box
// "system_data_load_error" follows) and Cancel goes on fresh; either way the start-up then
// goes on. The player's answer is waited for without a bound.
//
// A settings record or data table that did not load stops the start-up there: the failure has
// been reported on the log by whatever met it, and onFailed is told the line.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class LocalePlugin;

class InitializeApp : public engine::Component {
public:
    static constexpr float kWaitBound = 10.0f;

    // Told the line of a failure that stopped the start-up (any start-up object).
    static inline std::function<void(const std::string& failure)> onFailed;
    // Told each step as it begins: its name and the line reported for it.
    static inline std::function<void(const std::string& step, const std::string& line)> onStep;

    // Adds the start-up object as a child "InitializeApp" of `parent` and starts it.
    static InitializeApp* create(engine::GameObject* parent, LocalePlugin* localePlugin, std::function<void()> callback);
    // Starts the start-up on this object.
    void initialize(LocalePlugin* localePlugin, std::function<void()> callback);

    // How many times steps 0 to 7 have run in this process.
    static int32_t runCount() { return s_runCount; }
    static void resetRunCount() { s_runCount = 0; }
    // The steps begun, in order.
    const std::vector<std::string>& steps() const { return m_steps; }

protected:
    void onApplicationPause(bool paused) override;

private:
    // What the platform's callbacks set; shared so that a late answer finds it alive.
    struct Flags {
        bool locale = false;
        bool permission = false;
        bool update = false;
        bool updateAccepted = false;
        bool signIn = false;
    };

    engine::Routine coInitialize(LocalePlugin* localePlugin, std::function<void()> callback);
    engine::Routine coInitializeLocalePlugin(LocalePlugin* localePlugin);
    // False when the start-up has to stop.
    bool initHelpers();
    engine::Routine coNotificationRequestPermission();
    engine::Routine coCheckAndroidVersion();
    engine::Routine coLoginSocial();
    engine::Routine coOfferCloudRestore();
    engine::Routine coInitializeFirebase();

    void step(const std::string& name, const std::string& line = {});
    void fail(const std::string& line);

    static inline int32_t s_runCount = 0;
    std::shared_ptr<Flags> m_flags = std::make_shared<Flags>();
    std::vector<std::string> m_steps;
    bool m_failed = false;
};
