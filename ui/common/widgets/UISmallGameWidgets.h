#pragma once
// Small game widgets on the kit's:
//
//   UIUserLevelExp         the player's level bar of the lobby's top bar: shown from the server
//                          at initialize, animated on the AddUserExp message;
//   UIUserExpAcquisition   the experience gained after a new car, opening the level-up window
//                          when the level rose;
//   UIIncGauge             a gauge with a second bar for the gain, blinking while there is one;
//   UISplitGauge           a row of segments, the first `maxValue` shown, `value` of them lit;
//   UIGameCoolTime         the countdown with days ("common_day_time");
//   UILightScrollEffect    a light sweep from one marker to another;
//   UIObjectAnimator       a show/hide animator of HUD panels;
//   UIPlayButtonClickSfx   the click sound of the button on its object;
//   TextObject             a text and the object that holds it.

#include "ui/common/items/UICarCards.h"

#include "ui/kit/UIComponent.h"
#include "ui/kit/UIGauge.h"
#include "ui/kit/UIValue.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CarRow;
class LocalCar;

// The item cards' text-with-holder pair.
using TextObject = UITextObject;

class UIUserLevelExp : public KorvaneHelper::UILevelExp {
public:
    void initialize() { requestGetUserInfo(); }
    void requestGetUserInfo();
    // The first datum is the new level record (a LevelExp or a pointer to one); anything else
    // is ignored.
    void addUserExpCallback(const KorvaneHelper::Args* datas);
    std::string getLevelTextFormat(int32_t level) override;

protected:
    void awake() override;
    void onDestroy() override;

    KorvaneHelper::UIMessageToken m_addUserExpToken;
};

class UIUserExpAcquisition : public engine::Component {
public:
    engine::Ref<KorvaneHelper::UILevelExp> m_levelExp;
    engine::Ref<engine::Text> m_acqusitionExp;

    void initialize(std::shared_ptr<LocalCar> car, const CarRow* carRow, std::optional<KorvaneHelper::LevelExp> oldUserLevelExp,
                    int64_t getUserExp);
    void requestGetUserInfo(std::optional<KorvaneHelper::LevelExp> oldUserLevelExp);
};

class UIIncGauge : public KorvaneHelper::UIGauge {
public:
    engine::Ref<KorvaneHelper::UIGaugeImage> m_incBar;
    float m_incBarBlinkTime = 0.5f;
    float m_incValue = 0.0f;

    void setValue(float value, float incValue, float maxValue);
    void startBlinkIncBar();
    void stopBlinkIncBar();
    bool isBlinking() const { return m_coBlinkIncBar.isRunning(); }
    bool isIncBarShown() const;

protected:
    void onEnable() override;
    void onDisable() override;
    engine::Routine coBlinkIncBar();

    engine::RoutineHandle m_coBlinkIncBar;
};

class UISplitGauge : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> m_items;
    engine::Color m_activeColor = engine::Color::white();
    engine::Color m_inactveColor = engine::Color::white();

    void setValue(int32_t value, int32_t maxValue);
};

class UIGameCoolTime : public KorvaneHelper::UICoolTime {
public:
    std::string getFormat(int32_t d, int32_t h, int32_t m, int32_t s) override;

private:
    // The day text of the last days and hours: a tick within the same hour formats nothing.
    int32_t m_dayTextDays = -1;
    int32_t m_dayTextHours = -1;
    std::string m_dayText;
};

class UILightScrollEffect : public engine::Component {
public:
    engine::Ref<engine::Image> m_effect;
    engine::Ref<engine::GameObject> m_start;
    engine::Ref<engine::GameObject> m_dest;
    float m_scrollTime = 1.0f;

    void effectColor(const engine::Color& color);
    void initialize();
    void play();
    bool isPlaying() const { return m_coPlay.isRunning(); }

private:
    engine::RoutineHandle m_coPlay;
};

class UIObjectAnimator : public KorvaneHelper::UIComponent {
public:
    enum class eMotion : int32_t { Show = 0, Hide = 1, CountDown = 2, None = 3 };

    engine::Ref<engine::Animator> m_animator;
    eMotion m_motion = eMotion::None;

    void show(bool isImmediately) { play(eMotion::Show, isImmediately); }
    void hide(bool isImmediately) { play(eMotion::Hide, isImmediately); }
    void play(eMotion motion, bool isImmediately);
    // An empty hook for the hide clip's end event.
    virtual void onEndHideAnimationEvent() {}
    int32_t playCount() const { return m_playCount; }

    static const char* motionName(eMotion motion);

protected:
    void awake() override;

    int32_t m_playCount = 0;
};

class UIPlayButtonClickSfx : public engine::Component {
public:
    int32_t m_sfxId = 100;  // ButtonNormal

    void onClick();

protected:
    void awake() override;
};
