#pragma once
// The kit's pooled toast: taken from a pool by its template's path, parented without stretching
// (position, scale and rotation reset), it fades its canvas group in at m_animationSpeed per
// second, holds m_middleDelay seconds, fades out and goes back to its pool.
//
//   UIToastMsg::show("UI/Toast", UIHelper::instance()->getMainLastSafeArea(), "saved");

#include "foundation/PoolObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>

namespace KorvaneHelper {

class UIToastMsg : public PoolObject {
public:
    engine::Ref<engine::CanvasGroup> m_canvasGroup;
    engine::Ref<engine::Text> m_text;
    float m_animationSpeed = 1.0f;
    float m_middleDelay = 1.0f;

    // None (logged) when the pool service or the pool is missing.
    static UIToastMsg* show(std::string_view resPath, engine::GameObject* parent, const std::string& text);
    void play(const std::string& text);
    bool isPlaying() const { return m_coShow.isRunning(); }

    void pushRestore() override;

private:
    engine::Routine coShow();

    engine::RoutineHandle m_coShow;
};

}  // namespace KorvaneHelper
