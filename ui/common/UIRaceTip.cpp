/*
 * Runs one tip from start to end in a single routine, which awaits each phase in turn and feeds
 * both fades into setAlpha. With the default times the object lives 1 + 0.5 + 4 + 0.5 = 6 seconds.
 */
#include "ui/common/UIRaceTip.h"

#include "foundation/CoroutineHelper.h"

#include "engine/core/GameObject.h"

using KorvaneHelper::CoroutineHelper;

void UIRaceTip::setAlpha(float alpha) {
    if (engine::CanvasGroup* group = m_canvasGroup.get()) group->setAlpha(alpha);
}

engine::Routine UIRaceTip::coFadeInOut() {
    // Set before the first wait, so that the template's own alpha does not show.
    setAlpha(0.0f);
    co_await engine::wait::seconds(1.0f);
    co_await CoroutineHelper::coChangeValue(0.0f, 1.0f, CoroutineHelper::createTimeType(m_fadeInOutTime, false),
                                            [this](float value, bool) { setAlpha(value); });
    co_await engine::wait::seconds(m_showTime);
    co_await CoroutineHelper::coChangeValue(1.0f, 0.0f, CoroutineHelper::createTimeType(m_fadeInOutTime, false),
                                            [this](float value, bool) { setAlpha(value); });
    engine::destroy(gameObject());
}
