#pragma once
// The Android runtime as the game reaches it: the app's own package name, the operating-system
// description and SDK level, launch intents, the store page and other links, the share sheet,
// the app's permission plugin and its locale plugin.
//
//   engine::DeviceBridge& bridge = engine::DeviceBridge::instance();
//   if (bridge.hasLaunchIntent("com.example.other")) bridge.launch("com.example.other");
//   bridge.getLanguage([](const std::string& text) { /* "en/US/en_US" */ });
//
// The answers of the plugins (permission, locale) come on a later frame through the main
// thread's queue. DesktopDeviceBridge: the package name of the platform settings, no OS
// description or SDK level, only the settings' packages have a launch intent (launching one
// is logged), links go to the desktop's handler, sharing only checks the file, the permission
// plugin answers "Granted", and the locale plugin answers "ll/CC/ll_CC" from the POSIX locale
// (or from the debug language code when one is set).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class DeviceBridge {
public:
    using TextCallback = std::function<void(const std::string&)>;

    virtual ~DeviceBridge() = default;

    static DeviceBridge& instance();
    static void set(std::unique_ptr<DeviceBridge> bridge);
    static void reset();

    virtual std::string packageName() const = 0;
    // The operating system's description ("Android OS 13 / API-33 (...)"); none off Android.
    virtual std::optional<std::string> osDescription() const = 0;
    // The build-version SDK level; none off Android.
    virtual std::optional<int32_t> sdkLevel() const = 0;
    // Whether the package manager has a launch intent for `package`. May throw (a bridge
    // failure), which callers catch.
    virtual bool hasLaunchIntent(const std::string& package) = 0;
    // Starts the package's launch intent; throws when there is none.
    virtual void launch(const std::string& package) = 0;
    virtual void openUrl(const std::string& url) = 0;
    // Hands a file to the share sheet with a chooser titled `title`; throws on a bridge failure.
    virtual void share(const std::filesystem::path& file, const std::string& title, const std::string& description) = 0;
    // The app's permission plugin: answers "Granted" or another text.
    virtual void requestPermission(const std::string& permission, TextCallback answer) = 0;
    // The app's locale plugin: "getCountry" and "getLanguage", each answered with three
    // "/"-separated parts, the language code first.
    virtual void getCountry(TextCallback answer) = 0;
    virtual void getLanguage(TextCallback answer) = 0;
    // The language code the desktop's locale plugin answers in a debug run ("" for the
    // machine's locale); the device ignores it.
    virtual void setDebugLanguageCode(const std::string&) {}
};

// "ll/CC/ll_CC" of a POSIX locale text ("ms_MY.UTF-8" gives "ms/MY/ms_MY"); "C", "POSIX" and
// empty give "en/US/en_US".
std::string localeTextOf(const std::string& posixLocale);

class DesktopDeviceBridge : public DeviceBridge {
public:
    std::string packageName() const override;
    std::optional<std::string> osDescription() const override { return std::nullopt; }
    std::optional<int32_t> sdkLevel() const override { return std::nullopt; }
    bool hasLaunchIntent(const std::string& package) override;
    void launch(const std::string& package) override;
    void openUrl(const std::string& url) override;
    void share(const std::filesystem::path& file, const std::string& title, const std::string& description) override;
    void requestPermission(const std::string& permission, TextCallback answer) override;
    void getCountry(TextCallback answer) override;
    void getLanguage(TextCallback answer) override;
    void setDebugLanguageCode(const std::string& code) override { m_debugLanguageCode = code; }

    // Links are handed here; unset: logged only.
    std::function<void(const std::string&)> urlHandler;

private:
    std::string localeText() const;
    std::string m_debugLanguageCode;
};

class RecordingDeviceBridge : public DeviceBridge {
public:
    std::string package = "com.korvane.kart";
    std::optional<std::string> os;
    std::optional<int32_t> sdk;
    std::vector<std::string> installed;  // packages with a launch intent
    bool throwOnQuery = false;           // hasLaunchIntent throws (a bridge failure)
    std::string permissionAnswer = "Granted";
    std::string countryAnswer = "US/US/en_US";
    std::string languageAnswer = "en/US/en_US";
    bool answerLocale = true;            // false: the locale plugin never answers

    std::vector<std::string> launched;
    std::vector<std::string> urls;
    std::vector<std::string> shared;
    std::vector<std::string> calls;

    std::string packageName() const override { return package; }
    std::optional<std::string> osDescription() const override { return os; }
    std::optional<int32_t> sdkLevel() const override { return sdk; }
    bool hasLaunchIntent(const std::string& p) override;
    void launch(const std::string& p) override;
    void openUrl(const std::string& url) override { urls.push_back(url); }
    void share(const std::filesystem::path& file, const std::string& title, const std::string& description) override;
    void requestPermission(const std::string& permission, TextCallback answer) override;
    void getCountry(TextCallback answer) override;
    void getLanguage(TextCallback answer) override;
};

}  // namespace engine
