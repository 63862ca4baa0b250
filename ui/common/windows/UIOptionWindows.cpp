/*
 * Runs the settings screens: it fills controls from the stored options, writes changes back, and
 * takes the player through sign-in, cloud save, cloud load and restart. The calls that wait on the
 * games service share one pattern: a GamesServiceWait blocks the scene, the callback holds that
 * same wait and calls answer() first, and it goes on only when that returns true. Windows are
 * reached from callbacks through engine::Ref and tested again, because an answer or a message box
 * can outlast them. A cloud load ends in the restart window, which loads the restart scene one
 * frame after it opens.
 */
#include "ui/common/windows/UIOptionWindows.h"

#include "ui/common/GameUIHelper.h"

#include "services/DeviceInfo.h"

#include "game/GameMsgs.h"
#include "game/GameOptionHelper.h"
#include "game/GamePlatformHooks.h"
#include "game/GameSceneHelper.h"
#include "game/GameSceneLoaders.h"
#include "game/StartUpPlatform.h"
#include "game/eSpeedUnit.h"
#include "game/eUIMessage.h"

#include "data/GameSettings.h"
#include "data/StringHelper.h"
#include "data/eResource.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"
#include "foundation/OptionHelper.h"
#include "foundation/StringFormat.h"

using KorvaneHelper::Logx;
using KorvaneHelper::SocialCloud;
using eInactive = KorvaneHelper::UIWindowData::eInactiveCurrent;

namespace {

// A StringHelper key, not display text; the save and load boxes all use it for their title.
constexpr const char* kGameDataTitle = "common_game_data";

// Builds the record for windows opened from here. With isFullAndReset false, setParentOption keeps
// the default of UIGameWindowData; the device information window is opened that way, the cloud and
// restart windows with true.
UIGameWindowData windowRecord(eResource resource, int32_t layer, bool isFullAndReset) {
    UIGameWindowData data;
    data.resourceId = static_cast<int32_t>(resource);
    data.layer = layer;
    data.inactiveCurrent = eInactive::None;
    if (isFullAndReset) data.setParentOption = KorvaneHelper::SetParentOption::fullAndReset();
    return data;
}

// Asks the platform afresh on each call and caches nothing, so a caller that runs after a sign-in
// answer sees the new state.
bool isSocialLoggedIn() {
    StartUpPlatform& platform = StartUpPlatform::instance();
    return platform.isSocialLoggedIn(platform.socialMediaType());
}

}  // namespace

// ---------------------------------------------------------------- GamesServiceWait

void GamesServiceWait::setSceneBlock(bool isBlock) { SetActiveSceneBlockMsg(isBlock).action(); }

// The scene is already blocked when this returns, so the caller has to pass the returned wait into
// the service callback and call answer() there. The caller also keeps it as a member, so that
// Dispose can cancel it.
std::shared_ptr<GamesServiceWait> GamesServiceWait::start(engine::Component* owner, std::function<void()> onTimeout) {
    auto wait = std::make_shared<GamesServiceWait>();
    wait->m_onTimeout = std::move(onTimeout);
    setSceneBlock(true);
    // The game's routine host outlives the window, so a window closed mid-wait cannot leave the
    // scene blocked; without one the window holds the timer and unblocks when it goes.
    engine::Component* host = KorvaneHelper::CoroutineHelper::isNullInstance()
                                  ? owner
                                  : static_cast<engine::Component*>(KorvaneHelper::CoroutineHelper::getInstance<KorvaneHelper::CoroutineHelper>());
    // Without an active host no timer is armed: the wait comes back pending, and answer() or
    // cancel() is what ends it.
    if (!host || !host->gameObject()->activeInHierarchy()) return wait;
    // The timer holds the wait weakly, so a running timer does not keep alive a wait that its
    // owner and its callback have both dropped.
    const std::weak_ptr<GamesServiceWait> weak = wait;
    wait->m_host = host;
    // The weak pointer is a parameter and not a capture: a coroutine copies its parameters into
    // its own frame, while captures stay in the lambda object, which is destroyed at the end of
    // this statement, long before the timer resumes.
    wait->m_timer = host->startRoutine([](std::weak_ptr<GamesServiceWait> weakWait) -> engine::Routine {
        const auto bound = engine::wait::realSeconds(kBoundSeconds);
        co_await bound;
        std::shared_ptr<GamesServiceWait> self = weakWait.lock();
        // Either the wait was dropped or something else ended it first; in both cases the block is
        // no longer this timer's to lift.
        if (!self || !self->m_isPending) co_return;
        // Cleared before the unblock and the callback, so an answer() or cancel() reached from
        // either finds the wait ended and does nothing more.
        self->m_isPending = false;
        self->m_timer = {};
        setSceneBlock(false);
        if (Logx::isActive()) Logx::error("Games service: no answer in {0} s", kBoundSeconds);
        // Moved out before the call, so the ended wait no longer holds what the callback captured.
        // The callback runs with the scene unblocked and may open a box or start another wait.
        std::function<void()> timeout = std::move(self->m_onTimeout);
        if (timeout) timeout();
    }(weak));
    return wait;
}

