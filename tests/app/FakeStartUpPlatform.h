/*
 * Stands in for the platform during a start-up test: a request adds a word to the call list, then
 * schedules its answer some frames ahead through answerAfter. The test sets the public fields
 * first, runs frames, and reads the list to check what was asked and in which order. Results are
 * read from the fields when an answer fires, not when it was requested. Plain queries return at
 * once and are not recorded.
 */
#pragma once
// A start-up platform whose answers come a chosen number of frames late (-1: never), with the
// results chosen by the test, and which records what it was asked.

#include "game/StartUpPlatform.h"

#include <string>
#include <vector>

namespace app_tests {

class FakeStartUpPlatform : public StartUpPlatform {
public:
    int32_t delay = 3;  // frames before each answer; -1 never answers
    // -2 means "use delay". With delay 3 and adsDelay -1, the ads never answer while the others
    // take 3 frames.
    int32_t localeDelay = -2, permissionDelay = -2, updateDelay = -2, signInDelay = -2, analyticsDelay = -2, adsDelay = -2;
    KorvaneHelper::eLanguage language = KorvaneHelper::eLanguage::En;
    std::optional<int32_t> api;
    bool permissionGranted = false;
    eUpdateAnswer updateAnswer = eUpdateAnswer::NoUpdate;
    bool signInSucceeds = true;
    int32_t adCallbacks = 1;  // how many times the ad start calls back
    std::vector<std::string> calls;

    void initializeLocale(KorvaneHelper::eLanguage, std::function<void()> callback) override {
        calls.push_back("locale");
        answerAfter(pick(localeDelay), [this, callback] {
            // The language is set before the callback, so the caller already finds it in place.
            KorvaneHelper::LanguageHelper::language = language;
            callback();
        });
    }
    std::optional<int32_t> apiLevel() const override { return api; }
    bool isNotificationPermissionGranted(const std::string&) const override { return permissionGranted; }
    // Only records the question; permissionGranted stays as the test set it.
    void askPermission(const std::string& permission) override { calls.push_back("ask " + permission); }
    void requestNotificationPermission(std::function<void()> callback) override {
        calls.push_back("permission");
        answerAfter(pick(permissionDelay), std::move(callback));
    }
    void checkAppUpdate(std::function<void(eUpdateAnswer)> callback) override {
        calls.push_back("update");
        answerAfter(pick(updateDelay), [this, callback] { callback(updateAnswer); });
    }
    void initializeSocial() override { calls.push_back("social"); }
    // Stays false even after a successful sign-in.
    bool isSocialLoggedIn(int32_t) const override { return false; }
    void socialLogin(int32_t, bool, std::function<void(bool, std::string)> callback) override {
        calls.push_back("sign-in");
        answerAfter(pick(signInDelay), [this, callback] { callback(signInSucceeds, signInSucceeds ? "" : "no account"); });
    }
    void initializeAnalytics() override {
        calls.push_back("analytics");
        // There is no callback here: the flag is the only sign of the answer, and callers must
        // poll it.
        answerAfter(pick(analyticsDelay), [this] { m_analytics = true; });
    }
    bool isAnalyticsInitialized() const override { return m_analytics; }
    void logAnalyticsEvent(const std::string& name) override { calls.push_back("event " + name); }
    void initializeAds(std::function<void()> callback) override {
        calls.push_back("ads");
        // Repeated answers come two frames apart: a delay of 3 with three callbacks gives frames
        // 3, 5 and 7. Zero callbacks means no answer at all.
        for (int32_t i = 0; i < adCallbacks; ++i) answerAfter(pick(adsDelay) + i * 2, callback);
    }
    void createTutorialHelper() override {
        calls.push_back("tutorial helper");
        setTutorialRunning(true);
    }

    int32_t countOf(const std::string& call) const {
        int32_t n = 0;
        // Compares whole entries, so a permission question is counted only by its full "ask ..."
        // text.
        for (const auto& c : calls) n += c == call;
        return n;
    }

private:
    int32_t pick(int32_t own) const { return own == -2 ? delay : own; }
    bool m_analytics = false;
};

}  // namespace app_tests
