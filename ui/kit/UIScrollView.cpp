/*
 * Keeps an ordered list of items for a scroll area and moves the area to an item or a coordinate.
 * Adding an item reparents and initializes it, disposing destroys it, and popping only lets it go.
 * A scroll request becomes a 0..1 position measured from the first item, which is then set at once
 * or eased by a routine, one per axis; a press of the primary pointer stops the easing. The snapTo
 * methods measure at the end of the frame, the setters right away. A further routine keeps the tab
 * bar in step with the horizontal position.
 */
#include "ui/kit/UIScrollView.h"

#include "ui/kit/UIHelper.h"

#include "foundation/TimeHelper.h"

#include "engine/core/MathUtil.h"
#include "engine/input/Input.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

namespace {

// In normalised units: a snap ends once it is this close to its target.
constexpr float kSnapDone = 0.001f;
constexpr float kSnapSmoothTime = 0.3f;
// Extents up to this size count as nothing to scroll, which also keeps them out of the division in
// normalizedAlong.
constexpr float kNoExtent = 1e-6f;

// Under an object that is being destroyed (itself or an ancestor).
bool isBeingDestroyed(const engine::GameObject* go) {
    for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject()->isDestroyPending()) return true;
    return false;
}

bool isUnder(const engine::GameObject* go, const engine::GameObject* ancestor) {
    // The walk starts at the object itself, so an object counts as being under itself; a null
    // object is under nothing.
    for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == ancestor) return true;
    return false;
}

// The primary pointer (the first touch, or the left mouse button) went down in this frame.
bool primaryPointerPressed() {
    if (engine::Input::touchCount() > 0 && engine::Input::getTouch(0).phase == engine::TouchPhase::Began) return true;
    return engine::Input::getMouseButtonDown(0);
}

}  // namespace

// ---------------------------------------------------------------- item

void UIScrollItem::initialize(UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) {
    m_scrollView = scrollView;
    m_itemIndex = itemIndex;
    // Without data the item keeps the prefab index it had.
    if (baseData) m_prefabIndex = baseData->itemPrefabIndex;
}

void UIScrollItem::Dispose(bool disposing) {
    UIComponent::Dispose(disposing);
    // Disposing an item takes its whole game object with it, not just this component.
    if (disposing) engine::destroy(gameObject());
}

// ---------------------------------------------------------------- view: life

void UIScrollView::awake() { m_scrollRect = getComponent<engine::ScrollArea>(); }

void UIScrollView::update() {
    // The user's press takes over from a running snap, which would otherwise pull the content back
    // each frame.
    if (isSnapping() && primaryPointerPressed()) stopSnap();
}

void UIScrollView::onDestroy() {
    // Destroyed without a dispose: the items hung under another parent go too, as a dispose
    // would take them; those under this object go with it.
    for (const auto& ref : m_items) {
        UIScrollItem* item = ref.get();
        if (item && !isUnder(item->gameObject(), gameObject())) engine::destroy(item->gameObject());
    }
    m_items.clear();
    UIComponent::onDestroy();
}

void UIScrollView::Dispose(bool disposing) {
    UIComponent::Dispose(disposing);
    if (!disposing) return;
    std::vector<engine::Ref<UIScrollItem>> items;
    // The list is emptied before any item is disposed, so an item that calls back into the view
    // finds no entries and cannot disturb the loop.
    items.swap(m_items);
    for (const auto& ref : items)
        if (UIScrollItem* item = ref.get()) item->Dispose();
}

engine::Vector3 UIScrollView::contentLocalPosition() const {
    const engine::GameObject* c = m_content.get();
    return c ? c->transform()->localPosition() : engine::Vector3(0.0f);
}

void UIScrollView::setContentLocalPosition(const engine::Vector3& position) {
    if (engine::GameObject* c = m_content.get()) c->transform()->setLocalPosition(position);
}

void UIScrollView::refresh() {
    // Works on a copy, because an item's refresh may add or remove items; those added meanwhile
    // are not visited.
    for (const auto& item : copyItems()) item->refresh();
}

void UIScrollView::refresh(const BaseData* baseData) {
    for (const auto& item : copyItems()) item->refresh(baseData);
}

// ---------------------------------------------------------------- items

void UIScrollView::placeUnder(UIScrollItem* item, engine::GameObject* parent, const SetParentOption& option) {
    UIHelper::setParent(parent, item->gameObject(), option);
}

