#pragma once
// The more-games list: the maker's other apps, fetched as JSON from a download endpoint
// (UrlPrefix + file id), their icons fetched the same way and cached as "<id>.png" in the
// persistent data folder, tagged with the list version they were cached at.
//
//   CrossApp::CrossAppManager* m = CrossApp::CrossAppManager::instance();
//   m->RequestAppData([m](bool ok) { if (ok) show(*m->appData); });
//
// Outside input is checked: an icon file id is 1 to 64 characters of [A-Za-z0-9_-] (any other
// is logged, nothing is fetched or written, and the icon counts as failed); a listed app whose
// package is not a dotted name of letters, digits and "_" (at most 255 characters) is left out
// and logged, and a list whose featured package is not one counts as no list; a list that is
// not valid JSON counts as no list. Store links escape the package. A cached icon that does
// not decode is removed and downloaded again, once.

#include "foundation/MonoSingleton.h"

#include "engine/platform/services/HttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Texture;
}

namespace CrossApp {

struct MainData {
    std::string package;
    std::string title;
    std::string desc;
    std::string icon;
    std::string iconLocalFileName;
    bool m_installed = false;  // never set
};

struct NormalData {
    std::string package;
    std::string title;
    std::string icon;
    std::string iconLocalFileName;
    bool newUpdate = false;
    bool m_installed = false;  // set when the list is read
};

struct AppData {
    int32_t ver = 0;
    MainData mainData;
    std::vector<NormalData> normalDatas;
};

enum class Log : int32_t { Request = 0, ClickMI = 1, ClickMG = 2, ClickNI = 3, ClickNG = 4 };

class CrossAppManager : public KorvaneHelper::MonoSingleton<CrossAppManager> {
public:
    enum class BuildType : int32_t { Local = 0, NetworkTest = 1, NetworkLive = 2 };
    using ImageCallback = std::function<void(bool success, std::shared_ptr<engine::Texture> texture)>;

    static constexpr const char* VersionSaveKey = "appversion1234";
    static constexpr const char* VerstionIconPrefix = "ca_icon_";
    static constexpr size_t kMaxListBytes = 256 * 1024;
    static constexpr size_t kMaxIconBytes = 2 * 1024 * 1024;

    // The download endpoint and the list's file id (the app section of the settings).
    std::string UrlPrefix;
    std::string InfoFieldId = "apps";
    // Time-outs and caps of the list and icon requests.
    engine::HttpOptions listOptions = defaultOptions(kMaxListBytes);
    engine::HttpOptions iconOptions = defaultOptions(kMaxIconBytes);

    static engine::HttpOptions defaultOptions(size_t maxBytes);
    static bool isValidFileId(std::string_view fileId);
    static bool isValidPackage(std::string_view package);
    // "market://details?id=" + the package, percent-escaped.
    static std::string storeUrl(std::string_view package);

    void RequestAppData(std::function<void(bool)> callback);
    void CheckAppData(std::function<void(bool)> callback);
    bool IsAppInstalled(const std::string& package);
    void RequestImage(const std::string& fileId, ImageCallback callback);
    void RequestLocalImage(const std::string& fileName, ImageCallback callback);
    bool IsExistImage(const std::string& fileId) const;
    bool SaveImage(const std::string& fileId, const engine::Texture& texture) const;
    std::shared_ptr<engine::Texture> LoadImage(const std::string& fileId) const;
    // The first listed app with that package; none without a list.
    const NormalData* GetAppData(const std::string& package) const;
    void StartApp(const std::string& package, bool& installed);
    void StartStore(const std::string& package);
    // Cancels every pending request: their callbacks never run.
    void stopRequestData();
    // Replaces the list from JSON (false, and the list left as it was, when it does not read).
    bool SetRawJson(const std::string& json);
    std::string GetRawJson() const;

    BuildType buildType() const { return m_buildType; }
    void buildType(BuildType type) { m_buildType = type; }
    bool recvSuccess() const { return m_recvSuccess; }
    // How many list and icon requests were started (tests).
    int32_t listFetches() const { return m_listFetches; }
    int32_t iconFetches() const { return m_iconFetches; }

    std::optional<AppData> appData;
    std::string m_localAppData;

private:
    void download(const std::string& fileId, ImageCallback callback);
    std::string iconPath(const std::string& fileId) const;
    void prune();

    bool m_recvSuccess = false;
    BuildType m_buildType = BuildType::NetworkLive;
    std::vector<engine::HttpRequest> m_requests;
    int32_t m_listFetches = 0;
    int32_t m_iconFetches = 0;
};

// Reads a list; none (with `error`) when it is not valid JSON of the right shape.
std::optional<AppData> parseAppData(const std::string& json, std::string* error = nullptr);
std::string toJson(const AppData& data);

}  // namespace CrossApp
