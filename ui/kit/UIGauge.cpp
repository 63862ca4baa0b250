/*
 * Turns values into bars in three layers: an image that shows a fill ratio as a fill amount, a
 * width or a position; a gauge that divides its value by its maximum, passes the ratio to that
 * image and writes the text; and a level bar that gives several gauges the same experience. Both
 * animations call the plain setters again with in-between values, so the stored value moves along
 * with the bar. The maximum has to be set before the value, because only setting the value
 * redraws.
 */
#include "ui/kit/UIGauge.h"

#include "ui/kit/UINumbers.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "foundation/StringFormat.h"
#include "foundation/TimeHelper.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

// ---------------------------------------------------------------- bar image

void UIGaugeImage::awake() {
    m_image = getComponent<engine::Image>();
    if (Logx::isActive()) Logx::assert_(m_image.get() != nullptr, "m_image is null");
    // The width and position kinds change only the rectangle, so the image's own fill has to be
    // full for them.
    if (engine::Image* image = m_image.get()) image->setFillAmount(1.0f);
    m_rt = getComponent<engine::RectTransform>();
    if (engine::RectTransform* rt = m_rt.get()) {
        if (m_type == eType::SizeDelta) rt->setPivot({0.0f, 0.5f});
        else if (m_type == eType::LocalPosition) rt->setPivot({1.0f, 0.5f});
        // Recorded before a fill can change the width; later fills are fractions of this size and
        // do not compound.
        m_oriSizeDelta = rt->sizeDelta();
    }
}

float UIGaugeImage::fillAmount() const {
    const engine::Image* image = m_image.get();
    return image ? image->fillAmount() : 0.0f;
}

// Does nothing until awake() has found both components. With a recorded width of 200, a fill of
// 0.25 gives a width of 50, or an anchored x of 50 for the position kind.
void UIGaugeImage::setFillAmount(float fill) {
    engine::Image* image = m_image.get();
    engine::RectTransform* rt = m_rt.get();
    if (!image || !rt) return;
    // Has to come before the cap, since std::min(fill, 1.0f) returns a NaN unchanged.
    if (std::isnan(fill)) fill = 0.0f;
    fill = std::min(fill, 1.0f);
    switch (m_type) {
        case eType::FillAmount: image->setFillAmount(fill); break;
        case eType::SizeDelta: rt->setSizeDelta({fill * m_oriSizeDelta.x, m_oriSizeDelta.y}); break;
        case eType::LocalPosition: rt->setAnchoredPosition({fill * m_oriSizeDelta.x, 0.0f}); break;
    }
}

engine::Color UIGaugeImage::color() const {
    const engine::Image* image = m_image.get();
    return image ? image->color() : engine::Color::white();
}

void UIGaugeImage::setColor(const engine::Color& color) {
    if (engine::Image* image = m_image.get()) image->setColor(color);
}

// ---------------------------------------------------------------- gauge

float UIGauge::fillAmount() const {
    const UIGaugeImage* bar = m_bar.get();
    return bar ? bar->fillAmount() : 0.0f;
}

void UIGauge::initialize(float maxValue) {
    setMaxValue(maxValue);
    setValue(maxValue);
}

void UIGauge::setValue(float value, float maxValue) {
    setMaxValue(maxValue);
    setValue(value);
}

// Redraws nothing: the bar and the text keep the old ratio until the next setValue(value).
void UIGauge::setMaxValue(float maxValue) {
    if (Logx::isActive()) Logx::assert_(!(maxValue < 0.0f), "Invalid max value {0}", maxValue);
    m_maxValue = maxValue;
}

float UIGauge::calcFillAmount(float value) const {
    // The negated comparison also catches a NaN maximum, which `m_maxValue <= 0.0f` would let
    // through.
    if (!(m_maxValue > 0.0f)) return 0.0f;
    const float fill = value / m_maxValue;
    // The ratio is not capped here: 5 of 3 gives 1.67, which the bar cuts to 1 while the text
    // reads 166%.
    return std::isnan(fill) ? 0.0f : fill;
}

