#pragma once
// The locale step of the start-up: asks the app's locale plugin (engine::DeviceBridge) for the
// country and the language, each answered as "ll/CC/ll_CC", and sets the game language: Hi for
// "hi", My for "ms", otherwise the device language; a language outside m_validLanguages
// becomes En. Then calls back.
//
//   plugin->m_validLanguages = {eLanguage::En, eLanguage::Kr};
//   plugin->initialize(eLanguage::None, [] { /* language set */ });

#include "foundation/LanguageHelper.h"

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

class LocalePlugin : public engine::Component {
public:
    // The live plugin that woke last (the first scene's), or nullptr.
    static LocalePlugin* current();

    void initialize(KorvaneHelper::eLanguage debugLanguage, std::function<void()> callback);
    void setCountry(const std::string& text);
    void setLanguage(const std::string& text);

    // The language the locale text gives with the valid list (no side effects).
    static KorvaneHelper::eLanguage languageOf(const std::string& text, const std::vector<KorvaneHelper::eLanguage>& validLanguages,
                                               KorvaneHelper::eLanguage deviceLanguage);
    // The two-letter code the desktop's locale plugin is given for a debug language.
    static std::string codeOf(KorvaneHelper::eLanguage language);

    std::vector<KorvaneHelper::eLanguage> m_validLanguages;

protected:
    void awake() override;

private:
    std::function<void()> m_callback;
    KorvaneHelper::eLanguage m_debugLanguage = KorvaneHelper::eLanguage::None;
};
