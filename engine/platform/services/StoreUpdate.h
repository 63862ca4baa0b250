#pragma once
// The store's in-app update service: the update information of the installed app.
//
//   engine::StoreUpdate::instance().requestUpdateInfo([](const engine::StoreUpdateResult& r) {
//       if (r.success && r.info) use(r.info->availableVersionCode, r.info->updateAvailability);
//   });
//
// The answer comes once, on a later frame, on the main thread. DesktopStoreUpdate GETs
// {"availableVersionCode": n, "updateAvailability": n} from the platform settings'
// updateInfoUrl (no address: the request fails); an HTTP failure, a body over 64 KiB or a
// malformed answer fails. RecordingStoreUpdate answers as the test scripted.

#include "engine/platform/services/HttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct AppUpdateInfo {
    static constexpr int32_t kUpdateAvailable = 2;
    int32_t availableVersionCode = 0;
    int32_t updateAvailability = 0;  // 0 unknown, 1 not available, 2 available, 3 in progress
};

struct StoreUpdateResult {
    bool success = false;
    std::optional<AppUpdateInfo> info;
    std::string error;
};

class StoreUpdate {
public:
    using Callback = std::function<void(const StoreUpdateResult&)>;
    virtual ~StoreUpdate() = default;

    static StoreUpdate& instance();
    static void set(std::unique_ptr<StoreUpdate> service);
    static void reset();

    virtual void requestUpdateInfo(Callback callback) = 0;

    // Reads the update information of a JSON answer; false with `error` when malformed.
    static bool parse(const std::string& text, AppUpdateInfo& out, std::string& error);
};

class DesktopStoreUpdate : public StoreUpdate {
public:
    static constexpr size_t kMaxBodyBytes = 64 * 1024;
    // `url`: the endpoint; by default the platform settings' one.
    explicit DesktopStoreUpdate(std::optional<std::string> url = std::nullopt, HttpOptions options = defaultOptions());
    static HttpOptions defaultOptions();
    void requestUpdateInfo(Callback callback) override;

private:
    std::optional<std::string> m_url;
    HttpOptions m_options;
    HttpRequest m_request;
};

class RecordingStoreUpdate : public StoreUpdate {
public:
    StoreUpdateResult answer{true, AppUpdateInfo{}, {}};
    int32_t requests = 0;
    void requestUpdateInfo(Callback callback) override;
};

}  // namespace engine
