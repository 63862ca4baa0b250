/*
 * Tracks the live tutorial overlay and sets it up again whenever a game scene root wakes.
 */
#include "ui/common/UIGameScene.h"

#include "engine/core/GameObject.h"

void ITutorialHelper::regist(engine::Component* helper) {
    // A component that does not implement the interface clears the registration, just as null
    // does.
    s_current = helper && dynamic_cast<ITutorialHelper*>(helper) ? helper : nullptr;
}

ITutorialHelper* ITutorialHelper::current() { return dynamic_cast<ITutorialHelper*>(s_current.get()); }

bool ITutorialHelper::isInactive() {
    engine::Component* helper = s_current.get();
    return !helper || !dynamic_cast<ITutorialHelper*>(helper) || !helper->gameObject()->activeSelf();
}

void UIGameScene::awake() {
    UIScene::awake();
    if (ITutorialHelper::isInactive()) return;
    if (ITutorialHelper* tutorial = ITutorialHelper::current()) tutorial->initialize();
}
