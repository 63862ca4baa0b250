#pragma once
// The player's level-up window (1040, layer 2, the current window kept): the new level and its
// bar from the server, the level's reward item, and a strip of the car cards the level and the
// next one unlock. The strip stays invisible until the open animation's scroll event: then it
// shows at once when it holds 3 cards or fewer, or slides in from beyond its right end until a
// touch or its end, and the level-up sound plays.
//
//   GameUIHelper::getInstance()->openLevelUpWindow(5, [] { ... });

#include "ui/common/GameWindowRecords.h"
#include "ui/common/UIGameWindow.h"

#include "ui/kit/UIGauge.h"
#include "ui/kit/UIScrollView.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string_view>

class ItemRow;

class UILevelUpReward : public engine::Component {
public:
    engine::Ref<engine::Text> m_name;
    engine::Ref<engine::Image> m_icon;
    engine::Ref<engine::Text> m_count;

    int32_t itemId() const { return m_itemId; }
    // A level without a reward row (level 1 has reward 0), or a reward without its item row,
    // hides the reward.
    void initialize(int32_t userLevel);

    int32_t m_itemId = 0;
};

class UILevelUpScrollView : public KorvaneHelper::UIScrollView {
public:
    struct ScrollAnimation {
        float smoothTime = 0.8f;
        float startNormalizedPosition = 2.0f;
    };
    struct Data : KorvaneHelper::UIScrollViewBaseData {
        int32_t userLevel = 0;
    };
    static constexpr float kEndPosition = 0.003f;

    engine::Ref<engine::CanvasGroup> m_contentCanvasGroup;
    ScrollAnimation m_scrollAnimation;

    void initialize(const BaseData* baseData) override;
    void addItems(int32_t level, int32_t userLevel);
    // The animation event on the view: the scroll-in.
    void startAnimationEvent() { startScrollAnimation(); }
    void startScrollAnimation();
    bool isScrollingIn() const { return m_coScroll.isRunning(); }

private:
    engine::Routine coScrollAnimation();

    engine::RoutineHandle m_coScroll;
};

class UILevelUpScrollItem : public KorvaneHelper::UIScrollItem {
public:
    struct Data : KorvaneHelper::UIScrollItemBaseData {
        int32_t userLevel = 0;
        const ItemRow* itemRow = nullptr;
    };

    void initialize(KorvaneHelper::UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) override;
};

class UILevelUpWindow : public UIGameWindow {
public:
    engine::Ref<KorvaneHelper::UILevelExp> m_levelExp;
    engine::Ref<UILevelUpScrollView> m_scrollView;
    engine::Ref<UILevelUpReward> m_reward;

    int32_t userLevel() const { return m_userLevel; }

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    // The window's own handling, then the card-pack toast when the reward is a card pack.
    void onAnimationOpenEndEvent() override;
    // The open animation's event: the strip scrolls in.
    void onScrollAnimationEvent();
    void onAnimationEvent(std::string_view handler, const engine::AnimationEventArg& argument) override;

private:
    int32_t m_userLevel = 0;
};
