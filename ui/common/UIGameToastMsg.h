#pragma once
// The game's toast (resource 1050): a short localised text on a strip near the top of the
// screen. It stays m_showTime seconds of game time, then sets its animator's bool "Close"; the
// closing motion ends with onEndAnimationEvent, which destroys it. Toasts are neither queued
// nor merged: each one is made afresh at the same place.
//
//   UIGameToastMsg::create("common_all_clear_chapter");

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>

class UIGameToastMsg : public engine::Component, public engine::IAnimationEventHandler {
public:
    engine::Ref<engine::Text> m_msg;
    float m_showTime = 2.0f;
    engine::Ref<engine::Animator> m_animator;
    float m_offsetY = -95.0f;

    // Under the last safe-area layer of the main canvas, its upper edge m_offsetY below its
    // anchor, with the OpenToast sound. None (logged) when the template is missing.
    static UIGameToastMsg* create(const std::string& stringCode);
    // The localised text of the key; starts the wait for the close.
    void setMsg(const std::string& stringCode);
    float offsetY() const { return m_offsetY; }
    void onEndAnimationEvent();

    void onAnimationEvent(std::string_view handler, const engine::AnimationEventArg& argument) override;

private:
    engine::Routine coWaitingClose();
};
