#pragma once
// The kit's bars, plain components placed by the templates:
//
//   UIGaugeImage  the bar's image, filled by its fill amount, by its width (pivot on the left
//                 edge) or by its position (pivot on the right edge, sliding in from the left);
//   UIGauge       a current and a maximum value with the bar, an optional text ("66%" or
//                 "5/0") and a timed animation toward a new value;
//   UILevelExp    a level text and gauges of experience against the level's maximum, with an
//                 animation across level-ups.
//
//   gauge->setValue(2, 3);                                   // "66%"
//   gauge->setAnimation(3, [] { ... }, [](float v) { ... }); // m_animationTime seconds
//   levelBar->setAnimation(LevelExp(5, 30), 400, [] { ... });

#include "foundation/LevelExp.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KorvaneHelper {

class UIGaugeImage : public engine::Component {
public:
    enum class eType : int32_t { FillAmount = 0, SizeDelta = 1, LocalPosition = 2 };

    eType m_type = eType::SizeDelta;

    // The image's fill amount (0 without one); the size and position kinds leave it at 1.
    float fillAmount() const;
    // Capped at 1; by kind: the image's fill, the width from the left edge, or the position.
    void setFillAmount(float fill);
    engine::Color color() const;
    void setColor(const engine::Color& color);
    const engine::Vector2& oriSizeDelta() const { return m_oriSizeDelta; }

protected:
    void awake() override;

    engine::Ref<engine::Image> m_image;
    engine::Ref<engine::RectTransform> m_rt;
    engine::Vector2 m_oriSizeDelta{0.0f};
};

class UIGauge : public engine::Component {
public:
    enum class eValueDisplay : int32_t { Percentage = 0, CurrentMax = 1 };

    float m_animationTime = 1.0f;
    engine::Ref<engine::GameObject> m_bg;
    engine::Ref<UIGaugeImage> m_bar;
    engine::Ref<engine::Text> m_value;
    eValueDisplay m_valueDisplay = eValueDisplay::Percentage;

    float curValue() const { return m_curValue; }
    float maxValue() const { return m_maxValue; }
    bool isFull() const { return m_curValue >= m_maxValue; }
    float animationTime() const { return m_animationTime; }
    void setAnimationTime(float seconds) { m_animationTime = seconds; }
    float fillAmount() const;

    // A full bar of `maxValue`.
    virtual void initialize(float maxValue);
    virtual void initialize(engine::GameObject* positionObject, float maxValue) { (void)positionObject, (void)maxValue; }
    void setValue(float value, float maxValue);
    void setMaxValue(float maxValue);
    // Stores the value, fills the bar and writes the text.
    void setValue(float value);
    // value ÷ maximum; 0 for a maximum of 0 or less (and for a value that is not a number).
    float calcFillAmount(float value) const;
    // Shows or hides the background, the bar and the text.
    void setActive(bool isActive);
    // Moves linearly to `value` in m_animationTime seconds of game time, each frame's value to
    // `updateCallback`, then `doneCallback`; an inactive gauge takes the value at once and
    // calls only `doneCallback`. A new animation replaces the running one.
    void setAnimation(float value, std::function<void()> doneCallback, std::function<void(float)> updateCallback);

protected:
    float m_curValue = 0.0f;
    float m_maxValue = 1.0f;
    std::string m_textBuffer;
};

class UILevelExp : public engine::Component {
public:
    struct Data {
        LevelExp levelExp;
        int64_t maxExp = 0;
        Data() = default;
        Data(LevelExp levelExpValue, int64_t maxExpValue) : levelExp(levelExpValue), maxExp(maxExpValue) {}
    };

    float m_aniTime = 0.5f;
    engine::Ref<engine::Text> m_levelText;
    std::vector<engine::Ref<UIGauge>> m_exp;

    int32_t level() const { return m_level; }
    bool isAnimating() const { return m_coAnimation.isRunning(); }

    virtual void setLevel(int32_t level);
    virtual std::string getLevelTextFormat(int32_t level);

    void setImmediately(const LevelExp& levelExp, int64_t maxExp);
    void setExp(int64_t curExp, int64_t maxExp);
    void setExp(const Data& data) { setExp(data.levelExp.exp, data.maxExp); }
    // Animates from what is shown to (levelExp, maxExp), through full bars of the levels between.
    void setAnimation(const LevelExp& levelExp, int64_t maxExp, std::function<void()> callback);
    // Animates the records in order; an inactive bar shows the last at once and calls nothing.
    void setAnimation(std::vector<Data> datas, std::function<void()> callback);

    Data getCurData() const;
    static Data getLastData(const LevelExp& levelExp, int64_t maxExp) { return {levelExp, maxExp}; }
    static Data getMediumData(const LevelExp& levelExp) { return {levelExp, levelExp.exp}; }
    std::vector<Data> makeDatas(const LevelExp& levelExp, int64_t maxExp) const;
    // maxExp ÷ m_aniTime experience per second.
    float calcSpeed(int64_t exp, int64_t targetExp, int64_t maxExp) const;

protected:
    engine::Routine coAnimation(std::vector<Data> datas, std::function<void()> callback);

    int32_t m_level = 0;
    engine::RoutineHandle m_coAnimation;
};

}  // namespace KorvaneHelper
