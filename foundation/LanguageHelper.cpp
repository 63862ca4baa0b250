/*
 * Turns the locale text of the process environment into one eLanguage value. The text is cut at
 * its codeset or modifier and split into lower-case parts. The first part picks the language from
 * a table, except that Chinese goes on to its later parts to choose between Cn and Tw. Whatever
 * finds no match ends as En.
 */
#include "foundation/LanguageHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace KorvaneHelper {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The locale the environment gives for messages, as POSIX orders the variables.
std::string_view environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to empty text counts as unset, so the next one is tried.
        if (value && *value) return value;
    }
    return {};
}

eLanguage chinese(const std::vector<std::string>& parts) {
    for (size_t i = 1; i < parts.size(); ++i) {
        // The first part that matches decides: zh_Hans_HK gives Cn, although hk alone would give
        // Tw.
        const std::string& p = parts[i];
        if (p == "hans" || p == "cn" || p == "sg") return eLanguage::Cn;
        if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return eLanguage::Tw;
    }
    return eLanguage::En;
}

}  // namespace

eLanguage LanguageHelper::getDeviceLanguage() {
    // "language[_territory][.codeset][@modifier]", also with "-" and a script ("zh-Hant-TW").
    std::string_view locale = environmentLocale();
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= makes an empty locale still yield one empty part, which parts.front() below relies
    // on. zh_TW.UTF-8, already cut to zh_TW, gives zh and tw.
    while (start <= locale.size()) {
        const size_t end = std::min(locale.find_first_of("_-", start), locale.size());
        parts.push_back(lower(locale.substr(start, end - start)));
        start = end + 1;
    }
    const std::string& language = parts.front();
    struct Entry {
        std::string_view code;
        eLanguage value;
    };
    static constexpr Entry kLanguages[] = {
        {"ko", eLanguage::Kr}, {"en", eLanguage::En}, {"ja", eLanguage::Jp}, {"vi", eLanguage::Vn},
        {"th", eLanguage::Th}, {"ru", eLanguage::Ru}, {"id", eLanguage::Id}, {"in", eLanguage::Id},
        {"es", eLanguage::Es}, {"pt", eLanguage::Pt}, {"de", eLanguage::De}, {"tr", eLanguage::Tr},
        {"fr", eLanguage::Fr}, {"it", eLanguage::It},
    };
    if (language == "zh") return chinese(parts);
    for (const Entry& e : kLanguages) {
        if (language == e.code) return e.value;
    }
    return eLanguage::En;
}

}  // namespace KorvaneHelper
