/*
 * Answers update queries through one replaceable service, by default one that asks an HTTP
 * endpoint for a small JSON object. A request picks its address, then either posts a failure to
 * the main thread's queue or starts a GET whose response is turned into a result by parse(). The
 * recording variant posts a preset answer through the same queue, so callers see the same
 * asynchronous order.
 */
#include "engine/platform/services/StoreUpdate.h"

#include "engine/platform/services/MainThread.h"
#include "engine/platform/services/PlatformSettings.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace engine {

namespace {
std::unique_ptr<StoreUpdate>& installed() {
    static std::unique_ptr<StoreUpdate> service;
    return service;
}

// Requires the key: absence is an error here, not a default. A value such as 2.0 is refused too,
// since JSON holds it as a floating-point number.
bool readInt(const nlohmann::json& json, const char* key, int32_t& out, std::string& error) {
    auto it = json.find(key);
    if (it == json.end()) {
        error = std::string("no ") + key;
        return false;
    }
    if (!it->is_number_integer()) {
        error = std::string(key) + " is not a whole number";
        return false;
    }
    // Read as 64 bits before narrowing, so 3000000000 is compared with the limit 2147483647 and
    // refused instead of wrapping to a negative code in the cast.
    const int64_t value = it->get<int64_t>();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        error = std::string(key) + " is out of range";
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}
}  // namespace

StoreUpdate& StoreUpdate::instance() {
    auto& service = installed();
    if (!service) service = std::make_unique<DesktopStoreUpdate>();
    return *service;
}

// Destroys the service held before, so references from an earlier instance() end here. Passing
// null acts like reset(): the next instance() makes a desktop service.
void StoreUpdate::set(std::unique_ptr<StoreUpdate> service) { installed() = std::move(service); }
void StoreUpdate::reset() { installed().reset(); }

bool StoreUpdate::parse(const std::string& text, AppUpdateInfo& out, std::string& error) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    // Filled separately so that a good first key followed by a bad second one leaves `out`
    // unchanged.
    AppUpdateInfo info;
    if (!readInt(json, "availableVersionCode", info.availableVersionCode, error) ||
        !readInt(json, "updateAvailability", info.updateAvailability, error)) {
        return false;
    }
    out = info;
    return true;
}

DesktopStoreUpdate::DesktopStoreUpdate(std::optional<std::string> url, HttpOptions options)
    : m_url(std::move(url)), m_options(options) {}

HttpOptions DesktopStoreUpdate::defaultOptions() {
    HttpOptions options;
    options.connectTimeoutMs = 5'000;
    options.totalTimeoutMs = 10'000;
    options.maxBodyBytes = kMaxBodyBytes;
    return options;
}

void DesktopStoreUpdate::requestUpdateInfo(Callback callback) {
    // The settings are looked up at each request, so a later PlatformSettings::set() takes effect.
    // An address given to the constructor takes precedence over them.
    const std::string url = m_url ? *m_url : PlatformSettings::instance().updateInfoUrl;
    if (url.empty()) {
        // Posted, not called directly, so the callback doesn't run inside requestUpdateInfo()
        // while the caller is still setting up.
        MainThread::post([callback = std::move(callback)] {
            if (callback) callback({false, std::nullopt, "no update endpoint"});
        });
        return;
    }
    // The handler captures only the callback and uses the static parse(), so it doesn't touch this
    // object.
    m_request = HttpClient::instance().get(url, m_options, [callback = std::move(callback)](const HttpResponse& response) {
        StoreUpdateResult result;
        if (!response.ok()) {
            result.error = response.error.empty() ? "request failed" : response.error;
        } else {
            AppUpdateInfo info;
            if (parse(response.text(), info, result.error)) {
                result.success = true;
                result.info = info;
            }
        }
        if (callback) callback(result);
    });
}

void RecordingStoreUpdate::requestUpdateInfo(Callback callback) {
    ++requests;
    // `answer` is copied at request time; changing it afterwards affects later requests only.
    MainThread::post([callback = std::move(callback), result = answer] {
        if (callback) callback(result);
    });
}

}  // namespace engine
