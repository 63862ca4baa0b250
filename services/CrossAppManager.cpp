/*
 * Fetches a list of other apps as JSON, checks it, and serves their icons from a disk cache or the
 * network. RequestAppData gets the list from the source its build type names, and each source ends
 * in CheckAppData, which filters the packages, notes which apps are installed and marks the list
 * as received. Icons follow the list's version: a saved icon with a lower version than the list is
 * downloaded again, so the list should be there before icons are requested. StartApp uses the
 * installed flags to choose between launching an app and opening its store page.
 */
#include "services/CrossAppManager.h"

#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"

#include "engine/platform/services/DeviceBridge.h"
#include "engine/render/Texture.h"
#include "engine/storage/AppFolders.h"
#include "engine/storage/PreferenceStore.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <system_error>

using KorvaneHelper::Logx;

namespace CrossApp {

namespace {

using Json = nlohmann::ordered_json;

// A missing or null key is a success and leaves out at its default; only a value of another type
// fails. Callers chain these calls with ||, so error names the first field that failed.
bool readText(const Json& json, const char* key, std::string& out, std::string& error) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = std::string(key) + " is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<AppData> parseAppData(const std::string& text, std::string* errorOut) {
    std::string error;
    // Captures error by reference, so it hands out whatever text was set just before the call.
    // Callers that pass no errorOut simply get the empty result.
    auto fail = [&]() -> std::optional<AppData> {
        if (errorOut) *errorOut = error;
        return std::nullopt;
    };
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw, and
    // the next test catches it.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "the list is not a JSON object";
        return fail();
    }
    AppData data;
    // Only a missing ver keeps the default. A null ver is refused, unlike a null in the other
    // fields.
    if (auto it = json.find("ver"); it != json.end()) {
        if (!it->is_number_integer()) {
            error = "ver is not a whole number";
            return fail();
        }
        // Read as 64 bits first, so that 3000000000 is refused as out of range instead of being
        // wrapped to a negative version by the cast.
        const int64_t ver = it->get<int64_t>();
        if (ver < INT32_MIN || ver > INT32_MAX) {
            error = "ver is out of range";
            return fail();
        }
        data.ver = static_cast<int32_t>(ver);
    }
    if (auto it = json.find("mainData"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) {
            error = "mainData is not an object";
            return fail();
        }
        MainData& m = data.mainData;
        if (!readText(*it, "package", m.package, error) || !readText(*it, "title", m.title, error) ||
            !readText(*it, "desc", m.desc, error) || !readText(*it, "icon", m.icon, error) ||
            !readText(*it, "iconLocalFileName", m.iconLocalFileName, error)) {
            return fail();
        }
    }
    if (auto it = json.find("normalDatas"); it != json.end() && !it->is_null()) {
        if (!it->is_array()) {
            error = "normalDatas is not a list";
            return fail();
        }
        for (const Json& entry : *it) {
            // One malformed entry refuses the whole list. A well-formed entry with a bad package
            // name gets through here and is dropped alone, later, in CheckAppData.
            if (!entry.is_object()) {
                error = "an entry of normalDatas is not an object";
                return fail();
            }
            NormalData n;
            if (!readText(entry, "package", n.package, error) || !readText(entry, "title", n.title, error) ||
                !readText(entry, "icon", n.icon, error) || !readText(entry, "iconLocalFileName", n.iconLocalFileName, error)) {
                return fail();
            }
            if (auto u = entry.find("newUpdate"); u != entry.end() && !u->is_null()) {
                if (!u->is_boolean()) {
                    error = "newUpdate is not true or false";
                    return fail();
                }
                n.newUpdate = u->get<bool>();
            }
            data.normalDatas.push_back(std::move(n));
        }
    }
    return data;
}

