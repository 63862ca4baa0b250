#pragma once
// A screen piece with open and close motions (the animator's integer "motion"), an optional
// full-screen input blocker and a destroy callback; the base of windows and panels. Widgets are
// made by the UI service from templates, never by hand.
//
// The blocker and the back key go together: a widget holds at most one back-key block, taken
// when its blocker rises with the back-key flag and given back when the blocker falls, when the
// widget is hidden, disposed or destroyed.

#include "ui/kit/UIComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Animator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace KorvaneHelper {

// How a widget is put under its parent.
struct SetParentOption {
    bool isFullScreen = true;
    bool resetLocalPosition = true;
    bool resetLocalScale = true;
    bool resetLocalRotation = true;

    static SetParentOption create(bool isFullScreen, bool resetLocalPosition, bool resetLocalScale, bool resetLocalRotation) {
        return {isFullScreen, resetLocalPosition, resetLocalScale, resetLocalRotation};
    }
    static SetParentOption notFullAndNotReset() { return {false, false, false, false}; }
    static SetParentOption notFullAndReset() { return {false, true, true, true}; }
    static SetParentOption fullAndReset() { return {true, true, true, true}; }
};

// Where and how a widget is opened.
struct UIWidgetData {
    virtual ~UIWidgetData() = default;

    std::string name;
    int32_t layer = 0;                          // safe-area layer of the canvas root
    engine::Ref<engine::GameObject> parent;     // none: found from the layer
    std::string resPath;                        // the template
    std::function<void()> destroyCallback;      // run when the widget is disposed
    SetParentOption setParentOption = SetParentOption::fullAndReset();
};

class UIWidget : public UIComponent, public engine::IAnimationEventHandler {
public:
    using UIComponent::Dispose;
    enum class eMotion : int32_t { Idle = 0, Open = 1, Close = 2, FoldOut = 3, FoldIn = 4 };

    // The blocker (a transparent full-screen image, inactive by default); may be absent.
    engine::Ref<engine::GameObject> m_block;

    virtual int32_t openMotion() const { return static_cast<int32_t>(eMotion::Open); }
    virtual int32_t closeMotion() const { return static_cast<int32_t>(eMotion::Close); }

    // Keeps the destroy callback, finds the animator on the widget's object, hides the blocker.
    virtual void initialize(UIWidgetData& data);
    // Shows the widget's object.
    virtual void open();
    virtual void onClose() {}
    // After `delay` seconds of game time, with the blocker up (and one back-key block) meanwhile;
    // at once for 0 or less, and for a hidden widget (it runs no routine).
    void onClose(float delay);
    virtual void refresh() {}
    virtual void onAnimationOpenEndEvent() {}
    virtual void onAnimationActiveContentEvent() {}
    virtual void onAnimationCloseEndEvent() {}
    // Nothing without a blocker; otherwise shows or hides it and, with the flag and a back-key
    // service, takes (at most one) or gives back this widget's back-key block.
    virtual void setActiveBlock(bool isBlock, bool isApplyAndroidBackButton);

    bool isAnimator() const { return m_animator.get() != nullptr; }
    engine::Animator* animator() const { return m_animator.get(); }
    // Sets "motion" unless it already holds the value.
    void setMotion(int32_t motion);
    bool isMotion(int32_t motion) const;
    int32_t getMotion() const;
    // Sets "motion" and plays the state from `normalizedTime`; nothing without an animator, or
    // when not forced and "motion" already holds the value.
    void playMotion(std::string_view stateName, int32_t motion, float normalizedTime, bool isForce);
    void setDestroyCallback(std::function<void()> callback) { m_destroyCallback = std::move(callback); }

    bool isBlockShown() const;
    bool isHoldingBackBlock() const { return m_holdsBackBlock; }

    // The animation events of the motion clips, by handler name.
    void onAnimationEvent(std::string_view handler, const engine::AnimationEventArg& argument) override;

protected:
    // Runs the destroy callback, gives back the back-key block, destroys the object.
    void Dispose(bool disposing) override;
    // Plain destruction (no dispose): the block and the bus entries are given back.
    void onDestroy() override;
    // Gives back the back-key block and leaves the blocker as it is.
    void releaseBackBlock();

    engine::Ref<engine::Animator> m_animator;
    std::function<void()> m_destroyCallback;

private:
    engine::Routine coDelayClose(float delay);

    bool m_holdsBackBlock = false;
};

}  // namespace KorvaneHelper
