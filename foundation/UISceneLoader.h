#pragma once
// The loading screen: a title, a progress bar and the alpha of the whole screen. It comes up
// (fadeOut) before a scene change, shows each step's name and progress, and goes away (fadeIn)
// after the change, destroying itself. The fades run on real time, so a change started while
// the game is paused still goes through.
//
//   UISceneLoader* screen = UISceneLoader::create("UI/Prefab/UIStartSceneLoader");
//   screen->fadeOut([] { ... the screen is fully shown ... });
//
// Its template decides whether it survives the scene change (a DontDestroyObject on its
// root); when it does not, the closing fade is skipped.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <string_view>

namespace KorvaneHelper {

class UISceneLoader : public engine::Component {
public:
    // ---- set by the template ----
    engine::Ref<engine::Text> m_title;
    // Its fill amount shows the progress.
    engine::Ref<engine::Image> m_progressBar;
    engine::Ref<engine::CanvasGroup> m_canvasGroup;
    // Alpha per second of the closing fade (fadeIn) and of the opening one (fadeOut).
    float m_fadeInSpeed = 1.0f;
    float m_fadeOutSpeed = 1.0f;

    // An instance of the loading-screen template at `path`, or none (reported).
    static UISceneLoader* create(std::string_view path);

    // Brings the screen up: progress 0, no title, alpha from 0 to 1 at m_fadeOutSpeed per
    // second of real time; then calls `callback` (required: "Invalid fadeOut parameter,
    // callback is null").
    void fadeOut(std::function<void()> callback);
    // Takes the screen away: alpha from 1 to 0 at m_fadeInSpeed per second of real time, then
    // destroy().
    void fadeIn();
    // Destroys the screen's object.
    virtual void destroy();

    // Each does nothing when its part is missing.
    void setTitle(std::string title);
    void setProgress(float progress);
    void setCanvasAlpha(float alpha);

private:
    engine::Routine coFade(float from, float to, float speed, std::function<void()> onEnd);

    engine::RoutineHandle m_fade;
};

}  // namespace KorvaneHelper
