/*
 * Turns the network state, the store's answer and a saved mark into one yes or no, and lets the
 * game go on when the answer is no. The game's check wraps the plain one: false passes straight to
 * the caller's callback, true leads to a message box. When the player accepts, ForegroundWaiter
 * carries that callback across the visit to the store page. Start-up may hang on the callback, so
 * each way through the box has to hand it on.
 */
#include "services/AndroidAppUpdateHelper.h"

#include "services/ServicesUi.h"

#include "data/StringHelper.h"

#include "foundation/Logx.h"
#include "foundation/StringFormat.h"
#include "foundation/SystemHelper.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/platform/services/DeviceBridge.h"
#include "engine/platform/services/StoreUpdate.h"
#include "engine/storage/PreferenceStore.h"

using KorvaneHelper::Logx;

// The code is part of the key, so a newer version gets a mark of its own: "com.example.game" with
// 42 gives "com.example.game_VersionCode42", which says nothing about 43.
std::string AndroidAppUpdateHelper::versionCodeKey(const std::string& applicationIdentifier, int32_t versionCode) {
    return KorvaneHelper::StringFormat::format("{0}_VersionCode{1}", applicationIdentifier, versionCode);
}

void AndroidAppUpdateHelper::check(engine::Component* host, std::function<void(bool)> callback) {
    if (!KorvaneHelper::SystemHelper::isInternetReachable()) {
        if (callback) callback(false);
        return;
    }
    // The store answers later, when the host may have been destroyed. hadHost tells a host that
    // has gone, where the answer is dropped, from a null host passed on purpose, where the answer
    // still counts.
    engine::Ref<engine::Component> alive(host);
    const bool hadHost = host != nullptr;
    engine::StoreUpdate::instance().requestUpdateInfo([alive, hadHost, callback = std::move(callback)](const engine::StoreUpdateResult& r) {
        if (hadHost && !alive) return;
        Logx::trace("appUpdateInfoOperation IsSuccessful {0}", r.success);
        if (!r.success || !r.info) {
            if (r.success) Logx::trace("appUpdateInfoResult is null");
            if (!r.error.empty()) Logx::trace("appUpdateInfoOperation error " + r.error);
            if (callback) callback(false);
            return;
        }
        Logx::trace("appUpdateInfoResult {0} {1}", r.info->availableVersionCode, r.info->updateAvailability);
        const std::string key = versionCodeKey(engine::DeviceBridge::instance().packageName(), r.info->availableVersionCode);
        engine::PreferenceStore& prefs = engine::PreferenceStore::shared();
        if (prefs.hasKey(key)) {
            Logx::trace("isAlreadyChecked versionCode {0}", r.info->availableVersionCode);
            if (callback) callback(false);
            return;
        }
        // Reached only after a successful answer with info, so a failed request leaves no mark and
        // the next check asks the store again.
        prefs.setInt(key, 1);
        prefs.save();
        if (callback) callback(r.info->updateAvailability == engine::AppUpdateInfo::kUpdateAvailable);
    });
}

void GameAndroidAppUpdateHelper::check(engine::Component* host, std::function<void()> notUpdateCallback) {
    AndroidAppUpdateHelper::check(host, [notUpdateCallback = std::move(notUpdateCallback)](bool isUpdateAvailable) {
        if (!isUpdateAvailable) {
            if (notUpdateCallback) notUpdateCallback();
            return;
        }
        ServicesUi* ui = ServicesUi::instance();
        // The box call is skipped when there is no ServicesUi, and shown is then false just as
        // when the box refuses to open. Both cases meet in the fallback below, so the callback is
        // not lost.
        const bool shown = ui && ui->openOkCancelMsgBox(
                                     StringHelper::get("common_information"), StringHelper::get("system_app_update"),
                                     [notUpdateCallback] {
                                         KorvaneHelper::SystemHelper::openMarket(engine::DeviceBridge::instance().packageName());
                                         ForegroundWaiter::create(notUpdateCallback);
                                     },
                                     [notUpdateCallback] {
                                         if (notUpdateCallback) notUpdateCallback();
                                     });
        if (!shown) {
            Logx::error("update box could not be shown; going on without updating");
            if (notUpdateCallback) notUpdateCallback();
        }
    });
}

ForegroundWaiter* ForegroundWaiter::create(std::function<void()> callback) {
    engine::GameObject* go = engine::Builder("ForegroundWaiter").build();
    // The player may be away for long, and the waiter has to outlive a scene change or the
    // callback would go with it.
    engine::dontDestroyOnLoad(go);
    auto* waiter = go->addComponent<ForegroundWaiter>();
    waiter->m_callback = std::move(callback);
    return waiter;
}

void ForegroundWaiter::onApplicationPause(bool paused) {
    if (paused || !m_callback) return;
    // The callback is taken out and the member cleared before the call, so another resume that
    // comes before the object is really gone stops at the test above. The explicit null is needed
    // because a moved-from std::function has no specified content.
    std::function<void()> callback = std::move(m_callback);
    m_callback = nullptr;
    engine::destroy(gameObject());
    callback();
}
