#pragma once
// The kit's list and grid: a UIScrollView on the object of a scroll area owns the UIScrollItem
// components it makes from its item templates and places under its content object (the
// content's layout group places them; there is no recycling: one object per entry). It
// scrolls to an item or a content coordinate smoothly or at once, stops a smooth scroll when
// the primary pointer goes down, and can keep a tab bar lit for the section in view.
//
//   void UIShopView::initialize(const BaseData* data) {
//       Dispose();                                          // the list empties, the view stays usable
//       for (auto& goods : list) addItem<UIShopItem>(UIShopItem::Data{...});
//   }
//   view->snapToHorizontal(2, false, [] { ... });          // item 2, smoothly, at the frame's end

#include "ui/kit/UIComponent.h"
#include "ui/kit/UITab.h"
#include "ui/kit/UIWidget.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/scene/Templates.h"
#include "engine/ui/ScrollArea.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KorvaneHelper {

class UIScrollView;

// The open data of a view; each concrete view derives its own.
struct UIScrollViewBaseData {
    virtual ~UIScrollViewBaseData() = default;
};

// The data of an item: its template and, optionally, another parent than the content.
struct UIScrollItemBaseData {
    virtual ~UIScrollItemBaseData() = default;
    int32_t itemPrefabIndex = 0;
    engine::Ref<engine::GameObject> parent;
};

class UIScrollItem : public UIComponent {
public:
    using UIComponent::Dispose;
    using BaseData = UIScrollItemBaseData;

    UIScrollView* scrollView() const { return m_scrollView.get(); }
    int32_t prefabIndex() const { return m_prefabIndex; }
    int32_t itemIndex() const { return m_itemIndex; }

    virtual void initialize(UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex);
    virtual void onClick() {}
    virtual void refresh() {}
    virtual void refresh(const UIScrollViewBaseData* baseData) { (void)baseData; }

protected:
    // Destroys the item's own object.
    void Dispose(bool disposing) override;

    engine::Ref<UIScrollView> m_scrollView;
    int32_t m_prefabIndex = 0;
    int32_t m_itemIndex = 0;
};

class UIScrollView : public UIComponent {
public:
    using BaseData = UIScrollViewBaseData;

    // Set by the template.
    engine::Ref<engine::GameObject> m_content;
    std::vector<std::string> m_itemPrefabs;  // item templates by resource path
    engine::Ref<UITab> m_tab;
    float m_syncScrollValueAndTabItemDelay = 0.0f;
    std::vector<float> m_tabScrollNormalized;

    int32_t itemCount() const { return static_cast<int32_t>(m_items.size()); }
    int32_t itemPrefabCount() const { return static_cast<int32_t>(m_itemPrefabs.size()); }
    bool isEmpty() const { return m_items.empty(); }
    engine::GameObject* content() const { return m_content.get(); }
    engine::ScrollArea* scrollRect() const { return m_scrollRect.get(); }
    engine::Vector3 contentLocalPosition() const;
    void setContentLocalPosition(const engine::Vector3& position);

    virtual void initialize(const BaseData* baseData) { (void)baseData; }
    // Each item's refresh, in list order.
    virtual void refresh();
    virtual void refresh(const BaseData* baseData);

    // Disposes every item, in list order, and empties the list; the view stays usable and
    // may be emptied again (unlike the one-time Dispose of other components).
    void Dispose() { Dispose(true); }

    // ---- items ----
    template <class T>
    T* addItem(const UIScrollItem::BaseData& data) {
        const int32_t index = data.itemPrefabIndex;
        if (index < 0 || index >= itemPrefabCount()) {
            if (Logx::isActive()) Logx::error("ItemPrefabIndex {0}", index);
            return nullptr;
        }
        T* item = instantiateItem<T>(index);
        if (!item) return nullptr;
        addItem(item, &data);
        return item;
    }
    // Under the data's parent (else the content), reset; initialised with the count before it.
    void addItem(UIScrollItem* item, const UIScrollItem::BaseData* data);
    // Under the content, transform kept, index = count before it; at the front of the list.
    void addFirstItem(UIScrollItem* item, const UIScrollItem::BaseData* data);
    // The same, appended.
    void addLastItem(UIScrollItem* item, const UIScrollItem::BaseData* data);
    // A new copy of a template as its T; none for an index outside the list or another type.
    template <class T>
    T* instantiateItem(int32_t itemPrefabIndex) {
        if (itemPrefabIndex < 0 || itemPrefabIndex >= itemPrefabCount()) return nullptr;
        return engine::instantiate<T>(m_itemPrefabs[static_cast<size_t>(itemPrefabIndex)]);
    }
    // Disposes items from the end, or appends uninitialised copies of the template, until
    // there are `size` items.
    template <class T>
    void resizeItem(int32_t size, int32_t itemPrefabIndex) {
        while (itemCount() > size && !m_items.empty()) {
            UIScrollItem* last = m_items.back().get();
            m_items.pop_back();
            if (last) last->Dispose();
        }
        while (itemCount() < size) {
            T* item = instantiateItem<T>(itemPrefabIndex);
            if (!item) return;
            placeUnder(item, m_content.get(), SetParentOption::notFullAndReset());
            m_items.emplace_back(item);
        }
    }
    // Disposes the items, then lists the active items under the content (the scene's own).
    void reset();
    bool disposeItem(UIScrollItem* item);
    // Out of the list, not disposed; none for an index outside it.
    UIScrollItem* popItem(int32_t itemIndex);
    void removeItem(UIScrollItem* item);

