/*
 * Wraps calls to the device bridge so that a missing value or an exception ends as a plain 0,
 * false or log entry, and holds a version comparison that works on text alone. The screenshot
 * share runs as a routine: it waits for the frame's end, captures if asked, shares the file if it
 * exists and then calls back. The permission request lives on a game object of its own, which
 * holds the callback until the answer comes and is then destroyed.
 */
#include "services/AndroidHelper.h"

#include "foundation/GraphicHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/platform/services/DeviceBridge.h"
#include "engine/storage/AppFolders.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

using KorvaneHelper::Logx;

// ---- AndroidHelper ----

int32_t AndroidHelper::apiLevelOf(std::string_view osDescription) {
    const size_t dash = osDescription.find('-');
    if (dash == std::string_view::npos) return 0;
    // For "API-33 (X)" this takes "33 ", and the loop stops at the space with 33. A dash at the
    // very end gives an empty piece and level 0. Three characters also keep the level at 999 or
    // less, so the sum cannot overflow.
    const std::string_view after = osDescription.substr(dash + 1, 3);
    int32_t level = 0;
    size_t digits = 0;
    while (digits < after.size() && after[digits] >= '0' && after[digits] <= '9') {
        level = level * 10 + (after[digits] - '0');
        ++digits;
    }
    return level;
}

int32_t AndroidHelper::getApiLevel() {
    const std::optional<std::string> os = engine::DeviceBridge::instance().osDescription();
    return os ? apiLevelOf(*os) : 0;
}

bool AndroidHelper::isAppInstalled(const std::string& packageName) {
    Logx::assert_(!packageName.empty(), "packageName is null or empty");
    try {
        return engine::DeviceBridge::instance().hasLaunchIntent(packageName);
    } catch (const std::exception& e) {
        Logx::error(std::string("exception ") + e.what());
        return false;
    }
}

void AndroidHelper::shareScreenShot(engine::Component* mono, const std::string& title, const std::string& description,
                                    const std::string& filename, bool needCapture, std::function<void()> callback) {
    bool ok = true;
    // Gathers the result instead of returning at the first failure, so the later arguments are
    // still tested.
    auto check = [&ok](bool condition, const char* message) {
        Logx::assert_(condition, message);
        ok = ok && condition;
    };
    check(mono != nullptr, "mono is null");
    check(!title.empty(), "title is null or empty");
    check(!description.empty(), "description is null or empty");
    check(!filename.empty(), "filename is null or empty");
    if (!ok) return;
    mono->startRoutine(coShareScreenShot(mono, title, description, filename, needCapture, std::move(callback)));
}

// The texts are taken by value because the routine goes on after shareScreenShot has returned,
// when references to the caller's strings could be dangling.
engine::Routine AndroidHelper::coShareScreenShot(engine::Component* host, std::string title, std::string description, std::string filename, bool needCapture,
                                                 std::function<void()> callback) {
    co_await engine::wait::endOfFrame();
    const std::string fullPath = (engine::AppFolders::persistentDataFolder() / filename).string();
    if (needCapture) {
        auto capture = engine::wait::routine(host->startRoutine(KorvaneHelper::GraphicHelper::coCaptureScreenShot(fullPath, nullptr)));
        // The capture runs as a routine of its own and must finish first, or the existence test
        // below could miss the new file or find an older one of the same name.
        co_await capture;
    }
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as a
    // missing file.
    if (std::filesystem::exists(fullPath, ec)) {
        Logx::trace("share exist file {0}", fullPath);
        try {
            callAndroidFileProvider(fullPath, title, description);
        } catch (const std::exception& e) {
            Logx::error(std::string("exception ") + e.what());
        }
    } else {
        Logx::trace("Not exist screen shopt {0}", fullPath);
    }
    // Runs after a share, a caught exception and a missing file alike, so it tells the caller that
    // the attempt is over, not that it succeeded.
    if (callback) callback();
    co_await engine::wait::nextFrame();
}

void AndroidHelper::callAndroidFileProvider(const std::string& fullPath, const std::string& title, const std::string& description) {
    engine::DeviceBridge::instance().share(fullPath, title, description);
}