void UIScrollView::addItem(UIScrollItem* item, const UIScrollItem::BaseData* data) {
    if (!item) return;
    // A parent named in the data wins over the content object. Such items lie outside this
    // object's hierarchy if that parent does, which is why onDestroy looks for them.
    engine::GameObject* parent = data && data->parent ? data->parent.get() : m_content.get();
    placeUnder(item, parent, SetParentOption::notFullAndReset());
    // The count is read before the item is appended, so it equals the item's place in the list:
    // with three items present, the new one gets 3.
    item->initialize(this, data, itemCount());
    m_items.emplace_back(item);
}

void UIScrollView::addFirstItem(UIScrollItem* item, const UIScrollItem::BaseData* data) {
    if (!item) return;
    // Unlike addItem, this does not use a parent given in the data; the item goes under the
    // content.
    placeUnder(item, m_content.get(), SetParentOption::notFullAndNotReset());
    item->initialize(this, data, itemCount());
    m_items.insert(m_items.begin(), engine::Ref<UIScrollItem>(item));
}

void UIScrollView::addLastItem(UIScrollItem* item, const UIScrollItem::BaseData* data) {
    if (!item) return;
    placeUnder(item, m_content.get(), SetParentOption::notFullAndNotReset());
    item->initialize(this, data, itemCount());
    m_items.emplace_back(item);
}

void UIScrollView::reset() {
    // The present items are disposed, then the list is rebuilt from the item components found
    // under the content. Those found are only recorded, without a call to initialize.
    Dispose(true);
    engine::GameObject* c = m_content.get();
    if (!c) return;
    for (UIScrollItem* item : c->getComponentsInChildren<UIScrollItem>(false)) {
        // The items just disposed are still there until the frame ends.
        if (!isBeingDestroyed(item->gameObject())) m_items.emplace_back(item);
    }
}

bool UIScrollView::disposeItem(UIScrollItem* item) {
    // Checked here first, so that a null item returns false without raising the assertion in
    // getItemIndex.
    if (!item) return false;
    const int32_t index = getItemIndex(item);
    if (index < 0) return false;
    // The entry goes before the item is disposed, so the list never holds an item in the middle of
    // its disposal. An item that is not in this view is left alone and gives false.
    m_items.erase(m_items.begin() + index);
    item->Dispose();
    return true;
}

// Takes the item out of the list without destroying or reparenting it; what happens to it next is
// up to the caller. The result is also null when the entry's object has already gone, and the dead
// entry is removed all the same.
UIScrollItem* UIScrollView::popItem(int32_t itemIndex) {
    if (!validIndex(itemIndex)) return nullptr;
    UIScrollItem* item = m_items[static_cast<size_t>(itemIndex)].get();
    m_items.erase(m_items.begin() + itemIndex);
    return item;
}

// Only forgets the item, as popItem does; disposeItem is the one that also destroys it.
void UIScrollView::removeItem(UIScrollItem* item) {
    const int32_t index = item ? getItemIndex(item) : -1;
    if (index >= 0) m_items.erase(m_items.begin() + index);
}

// ---------------------------------------------------------------- lookup

bool UIScrollView::validIndex(int32_t itemIndex) const {
    // With three items the valid indices are 0 to 2; -1 and 3 are reported and refused.
    if (itemIndex < 0 || itemIndex >= itemCount()) {
        if (Logx::isActive()) Logx::error("Invalid item index {0}", itemIndex);
        return false;
    }
    return true;
}

UIScrollItem* UIScrollView::getItem(int32_t itemIndex) const {
    return validIndex(itemIndex) ? m_items[static_cast<size_t>(itemIndex)].get() : nullptr;
}

int32_t UIScrollView::getItemIndex(const UIScrollItem* item) const {
    if (Logx::isActive()) Logx::assert_(item != nullptr, "item is null");
    // An entry whose object is gone yields null, so the extra test of `item` keeps a null argument
    // from matching such an entry.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item && item) return static_cast<int32_t>(i);
    return -1;
}

std::vector<UIScrollItem*> UIScrollView::copyItems() const {
    std::vector<UIScrollItem*> out;
    out.reserve(m_items.size());
    // Entries whose objects are gone are left out, so a position in the copy can differ from the
    // index in m_items.
    for (const auto& ref : m_items)
        if (UIScrollItem* item = ref.get()) out.push_back(item);
    return out;
}

void UIScrollView::clickItem(int32_t itemIndex) {
    if (UIScrollItem* item = getItem(itemIndex)) item->onClick();
}

