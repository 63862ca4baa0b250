/*
 * Small components that turn server replies, UI messages and caller values into bars, texts,
 * colours and sounds. The two experience widgets ask the server for the player's record and fill
 * their bar when the reply arrives. Callbacks hold an engine::Ref and look the widget up again,
 * because it may be gone by the time they run. The blinking gauge and the light sweep each own one
 * routine handle and stop a running routine before they start another. The other widgets apply
 * their values directly and keep at most a cached text or the last motion.
 */
#include "ui/common/widgets/UISmallGameWidgets.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/UIGameWindow.h"

#include "server/GameServer.h"

#include "game/eUIMessage.h"

#include "data/GameTableHelper.h"
#include "data/StringHelper.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "foundation/StringFormat.h"

#include "engine/ui/Button.h"

#include <cmath>

using KorvaneHelper::LevelExp;
using KorvaneHelper::Logx;

namespace {

// Gives 0 when there is no table helper, so callers can pass the result straight to a bar without
// a check of their own.
int64_t userMaxExp(int32_t level) {
    GameTableHelper* tables = GameTableHelper::instance();
    return tables ? tables->getUserMaxExp(level) : 0;
}

}  // namespace

// ---------------------------------------------------------------- UIUserLevelExp

void UIUserLevelExp::awake() {
    if (KorvaneHelper::UIHelper* ui = KorvaneHelper::UIHelper::getInstance<KorvaneHelper::UIHelper>()) {
        const engine::Ref<UIUserLevelExp> self(this);
        // The token is the only way to take this handler out again, so it is kept for onDestroy.
        m_addUserExpToken = ui->registMessage(static_cast<int32_t>(eUIMessage::AddUserExp), [self](const KorvaneHelper::Args* datas) {
            if (UIUserLevelExp* bar = self.get()) bar->addUserExpCallback(datas);
        });
    }
}

void UIUserLevelExp::onDestroy() {
    // An empty token means awake found no UIHelper and nothing was registered. Clearing the token
    // after use makes a second call stop here.
    if (!m_addUserExpToken) return;
    if (KorvaneHelper::UIHelper* ui = KorvaneHelper::UIHelper::getInstance<KorvaneHelper::UIHelper>()) ui->unregistMessage(m_addUserExpToken);
    m_addUserExpToken = {};
}

void UIUserLevelExp::requestGetUserInfo() {
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    const engine::Ref<UIUserLevelExp> self(this);
    server->requestGetUserInfo([self](std::shared_ptr<LevelExp> levelExp) {
        UIUserLevelExp* bar = self.get();
        // A null record leaves the bar as it is.
        if (bar && levelExp) bar->setImmediately(*levelExp, userMaxExp(levelExp->level));
    });
}

void UIUserLevelExp::addUserExpCallback(const KorvaneHelper::Args* datas) {
    if (!datas || datas->empty()) return;
    std::optional<LevelExp> levelExp;
    // any_cast on a pointer gives null on a type mismatch instead of throwing, so each form can be
    // tried in turn. An unknown type or a null shared pointer leaves levelExp empty.
    if (const auto* v = std::any_cast<LevelExp>(&datas->front())) levelExp = *v;
    else if (const auto* p = std::any_cast<std::shared_ptr<LevelExp>>(&datas->front()); p && *p) levelExp = **p;
    if (!levelExp) return;
    // No end callback is passed, so a level rise that arrives by message moves the bar but opens
    // no window, unlike the one in UIUserExpAcquisition.
    setAnimation(*levelExp, userMaxExp(levelExp->level), nullptr);
}

std::string UIUserLevelExp::getLevelTextFormat(int32_t level) { return KorvaneHelper::StringFormat::format("{0:N0}", level); }

// ---------------------------------------------------------------- UIUserExpAcquisition

void UIUserExpAcquisition::initialize(std::shared_ptr<LocalCar> car, const CarRow* carRow, std::optional<LevelExp> oldUserLevelExp,
                                      int64_t getUserExp) {
    (void)car;
    (void)carRow;
    // The gain comes from the caller and is shown at once; only the bar has to wait for the
    // server.
    if (engine::Text* text = m_acqusitionExp.get()) text->setText(StringHelper::get("common_acqusition_exp", getUserExp));
    requestGetUserInfo(oldUserLevelExp);
}