// ---- IosHelper ----

namespace {

// The whole number of `text`, 0 when it is not one (or does not fit 32 bits).
int32_t pieceValue(std::string_view text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test makes "12a" 0 rather than 12. An empty text fails in from_chars and gives 0
    // too.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// Keeps empty pieces: "1.2" gives "1" and "2", "1." gives "1" and "", and an empty text gives one
// empty piece. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> splitDots(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return pieces;
}

}  // namespace

int32_t IosHelper::CompareVersions(const std::string& versionA, const std::string& versionB) {
    if (versionA == versionB) return 0;
    std::string_view a = versionA;
    std::string_view b = versionB;
    constexpr std::string_view kBeta = "-beta";
    const size_t betaA = a.find(kBeta);
    const size_t betaB = b.find(kBeta);
    // The number follows the suffix directly: "2.0-beta3" gives 3, while a bare "2.0-beta" gives 0
    // and so ranks below "2.0-beta1".
    const int32_t betaNumberA = betaA == std::string_view::npos ? 0 : pieceValue(a.substr(betaA + kBeta.size()));
    const int32_t betaNumberB = betaB == std::string_view::npos ? 0 : pieceValue(b.substr(betaB + kBeta.size()));
    if (betaA != std::string_view::npos) a = a.substr(0, betaA);
    if (betaB != std::string_view::npos) b = b.substr(0, betaB);
    // The suffix decides only between equal base texts: "2.0-beta1" against "2.0" gives -1. With
    // "2.1-beta" against "2.0" the pieces below decide, and the result is 1.
    if (a == b) {
        const bool isBetaA = betaA != std::string_view::npos;
        const bool isBetaB = betaB != std::string_view::npos;
        if (isBetaA != isBetaB) return isBetaA ? -1 : 1;
        if (isBetaA && betaNumberA != betaNumberB) return betaNumberA < betaNumberB ? -1 : 1;
    }
    const std::vector<std::string_view> piecesA = splitDots(a);
    const std::vector<std::string_view> piecesB = splitDots(b);
    const size_t n = std::max(piecesA.size(), piecesB.size());
    // Pieces compare as numbers, so "1.10" is above "1.9" although it sorts lower as text. The
    // shorter version is filled up with zeros, which makes "1.2" and "1.2.0" equal.
    for (size_t i = 0; i < n; ++i) {
        const int32_t va = i < piecesA.size() ? pieceValue(piecesA[i]) : 0;
        const int32_t vb = i < piecesB.size() ? pieceValue(piecesB[i]) : 0;
        if (va != vb) return va < vb ? -1 : 1;
    }
    return 0;
}

// ---- AndroidVersion ----

int32_t AndroidVersion::sdkLevel() { return engine::DeviceBridge::instance().sdkLevel().value_or(0); }

// ---- AndroidPermissions ----

void AndroidPermissions::check(std::function<void(bool)> callback) {
    Logx::assert_(static_cast<bool>(callback), "callback is null");
    engine::GameObject* go = engine::Builder("AndroidPermissions").build();
    auto* self = go->addComponent<AndroidPermissions>();
    self->m_callback = std::move(callback);
    // The plugin's answer can come after the object has been destroyed, for instance with its
    // scene. The lambda holds a Ref rather than the raw pointer, and a late answer then does
    // nothing.
    engine::Ref<AndroidPermissions> alive(self);
    engine::DeviceBridge::instance().requestPermission("CameraPermission", [alive](const std::string& message) {
        if (AndroidPermissions* p = alive.get()) p->PermissionRequestCallbackInternal(message);
    });
}

void AndroidPermissions::PermissionRequestCallbackInternal(const std::string& message) {
    // Moving the callback out and clearing the member means a repeated answer finds nothing to
    // call. Any message other than the granted text, not just the denied one, is passed on as
    // false.
    std::function<void(bool)> callback = std::move(m_callback);
    m_callback = nullptr;
    if (callback) callback(message == PERMISSION_GRANTED);
    engine::destroy(gameObject());
}