// ---------------------------------------------------------------- geometry

engine::Vector2 UIScrollView::getItemSizeDelta(int32_t itemPrefabIndex) {
    // A negative index is reported as an error, while one past the last prefab quietly gives a
    // zero size.
    if (itemPrefabIndex < 0) {
        if (Logx::isActive()) Logx::error("Invalid item prefab index {0}", itemPrefabIndex);
        return engine::Vector2(0.0f);
    }
    if (itemPrefabIndex >= itemPrefabCount()) return engine::Vector2(0.0f);
    // One cache slot for each prefab; slots added by the resize start empty and are measured on
    // first use.
    m_prefabSizes.resize(m_itemPrefabs.size());
    std::optional<engine::Vector2>& size = m_prefabSizes[static_cast<size_t>(itemPrefabIndex)];
    if (!size) {
        // A template is a builder: one copy, measured and let go, tells its size.
        engine::GameObject* probe = engine::instantiate(m_itemPrefabs[static_cast<size_t>(itemPrefabIndex)]);
        const engine::RectTransform* rt = probe ? probe->getComponent<engine::RectTransform>() : nullptr;
        // A prefab without a RectTransform is stored as zero, so it too is instantiated only once.
        // A stored size is not measured again if the prefab changes later.
        size = rt ? rt->sizeDelta() : engine::Vector2(0.0f);
        if (probe) {
            // Destruction waits for the end of the frame, so the copy is hidden until then.
            probe->setActive(false);
            engine::destroy(probe);
        }
    }
    return *size;
}

engine::Rect UIScrollView::getViewPortRect() const {
    const engine::ScrollArea* area = m_scrollRect.get();
    const engine::RectTransform* v = area ? area->viewport() : nullptr;
    return v ? v->rect() : engine::Rect{0.0f, 0.0f, 0.0f, 0.0f};
}

engine::Vector2 UIScrollView::getScrolledContentSizeDelta() const {
    const engine::GameObject* c = m_content.get();
    const engine::RectTransform* rt = c ? c->getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return engine::Vector2(0.0f);
    const engine::Rect view = getViewPortRect();
    const engine::Vector2 s = rt->sizeDelta(), lo = rt->anchorMin(), hi = rt->anchorMax();
    // How far the content can travel: its size less the viewport's, with the anchors taken into
    // account because sizeDelta is relative to them. In a viewport 400 wide, a content anchored at
    // 0 with a sizeDelta of 1000 gives 1000 - 0 - 400 = 600; one stretched from 0 to 1 with a
    // sizeDelta of 600 gives 600 - 0 - 0 = 600. The result is negative when the content is smaller
    // than the view.
    return {s.x - view.width * lo.x - view.width * (1.0f - hi.x), s.y - view.height * lo.y - view.height * (1.0f - hi.y)};
}

int32_t UIScrollView::getGridLayoutItemWidthCount() const {
    const engine::GameObject* c = m_content.get();
    const engine::GridLayoutGroup* grid = c ? c->getComponent<engine::GridLayoutGroup>() : nullptr;
    const engine::RectTransform* rt = c ? c->getComponent<engine::RectTransform>() : nullptr;
    if (!grid || !rt) return 0;
    const float cell = grid->cellSize.x + grid->gridSpacing.x;
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones.
    if (!(cell > 0.0f)) return 0;
    const float columns = rt->rect().width / cell;
    // Whole columns only: a width of 430 with cells of 100 and a spacing of 10 gives 430 / 110 =
    // 3.9, so 3. The upper bound keeps the cast inside int32_t.
    return std::isfinite(columns) && columns > 0.0f ? static_cast<int32_t>(std::min(columns, 2.0e9f)) : 0;
}

// ---------------------------------------------------------------- normalised positions

float UIScrollView::normalizedAlong(int axis, float coordinate) const {
    // Positions are distances from the first item, so the list must start with a live one.
    if (m_items.empty() || !m_items.front()) {
        if (Logx::isActive()) Logx::error("UIScrollView {0}: no item to measure from, position 0", gameObject()->name());
        return 0.0f;
    }
    const float extent = getScrolledContentSizeDelta()[axis];
    if (std::fabs(extent) <= kNoExtent) {
        if (Logx::isActive()) Logx::error("UIScrollView {0}: nothing to scroll, position 0", gameObject()->name());
        return 0.0f;
    }
    const float origin = m_items.front()->transform()->localPosition()[axis];
    // The absolute distance serves both directions, such as a column whose y falls as it goes
    // down. With the first item at 50, a coordinate of 350 and an extent of 600, the result is 300
    // / 600 = 0.5. A negative extent is clamped to 0 below.
    const float n = std::fabs(coordinate - origin) / extent;
    return std::isnan(n) ? 0.0f : std::clamp(n, 0.0f, 1.0f);
}

