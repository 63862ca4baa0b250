#include "ui/kit/UIValue.h"

#include "ui/kit/UINumbers.h"

#include "data/StringHelper.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include "engine/core/GameObject.h"

#include <cmath>
#include <cstdio>

namespace KorvaneHelper {

// ---------------------------------------------------------------- value

void UIValue::awake() {
    if (engine::Image* i = m_icon.get()) m_oriIconLocalScale = i->transform()->localScale();
}

engine::GameObject* UIValue::valueText() const {
    const engine::Text* t = m_valueText.get();
    return t ? t->gameObject() : nullptr;
}

std::string UIValue::valueToStr(int64_t value, bool isDigit) { return StringHelper::toStr(value, isDigit); }

void UIValue::setValue(int64_t value, bool isDigit) {
    m_value = value;
    if (engine::Text* t = m_valueText.get()) {
        std::string s = valueToStr(value, isDigit);
        if (t->text() != s) t->setText(std::move(s));
    }
}

void UIValue::setValue(int64_t value, bool isDigit, bool isAnimation, std::function<void(int64_t)> animationCallback) {
    if (m_coValueEffect) stopRoutine(m_coValueEffect);
    m_coValueEffect = {};
    if (!isAnimation) {
        setValue(value, isDigit);
        return;
    }
    if (!gameObject()->activeInHierarchy()) {
        // No routine runs on an inactive object: the count ends where it would have.
        setValue(value, isDigit);
        if (animationCallback) animationCallback(value);
        return;
    }
    const int64_t from = m_value;
    const engine::Ref<UIValue> self(this);
    // A count of no distance is one final report; otherwise the tween's fraction runs over
    // m_animationTime and each report shows the number that far between the two ends.
    const float duration = from == value ? 0.0f : m_animationTime;
    m_coValueEffect = startRoutine(CoroutineHelper::coChangeValue(
        0.0f, 1.0f, CoroutineHelper::ChangeType::timeType(duration, false),
        [self, from, value, isDigit, callback = std::move(animationCallback)](float fraction, bool isEnd) {
            UIValue* widget = self.get();
            if (!widget) return;
            const int64_t shown = isEnd ? value : ui_numbers::interpolate(from, value, fraction);
            widget->setValue(shown, isDigit);
            if (callback) callback(shown);
        }));
}

float UIValue::getTextAnimationSpeed(int64_t curValue, int64_t lastValue) const {
    const long double distance = std::fabs(static_cast<long double>(lastValue) - static_cast<long double>(curValue));
    return static_cast<float>(distance / static_cast<long double>(m_animationTime));
}

void UIValue::setIconScaleEffect() {
    if (m_coIconScaleEffect) stopRoutine(m_coIconScaleEffect);
    m_coIconScaleEffect = {};
    if (!gameObject()->activeInHierarchy()) return;
    m_coIconScaleEffect = startRoutine(coIconPulse());
}

engine::Routine UIValue::coIconPulse() {
    // A factor from 1 up to 1.1 and back at 10 units a second of game time; the first step
    // is taken at once.
    constexpr float kTop = 1.1f, kRate = 10.0f;
    const auto nextFrame = engine::wait::nextFrame();
    float factor = 1.0f;
    bool rising = true;
    for (;;) {
        const float step = TimeHelper::deltaTime() * kRate;
        if (rising) {
            factor += step;
            if (factor >= kTop) {
                factor = kTop;
                rising = false;
            }
        } else {
            factor -= step;
            if (factor <= 1.0f) break;
        }
        if (engine::Image* i = m_icon.get()) i->transform()->setLocalScale(m_oriIconLocalScale * factor);
        co_await nextFrame;
    }
    if (engine::Image* i = m_icon.get()) i->transform()->setLocalScale(m_oriIconLocalScale);
    m_coIconScaleEffect = {};
}

void UIValue::setValueColor(const engine::Color& color) {
    if (engine::Text* t = m_valueText.get()) t->setColor(color);
}

// ---------------------------------------------------------------- countdown

void UICoolTime::onEnable() { start(m_coolTime, m_endCallback, m_formatter); }

bool UICoolTime::isCoolTime() const { return m_coolTime != 0 && TimeHelper::isCoolTime(m_coolTime); }

std::string UICoolTime::getFormat(int32_t d, int32_t h, int32_t m, int32_t s) {
    (void)d;
    // The text of StringHelper::timeToStr ("{0:00}:{1:00}:{2:00}"), written without the
    // formatter's working buffer: a countdown's tick every second allocates nothing.
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return std::string(text);
}

void UICoolTime::setText(std::string text) {
    engine::Text* t = m_coolTimeText.get();
    if (t && t->text() != text) t->setText(std::move(text));
}

void UICoolTime::show(int32_t remainSecond) {
    int32_t d = 0, h = 0, m = 0, s = 0;
    if (remainSecond > 0) {
        d = remainSecond / 86400;
        h = remainSecond % 86400 / 3600;
        m = remainSecond % 3600 / 60;
        s = remainSecond % 60;
    }
    setText(m_formatter ? m_formatter(d, h, m, s) : getFormat(d, h, m, s));
}

void UICoolTime::end(std::function<void()> endCallback) {
    m_endCallback = nullptr;
    if (!endCallback) return;
    ++m_inEndCallback;
    endCallback();
    --m_inEndCallback;
}

engine::Routine UICoolTime::coEndNextFrame(std::function<void()> endCallback) {
    const auto nextFrame = engine::wait::nextFrame();
    co_await nextFrame;
    setText(m_defaultText);
    end(std::move(endCallback));
}

void UICoolTime::start(int64_t coolTime, std::function<void()> endCallback, Formatter formatter) {
    stopAllRoutines();
    m_coolTime = coolTime;
    m_endCallback = endCallback;
    m_formatter = std::move(formatter);
    if (coolTime != 0 && TimeHelper::isCoolTime(coolTime)) {
        if (!gameObject()->activeInHierarchy() || CoroutineHelper::isNullInstance()) return;
        const engine::Ref<UICoolTime> self(this);
        startRoutine(CoroutineHelper::coUpdateCoolTime(DateTime(coolTime), [self, endCallback](bool isEnd, int32_t remain) {
            UICoolTime* widget = self.get();
            if (!widget) return;
            widget->show(isEnd ? 0 : remain);
            if (isEnd) widget->end(endCallback);
        }));
        return;
    }
    if (m_inEndCallback > 0) {
        // Restarted from its own end callback with a moment already passed: the next end comes
        // in the next frame, not inside this call, so a screen that keeps restarting with a
        // passed moment steps once a frame instead of recursing. An inactive widget keeps the
        // callback for when it is enabled.
        if (gameObject()->activeInHierarchy()) startRoutine(coEndNextFrame(std::move(endCallback)));
        return;
    }
    setText(m_defaultText);
    end(std::move(endCallback));
}

}  // namespace KorvaneHelper
