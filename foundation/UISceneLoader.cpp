/*
 * Creates a loading screen from an object template and fades it by driving its canvas group's
 * alpha from a coroutine. fadeOut takes the alpha from 0 to 1 and then calls back; fadeIn takes it
 * from 1 to 0 and then destroys the screen's object. Both keep their coroutine in m_fade, so
 * starting one replaces the other. The title, bar and canvas group are optional, and updates to an
 * absent one are skipped.
 */
#include "foundation/UISceneLoader.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"

namespace KorvaneHelper {

UISceneLoader* UISceneLoader::create(std::string_view path) {
    Logx::assert_(!path.empty(), "Invalid UISceneLoader.create paramter, path is null or empty");
    if (path.empty()) return nullptr;
    const std::shared_ptr<engine::ObjectTemplate> loaderTemplate = engine::Resources::load<engine::ObjectTemplate>(path);
    engine::GameObject* loaderGameObject = loaderTemplate ? loaderTemplate->instantiate() : nullptr;
    Logx::assert_(loaderGameObject != nullptr, "Failed UISceneLoader create(), loaderGameObject is null");
    if (!loaderGameObject) return nullptr;
    UISceneLoader* loaderInstance = loaderGameObject->getComponent<UISceneLoader>();
    Logx::assert_(loaderInstance != nullptr, "Failed UISceneLoader create(), loaderInstance is null");
    // An instance that is no loading screen would stay on screen with nothing to take it away.
    if (!loaderInstance) engine::destroy(loaderGameObject);
    // Null here when the component was not found, so each failure in create reaches the caller as
    // nullptr.
    return loaderInstance;
}

void UISceneLoader::fadeOut(std::function<void()> callback) {
    Logx::assert_(static_cast<bool>(callback), "Invalid fadeOut parameter, callback is null");
    setProgress(0.0f);
    setTitle(std::string());
    // A fade still running would write the alpha against the new one and later run its own end
    // callback.
    stopRoutine(m_fade);
    m_fade = startRoutine(coFade(0.0f, 1.0f, m_fadeOutSpeed, std::move(callback)));
}

void UISceneLoader::fadeIn() {
    stopRoutine(m_fade);
    // Destruction waits for the end callback, so the object carrying this coroutine lives through
    // the whole fade.
    m_fade = startRoutine(coFade(1.0f, 0.0f, m_fadeInSpeed, [this] { destroy(); }));
}

void UISceneLoader::destroy() { engine::destroy(gameObject()); }

void UISceneLoader::setTitle(std::string title) {
    if (engine::Text* text = m_title.get()) text->setText(std::move(title));
}

void UISceneLoader::setProgress(float progress) {
    if (engine::Image* bar = m_progressBar.get()) bar->setFillAmount(progress);
}

void UISceneLoader::setCanvasAlpha(float alpha) {
    if (engine::CanvasGroup* group = m_canvasGroup.get()) group->setAlpha(alpha);
}

// The callback is taken by value because the coroutine outlives the call that starts it; a
// reference could dangle once it suspends.
engine::Routine UISceneLoader::coFade(float from, float to, float speed, std::function<void()> onEnd) {
    engine::Routine tween = CoroutineHelper::coChangeValue(from, to, CoroutineHelper::createSpeedType(speed, true),
                                                           [this](float alpha, bool) { setCanvasAlpha(alpha); });
    // Waits for the whole tween, so onEnd runs only after the last alpha change.
    co_await std::move(tween);
    if (onEnd) onEnd();
}

}  // namespace KorvaneHelper
