/*
 * Shows a short message that removes itself. create builds the toast from its template, hands the
 * key to setMsg, which starts the wait, and then places the object and plays the sound. When the
 * wait ends the animator gets its Close flag, and the object lives on until an animation event
 * names onEndAnimationEvent; without an animator it is destroyed directly.
 */
#include "ui/common/UIGameToastMsg.h"

#include "ui/common/GameUIHelper.h"

#include "game/SoundIds.h"

#include "data/StringHelper.h"

#include "foundation/Logx.h"
#include "foundation/SoundHelper.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/RectTransform.h"

using KorvaneHelper::Logx;

UIGameToastMsg* UIGameToastMsg::create(const std::string& stringCode) {
    constexpr int32_t kResource = static_cast<int32_t>(eResource::UIGameToastMsg);
    const std::string path = GameUIHelper::getResourcePath(kResource);
    UIGameToastMsg* toast = path.empty() || !engine::Templates::contains(path) ? nullptr : engine::instantiate<UIGameToastMsg>(path);
    if (!toast) {
        if (Logx::isActive()) Logx::error("Failed create toast, no toast at resource {0}", kResource);
        return nullptr;
    }
    toast->setMsg(stringCode);
    GameUIHelper* ui = GameUIHelper::getInstance();
    KorvaneHelper::UIHelper::setParent(ui ? ui->getMainLastSafeArea() : nullptr, toast->gameObject(),
                                       KorvaneHelper::SetParentOption::notFullAndReset());
    if (auto* rt = toast->getComponent<engine::RectTransform>()) {
        // The height is read before the offsets change, since they define the size. With a height
        // of 40 and m_offsetY at -95 the edges land at -95 and -135.
        const float h = rt->size().y;
        rt->setOffsetMax({0.0f, toast->m_offsetY});
        rt->setOffsetMin({0.0f, toast->m_offsetY - h});
    }
    if (auto* sound = KorvaneHelper::SoundHelper::getInstance<KorvaneHelper::SoundHelper>()) {
        sound->playShare(static_cast<int32_t>(eSfx::OpenToast));
    }
    return toast;
}

void UIGameToastMsg::setMsg(const std::string& stringCode) {
    if (engine::Text* msg = m_msg.get()) msg->setText(StringHelper::get(stringCode));
    // A wait from an earlier call is stopped, so a new text gets its full m_showTime.
    stopAllRoutines();
    startRoutine(coWaitingClose());
}

engine::Routine UIGameToastMsg::coWaitingClose() {
    co_await engine::wait::seconds(m_showTime);
    if (engine::Animator* animator = m_animator.get()) animator->setBool("Close", true);
    else onEndAnimationEvent();  // no motion to wait for
}

void UIGameToastMsg::onEndAnimationEvent() { engine::destroy(gameObject()); }

void UIGameToastMsg::onAnimationEvent(std::string_view handler, const engine::AnimationEventArg&) {
    if (handler == "onEndAnimationEvent") onEndAnimationEvent();
}