// Decides the race between the answer and the time-out through m_isPending. For example, an answer
// after 3 s finds it true, stops the timer and returns true; one after 12 s finds it false,
// because the timer cleared it at 10 s, and returns false without touching the scene.
bool GamesServiceWait::answer() {
    if (!m_isPending) {
        if (Logx::isActive()) Logx::trace("Games service: a late answer is ignored");
        return false;
    }
    m_isPending = false;
    // Drops the time-out callback together with the references it captured, since it can no longer
    // be due.
    m_onTimeout = nullptr;
    engine::Component* host = m_host.get();
    // The timer has to be stopped on the host that started it, which may be the routine host and
    // not the window; the host may also have gone by now, hence the test.
    if (host && m_timer.isRunning()) host->stopRoutine(m_timer);
    m_timer = {};
    setSceneBlock(false);
    return true;
}

// Ends the wait as answer() does, but reports nothing. A service answer that arrives afterwards
// gets false from answer(), so its callback stops at its first line. Calling this on an ended wait
// does nothing, so callers need not check.
void GamesServiceWait::cancel() {
    if (!m_isPending) return;
    m_isPending = false;
    m_onTimeout = nullptr;
    engine::Component* host = m_host.get();
    if (host && m_timer.isRunning()) host->stopRoutine(m_timer);
    m_timer = {};
    setSceneBlock(false);
}

// ---------------------------------------------------------------- UIOptionWindow

void UIOptionWindow::initialize(KorvaneHelper::UIWidgetData& data) {
    // The base is set up first, then each control gets its stored value. A control that is not
    // assigned, or an option store that does not exist, skips just its own line.
    UIGameWindow::initialize(data);
    setVersion();
    GameOptionHelper* options = GameOptionHelper::instance();
    if (auto* group = m_graphicQualityGroup.get(); group && options) group->initialize(options->graphicQualityLevel());
    if (auto* group = m_speedUnit.get(); group && options) group->initialize(static_cast<int32_t>(options->speedUnit()));
    KorvaneHelper::OptionHelper* sound = KorvaneHelper::OptionHelper::instance();
    if (auto* toggle = m_bgm.get(); toggle && sound) toggle->initialize(sound->isBgmOn());
    if (auto* toggle = m_sfx.get(); toggle && sound) toggle->initialize(sound->isSfxOn());
    setSocialLoggedIn();
}

void UIOptionWindow::setVersion() {
    if (engine::Text* text = m_version.get()) text->setText(KorvaneHelper::StringFormat::format("Ver {0}", kApplicationVersion));
}

void UIOptionWindow::setSocialLoggedIn() {
    // Sign-in is offered only while signed out. This runs at opening and again after each outcome
    // of onSocial, so the button follows the platform's state.
    if (KorvaneHelper::UIInteractableButton* social = m_social.get()) social->setInteractable(!isSocialLoggedIn());
}

void UIOptionWindow::openSystemInfoWindow() {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openGameWindow(windowRecord(eResource::UISystemInfoWindow, 2, false));
}

void UIOptionWindow::openCloudWindow() {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openGameWindow(windowRecord(eResource::UIGameDataWindow, 2, true));
}

void UIOptionWindow::onSystemInfo() { openSystemInfoWindow(); }

void UIOptionWindow::onGraphicQuality(int32_t index) {
    GameOptionHelper* options = GameOptionHelper::instance();
    // Choosing the level already in use stops here, so the restart notice shows only for a real
    // change: with level 2 stored, index 2 does nothing, while index 1 is stored and opens the
    // box.
    if (!options || index == options->graphicQualityLevel()) return;
    options->setQualityLevel(index);
    if (GameUIHelper* ui = GameUIHelper::getInstance()) {
        ui->openCenterMsgBox(StringHelper::get("common_information"), StringHelper::get("common_graphic_quality_restart"),
                             GameUIHelper::kGameMsgBox, nullptr);
    }
}

