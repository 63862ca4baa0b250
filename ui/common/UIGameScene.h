#pragma once
// The base of every scene UI root of the game, and the roots of the logo, start and restart
// scenes. When a game root wakes, after the foundation's wake has bound the UI service to the
// scene's canvases, a running tutorial overlay is set up again for the new scene (its blocker
// hidden, its canvas camera bound).
//
// The tutorial overlay belongs to the race UI, above this layer; it registers itself here:
//
//   class UITutorialHelper : public UIComponent, public ITutorialHelper { ... };
//   ITutorialHelper::regist(this);     // when it wakes
//   if (ITutorialHelper::isInactive()) { ... }   // no tutorial running

#include "foundation/UIScene.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ITutorialHelper {
public:
    virtual ~ITutorialHelper() = default;

    // Hides its input blocker and binds its canvas camera.
    virtual void initialize() = 0;

    // Registers the live tutorial helper: a component that implements this interface (a later
    // registration replaces the earlier one; nullptr clears it).
    static void regist(engine::Component* helper);
    // The registered helper while its component lives; nullptr otherwise.
    static ITutorialHelper* current();
    // True when no tutorial helper exists or its object is inactive.
    static bool isInactive();

private:
    static inline engine::Ref<engine::Component> s_current;
};

class UIGameScene : public KorvaneHelper::UIScene {
protected:
    void awake() override;
};

class UILogoScene : public UIGameScene {};

class UIStartScene : public UIGameScene {
protected:
    void initialize() override { UIGameScene::initialize(); }
};

class UIRestartScene : public UIGameScene {
protected:
    void initialize() override { UIGameScene::initialize(); }
};