// Writes the fields that parseAppData reads, so the two can be chained. The installed flag is left
// out because it belongs to this device and is worked out again in CheckAppData.
std::string toJson(const AppData& data) {
    Json json;
    json["ver"] = data.ver;
    json["mainData"] = {{"package", data.mainData.package},
                        {"title", data.mainData.title},
                        {"desc", data.mainData.desc},
                        {"icon", data.mainData.icon},
                        {"iconLocalFileName", data.mainData.iconLocalFileName}};
    Json list = Json::array();
    for (const NormalData& n : data.normalDatas) {
        list.push_back({{"package", n.package},
                        {"title", n.title},
                        {"icon", n.icon},
                        {"iconLocalFileName", n.iconLocalFileName},
                        {"newUpdate", n.newUpdate}});
    }
    json["normalDatas"] = std::move(list);
    // By default dump throws on text that is not valid UTF-8; the replace handler puts a
    // replacement character there instead. The -1 keeps the output on one line.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

engine::HttpOptions CrossAppManager::defaultOptions(size_t maxBytes) {
    engine::HttpOptions options;
    options.connectTimeoutMs = 5'000;
    options.totalTimeoutMs = 15'000;
    options.maxBodyBytes = maxBytes;
    return options;
}

// The id becomes both a file name in the data folder and the tail of a download address. Refusing
// dots and slashes keeps an id such as "../x" from naming a path elsewhere.
bool CrossAppManager::isValidFileId(std::string_view fileId) {
    if (fileId.empty() || fileId.size() > 64) return false;
    for (char c : fileId) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Asks for at least two non-empty segments parted by dots. "com.example" passes; "example" has no
// dot, "com..x" meets a dot with segment at 0, and "com." ends with segment at 0. Unlike a file
// id, a hyphen is refused.
bool CrossAppManager::isValidPackage(std::string_view package) {
    if (package.empty() || package.size() > 255) return false;
    bool dotted = false;
    size_t segment = 0;
    for (char c : package) {
        if (c == '.') {
            if (segment == 0) return false;
            dotted = true;
            segment = 0;
            continue;
        }
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
        ++segment;
    }
    return dotted && segment > 0;
}

std::string CrossAppManager::storeUrl(std::string_view package) { return KorvaneHelper::SystemHelper::marketUrl(package); }

// Runs before each new request is added, so handles of finished requests do not pile up in
// m_requests.
void CrossAppManager::prune() {
    std::erase_if(m_requests, [](const engine::HttpRequest& r) { return !r.isPending(); });
}

void CrossAppManager::RequestAppData(std::function<void(bool)> callback) {
    // Once a list has been accepted, later calls are answered at once from it and start no fetch.
    if (m_recvSuccess) {
        if (callback) callback(true);
        return;
    }
    switch (m_buildType) {
        case BuildType::NetworkLive: {
            if (UrlPrefix.empty()) {
                Logx::error("cross app: no download address");
                if (callback) callback(false);
                return;
            }
            prune();
            ++m_listFetches;
            m_requests.push_back(engine::HttpClient::instance().get(
                UrlPrefix + InfoFieldId, listOptions, [this, callback](const engine::HttpResponse& response) {
                    if (!response.ok()) {
                        Logx::error("cross app: the list did not come: " + response.error);
                        if (callback) callback(false);
                        return;
                    }
                    std::string error;
                    std::optional<AppData> data = parseAppData(response.text(), &error);
                    if (!data) Logx::error("cross app: the list does not read: " + error);
                    // Assigned even when parsing failed: the empty result clears an earlier list,
                    // and CheckAppData then answers false to the caller.
                    appData = std::move(data);
                    CheckAppData(callback);
                }));
            return;
        }
        case BuildType::NetworkTest: {
            // Sends the list already in memory, such as one given to SetRawJson, out to text and
            // back, so that it passes through the same parser as a downloaded one. Without a list,
            // CheckAppData answers false.
            if (appData) appData = parseAppData(toJson(*appData));
            CheckAppData(std::move(callback));
            return;
        }
        default: {
            // An empty local text leaves appData as it is, so a list set earlier is still checked
            // and used.
            if (!m_localAppData.empty()) {
                std::string error;
                appData = parseAppData(m_localAppData, &error);
                if (!appData) Logx::error("cross app: the local list does not read: " + error);
            }
            CheckAppData(std::move(callback));
            return;
        }
    }
}

// A bad package for the featured app throws away the whole list, while a bad one among the normal
// apps costs just that entry. m_recvSuccess is set last, so after a failure the next
// RequestAppData tries again.
void CrossAppManager::CheckAppData(std::function<void(bool)> callback) {
    if (appData && !isValidPackage(appData->mainData.package)) {
        Logx::error("cross app: the featured app's package \"" + appData->mainData.package + "\" is not a package name; no list");
        appData.reset();
    }
    if (!appData) {
        if (callback) callback(false);
        return;
    }
    std::erase_if(appData->normalDatas, [](const NormalData& n) {
        if (isValidPackage(n.package)) return false;
        Logx::error("cross app: left out an app whose package \"" + n.package + "\" is not a package name");
        return true;
    });
    engine::PreferenceStore& prefs = engine::PreferenceStore::shared();
    // The saved version only rises: with 5 saved, a list of version 4 is still used but does not
    // lower the number.
    if (prefs.getInt(VersionSaveKey, 0) < appData->ver) {
        prefs.setInt(VersionSaveKey, appData->ver);
        prefs.save();
    }
    // Asked once per accepted list. StartApp relies on the stored flag, so an app installed
    // afterwards still counts as not installed until the list is checked again.
    for (NormalData& n : appData->normalDatas) n.m_installed = IsAppInstalled(n.package);
    m_recvSuccess = true;
    if (callback) callback(true);
}

bool CrossAppManager::IsAppInstalled(const std::string& package) {
    try {
        return engine::DeviceBridge::instance().hasLaunchIntent(package);
    } catch (const std::exception& e) {
        Logx::error(std::string("cross app: ") + e.what());
        return false;
    }
}

// Joins the id without checking it; the callers here run isValidFileId first, and a new caller
// must do the same.
std::string CrossAppManager::iconPath(const std::string& fileId) const {
    return (engine::AppFolders::persistentDataFolder() / (fileId + ".png")).string();
}

bool CrossAppManager::IsExistImage(const std::string& fileId) const {
    if (!isValidFileId(fileId)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(iconPath(fileId), ec);
}

bool CrossAppManager::SaveImage(const std::string& fileId, const engine::Texture& texture) const {
    if (!isValidFileId(fileId)) return false;
    std::error_code ec;
    // An error here is not examined, because writePng then fails as well and its result reports
    // it.
    std::filesystem::create_directories(engine::AppFolders::persistentDataFolder(), ec);
    return texture.writePng(iconPath(fileId));
}

std::shared_ptr<engine::Texture> CrossAppManager::LoadImage(const std::string& fileId) const {
    if (!IsExistImage(fileId)) return nullptr;
    return engine::Texture::loadPng(iconPath(fileId));
}

void CrossAppManager::RequestImage(const std::string& fileId, ImageCallback callback) {
    if (!isValidFileId(fileId)) {
        Logx::error("cross app: icon id \"" + fileId + "\" is not a file id; not fetched");
        if (callback) callback(false, nullptr);
        return;
    }
    const int32_t ver = appData ? appData->ver : 0;
    // Each icon keeps the list version it was saved under. With 3 saved and a list of version 4
    // the file is skipped and fetched anew; once 4 is saved, the next request reads the file.
    // Without a list ver is 0, so an unmarked icon that exists on disk is used.
    if (engine::PreferenceStore::shared().getInt(std::string(VerstionIconPrefix) + fileId, 0) < ver) {
        download(fileId, std::move(callback));
        return;
    }
    if (IsExistImage(fileId)) {
        if (std::shared_ptr<engine::Texture> texture = LoadImage(fileId)) {
            if (callback) callback(true, texture);
            return;
        }
        Logx::error("cross app: the cached icon " + fileId + " does not decode; fetched again");
        std::error_code ec;
        // Taking the broken file away lets the icon count as absent until a new download has been
        // saved, even if the fetch below fails.
        std::filesystem::remove(iconPath(fileId), ec);
    }
    download(fileId, std::move(callback));
}

void CrossAppManager::download(const std::string& fileId, ImageCallback callback) {
    if (UrlPrefix.empty()) {
        if (callback) callback(false, nullptr);
        return;
    }
    prune();
    ++m_iconFetches;
    m_requests.push_back(engine::HttpClient::instance().get(
        UrlPrefix + fileId, iconOptions, [this, fileId, callback](const engine::HttpResponse& response) {
            if (!response.ok()) {
                Logx::error("cross app: icon " + fileId + " did not come: " + response.error);
                if (callback) callback(false, nullptr);
                return;
            }
            std::string error;
            // Decoded before anything is saved, so a reply that is not a readable image does not
            // replace the cached file.
            std::shared_ptr<engine::Texture> texture = engine::Texture::decodePng(response.body, fileId, &error);
            if (!texture) {
                Logx::error("cross app: icon " + fileId + " does not decode: " + error);
                if (callback) callback(false, nullptr);
                return;
            }
            // The version is noted only after the file was written. If saving fails, the caller
            // still gets the texture, but the icon is not marked as up to date.
            if (SaveImage(fileId, *texture)) {
                engine::PreferenceStore& prefs = engine::PreferenceStore::shared();
                prefs.setInt(std::string(VerstionIconPrefix) + fileId, appData ? appData->ver : 0);
                prefs.save();
            }
            if (callback) callback(true, texture);
        }));
}

// Reads an image shipped with the app and answers before returning; neither the disk cache nor the
// version marks are involved.
void CrossAppManager::RequestLocalImage(const std::string& fileName, ImageCallback callback) {
    std::shared_ptr<engine::Texture> texture = engine::Texture::loadResource("CrossApp/" + fileName);
    if (callback) callback(texture != nullptr, texture);
}

// Looks through the normal apps only, so the featured app gives null. The pointer leads into
// appData and becomes invalid when the list is replaced or filtered.
const NormalData* CrossAppManager::GetAppData(const std::string& package) const {
    if (!appData) return nullptr;
    for (const NormalData& n : appData->normalDatas) {
        if (n.package == package) return &n;
    }
    return nullptr;
}

void CrossAppManager::StartApp(const std::string& package, bool& installed) {
    installed = false;
    const NormalData* listed = GetAppData(package);
    // A listed app known to be missing goes to the store, and installed stays false. A package
    // that is not listed, the featured app included, has no flag to go by, so a launch is tried;
    // if that throws, installed stays false and no store page opens.
    if (listed && !listed->m_installed) {
        StartStore(package);
        return;
    }
    try {
        engine::DeviceBridge::instance().launch(package);
        installed = true;
    } catch (const std::exception& e) {
        Logx::error(std::string("cross app: ") + e.what());
    }
}

void CrossAppManager::StartStore(const std::string& package) { KorvaneHelper::SystemHelper::openMarket(package); }

void CrossAppManager::stopRequestData() {
    // Leaves appData and m_recvSuccess alone, so a list accepted earlier still answers later
    // requests.
    m_requests.clear();
    stopAllRoutines();
}

bool CrossAppManager::SetRawJson(const std::string& json) {
    std::string error;
    // Parsed into a local first, so a text that does not read leaves the present list in place.
    // Package checks and installed flags are not done here; they come with CheckAppData.
    std::optional<AppData> data = parseAppData(json, &error);
    if (!data) {
        Logx::error("cross app: " + error);
        return false;
    }
    appData = std::move(data);
    return true;
}

std::string CrossAppManager::GetRawJson() const { return appData ? toJson(*appData) : std::string(); }

}  // namespace CrossApp
