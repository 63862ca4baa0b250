/*
 * Runs a pooled toast's whole showing in one routine. show pops an instance, parents it and hands
 * it to play, which starts coShow; that fades the canvas group in and out and ends in Dispose.
 * Through the shared handle m_coShow, a replay or pushRestore stops a fade still under way.
 */
#include "ui/kit/UIToastMsg.h"

#include "foundation/Logx.h"
#include "foundation/PoolHelper.h"
#include "ui/kit/UIHelper.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace KorvaneHelper {

UIToastMsg* UIToastMsg::show(std::string_view resPath, engine::GameObject* parent, const std::string& text) {
    PoolHelper* pools = PoolHelper::getInstance<PoolHelper>();
    UIToastMsg* toast = pools ? pools->pop<UIToastMsg>(resPath) : nullptr;
    if (!toast) {
        if (Logx::isActive()) Logx::error("Failed show toast, no pool {0}", resPath);
        return nullptr;
    }
    UIHelper::setParent(parent, toast->gameObject(), SetParentOption::notFullAndReset());
    toast->play(text);
    return toast;
}

void UIToastMsg::play(const std::string& text) {
    gameObject()->setActive(true);
    if (engine::Text* label = m_text.get()) label->setText(text);
    stopRoutine(m_coShow);
    m_coShow = startRoutine(coShow());
}

engine::Routine UIToastMsg::coShow() {
    engine::CanvasGroup* group = m_canvasGroup.get();
    // A speed of zero or less would keep the fade loops from ending, so it counts as 1; at speed 2
    // each fade lasts about 0.5 seconds.
    const float speed = m_animationSpeed > 0.0f ? m_animationSpeed : 1.0f;
    float alpha = 0.0f;
    if (group) group->setAlpha(alpha);
    while (alpha < 1.0f) {
        co_await engine::wait::nextFrame();
        alpha = std::min(1.0f, alpha + engine::Time::deltaTime() * speed);
        if (group) group->setAlpha(alpha);
    }
    co_await engine::wait::seconds(m_middleDelay);
    while (alpha > 0.0f) {
        co_await engine::wait::nextFrame();
        alpha = std::max(0.0f, alpha - engine::Time::deltaTime() * speed);
        if (group) group->setAlpha(alpha);
    }
    // Cleared before Dispose, so that a pushRestore during it holds no handle to the routine still
    // running here.
    m_coShow = {};
    Dispose();
}

void UIToastMsg::pushRestore() {
    stopRoutine(m_coShow);
    m_coShow = {};
    if (engine::CanvasGroup* group = m_canvasGroup.get()) group->setAlpha(0.0f);
    PoolObject::pushRestore();
}

}  // namespace KorvaneHelper