void UIOptionWindow::onBgm(bool isOn) {
    if (KorvaneHelper::OptionHelper* sound = KorvaneHelper::OptionHelper::instance()) sound->setBgmOn(isOn);
}

void UIOptionWindow::onSfx(bool isOn) {
    // The setting is stored before the early returns below, so it is kept even when there are no
    // cars to switch or the pause menu is open.
    if (KorvaneHelper::OptionHelper* sound = KorvaneHelper::OptionHelper::instance()) sound->setSfxOn(isOn);
    IRaceCarSfxSwitch* cars = IRaceCarSfxSwitch::current();
    if (!cars) return;
    // The pause menu switches the car sounds itself.
    GameUIHelper* ui = GameUIHelper::getInstance();
    if (ui && ui->isOpenWindow(GameUIHelper::getResourceName(static_cast<int32_t>(eResource::UIRaceMenuWindow)))) return;
    cars->setCarSfxOn(isOn);
}

void UIOptionWindow::onSpeedUnit(int32_t index) {
    // The button index is used directly as the enum value, and initialize casts the other way, so
    // the order of the buttons in the group must match the values of eSpeedUnit.
    const auto unit = static_cast<eSpeedUnit>(index);
    if (GameOptionHelper* options = GameOptionHelper::instance()) options->setSpeedUnit(unit);
    // Sent after the store is updated, so a receiver that reads the option instead of the
    // message's argument also gets the new unit.
    sendMessage(eUIMessage::RefreshSpeedUnit, unit);
}

// Signed in, the cloud window opens at once. Otherwise a sign-in runs first and the window opens
// only on success; a failure or a time-out just unblocks the scene, with no message to the player.
void UIOptionWindow::onGameData() {
    if (isSocialLoggedIn()) {
        openCloudWindow();
        return;
    }
    if (isWaiting()) return;
    // The sign-in answer may come after this window is destroyed, so the callback keeps a Ref to
    // test instead of a bare this.
    const engine::Ref<UIOptionWindow> self(this);
    auto wait = GamesServiceWait::start(this, nullptr);
    m_wait = wait;
    StartUpPlatform& platform = StartUpPlatform::instance();
    platform.socialLogin(platform.socialMediaType(), true, [self, wait](bool success, std::string error) {
        // Comes before the window test: the scene must be unblocked even when the window has gone.
        // The callback uses its own captured wait, not m_wait, so it can never end a later wait by
        // mistake.
        if (!wait->answer()) return;
        UIOptionWindow* window = self.get();
        if (!window) return;
        if (Logx::isActive()) Logx::trace("Social login success {0}, error {1}", success, error);
        if (!success) return;
        window->sendMessage(eUIMessage::RefreshProfile);
        window->openCloudWindow();
    });
}

void UIOptionWindow::onSocial() {
    if (isWaiting()) return;
    const engine::Ref<UIOptionWindow> self(this);
    // The time-out and the answer both refresh the button from the platform's state rather than
    // from the success flag, so the button is right whichever comes first.
    auto wait = GamesServiceWait::start(this, [self] {
        if (UIOptionWindow* window = self.get()) window->setSocialLoggedIn();
    });
    m_wait = wait;
    StartUpPlatform& platform = StartUpPlatform::instance();
    platform.socialLogin(platform.socialMediaType(), true, [self, wait](bool success, std::string error) {
        if (!wait->answer()) return;
        if (Logx::isActive()) Logx::trace("Social login success {0}, error {1}", success, error);
        if (UIOptionWindow* window = self.get()) window->setSocialLoggedIn();
    });
}

void UIOptionWindow::onHelp() { GameLinks::open(GameSettings::instance().app().privacyUrl); }

void UIOptionWindow::onTutorialYoutube() { GameLinks::open(GameSettings::instance().game().getTutorialYoutubeUrl()); }

void UIOptionWindow::onMoreGames() {
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openMoreGamesWindow(false);
}

void UIOptionWindow::Dispose(bool disposing) {
    // Without this, closing mid-wait would leave the scene blocked until the answer or the
    // time-out. It also makes a later answer count as ignored.
    if (disposing && m_wait) m_wait->cancel();
    UIGameWindow::Dispose(disposing);
}