void UIUserExpAcquisition::requestGetUserInfo(std::optional<LevelExp> oldUserLevelExp) {
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    const engine::Ref<UIUserExpAcquisition> self(this);
    server->requestGetUserInfo([self, oldUserLevelExp](std::shared_ptr<LevelExp> levelExp) {
        UIUserExpAcquisition* panel = self.get();
        KorvaneHelper::UILevelExp* bar = panel ? panel->m_levelExp.get() : nullptr;
        if (!bar || !levelExp) return;
        const LevelExp now = *levelExp;
        // Without the record from before the gain there is nothing to animate from or compare
        // with, so the bar jumps to the new state and the level-up window stays closed.
        if (!oldUserLevelExp) {
            bar->setImmediately(now, userMaxExp(now.level));
            return;
        }
        const LevelExp old = *oldUserLevelExp;
        // The bar is put at the old record first, so that the animation starts from the state
        // before the gain.
        bar->setImmediately(old, userMaxExp(old.level));
        // old and now are captured by value because the end callback can run long after this reply
        // handler has returned.
        bar->setAnimation(now, userMaxExp(now.level), [old, now] {
            // Going from level 4 to 4 ends here; 4 to 5 opens the window for 5. A jump from 4 to 6
            // opens one window, for 6.
            if (now.level <= old.level) return;
            if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openLevelUpWindow(now.level, nullptr);
        });
    });
}

// ---------------------------------------------------------------- UIIncGauge

bool UIIncGauge::isIncBarShown() const {
    // While the bar blinks, this answer flips with each interval; isBlinking tells whether the
    // routine itself is running.
    const KorvaneHelper::UIGaugeImage* bar = m_incBar.get();
    return bar && bar->gameObject()->activeSelf();
}

void UIIncGauge::setValue(float value, float incValue, float maxValue) {
    // calcFillAmount below is given the gain but not the maximum, so the base call that receives
    // the maximum has to come first.
    UIGauge::setValue(value, maxValue);
    // Kept even while the gauge is inactive: onEnable reads it to decide whether to blink.
    m_incValue = incValue;
    KorvaneHelper::UIGaugeImage* bar = m_incBar.get();
    if (m_incValue > 0.0f) {
        if (bar) bar->setFillAmount(calcFillAmount(m_incValue));
        startBlinkIncBar();
    } else {
        // The routine is stopped before the bar is hidden, otherwise its next step could switch
        // the bar on again. Zero and negative gains both end up here.
        stopBlinkIncBar();
        if (bar) bar->gameObject()->setActive(false);
    }
}

void UIIncGauge::startBlinkIncBar() {
    // Each start begins anew with the bar shown and a full wait, so calls that follow each other
    // faster than the interval keep the bar lit.
    stopBlinkIncBar();
    KorvaneHelper::UIGaugeImage* bar = m_incBar.get();
    if (!bar) return;
    bar->gameObject()->setActive(true);
    // An inactive gauge starts no routine here; onEnable does it later if the gain is still above
    // 0.
    if (gameObject()->activeInHierarchy()) m_coBlinkIncBar = startRoutine(coBlinkIncBar());
}

void UIIncGauge::stopBlinkIncBar() {
    if (m_coBlinkIncBar.isRunning()) stopRoutine(m_coBlinkIncBar);
    m_coBlinkIncBar = {};
}

void UIIncGauge::onEnable() {
    if (m_incValue > 0.0f) startBlinkIncBar();
}

// m_incValue is left alone, so the blink resumes when the gauge is enabled again.
void UIIncGauge::onDisable() { stopBlinkIncBar(); }

engine::Routine UIIncGauge::coBlinkIncBar() {
    const auto interval = engine::wait::seconds(m_incBarBlinkTime);
    // Matches the bar as startBlinkIncBar left it. With an interval of 0.5 the bar goes off after
    // 0.5 s and on again after 1 s. The interval is read once, so a new m_incBarBlinkTime counts
    // from the next start.
    bool isShown = true;
    while (true) {
        co_await interval;
        KorvaneHelper::UIGaugeImage* bar = m_incBar.get();
        if (!bar) co_return;
        isShown = !isShown;
        bar->gameObject()->setActive(isShown);
    }
}

// ---------------------------------------------------------------- UISplitGauge

