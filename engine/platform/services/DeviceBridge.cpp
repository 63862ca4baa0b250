/*
 * Stands in for device services on a desktop, and records calls in a second variant. One
 * process-wide bridge is built as the desktop variant on first use and replaced through set() or
 * reset(), which destroy the old one. Launching, sharing and opening links only log or record
 * here, unless a URL handler is set. Permission and locale answers go through answerLater, which
 * posts them to MainThread instead of calling back directly.
 */
#include "engine/platform/services/DeviceBridge.h"

#include "engine/core/Log.h"
#include "engine/platform/services/MainThread.h"
#include "engine/platform/services/PlatformSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {
std::unique_ptr<DeviceBridge>& installed() {
    static std::unique_ptr<DeviceBridge> bridge;
    return bridge;
}

// The text is taken by value and moved into the posted task, so changing the source string
// afterwards does not alter an answer already on its way.
void answerLater(DeviceBridge::TextCallback answer, std::string text) {
    MainThread::post([answer = std::move(answer), text = std::move(text)] {
        if (answer) answer(text);
    });
}

// First non-empty variable wins, LC_ALL before LC_MESSAGES before LANG; one set to nothing counts
// as unset.
std::string posixLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}
}  // namespace

DeviceBridge& DeviceBridge::instance() {
    auto& bridge = installed();
    if (!bridge) bridge = std::make_unique<DesktopDeviceBridge>();
    return *bridge;
}

void DeviceBridge::set(std::unique_ptr<DeviceBridge> bridge) { installed() = std::move(bridge); }
void DeviceBridge::reset() { installed().reset(); }

// Builds "language/country/locale". "pt_BR.UTF-8" loses its suffix, splits at the underscore and
// gives "pt/BR/pt_BR"; "de" has no country and gives "de//de"; "C.UTF-8" shrinks to "C" and gets
// the US English default.
std::string localeTextOf(const std::string& posixLocale) {
    std::string locale = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en/US/en_US";
    const size_t cut = locale.find_first_of("_-");
    std::string language = locale.substr(0, cut);
    std::string country = cut == std::string::npos ? std::string() : locale.substr(cut + 1);
    // The cast to unsigned char matters because tolower is undefined for negative char values.
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return language + "/" + country + "/" + language + (country.empty() ? "" : "_" + country);
}

// ---- desktop ----

std::string DesktopDeviceBridge::packageName() const { return PlatformSettings::instance().packageName; }

bool DesktopDeviceBridge::hasLaunchIntent(const std::string& package) {
    return package == packageName() || PlatformSettings::instance().isLaunchable(package);
}

void DesktopDeviceBridge::launch(const std::string& package) {
    if (!hasLaunchIntent(package)) throw std::runtime_error("no launch intent for " + package);
    Log::info("device: launch " + package);
}

void DesktopDeviceBridge::openUrl(const std::string& url) {
    if (urlHandler) {
        urlHandler(url);
    } else {
        Log::info("device: open " + url);
    }
}

void DesktopDeviceBridge::share(const std::filesystem::path& file, const std::string& title, const std::string&) {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined ends in the same "no
    // file" exception as a missing one.
    if (!std::filesystem::exists(file, ec)) throw std::runtime_error("no file " + file.string());
    Log::info("device: share " + file.string() + " (" + title + ")");
}

void DesktopDeviceBridge::requestPermission(const std::string&, TextCallback answer) { answerLater(std::move(answer), "Granted"); }

std::string DesktopDeviceBridge::localeText() const {
    // The debug code replaces the environment's locale but takes the same parsing, so "EN-us"
    // works too and gives "en/US/en_US".
    if (!m_debugLanguageCode.empty()) return localeTextOf(m_debugLanguageCode);
    return localeTextOf(posixLocale());
}

// Country and language requests both get the whole three-part text, worked out now, not when the
// answer is delivered.
void DesktopDeviceBridge::getCountry(TextCallback answer) { answerLater(std::move(answer), localeText()); }
void DesktopDeviceBridge::getLanguage(TextCallback answer) { answerLater(std::move(answer), localeText()); }

// ---- recording ----

bool RecordingDeviceBridge::hasLaunchIntent(const std::string& p) {
    // Recorded before the throw, so a failed query still shows up in calls.
    calls.push_back("query " + p);
    if (throwOnQuery) throw std::runtime_error("bridge failure");
    // `installed` is the member list here and hides the function of that name above.
    return p == package || std::find(installed.begin(), installed.end(), p) != installed.end();
}

void RecordingDeviceBridge::launch(const std::string& p) {
    // Checks the list directly, without hasLaunchIntent, so a launch adds no "query" entry and
    // ignores throwOnQuery.
    if (std::find(installed.begin(), installed.end(), p) == installed.end() && p != package) {
        throw std::runtime_error("no launch intent for " + p);
    }
    launched.push_back(p);
}

void RecordingDeviceBridge::share(const std::filesystem::path& file, const std::string& title, const std::string& description) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw std::runtime_error("no file " + file.string());
    shared.push_back(file.string() + "|" + title + "|" + description);
}

void RecordingDeviceBridge::requestPermission(const std::string& permission, TextCallback answer) {
    calls.push_back("permission " + permission);
    answerLater(std::move(answer), permissionAnswer);
}

void RecordingDeviceBridge::getCountry(TextCallback answer) {
    calls.push_back("getCountry");
    // With answerLocale off the request is recorded but its callback never runs; getLanguage does
    // the same.
    if (answerLocale) answerLater(std::move(answer), countryAnswer);
}

void RecordingDeviceBridge::getLanguage(TextCallback answer) {
    calls.push_back("getLanguage");
    if (answerLocale) answerLater(std::move(answer), languageAnswer);
}

}  // namespace engine