// ---------------------------------------------------------------- system information

void UISystemInfoScrollView::initialize(const BaseData* baseData) {
    UIScrollView::initialize(baseData);
    initItems();
}

void UISystemInfoScrollView::initItems() {
    using KorvaneHelper::StringFormat;
    // The facts are read once, so the rows are a snapshot taken when the view is set up. Their
    // order here is the order in which they are added, and the three colours group them into
    // device, graphics and system rows. The labels are fixed English text and do not go through
    // StringHelper.
    const DeviceFacts facts = DeviceInfo::instance().facts();
    addItem("Operate System", facts.system.operatingSystem, m_defaultColor);
    addItem("Android API Level", std::to_string(facts.apiLevel), m_defaultColor);
    addItem("Device Model", facts.system.deviceModel, m_defaultColor);
    addItem("Device Name", facts.system.deviceName, m_defaultColor);
    addItem("Device Type", facts.system.deviceType, m_defaultColor);
    addItem("Graphic Device Name", facts.graphics.name, m_graphicColor);
    addItem("Graphic Device Type", facts.graphics.type, m_graphicColor);
    addItem("Graphic Device Vendor", facts.graphics.vendor, m_graphicColor);
    addItem("Graphic Device Version", facts.graphics.version, m_graphicColor);
    addItem("Grahic Memory Size", StringFormat::format("{0:N0}", facts.graphics.memorySizeMB) + "MB", m_graphicColor);
    addItem("Grahic Shader Level", std::to_string(facts.graphics.shaderLevel), m_graphicColor);
    addItem("Max Texture Size", StringFormat::format("{0:N0}", facts.graphics.maxTextureSize), m_graphicColor);
    addItem("Processor Count", StringFormat::format("{0:N0}", facts.system.processorCount), m_systemColor);
    addItem("Processor Type", facts.system.processorType, m_systemColor);
    addItem("System Memory Size", StringFormat::format("{0:N0}", facts.system.systemMemoryMB) + "MB", m_systemColor);
}

void UISystemInfoScrollView::addItem(const std::string& title, const std::string& value, const engine::Color& color) {
    UISystemInfoScrollItem::Data data;
    data.title = title;
    data.value = value;
    data.color = color;
    // The qualification is needed: this class's own addItem hides the base template of the same
    // name, so an unqualified call would not find it.
    UIScrollView::addItem<UISystemInfoScrollItem>(data);
}

void UISystemInfoScrollItem::initialize(KorvaneHelper::UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) {
    UIScrollItem::initialize(scrollView, baseData, itemIndex);
    // The cast gives null both for null data and for data of another type; the row then keeps the
    // texts and colours it had.
    const auto* data = dynamic_cast<const Data*>(baseData);
    if (!data) return;
    if (engine::Text* title = m_title.get()) {
        title->setText(data->title);
        title->setColor(data->color);
    }
    if (engine::Text* value = m_value.get()) {
        value->setText(data->value);
        value->setColor(data->color);
    }
}

void UISystemInfoWindow::initialize(KorvaneHelper::UIWidgetData& data) {
    UIGameWindow::initialize(data);
    // The view collects its rows itself, so it is given no data.
    if (UISystemInfoScrollView* view = m_scrollView.get()) view->initialize(nullptr);
}

// ---------------------------------------------------------------- cloud data

void UIGameDataWindow::initialize(KorvaneHelper::UIWidgetData& data) {
    UIGameWindow::initialize(data);
    // The cloud has to exist before the saved time is asked for, since setSavedTime takes a
    // missing cloud as signed out.
    createCloud();
    setSavedTime(nullptr);
}

void UIGameDataWindow::createCloud() {
    // Either source may give null. The window still opens then; the methods that use m_cloud test
    // it first, and Save and Load do nothing.
    m_cloud = cloudFactory ? cloudFactory() : SocialCloud::create();
    if (m_cloud) m_cloud->initialize(GameSettings::instance().app().cloudFileName);
}

// Keeps one wait at a time for the window. An earlier wait still pending is cancelled, so its
// answer is ignored and cannot unblock the scene under the new one.
std::shared_ptr<GamesServiceWait> UIGameDataWindow::beginWait(std::function<void()> onTimeout) {
    if (m_wait) m_wait->cancel();
    m_wait = GamesServiceWait::start(this, std::move(onTimeout));
    return m_wait;
}

