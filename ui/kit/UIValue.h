#pragma once
// Two text widgets of the kit:
//
//   UIValue     a 64-bit number beside an optional icon; counts from the shown number to a new
//               one in m_animationTime seconds, and pulses its icon;
//   UICoolTime  the time left until a moment (ticks of the wall clock), "hh:mm:ss" or the
//               screen's format, calling back once the moment is reached.
//
//   gold->setValue(1300, true, true, [](int64_t shown) { ... });
//   timer->start(TimeHelper::getCoolTime(90), [] { refreshShop(); }, nullptr);

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "foundation/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>

namespace KorvaneHelper {

class UIValue : public engine::Component {
public:
    engine::Ref<engine::Image> m_icon;
    engine::Ref<engine::Text> m_valueText;
    float m_animationTime = 0.3f;

    engine::Image* icon() const { return m_icon.get(); }
    int64_t value() const { return m_value; }
    engine::GameObject* valueText() const;
    bool isCounting() const { return m_coValueEffect.isRunning(); }
    bool isPulsing() const { return m_coIconScaleEffect.isRunning(); }
    const engine::Vector3& oriIconLocalScale() const { return m_oriIconLocalScale; }

    void setValue(int64_t value, bool isDigit);
    // Stops a running count; without animation shows the number at once (no callback); with
    // one counts from the shown number, each shown number to `animationCallback`. An inactive
    // widget shows the number at once and gives it to the callback.
    void setValue(int64_t value, bool isDigit, bool isAnimation, std::function<void(int64_t)> animationCallback);
    virtual std::string valueToStr(int64_t value, bool isDigit);
    float getTextAnimationSpeed(int64_t curValue, int64_t lastValue) const;
    // The icon grows to 1.1 times its scale and back at 10 units a second, once.
    void setIconScaleEffect();
    void setValueColor(const engine::Color& color);

protected:
    void awake() override;
    engine::Routine coIconPulse();

    int64_t m_value = 0;
    engine::Vector3 m_oriIconLocalScale{1.0f};
    engine::RoutineHandle m_coIconScaleEffect;
    engine::RoutineHandle m_coValueEffect;
};

class UICoolTime : public engine::Component {
public:
    using Formatter = std::function<std::string(int32_t d, int32_t h, int32_t m, int32_t s)>;

    engine::Ref<engine::Text> m_coolTimeText;

    // Counts down to the moment (while the object is active, reported once a second); a
    // moment already passed shows the default text and calls `endCallback` at once, or in the
    // next frame when this is called from the widget's own end callback.
    void start(int64_t coolTime, std::function<void()> endCallback, Formatter formatter);
    void start(const DateTime& moment, std::function<void()> endCallback, Formatter formatter) {
        start(moment.ticks(), std::move(endCallback), std::move(formatter));
    }
    void stop() { stopAllRoutines(); }
    bool isCoolTime() const;
    void setDefaultText(std::string text) { m_defaultText = std::move(text); }
    const std::string& defaultText() const { return m_defaultText; }
    int64_t coolTime() const { return m_coolTime; }
    bool hasEndCallback() const { return static_cast<bool>(m_endCallback); }
    // "hh:mm:ss" of the hours of the day, the minutes and the seconds.
    virtual std::string getFormat(int32_t d, int32_t h, int32_t m, int32_t s);

protected:
    void onEnable() override;

    void show(int32_t remainSecond);
    void end(std::function<void()> endCallback);
    engine::Routine coEndNextFrame(std::function<void()> endCallback);
    void setText(std::string text);

    int64_t m_coolTime = 0;
    std::function<void()> m_endCallback;
    Formatter m_formatter;
    std::string m_defaultText;
    int32_t m_inEndCallback = 0;
};

}  // namespace KorvaneHelper
