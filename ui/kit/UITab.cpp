/*
 * Runs a set of tab items as a single-choice selector: items found under a parent object are
 * stored with their ids, and a choice moves the selected look and the visible page from the old
 * item to the new one. A click travels from the item to setTab, which leaves the switch to
 * selectTab and calls the listeners only when the selection changed. Resume, refresh and change
 * calls pass through the bar to its items and on to their pages. Initialisation has to come before
 * a choice, since it builds the list in which ids are looked up and links the items to the bar.
 */
#include "ui/kit/UITab.h"

#include "foundation/Logx.h"

namespace KorvaneHelper {

// ---------------------------------------------------------------- bar

void UITab::initialize(const BaseData* baseData) {
    m_isFirstSetTab = true;
    initItems(baseData);
}

void UITab::initItems(const BaseData* baseData) {
    m_items.clear();
    engine::GameObject* parent = m_itemParent ? m_itemParent.get() : gameObject();
    for (UITabItem* item : parent->getComponentsInChildren<UITabItem>(false)) {
        // The reference is taken before initialize because that virtual call runs page code that
        // may destroy the item; the check after it keeps a dead item from being read.
        const engine::Ref<UITabItem> ref(item);
        item->initialize(this, baseData);
        if (!ref) continue;
        if (existTabItem(item->id())) {
            // Two items of one id: the first one stays, the bar goes on without the second.
            if (Logx::isActive()) Logx::error("Duplicated tab item id {0} ({1})", item->id(), item->gameObject()->name());
            continue;
        }
        m_items.emplace_back(item->id(), ref);
    }
    if (Logx::isActive()) Logx::assert_(!m_items.empty(), "tab item count is zero");
}

UITabItem* UITab::findItem(int32_t tabItemId) const {
    for (const auto& [id, item] : m_items)
        if (id == tabItemId) return item.get();
    return nullptr;
}

bool UITab::existTabItem(int32_t tabItemId) const {
    for (const auto& entry : m_items)
        if (entry.first == tabItemId) return true;
    return false;
}

void UITab::setTab(int32_t tabItemId) {
    if (!selectTab(tabItemId)) return;
    // The flag is copied and cleared before the listeners run, so a listener that calls setTab
    // itself already announces false. After initialize, setTab(1) sends (1, true), setTab(2) sends
    // (2, false), and a second setTab(2) sends nothing.
    const bool isFirst = m_isFirstSetTab;
    m_isFirstSetTab = false;
    m_clickEvent.invoke(tabItemId, isFirst);
}

bool UITab::selectTab(int32_t tabItemId) {
    if (tabItemId == m_selectTabItemId) return false;
    // The lookup comes before any change, so an unknown id leaves the current selection and its
    // page as they were.
    UITabItem* next = findItem(tabItemId);
    if (!next) {
        if (Logx::isActive()) Logx::error("{0} is not found", tabItemId);
        return false;
    }
    // A negative id means nothing was chosen yet, and the items may still have any look from the
    // scene, so all of them are unselected once. Later switches touch just the old and the new
    // item.
    if (m_selectTabItemId < 0) {
        for (const auto& entry : m_items)
            if (UITabItem* item = entry.second.get()) item->unselect();
    } else if (UITabItem* old = findItem(m_selectTabItemId)) {
        old->unselect();
    }
    // Stored before select, so page code that asks the bar during the switch reads the new id.
    m_selectTabItemId = tabItemId;
    next->select();
    return true;
}

void UITab::resume(const BaseData* baseData) {
    for (const auto& entry : m_items)
        if (UITabItem* item = entry.second.get()) item->resume(m_selectTabItemId, baseData);
}

void UITab::refresh(const BaseData* baseData) {
    for (const auto& entry : m_items)
        if (UITabItem* item = entry.second.get()) item->refresh(baseData);
}

void UITab::refresh(const LocalItemPtr& localItem) {
    for (const auto& entry : m_items)
        if (UITabItem* item = entry.second.get()) item->refresh(localItem);
}

void UITab::change(const LocalItemPtr& oldItem, const LocalItemPtr& newItem) {
    for (const auto& entry : m_items)
        if (UITabItem* item = entry.second.get()) item->change(oldItem, newItem);
}

// ---------------------------------------------------------------- item

void UITabItem::setText(std::string text) {
    if (engine::Text* t = m_text.get()) t->setText(std::move(text));
}

void UITabItem::setTextColor(const engine::Color& color) {
    if (engine::Text* t = m_text.get()) t->setColor(color);
}

void UITabItem::initialize(UITab* tab, const UITab::BaseData* baseData) {
    if (Logx::isActive()) Logx::assert_(tab != nullptr, "tab is null");
    m_tab = tab;
    if (UITabContent* content = m_content.get()) content->initialize(m_id, baseData);
}

void UITabItem::select() {
    UITabContent* content = m_content.get();
    // The page is activated before its select runs, so that code works on an active object that
    // already has the selected look around it.
    if (content) content->gameObject()->setActive(true);
    if (UITab* t = m_tab.get()) setInfo(t->selectInfo());
    if (content) content->select();
}

void UITabItem::unselect() {
    if (UITabContent* content = m_content.get()) content->gameObject()->setActive(false);
    if (UITab* t = m_tab.get()) setInfo(t->unselectInfo());
}

void UITabItem::setInfo(const UITab::ItemInfo& info) {
    if (engine::Image* bg = m_bg.get()) {
        if (!info.bg.empty()) bg->setSprite(info.bg);
        bg->setColor(info.bgColor);
    }
    setTextColor(info.textColor);
}

void UITabItem::onClick() {
    UITab* t = m_tab.get();
    if (Logx::isActive()) Logx::assert_(t != nullptr, "m_tab is null");
    // Going through the bar rather than calling select directly is what unselects the old item and
    // informs the listeners.
    if (t) t->setTab(m_id);
}

void UITabItem::resume(int32_t selectTabItemId, const UITab::BaseData* baseData) {
    if (UITabContent* content = m_content.get()) content->resume(selectTabItemId, baseData);
}

void UITabItem::refresh(const UITab::BaseData* baseData) {
    if (UITabContent* content = m_content.get()) content->refresh(baseData);
}

void UITabItem::refresh(const LocalItemPtr& item) {
    if (UITabContent* content = m_content.get()) content->refresh(item);
}

void UITabItem::change(const LocalItemPtr& oldItem, const LocalItemPtr& newItem) {
    if (UITabContent* content = m_content.get()) content->change(oldItem, newItem);
}

void UITabItem::setInteractable(bool isInteractable) {
    if (UIInteractableButton* b = m_button.get()) b->setInteractable(isInteractable);
}

}  // namespace KorvaneHelper