void UIGauge::setValue(float value) {
    if (Logx::isActive()) Logx::assert_(!(value < 0.0f), "Invalid value {0}", value);
    m_curValue = value;
    const float fill = calcFillAmount(value);
    if (UIGaugeImage* bar = m_bar.get()) bar->setFillAmount(fill);
    engine::Text* text = m_value.get();
    if (!text) return;
    // The text reports a value that is not a number; the bar shows it empty.
    const float rawFill = m_maxValue > 0.0f ? value / m_maxValue : 0.0f;
    switch (m_valueDisplay) {
        case eValueDisplay::CurrentMax:
            m_textBuffer = StringFormat::format("{0}/{1}", ui_numbers::truncateToInt64(m_curValue, "UIGauge value"),
                                                ui_numbers::truncateToInt64(m_maxValue, "UIGauge max value"));
            break;
        case eValueDisplay::Percentage:
            m_textBuffer = StringFormat::format("{0}%", ui_numbers::truncateToInt64(rawFill * 100.0f, "UIGauge fill"));
            break;
        default: return;
    }
    // Animation steps often leave the truncated number unchanged, so the text component is written
    // only when the string differs.
    if (text->text() != m_textBuffer) text->setText(m_textBuffer);
}

void UIGauge::setActive(bool isActive) {
    if (engine::GameObject* bg = m_bg.get()) bg->setActive(isActive);
    if (UIGaugeImage* bar = m_bar.get()) bar->gameObject()->setActive(isActive);
    if (engine::Text* text = m_value.get()) text->gameObject()->setActive(isActive);
}

void UIGauge::setAnimation(float value, std::function<void()> doneCallback, std::function<void(float)> updateCallback) {
    // Done before the inactive branch as well, so an older animation cannot overwrite the value
    // set there. It stops the component's other routines too.
    stopAllRoutines();
    if (!gameObject()->activeInHierarchy()) {
        setValue(value);
        if (doneCallback) doneCallback();
        return;
    }
    // The speed comes from the distance, so a change of 3 or of 300 takes the same
    // m_animationTime.
    const float speed = std::fabs(m_curValue - value) / m_animationTime;
    const engine::Ref<UIGauge> self(this);
    startRoutine(CoroutineHelper::coChangeValue(
        m_curValue, value, CoroutineHelper::ChangeType::speedType(speed, false),
        [self, done = std::move(doneCallback), update = std::move(updateCallback)](float v, bool isEnd) {
            // The gauge may be gone by the time a step arrives; then neither callback is called.
            // Otherwise the value is set first, so both callbacks see the gauge already updated.
            UIGauge* gauge = self.get();
            if (!gauge) return;
            gauge->setValue(v);
            if (update) update(v);
            if (isEnd && done) done();
        }));
}

// ---------------------------------------------------------------- level bar

void UILevelExp::setLevel(int32_t level) {
    m_level = level;
    if (engine::Text* text = m_levelText.get()) {
        std::string s = getLevelTextFormat(level);
        if (text->text() != s) text->setText(std::move(s));
    }
}

std::string UILevelExp::getLevelTextFormat(int32_t level) { return StringFormat::format("Lv {0}", level); }

void UILevelExp::setImmediately(const LevelExp& levelExp, int64_t maxExp) {
    setLevel(levelExp.level);
    setExp(levelExp.exp, maxExp);
}

void UILevelExp::setExp(int64_t curExp, int64_t maxExp) {
    for (const auto& ref : m_exp) {
        UIGauge* gauge = ref.get();
        if (!gauge) continue;
        gauge->setMaxValue(static_cast<float>(maxExp));
        gauge->setValue(static_cast<float>(curExp));
    }
}

// Reads the first gauge, which stands for the others because setExp() gives them equal values.
// Without gauges, experience and maximum are 0.
UILevelExp::Data UILevelExp::getCurData() const {
    Data d;
    d.levelExp.level = m_level;
    const UIGauge* first = m_exp.empty() ? nullptr : m_exp.front().get();
    if (first) {
        d.levelExp.exp = ui_numbers::truncateToInt64(first->curValue(), "UILevelExp experience");
        d.maxExp = ui_numbers::truncateToInt64(first->maxValue(), "UILevelExp maximum");
    }
    return d;
}