// Shows when the cloud data was last saved, then runs the callback. The callback runs at once when
// signed out, and otherwise after the answer or the time-out, whatever the time turned out to be.
// It does not run when the wait is cancelled, or when the answer finds the window gone.
void UIGameDataWindow::setSavedTime(std::function<void()> callback) {
    engine::Text* text = m_savedDate.get();
    if (!m_cloud || !m_cloud->isLoggedIn()) {
        if (text) text->setText(std::string());
        if (callback) callback();
        return;
    }
    if (text) text->setText(StringHelper::get("common_loading"));
    const engine::Ref<UIGameDataWindow> self(this);
    // A time-out leaves the loading text and still runs the callback, as an empty answer would.
    auto wait = beginWait([self, callback] {
        if (UIGameDataWindow* window = self.get(); window && window->m_savedDate) window->m_savedDate->setText(std::string());
        if (callback) callback();
    });
    m_cloud->getSavedDataTime([self, wait, callback](std::optional<std::string> time) {
        if (!wait->answer()) return;
        UIGameDataWindow* window = self.get();
        if (!window) return;
        if (engine::Text* saved = window->m_savedDate.get()) {
            // No value and an empty string mean the same here: the service has no saved data to
            // date.
            const bool isEmpty = !time || time->empty();
            saved->setText(isEmpty ? StringHelper::get("system_data_no") : StringHelper::get("common_last_saved_data", *time));
        }
        if (callback) callback();
    });
}

void UIGameDataWindow::onSave() {
    const engine::Ref<UIGameDataWindow> self(this);
    onSaveOrLoad([self] {
        if (UIGameDataWindow* window = self.get()) window->save();
    });
}

void UIGameDataWindow::onLoad() {
    const engine::Ref<UIGameDataWindow> self(this);
    onSaveOrLoad([self] {
        if (UIGameDataWindow* window = self.get()) window->load();
    });
}

// The sign-in gate shared by Save and Load. A signed-in player goes straight to the callback;
// otherwise the callback runs only after a successful sign-in, and a failure or time-out ends
// quietly. The callback looks up the window itself, so this method need not hold a reference to
// it.
void UIGameDataWindow::onSaveOrLoad(std::function<void()> callback) {
    if (!m_cloud) return;
    if (m_cloud->isLoggedIn()) {
        if (callback) callback();
        return;
    }
    if (isWaiting()) return;
    auto wait = beginWait(nullptr);
    m_cloud->login([wait, callback](bool success, std::string error) {
        if (!wait->answer()) return;
        if (Logx::isActive()) Logx::trace("Cloud login success {0}, error {1}", success, error);
        if (success && callback) callback();
    });
}

// Runs as a chain: confirm, save under one wait, read the new saved time under a second wait,
// report success, close the window. Each link starts only from the one before it, and a failed
// save stops the chain at the error box.
void UIGameDataWindow::save() {
    GameUIHelper* ui = GameUIHelper::getInstance();
    if (!ui) return;
    const engine::Ref<UIGameDataWindow> self(this);
    ui->openOkCancelMsgBox(StringHelper::get(kGameDataTitle), StringHelper::get("system_data_save"), GameUIHelper::kGameMsgBox,
                           [self] {
                               UIGameDataWindow* window = self.get();
                               // Checked when the player confirms and not when the box opens,
                               // because the window may have closed or another wait may have
                               // started in between.
                               if (!window || !window->m_cloud || window->isWaiting()) return;
                               // Captures nothing, so it can be copied into both the wait and the
                               // save callback. A time-out and a failed result therefore show the
                               // same box, and the time-out can show it even after the window has
                               // gone.
                               auto showError = [] {
                                   if (GameUIHelper* box = GameUIHelper::getInstance()) {
                                       box->openCenterMsgBox(StringHelper::get(kGameDataTitle), StringHelper::get("system_data_save_error"),
                                                             GameUIHelper::kGameMsgBox, nullptr);
                                   }
                               };
                               auto wait = window->beginWait(showError);
                               window->m_cloud->save([self, wait, showError](eResult result) {
                                   if (!wait->answer()) return;
                                   UIGameDataWindow* w = self.get();
                                   if (!w) return;
                                   if (result != eResult::SUCCESS) {
                                       showError();
                                       return;
                                   }
                                   // answer() has already ended the first wait, so this can start
                                   // its own and block the scene again. The success box follows
                                   // even when the time query times out, because the save itself
                                   // has already succeeded.
                                   w->setSavedTime([self] {
                                       GameUIHelper* box = GameUIHelper::getInstance();
                                       if (!box) return;
                                       box->openCenterMsgBox(StringHelper::get(kGameDataTitle), StringHelper::get("system_data_save_ok"),
                                                             GameUIHelper::kGameMsgBox, [self] {
                                                                 // The window closes when the player dismisses the
                                                                 // success box, provided it is still there.
                                                                 if (UIGameDataWindow* done = self.get()) done->onClose();
                                                             });
                                   });
                               });
                           },
                           nullptr);
}