float UIScrollView::calcItemHorizontalNormalize(float x) const { return normalizedAlong(0, x); }

float UIScrollView::calcItemHorizontalNormalize(int32_t itemIndex) const {
    const UIScrollItem* item = getItem(itemIndex);
    return item ? normalizedAlong(0, item->transform()->localPosition().x) : 0.0f;
}

float UIScrollView::calcItemVerticalNormalize(float y) const {
    // Nothing can be measured here, so the plain 0 is returned, and its error logged, rather than
    // being flipped to 1 below.
    if (m_items.empty() || std::fabs(getScrolledContentSizeDelta().y) <= kNoExtent) return normalizedAlong(1, y);
    // The vertical position runs the other way: the first item gives 1, and a quarter of the
    // extent further on gives 1 - 0.25 = 0.75.
    return std::clamp(1.0f - normalizedAlong(1, y), 0.0f, 1.0f);
}

float UIScrollView::calcItemVerticalNormalize(int32_t itemIndex) const {
    const UIScrollItem* item = getItem(itemIndex);
    return item ? calcItemVerticalNormalize(item->transform()->localPosition().y) : 0.0f;
}

// ---------------------------------------------------------------- scrolling

bool UIScrollView::isSnapping() const { return m_coHorizontalNormalize.isRunning() || m_coVerticalNormalize.isRunning(); }

void UIScrollView::stopSnap() {
    if (m_coHorizontalNormalize) stopRoutine(m_coHorizontalNormalize);
    if (m_coVerticalNormalize) stopRoutine(m_coVerticalNormalize);
    m_coHorizontalNormalize = {};
    m_coVerticalNormalize = {};
    m_coSyncScrollValueAndTabItem = {};
    // Also ends the routines still waiting in coSnapAtEndOfFrame, whose handles are not kept, and
    // the tab routine. Its handle was cleared above, so onValueChanged can start it again. The
    // done callbacks of stopped snaps do not run.
    stopAllRoutines();
}

void UIScrollView::setHorizontalNomalize_n(float n, bool isImmediately, std::function<void()> doneCallback) {
    setNormalizedSmoothly(0, n, isImmediately, std::move(doneCallback));
}

void UIScrollView::setVerticalNomalize_n(float n, bool isImmediately, std::function<void()> doneCallback) {
    setNormalizedSmoothly(1, n, isImmediately, std::move(doneCallback));
}

void UIScrollView::setNormalizedSmoothly(int axis, float n, bool isImmediately, std::function<void()> doneCallback) {
    engine::RoutineHandle& handle = axis == 0 ? m_coHorizontalNormalize : m_coVerticalNormalize;
    // One snap per axis: a new request replaces the running one, whose done callback is then
    // dropped. The other axis is not affected.
    if (handle) stopRoutine(handle);
    handle = {};
    engine::ScrollArea* area = m_scrollRect.get();
    if (isImmediately) {
        if (area) {
            if (axis == 0) area->setHorizontalNormalizedPosition(n);
            else area->setVerticalNormalizedPosition(n);
        }
        // An immediate request reports completion even when there is no scroll area to move.
        if (doneCallback) doneCallback();
        return;
    }
    // An eased scroll needs a routine, so on an inactive object the request is dropped and its
    // callback does not run.
    if (!gameObject()->activeInHierarchy()) return;
    handle = startRoutine(coNormalize(axis, n, std::move(doneCallback)));
}