// From level 3 at 50/100 to level 5 at 30/400 the records are 3 (50/100), 4 (100/100) and 5
// (30/400). Levels between use 100 of 100 simply as a full bar. Within one level there are just
// the current and the last record. The counter is 64-bit so that adding 1 to the highest level
// cannot overflow.
std::vector<UILevelExp::Data> UILevelExp::makeDatas(const LevelExp& levelExp, int64_t maxExp) const {
    std::vector<Data> datas;
    const Data cur = getCurData();
    datas.push_back(cur);
    for (int64_t level = int64_t(cur.levelExp.level) + 1; level < levelExp.level; ++level)
        datas.emplace_back(LevelExp(static_cast<int32_t>(level), 100), 100);
    datas.push_back(getLastData(levelExp, maxExp));
    return datas;
}

// A full bar takes m_aniTime and a part of it proportionally less: a maximum of 400 in 0.5 s gives
// 800 per second, so 30 experience takes about 0.04 s.
float UILevelExp::calcSpeed(int64_t exp, int64_t targetExp, int64_t maxExp) const {
    (void)exp, (void)targetExp;
    return static_cast<float>(maxExp) / m_aniTime;
}

void UILevelExp::setAnimation(const LevelExp& levelExp, int64_t maxExp, std::function<void()> callback) {
    setAnimation(makeDatas(levelExp, maxExp), std::move(callback));
}

void UILevelExp::setAnimation(std::vector<Data> datas, std::function<void()> callback) {
    if (Logx::isActive()) Logx::assert_(!datas.empty(), "Data is empty");
    if (datas.empty()) return;
    // Stopped before the inactive branch, so that a running animation cannot draw over the final
    // state set there.
    if (m_coAnimation) stopRoutine(m_coAnimation);
    m_coAnimation = {};
    if (!gameObject()->activeInHierarchy()) {
        setImmediately(datas.back().levelExp, datas.back().maxExp);
        return;
    }
    m_coAnimation = startRoutine(coAnimation(std::move(datas), std::move(callback)));
}

// Needs at least one record, which setAnimation() ensures. `exp` is the shown experience as a
// float, carried from record to record, so that fractions gained in short frames are not lost to
// the whole numbers drawn.
engine::Routine UILevelExp::coAnimation(std::vector<Data> datas, std::function<void()> callback) {
    const Data last = datas.back();
    const auto nextFrame = engine::wait::nextFrame();
    float exp = static_cast<float>(datas.front().levelExp.exp);
    for (const Data& d : datas) {
        setLevel(d.levelExp.level);
        // A level below the last one runs to its maximum, as a level-up; a record of the last
        // level stops at its own experience.
        const float target = static_cast<float>(d.levelExp.level < last.levelExp.level ? d.maxExp : d.levelExp.exp);
        const float speed = calcSpeed(static_cast<int64_t>(exp), static_cast<int64_t>(target), d.maxExp);
        if (!(std::isfinite(speed) && speed > 0.0f)) {
            // A record that cannot move (no maximum, no animation time) is shown as reached.
            if (exp < target) {
                setExp(d);
                exp = 0.0f;
            }
            continue;
        }
        // A record that is reached, exactly or beyond, is shown whole and the next one
        // starts from 0; one the shown experience already passes is carried over.
        bool stepped = false;
        while (exp < target) {
            exp += TimeHelper::deltaTime() * speed;
            stepped = true;
            // Leaves before drawing, so a step beyond the target never shows.
            if (exp >= target) break;
            setExp(static_cast<int64_t>(exp), d.maxExp);
            co_await nextFrame;
        }
        if (stepped) {
            setExp(d);
            exp = 0.0f;
        }
    }
    // Sets the exact end state, also when no record moved, for example when the new experience is
    // lower than the shown one.
    setExp(last);
    // Cleared before the callback, which may start a new animation; clearing afterwards would wipe
    // the handle that one had stored.
    m_coAnimation = {};
    if (callback) callback();
}

}  // namespace KorvaneHelper