void UISplitGauge::setValue(int32_t value, int32_t maxValue) {
    for (size_t i = 0; i < m_items.size(); ++i) {
        engine::Image* image = m_items[i].get();
        if (!image) continue;
        const auto index = static_cast<int32_t>(i);
        // With five items, value 2 and maxValue 3, items 0 and 1 get the active colour, item 2 the
        // inactive one, and items 3 and 4 are hidden. An empty slot is skipped but still uses up
        // its index.
        const bool isShown = index < maxValue;
        image->gameObject()->setActive(isShown);
        if (isShown) image->setColor(index < value ? m_activeColor : m_inactveColor);
    }
}

// ---------------------------------------------------------------- UIGameCoolTime

std::string UIGameCoolTime::getFormat(int32_t d, int32_t h, int32_t m, int32_t s) {
    if (d > 0) {
        // The cached days start at -1, which no d above 0 can equal, so the first call formats the
        // text.
        if (d != m_dayTextDays || h != m_dayTextHours) {
            m_dayText = StringHelper::get("common_day_time", d, h);
            m_dayTextDays = d;
            m_dayTextHours = h;
        }
        return m_dayText;
    }
    return UICoolTime::getFormat(d, h, m, s);
}

// ---------------------------------------------------------------- UILightScrollEffect

void UILightScrollEffect::effectColor(const engine::Color& color) {
    if (engine::Image* effect = m_effect.get()) effect->setColor(color);
}

void UILightScrollEffect::initialize() { gameObject()->setActive(false); }

void UILightScrollEffect::play() {
    // initialize and the end of a sweep leave the object inactive, so it is switched on before the
    // routine is started on it.
    gameObject()->setActive(true);
    engine::GameObject* start = m_start.get();
    engine::GameObject* dest = m_dest.get();
    engine::Image* effect = m_effect.get();
    if (!start || !dest || !effect) {
        if (Logx::isActive()) Logx::error("UILightScrollEffect {0}: no markers or light", gameObject()->name());
        return;
    }
    // Two sweeps at once would both move the same light, so a new play replaces the running one.
    if (m_coPlay.isRunning()) stopRoutine(m_coPlay);
    const engine::Ref<UILightScrollEffect> self(this);
    const engine::Ref<engine::Image> light(effect);
    m_coPlay = startRoutine(KorvaneHelper::CoroutineHelper::coChangePosition(
        start, dest, KorvaneHelper::CoroutineHelper::createTimeType(m_scrollTime, false),
        [self, light](const engine::Vector3& position, float, bool isEnd) {
            if (engine::Image* image = light.get()) image->transform()->setPosition(position);
            UILightScrollEffect* sweep = self.get();
            if (isEnd && sweep) sweep->gameObject()->setActive(false);
        }));
}

// ---------------------------------------------------------------- UIObjectAnimator

const char* UIObjectAnimator::motionName(eMotion motion) {
    switch (motion) {
        case eMotion::Show: return "Show";
        case eMotion::Hide: return "Hide";
        case eMotion::CountDown: return "CountDown";
        case eMotion::None: return "None";
    }
    // Reached only by a number outside the enum that was cast to eMotion.
    return "None";
}

void UIObjectAnimator::awake() {
    if (!m_animator) m_animator = gameObject()->getComponent<engine::Animator>();
    // m_motion starts as None, so this first Hide is not dropped as a repeat.
    play(eMotion::Hide, true);
}

void UIObjectAnimator::play(eMotion motion, bool isImmediately) {
    engine::Animator* animator = m_animator.get();
    // Repeating the current motion does not restart its clip, so show() may be called every frame.
    // Without an animator m_motion stays unchanged, and the same call still works once there is
    // one.
    if (motion == m_motion || !animator) return;
    m_motion = motion;
    ++m_playCount;
    // The last argument is the start point within the clip: 1 goes straight to its end pose, 0
    // plays it from the beginning.
    animator->play(motionName(motion), 0, isImmediately ? 1.0f : 0.0f);
}

// ---------------------------------------------------------------- UIPlayButtonClickSfx

void UIPlayButtonClickSfx::awake() {
    // Id 0 means a silent button: no handler is added, so setting an id after awake has no effect.
    // Otherwise onClick reads the id at each click, and a later change is heard.
    if (m_sfxId == 0) return;
    engine::Button* button = gameObject()->getComponent<engine::Button>();
    if (!button) return;
    const engine::Ref<UIPlayButtonClickSfx> self(this);
    button->addOnClick([self] {
        if (UIPlayButtonClickSfx* sfx = self.get()) sfx->onClick();
    });
}

void UIPlayButtonClickSfx::onClick() { playGameUISfx(static_cast<eSfx>(m_sfxId)); }