engine::Routine UIScrollView::coNormalize(int axis, float n, std::function<void()> doneCallback) {
    engine::RoutineHandle& handle = axis == 0 ? m_coHorizontalNormalize : m_coVerticalNormalize;
    // smoothDamp updates this on each call; it must outlive the frame, or the motion would start
    // from rest every time.
    float velocity = 0.0f;
    for (;;) {
        engine::ScrollArea* area = m_scrollRect.get();
        // Without a scroll area the target stands in for the position, and cannotMove ends the
        // loop before the area is used.
        const float current = !area ? n : axis == 0 ? area->horizontalNormalizedPosition() : area->verticalNormalizedPosition();
        // A view with nothing to scroll along the axis cannot move: the snap is over.
        const bool cannotMove = !area || !(getScrolledContentSizeDelta()[axis] > kNoExtent);
        // The last small step is not made: with a target of 0.5, a position of 0.4992 is 0.0008
        // away and ends the snap where it is.
        if (cannotMove || std::fabs(current - n) <= kSnapDone) {
            // Cleared before the callback, which may start another snap on this axis; clearing
            // afterwards would lose the new handle.
            handle = {};
            if (doneCallback) doneCallback();
            co_return;
        }
        const float next = engine::smoothDamp(current, n, velocity, kSnapSmoothTime, TimeHelper::deltaTime());
        if (axis == 0) area->setHorizontalNormalizedPosition(next);
        else area->setVerticalNormalizedPosition(next);
        const auto frame = engine::wait::nextFrame();
        co_await frame;
    }
}

engine::Routine UIScrollView::coSnapAtEndOfFrame(int axis, float coordinate, std::optional<int32_t> itemIndex,
                                                 bool isImmediately, std::function<void()> doneCallback) {
    const auto endOfFrame = engine::wait::endOfFrame();
    // Measuring waits for the end of the frame, so that items added or moved during this frame are
    // counted where they finally stand.
    co_await endOfFrame;
    float n = 0.0f;
    // An index, when given, is used instead of the coordinate. It is checked again inside, since
    // items may have gone during the wait; a lost index gives 0.
    if (axis == 0) n = itemIndex ? calcItemHorizontalNormalize(*itemIndex) : calcItemHorizontalNormalize(coordinate);
    else n = itemIndex ? calcItemVerticalNormalize(*itemIndex) : calcItemVerticalNormalize(coordinate);
    scrollToMeasured(axis, n, isImmediately, std::move(doneCallback));
}

void UIScrollView::snapToHorizontal(float x, bool isImmediately, std::function<void()> doneCallback) {
    // The tab routine is stopped, and its next run waits a second before selecting, so it does not
    // pick the tabs that the snap passes on its way. The other snapTo overloads leave the tab
    // routine alone.
    m_syncScrollValueAndTabItemDelay = 1.0f;
    stopSyncScrollValueAndTabItem();
    if (!gameObject()->activeInHierarchy()) return;
    startRoutine(coSnapAtEndOfFrame(0, x, std::nullopt, isImmediately, std::move(doneCallback)));
}

void UIScrollView::snapToHorizontal(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback) {
    // A bad index or an inactive object drops the request without running the callback.
    if (!validIndex(itemIndex) || !gameObject()->activeInHierarchy()) return;
    startRoutine(coSnapAtEndOfFrame(0, 0.0f, itemIndex, isImmediately, std::move(doneCallback)));
}

void UIScrollView::snapToVertical(float y, bool isImmediately, std::function<void()> doneCallback) {
    if (!gameObject()->activeInHierarchy()) return;
    startRoutine(coSnapAtEndOfFrame(1, y, std::nullopt, isImmediately, std::move(doneCallback)));
}

void UIScrollView::snapToVertical(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback) {
    if (!validIndex(itemIndex) || !gameObject()->activeInHierarchy()) return;
    startRoutine(coSnapAtEndOfFrame(1, 0.0f, itemIndex, isImmediately, std::move(doneCallback)));
}

void UIScrollView::scrollToMeasured(int axis, float n, bool isImmediately, std::function<void()> doneCallback) {
    // With no item to measure from, or nothing to scroll, the position means nothing: the
    // view stays where it is and the scroll is over.
    if (m_items.empty() || std::fabs(getScrolledContentSizeDelta()[axis]) <= kNoExtent) {
        if (doneCallback) doneCallback();
        return;
    }
    setNormalizedSmoothly(axis, n, isImmediately, std::move(doneCallback));
}

// Measures at once, so the items and the content must already be in their final places;
// snapToHorizontal is the choice when they were changed in this frame.
void UIScrollView::setHorizontalNomalize(float x, bool isImmediately, std::function<void()> doneCallback) {
    scrollToMeasured(0, calcItemHorizontalNormalize(x), isImmediately, std::move(doneCallback));
}

void UIScrollView::setHorizontalNomalize(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback) {
    // A refused index leaves both the view and the callback untouched.
    if (!validIndex(itemIndex)) return;
    scrollToMeasured(0, calcItemHorizontalNormalize(itemIndex), isImmediately, std::move(doneCallback));
}

