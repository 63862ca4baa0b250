#pragma once
// The two notices of items just received. The single notice (panel 1043, layer 2) shows one
// item's icon, name, count, grade background and status arrow and closes itself after its show
// time; asked again while it is up, it refreshes in place. The multi notice (window 1044,
// layer 2) adds the received items one after another to a horizontal list: packages first show
// themselves and then, once gone, their contents; currencies fly to the lobby's counter when
// their card has shown, and car cards that turned into tokens show the token card.

#include "ui/common/GameWindowRecords.h"
#include "ui/common/UIGameWindow.h"
#include "ui/common/items/UICarCards.h"

#include "ui/kit/UIScrollView.h"

#include "server/LocalAddItemActor.h"
#include "server/databases/ItemDB.h"

#include "data/ItemEnums.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <memory>

class UIItemSingleNoticePanel : public UIGamePanel, public IItemSingleNotice {
public:
    static constexpr int32_t kGlowBg = 556;

    engine::Ref<engine::Image> m_itemIcon;
    engine::Ref<engine::Image> m_itemBg;
    engine::Ref<engine::Text> m_itemName;
    engine::Ref<engine::Text> m_itemCount;
    engine::Ref<UIItemStatusArrow> m_itemStatusArrow;
    float m_showTime = 2.0f;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    // The open sound and motion again, then the new item; the close timer starts over.
    void resetItem(int32_t itemId, int64_t itemCount) override;
    void setItem(int32_t itemId, int64_t itemCount);
    eItemStatus shownStatus() const { return m_status; }
    bool isClosing() const { return m_coClose.isRunning(); }

private:
    void setBg(const ItemRow& row);
    void setStatus(int32_t itemId, const ItemRow& row);
    void showStatus(eItemStatus status);
    void restartClose();
    engine::Routine coClose();

    engine::RoutineHandle m_coClose;
    eItemStatus m_status = eItemStatus::None;
};

class UIItemMultiNoticeScrollView;

class UIItemMultiNoticeScrollItem : public KorvaneHelper::UIScrollItem, public engine::IAnimationEventHandler {
public:
    enum class eMotion : int32_t { Idle = 1, Show = 2, Disappear = 3 };
    struct Data : KorvaneHelper::UIScrollItemBaseData {
        std::shared_ptr<ItemDB::Items> localItems;
        LocalAddItem::Ptr localAddItem;
    };
    static constexpr float kTokenDelay = 0.5f;

    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::GameObject> m_dataParent;

    eItem itemType() const { return m_itemType; }
    const std::shared_ptr<KorvaneHelper::LocalItem>& localItem() const { return m_localItem; }
    const LocalAddItem::Ptr& localAddItem() const { return m_localAddItem; }
    engine::GameObject* currencyIcon() const { return m_currencyIcon.get(); }
    // The card built under the data parent; none when none could be built.
    engine::GameObject* card() const { return m_card.get(); }

    void initialize(KorvaneHelper::UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) override;
    void setMotion(eMotion motion);
    void setDisappear(std::function<void()> callback);

    // The animation events of the Show and Disappear motions.
    void onShowEndEvent();
    void onDisappearEndEvent();
    void onAnimationEvent(std::string_view handler, const engine::AnimationEventArg& argument) override;

private:
    void buildCard(const Data& data);
    engine::Routine coShowToken();

    eItem m_itemType = eItem::Currency;
    std::shared_ptr<KorvaneHelper::LocalItem> m_localItem;
    LocalAddItem::Ptr m_localAddItem;
    int32_t m_changedTokenCount = 0;
    std::shared_ptr<KorvaneHelper::LocalItem> m_changedTokenItem;
    engine::Ref<engine::GameObject> m_currencyIcon;
    engine::Ref<engine::GameObject> m_card;
    std::function<void()> m_disappearCallback;
};

class UIItemMultiNoticeScrollView : public KorvaneHelper::UIScrollView {
public:
    struct Data : KorvaneHelper::UIScrollViewBaseData {
        int32_t shopId = 0;
        std::shared_ptr<LocalAddItemActor> localAddItemActor;
        std::shared_ptr<ItemDB::Items> localItems;
    };
    // The width one item takes on screen, in pixels.
    static constexpr int32_t kItemWidth = 230;
    static constexpr float kPackageShowSeconds = 1.0f;

    float m_itemShowDelay = 0.5f;

    int32_t maxShowItemCount() const { return m_maxShowItemCount; }
    bool isShowing() const { return m_coShow.isRunning(); }

    void initialize(const BaseData* baseData) override;
    void setContentAlignment(int32_t itemCount);
    void initItems(int32_t shopId, const std::shared_ptr<LocalAddItemActor>& actor, const std::shared_ptr<ItemDB::Items>& localItems);
    UIItemMultiNoticeScrollItem* addItem(const LocalAddItem::Ptr& localAddItem, const std::shared_ptr<ItemDB::Items>& localItems);

private:
    engine::Routine coPlainSequence(std::shared_ptr<LocalAddItemActor> actor, std::shared_ptr<ItemDB::Items> localItems);
    engine::Routine coPackageSequence(std::shared_ptr<LocalAddItemActor> actor, std::shared_ptr<ItemDB::Items> localItems);

    int32_t m_maxShowItemCount = 0;
    engine::RoutineHandle m_coShow;
};

class UIItemMultiNoticeWindow : public UIGameWindow {
public:
    engine::Ref<UIItemMultiNoticeScrollView> m_scrollView;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    // The window's close, then the next queued car that can be assembled.
    void onClose() override;
};
