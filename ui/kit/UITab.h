#pragma once
// The kit's tab bar: a UITab keeps a set of UITabItem buttons keyed by id, exactly one of them
// selected once the first choice is made; the selected one wears the selected look and shows
// its content page (UITabContent), the others the unselected look with their pages hidden.
// setTab announces a change to the click listeners with (id, isFirst); selectTab changes the
// selection silently (a scroll view keeping the bar in step uses it).
//
//   tab->initialize(data);
//   tab->m_clickEvent.addListener([](int32_t id, bool isFirst) { ... });
//   tab->setTab(1);

#include "ui/kit/UIButtons.h"
#include "ui/kit/UIComponent.h"
#include "ui/kit/UIEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KorvaneHelper {

class LocalItem;
using LocalItemPtr = std::shared_ptr<LocalItem>;

class UITabItem;

class UITab : public UIComponent {
public:
    using UIComponent::Dispose;

    // The look of an item: background sprite (empty keeps the image's own) and colours.
    struct ItemInfo {
        std::string bg;
        engine::Color bgColor = engine::Color::white();
        engine::Color itemColor = engine::Color::white();
        engine::Color textColor = engine::Color::white();
    };
    using ClickEvent = UIEvent<int32_t, bool>;
    struct BaseData {
        virtual ~BaseData() = default;
    };

    // Where the items are found (none: this object), the two looks, the listeners.
    engine::Ref<engine::GameObject> m_itemParent;
    ItemInfo m_selectInfo;
    ItemInfo m_unselectInfo;
    ClickEvent m_clickEvent;

    int32_t selectTabItemId() const { return m_selectTabItemId; }
    const ItemInfo& selectInfo() const { return m_selectInfo; }
    const ItemInfo& unselectInfo() const { return m_unselectInfo; }
    bool isFirstSetTab() const { return m_isFirstSetTab; }

    // Rebuilds the items from the active ones under the item parent; keeps the selected id.
    virtual void initialize(const BaseData* baseData);
    virtual void resume(const BaseData* baseData);
    virtual void refresh(const BaseData* baseData);
    virtual void refresh(const LocalItemPtr& item);
    virtual void change(const LocalItemPtr& oldItem, const LocalItemPtr& newItem);
    // selectTab, and on a change the listeners with (id, first announcement since initialize).
    virtual void setTab(int32_t tabItemId);
    // Changes the selection without announcing it; true when it changed.
    bool selectTab(int32_t tabItemId);

    bool existTabItem(int32_t tabItemId) const;
    template <class T = UITabItem>
    T* getTabItem(int32_t tabItemId) const {
        return dynamic_cast<T*>(findItem(tabItemId));
    }
    // The (id, item) pairs in the order they were added.
    const std::vector<std::pair<int32_t, engine::Ref<UITabItem>>>& getItemEnumerator() const { return m_items; }
    int32_t itemCount() const { return static_cast<int32_t>(m_items.size()); }

protected:
    void initItems(const BaseData* baseData);
    UITabItem* findItem(int32_t tabItemId) const;

    std::vector<std::pair<int32_t, engine::Ref<UITabItem>>> m_items;
    int32_t m_selectTabItemId = -1;
    bool m_isFirstSetTab = true;
};

class UITabContent : public UIComponent {
public:
    using UIComponent::Dispose;

    int32_t tabId() const { return m_tabId; }
    virtual void initialize(int32_t tabId, const UITab::BaseData* baseData) {
        (void)baseData;
        m_tabId = tabId;
    }
    virtual void select() {}
    virtual void resume(int32_t selectTabItemId, const UITab::BaseData* data) { (void)selectTabItemId, (void)data; }
    virtual void refresh(const UITab::BaseData* data) { (void)data; }
    virtual void refresh(const LocalItemPtr& item) { (void)item; }
    virtual void change(const LocalItemPtr& oldItem, const LocalItemPtr& newItem) { (void)oldItem, (void)newItem; }

protected:
    int32_t m_tabId = 0;
};

class UITabItem : public engine::Component {
public:
    int32_t m_id = 0;
    engine::Ref<engine::Image> m_bg;
    engine::Ref<engine::Text> m_text;
    engine::Ref<UITabContent> m_content;
    engine::Ref<UIInteractableButton> m_button;

    int32_t id() const { return m_id; }
    UITab* tab() const { return m_tab.get(); }
    void setText(std::string text);
    void setTextColor(const engine::Color& color);

    virtual void initialize(UITab* tab, const UITab::BaseData* baseData);
    // Hides the page and puts on the unselected look.
    virtual void unselect();
    // Shows the page, puts on the selected look, then tells the page.
    virtual void select();
    virtual void setInfo(const UITab::ItemInfo& info);
    // The button's click: the tab's setTab with this id.
    virtual void onClick();
    virtual void resume(int32_t selectTabItemId, const UITab::BaseData* baseData);
    virtual void refresh(const UITab::BaseData* baseData);
    virtual void refresh(const LocalItemPtr& item);
    virtual void change(const LocalItemPtr& oldItem, const LocalItemPtr& newItem);
    void setInteractable(bool isInteractable);

    template <class T = UITabContent>
    T* getContent() const {
        UITabContent* c = m_content.get();
        return c ? c->getComponent<T>() : nullptr;
    }

protected:
    engine::Ref<UITab> m_tab;
};

}  // namespace KorvaneHelper
