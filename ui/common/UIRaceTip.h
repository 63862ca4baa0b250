#pragma once
// A race tip overlay (resources 1089 to 1091: the rpm, steer and drift tips). Once created it
// runs by itself in game time: hidden for 1 s, fades in over m_fadeInOutTime, stays m_showTime,
// fades out and destroys its object.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"

class UIRaceTip : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> m_canvasGroup;
    float m_showTime = 4.0f;
    float m_fadeInOutTime = 0.5f;

protected:
    void start() override { startRoutine(coFadeInOut()); }

private:
    engine::Routine coFadeInOut();
    void setAlpha(float alpha);
};