void UIScrollView::setVerticalNomalize(float y, bool isImmediately, std::function<void()> doneCallback) {
    // The value passed on is already flipped for the vertical axis, so scrollToMeasured treats
    // both axes alike.
    scrollToMeasured(1, calcItemVerticalNormalize(y), isImmediately, std::move(doneCallback));
}

void UIScrollView::setVerticalNomalize(int32_t itemIndex, bool isImmediately, std::function<void()> doneCallback) {
    if (!validIndex(itemIndex)) return;
    scrollToMeasured(1, calcItemVerticalNormalize(itemIndex), isImmediately, std::move(doneCallback));
}

// ---------------------------------------------------------------- tab bar in step

void UIScrollView::startSyncScrollValueAndTabItem() {
    // Stopping first keeps a second call from leaving two routines that both select tabs.
    stopSyncScrollValueAndTabItem();
    if (!gameObject()->activeInHierarchy()) return;
    m_coSyncScrollValueAndTabItem = startRoutine(coSyncScrollValueAndTabItem());
}

void UIScrollView::stopSyncScrollValueAndTabItem() {
    if (m_coSyncScrollValueAndTabItem) stopRoutine(m_coSyncScrollValueAndTabItem);
    m_coSyncScrollValueAndTabItem = {};
}

void UIScrollView::onValueChanged(const engine::Vector2& value) {
    (void)value;
    // The routine follows the position by itself once started, so further changes need no new one.
    if (m_coSyncScrollValueAndTabItem.isRunning() || !gameObject()->activeInHierarchy()) return;
    // Without a tab bar, or with nothing to scroll sideways, the routine would end at once.
    if (!m_tab || std::fabs(getScrolledContentSizeDelta().x) <= kNoExtent) return;
    m_coSyncScrollValueAndTabItem = startRoutine(coSyncScrollValueAndTabItem());
}

// Finds the tab for the window from position to position + screen, returning its number from 1, or
// 0 for none. The starts must be in ascending order, since each tab ends where the next begins and
// the last ends at 1.
int32_t UIScrollView::tabForPosition(float position, float screen) const {
    const size_t count = m_tabScrollNormalized.size();
    for (size_t i = 0; i < count; ++i) {
        const float s = m_tabScrollNormalized[i];
        const float e = i + 1 < count ? m_tabScrollNormalized[i + 1] : 1.0f;
        // With starts 0, 0.4 and 0.8 and a screen of 0.2, position 0.5 gives tab 2, as 0.4 to 0.8
        // covers 0.5 to 0.7. At 0.3 tab 1 ends inside the window, so tab 2, which begins in it, is
        // chosen. The 0.01 still counts a tab as beginning in the window when its start has just
        // slipped past the left edge.
        const bool coversWindow = s <= position - 0.01f && e >= position + screen;
        const bool beginsInWindow = s > position - 0.01f && s < position + screen;
        if (coversWindow || beginsInWindow) return static_cast<int32_t>(i) + 1;
    }
    return 0;
}

engine::Routine UIScrollView::coSyncScrollValueAndTabItem() {
    const auto endOfFrame = engine::wait::endOfFrame();
    co_await endOfFrame;
    if (m_syncScrollValueAndTabItemDelay > 0.0f) {
        const auto delay = engine::wait::seconds(m_syncScrollValueAndTabItemDelay);
        co_await delay;
        // The delay is used up once; later runs start without it until snapToHorizontal sets it
        // again.
        m_syncScrollValueAndTabItemDelay = 0.0f;
    }
    const float extent = getScrolledContentSizeDelta().x;
    if (std::fabs(extent) <= kNoExtent) {
        m_coSyncScrollValueAndTabItem = {};
        co_return;
    }
    // The viewport's width in the units tabForPosition expects: 400 over an extent of 600 is about
    // 0.67. It is measured once per run, after the check above has ruled out a zero extent.
    const float screen = getViewPortRect().width / extent;
    const auto tick = engine::wait::seconds(0.1f);
    for (;;) {
        // Both are fetched anew on every tick, because either may be destroyed during the wait.
        // Clearing the handle then allows a later start.
        UITab* tab = m_tab.get();
        engine::ScrollArea* area = m_scrollRect.get();
        if (!tab || !area) {
            m_coSyncScrollValueAndTabItem = {};
            co_return;
        }
        // When no tab matches, the present selection stays.
        if (const int32_t id = tabForPosition(area->horizontalNormalizedPosition(), screen); id > 0) tab->selectTab(id);
        co_await tick;
    }
}

}  // namespace KorvaneHelper