// Follows the same steps as save() up to the result, then parts from it: the saved time is not
// read again, and success leads to the restart window instead of closing this one.
void UIGameDataWindow::load() {
    GameUIHelper* ui = GameUIHelper::getInstance();
    if (!ui) return;
    const engine::Ref<UIGameDataWindow> self(this);
    ui->openOkCancelMsgBox(StringHelper::get(kGameDataTitle), StringHelper::get("system_data_load"), GameUIHelper::kGameMsgBox,
                           [self] {
                               UIGameDataWindow* window = self.get();
                               // Tested on confirmation, for the same reason as in save(): the
                               // state may have changed while the box was open.
                               if (!window || !window->m_cloud || window->isWaiting()) return;
                               auto showError = [] {
                                   if (GameUIHelper* box = GameUIHelper::getInstance()) {
                                       box->openCenterMsgBox(StringHelper::get(kGameDataTitle), StringHelper::get("system_data_load_error"),
                                                             GameUIHelper::kGameMsgBox, nullptr);
                                   }
                               };
                               auto wait = window->beginWait(showError);
                               // Unlike the save callback, this one does not stop when the window
                               // has gone; it needs only the UI helper to show the result.
                               window->m_cloud->load([self, wait, showError](eResult result) {
                                   if (!wait->answer()) return;
                                   if (result != eResult::SUCCESS) {
                                       showError();
                                       return;
                                   }
                                   GameUIHelper* box = GameUIHelper::getInstance();
                                   if (!box) return;
                                   // The restart follows even when the window has gone: the store
                                   // already holds the loaded data.
                                   box->openCenterMsgBox(StringHelper::get(kGameDataTitle), StringHelper::get("system_data_load_ok"),
                                                         GameUIHelper::kGameMsgBox, [self] {
                                                             if (UIGameDataWindow* done = self.get()) done->onRestartWindow();
                                                             else if (GameUIHelper* again = GameUIHelper::getInstance()) {
                                                                 again->openGameWindow(windowRecord(eResource::UIRestartWindow, 2, true));
                                                             }
                                                         });
                               });
                           },
                           nullptr);
}

void UIGameDataWindow::onRestartWindow() {
    // Uses the same record as the fallback in load(), so the restart window opens alike with or
    // without this window; change the two together.
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openGameWindow(windowRecord(eResource::UIRestartWindow, 2, true));
}

void UIGameDataWindow::setActiveBlock(bool isBlock, bool isApplyAndroidBackButton) {
    (void)isApplyAndroidBackButton;
    GamesServiceWait::setSceneBlock(isBlock);
}

void UIGameDataWindow::Dispose(bool disposing) {
    // Lifts the block of a call still in progress. Its answer then fails at answer(), so no result
    // box opens for a window that was closed.
    if (disposing && m_wait) m_wait->cancel();
    UIGameWindow::Dispose(disposing);
}

// ---------------------------------------------------------------- restart

void UIRestartWindow::initialize(KorvaneHelper::UIWidgetData& data) {
    UIGameWindow::initialize(data);
    // Loading disposes the facade and the window stack that are opening this window, so the
    // load waits for the next frame.
    if (gameObject()->activeInHierarchy()) m_coLoad = startRoutine(coLoadRestartScene());
    else if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) scenes->load<StartSceneLoader>(eScene::Restart, true, 0, {});
}

engine::Routine UIRestartWindow::coLoadRestartScene() {
    const auto nextFrame = engine::wait::nextFrame();
    co_await nextFrame;
    // Cleared before the load, since loading disposes the window stack and this window with it;
    // from here on isLoadDue() reports false.
    m_coLoad = {};
    if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) scenes->load<StartSceneLoader>(eScene::Restart, true, 0, {});
}