    // ---- lookup ----
    UIScrollItem* getItem(int32_t itemIndex) const;
    template <class T>
    T* getItem(int32_t itemIndex) const {
        if (itemIndex < 0) {
            if (Logx::isActive()) Logx::error("Invalid item index {0}", itemIndex);
            return nullptr;
        }
        if (itemIndex >= itemCount()) return nullptr;
        return dynamic_cast<T*>(m_items[static_cast<size_t>(itemIndex)].get());
    }
    template <class T>
    T* getLastItem() const {
        return m_items.empty() ? nullptr : dynamic_cast<T*>(m_items.back().get());
    }
    template <class T, class Pred>
    T* findItem(Pred&& condition) const {
        for (const auto& ref : m_items) {
            T* t = dynamic_cast<T*>(ref.get());
            if (condition(t)) return t;
        }
        return nullptr;
    }
    template <class T>
    T* find(const std::function<bool(T*)>& callback) const {
        return findItem<T>(callback);
    }
    int32_t getItemIndex(const UIScrollItem* item) const;
    const std::vector<engine::Ref<UIScrollItem>>& getItemEnumerator() const { return m_items; }
    std::vector<UIScrollItem*> copyItems() const;
    void clickItem(int32_t itemIndex);

    // ---- geometry ----
    engine::Vector2 getItemSizeDelta(int32_t itemPrefabIndex);
    engine::Rect getViewPortRect() const;
    // How far the content can scroll, per axis.
    engine::Vector2 getScrolledContentSizeDelta() const;
    int32_t getGridLayoutItemWidthCount() const;

    // ---- scrolling ----
    void snapToHorizontal(float x, bool isImmediately, std::function<void()> doneCallback);
    void snapToHorizontal(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback);
    void snapToVertical(float y, bool isImmediately, std::function<void()> doneCallback);
    void snapToVertical(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback);
    void setHorizontalNomalize(float x, bool isImmediately, std::function<void()> doneCallback);
    void setHorizontalNomalize(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback);
    void setVerticalNomalize(float y, bool isImmediately, std::function<void()> doneCallback);
    void setVerticalNomalize(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback);
    void setHorizontalNomalize_n(float n, bool isImmediately, std::function<void()> doneCallback);
    void setVerticalNomalize_n(float n, bool isImmediately, std::function<void()> doneCallback);
    // Normalised positions (0 with an error when there is no item or nothing to scroll).
    float calcItemHorizontalNormalize(float x) const;
    float calcItemHorizontalNormalize(int32_t itemIndex) const;
    float calcItemVerticalNormalize(float y) const;
    float calcItemVerticalNormalize(int32_t itemIndex) const;
    // Stops both smooth scrolls and every routine of the view.
    virtual void stopSnap();
    bool isSnapping() const;

    // ---- the tab bar kept in step ----
    void addTabScrollNormalized(float normalized) { m_tabScrollNormalized.push_back(normalized); }
    void startSyncScrollValueAndTabItem();
    void stopSyncScrollValueAndTabItem();
    bool isSyncingTab() const { return m_coSyncScrollValueAndTabItem.isRunning(); }
    // Bound to the scroll area's value change: starts the tab routine when none runs.
    void onValueChanged(const engine::Vector2& value);

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;
    void Dispose(bool disposing) override;

    static void placeUnder(UIScrollItem* item, engine::GameObject* parent, const SetParentOption& option);
    bool validIndex(int32_t itemIndex) const;
    // The normalised position of a coordinate along one axis (0 x, 1 y), before the vertical flip.
    float normalizedAlong(int axis, float coordinate) const;
    void setNormalizedSmoothly(int axis, float n, bool isImmediately, std::function<void()> doneCallback);
    // A position measured from the items: no move without items or extent.
    void scrollToMeasured(int axis, float n, bool isImmediately, std::function<void()> doneCallback);
    engine::Routine coNormalize(int axis, float n, std::function<void()> doneCallback);
    engine::Routine coSnapAtEndOfFrame(int axis, float coordinate, std::optional<int32_t> itemIndex, bool isImmediately,
                                       std::function<void()> doneCallback);
    engine::Routine coSyncScrollValueAndTabItem();
    // The tab id for a horizontal position and a visible window; 0 when no section matches.
    int32_t tabForPosition(float position, float screen) const;

    engine::Ref<engine::ScrollArea> m_scrollRect;
    std::vector<engine::Ref<UIScrollItem>> m_items;
    engine::RoutineHandle m_coHorizontalNormalize;
    engine::RoutineHandle m_coVerticalNormalize;
    engine::RoutineHandle m_coSyncScrollValueAndTabItem;
    std::vector<std::optional<engine::Vector2>> m_prefabSizes;

    friend class UIScrollViewTests;
};

}  // namespace KorvaneHelper
