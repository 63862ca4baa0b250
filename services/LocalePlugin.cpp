/*
 * Chooses the game's language at start-up. initialize() stores the callback, sets the debug
 * language and asks the bridge for country and language. The country reply is only checked and
 * logged, while the language reply sets LanguageHelper::language and then runs the callback.
 */
#include "services/LocalePlugin.h"

#include "foundation/Debugx.h"
#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"

#include "engine/core/Object.h"
#include "engine/platform/services/DeviceBridge.h"

#include <algorithm>

using KorvaneHelper::eLanguage;
using KorvaneHelper::Logx;

namespace {
engine::Ref<LocalePlugin>& lastWoken() {
    static engine::Ref<LocalePlugin> plugin;
    return plugin;
}
}  // namespace

LocalePlugin* LocalePlugin::current() { return lastWoken().get(); }

void LocalePlugin::awake() { lastWoken() = this; }

std::string LocalePlugin::codeOf(eLanguage language) {
    switch (language) {
        case eLanguage::Kr: return "ko_KR";
        case eLanguage::En: return "en_US";
        case eLanguage::Jp: return "ja_JP";
        case eLanguage::Cn: return "zh_CN";
        case eLanguage::Tw: return "zh_TW";
        case eLanguage::Vn: return "vi_VN";
        case eLanguage::Th: return "th_TH";
        case eLanguage::Ru: return "ru_RU";
        case eLanguage::Id: return "id_ID";
        case eLanguage::Es: return "es_ES";
        case eLanguage::Pt: return "pt_PT";
        case eLanguage::De: return "de_DE";
        case eLanguage::Tr: return "tr_TR";
        case eLanguage::Hi: return "hi_IN";
        case eLanguage::Fr: return "fr_FR";
        case eLanguage::My: return "ms_MY";
        case eLanguage::It: return "it_IT";
        case eLanguage::None: return "";
    }
    return "";
}

void LocalePlugin::initialize(eLanguage debugLanguage, std::function<void()> callback) {
    Logx::assert_(static_cast<bool>(callback), "callback is null");
    m_callback = std::move(callback);
    engine::DeviceBridge& bridge = engine::DeviceBridge::instance();
    const bool onDevice = bridge.osDescription().has_value();
    // Having an OS description is what marks a device; there, or with Debugx inactive, the debug
    // language becomes None and the code sent to the bridge is empty.
    m_debugLanguage = KorvaneHelper::Debugx::isActive && !onDevice ? debugLanguage : eLanguage::None;
    // The device ignores the debug language; the desktop's plugin answers with it.
    bridge.setDebugLanguageCode(codeOf(m_debugLanguage));
    // The replies use the callback and debug language stored above, so the requests come last.
    // Each reply goes through the Ref and is dropped if that no longer yields the plugin.
    engine::Ref<LocalePlugin> self(this);
    bridge.getCountry([self](const std::string& text) {
        if (LocalePlugin* p = self.get()) p->setCountry(text);
    });
    bridge.getLanguage([self](const std::string& text) {
        if (LocalePlugin* p = self.get()) p->setLanguage(text);
    });
}

void LocalePlugin::setCountry(const std::string& text) {
    Logx::trace("Locale country {0}", text);
    // Empty text is counted as zero parts without asking fsplit, and so fails the check below.
    const size_t parts = text.empty() ? 0 : KorvaneHelper::SystemHelper::fsplit(text, '/').size();
    Logx::assert_(parts == 3, "Invalid locale country {0}", text);
}

eLanguage LocalePlugin::languageOf(const std::string& text, const std::vector<eLanguage>& validLanguages, eLanguage deviceLanguage) {
    eLanguage language = deviceLanguage;
    if (!text.empty()) {
        const auto parts = KorvaneHelper::SystemHelper::fsplit(text, '/');
        // The text overrides deviceLanguage only for these two prefixes, and only in three-part
        // form; anything else leaves it as passed in.
        if (parts.size() == 3 && parts[0] == "hi") language = eLanguage::Hi;
        if (parts.size() == 3 && parts[0] == "ms") language = eLanguage::My;
    }
    // Checked last so that it covers the overrides too: text starting with "ms" still ends as En
    // when My is not in validLanguages.
    if (std::find(validLanguages.begin(), validLanguages.end(), language) == validLanguages.end()) language = eLanguage::En;
    return language;
}

void LocalePlugin::setLanguage(const std::string& text) {
    // The desktop's debug run reports its debug language as the device's.
    const eLanguage device = m_debugLanguage != eLanguage::None ? m_debugLanguage : KorvaneHelper::LanguageHelper::getDeviceLanguage();
    KorvaneHelper::LanguageHelper::language = languageOf(text, m_validLanguages, device);
    Logx::trace("Locale language {0}", text);
    // The member is emptied before the call, so a callback that calls initialize() again keeps the
    // new one it stores, and a repeated language reply does not run the old one twice.
    std::function<void()> callback = std::move(m_callback);
    m_callback = nullptr;
    if (callback) callback();
}
