/*
 * Fades a cover by running queued steps in one routine. runFadeIn and runFadeOut replace the queue
 * with a single step, while run plays whatever has been added and gives the routine its own copy.
 */
#include "ui/common/UIScreenFadeInOut.h"

#include "foundation/CoroutineHelper.h"

#include "engine/core/GameObject.h"

using KorvaneHelper::CoroutineHelper;

namespace {
float targetOf(UIScreenFadeInOut::eFade fade) { return fade == UIScreenFadeInOut::eFade::Out ? 1.0f : 0.0f; }
}  // namespace

void UIScreenFadeInOut::initialize() { setAlpha(0.0f); }

float UIScreenFadeInOut::alpha() const {
    const engine::CanvasGroup* group = m_canvasGroup.get();
    return group ? group->alpha() : 0.0f;
}

void UIScreenFadeInOut::setAlpha(float alpha) {
    if (engine::CanvasGroup* group = m_canvasGroup.get()) group->setAlpha(alpha);
}

void UIScreenFadeInOut::run(std::function<void()> callback) {
    stopAllRoutines();
    if (!gameObject()->activeInHierarchy()) {
        // No routine runs on an inactive object: the run ends at once.
        if (!m_datas.empty()) setAlpha(targetOf(m_datas.back().fadeType));
        m_datas.clear();
        if (callback) callback();
        return;
    }
    startRoutine(coRun(m_datas, std::move(callback)));
}

// An interrupted run leaves its steps in m_datas; without the clear they would be played again
// before this one.
void UIScreenFadeInOut::runFadeIn(float time, std::function<void()> callback) {
    clear();
    addFadeIn(time);
    run(std::move(callback));
}

void UIScreenFadeInOut::runFadeOut(float time, std::function<void()> callback) {
    clear();
    addFadeOut(time);
    run(std::move(callback));
}

engine::Routine UIScreenFadeInOut::coRun(std::vector<Data> steps, std::function<void()> callback) {
    for (const Data& step : steps) {
        // The start is read afresh for each step: a fade out begun at 0.6 goes from 0.6 to 1.
        co_await CoroutineHelper::coChangeValue(alpha(), targetOf(step.fadeType), CoroutineHelper::createTimeType(step.time, false),
                                                [this](float value, bool) { setAlpha(value); });
    }
    // Emptied before the callback, so that steps the callback adds are kept.
    m_datas.clear();
    if (callback) callback();
}
