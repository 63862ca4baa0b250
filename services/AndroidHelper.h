#pragma once
// Small bridges to the Android platform (engine::DeviceBridge): the API level from the OS
// description, installed apps, the share sheet for a screenshot; the version comparison of
// IosHelper; the SDK level tests of AndroidVersion; the permission plugin bridge.
//
//   int api = AndroidHelper::getApiLevel();                 // 0 when the text has no level
//   IosHelper::CompareVersions("1.10", "1.9");               // 1

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <string_view>

class AndroidHelper {
public:
    AndroidHelper() = delete;

    // The three characters after the first "-" of the OS description, read as digits (at most
    // three; none gives 0). No description (off Android) gives 0.
    static int32_t getApiLevel();
    static int32_t apiLevelOf(std::string_view osDescription);
    static bool isOreoOver() { return getApiLevel() > 25; }
    // Whether the package has a launch intent; a bridge failure logs "exception ..." and gives false.
    static bool isAppInstalled(const std::string& packageName);
    // Shares "<data folder>/<filename>" (captured first when `needCapture`) after the frame ends,
    // then calls back. Nothing starts when an argument is missing (each is reported).
    static void shareScreenShot(engine::Component* mono, const std::string& title, const std::string& description,
                                const std::string& filename, bool needCapture, std::function<void()> callback);
    static void callAndroidFileProvider(const std::string& fullPath, const std::string& title, const std::string& description);

private:
    static engine::Routine coShareScreenShot(engine::Component* host, std::string title, std::string description, std::string filename, bool needCapture,
                                             std::function<void()> callback);
};

class IosHelper {
public:
    IosHelper() = delete;
    // -1, 0 or 1: versions split on "."; a "-beta" suffix ranks below the plain version.
    static int32_t CompareVersions(const std::string& versionA, const std::string& versionB);
};

class AndroidVersion {
public:
    AndroidVersion() = delete;
    // The SDK level; 0 off Android.
    static int32_t sdkLevel();
    static bool isTiramisuAndAbove() { return sdkLevel() > 32; }
    static bool isOreoAndAbove() { return sdkLevel() > 25; }
};

// The app's permission plugin: check() makes an object "AndroidPermissions" whose component
// waits for the plugin's answer, calls back (true for "Granted") and destroys the object.
class AndroidPermissions : public engine::Component {
public:
    static constexpr const char* PERMISSION_GRANTED = "Granted";
    static constexpr const char* PERMISSION_DENIED = "Denied";

    static void check(std::function<void(bool granted)> callback);
    void PermissionRequestCallbackInternal(const std::string& message);

private:
    std::function<void(bool)> m_callback;
};
