/*
 * Runs a stack of window records and a separate map of panels, turning open, close and dispose
 * requests into changes of bookkeeping and calls on the live objects. A request to open a window
 * goes through UIWindowHelper, which fixes the name, decides between queuing, reusing and
 * instantiating, then updates UIWindowNavigation. Records and instances are held apart, so several
 * records can share one instance and a queued record has none of its own yet. Removing a record is
 * followed by a resume of the new head, which is also the moment a queued record gets its window.
 */
#include "ui/kit/UIWindowHelper.h"

#include "foundation/Logx.h"
#include "foundation/ResourceHelper.h"
#include "foundation/StringFormat.h"
#include "ui/kit/UIHelper.h"

#include "engine/scene/Templates.h"

#include <algorithm>

namespace KorvaneHelper {

namespace {

// getCurrentName returns a reference, so the empty stack needs a string that outlives the call.
const std::string kNoName;

// When a ResourceHelper exists its answer is final, even if null; the engine's template registry
// is consulted only without one.
template <class T>
T* instantiateTemplate(const std::string& resPath) {
    if (Logx::isActive()) Logx::assert_(!resPath.empty(), "resPath is null or empty");
    if (resPath.empty()) return nullptr;
    if (ResourceHelper* resources = ResourceHelper::getInstance<ResourceHelper>()) return resources->instantiate<T>(resPath);
    std::shared_ptr<engine::ObjectTemplate> tpl = engine::Templates::find(resPath);
    return tpl ? tpl->instantiate<T>() : nullptr;
}

void assertName(std::string_view name) {
    if (Logx::isActive()) Logx::assert_(!name.empty(), "name is null or empty");
}

}  // namespace

// ---------------------------------------------------------------- navigation

const std::string& UIWindowNavigation::getCurrentName() const { return m_showDatas.empty() ? kNoName : m_showDatas.front()->name; }

void UIWindowNavigation::addFirst(UIWindowDataPtr data) {
    if (Logx::isActive()) Logx::trace("addFirst showData {0}", data->name);
    m_showDatas.push_front(std::move(data));
}

void UIWindowNavigation::addLast(UIWindowDataPtr data) {
    if (Logx::isActive()) Logx::trace("addLast showData {0}", data->name);
    m_showDatas.push_back(std::move(data));
}

void UIWindowNavigation::setInactiveCurrent() {
    if (m_showDatas.empty()) return;
    const std::string& name = getCurrentName();
    UIWindow* window = findInstance(name);
    if (!window) {
        if (Logx::isActive()) Logx::error("Failed setInactiveCurrent, currentName {0}", name);
        return;
    }
    if (!window->isClosing()) window->hideWindow();
}

// A live instance keeps its name and the newcomer is not registered. An entry whose reference has
// gone null counts as absent, so the assignment at the end replaces it.
void UIWindowNavigation::addInstance(const std::string& name, UIWindow* window) {
    assertName(name);
    if (Logx::isActive()) Logx::assert_(window != nullptr, "window is null");
    if (!window) return;
    if (existInstance(name)) {
        if (Logx::isActive()) Logx::warn("Already exist instance window");
        return;
    }
    if (Logx::isActive()) Logx::trace("addInstance instance {0}", name);
    m_instances[name] = window;
}

UIWindowData* UIWindowNavigation::findShowData(std::string_view name) const {
    for (const UIWindowDataPtr& data : m_showDatas) {
        if (data->name == name) return data.get();
    }
    return nullptr;
}

UIWindow* UIWindowNavigation::findInstance(std::string_view name) const {
    auto it = m_instances.find(name);
    return it == m_instances.end() ? nullptr : it->second.get();
}

// The name is read again after the record is erased, so it must not view that record's own string;
// callers pass a copy.
UIWindow* UIWindowNavigation::dispose(std::string_view name) {
    assertName(name);
    auto record = std::find_if(m_showDatas.begin(), m_showDatas.end(), [&](const UIWindowDataPtr& d) { return d->name == name; });
    if (record == m_showDatas.end()) return nullptr;
    if (Logx::isActive()) Logx::trace("dispose showData {0}", (*record)->name);
    m_showDatas.erase(record);
    auto instance = m_instances.find(name);
    if (instance == m_instances.end()) return nullptr;
    UIWindow* window = instance->second.get();
    if (!window) {
        m_instances.erase(instance);
        return nullptr;
    }
    // With records A, B, A, disposing A drops the front one; the deeper A still needs the
    // instance, so it is kept and nothing is returned. A second dispose of A hands the instance
    // over.
    if (isExistShowData(name) || isDontDestroy(name)) {
        window->keep();
        return nullptr;
    }
    if (Logx::isActive()) Logx::trace("dispose instances {0}", instance->first);
    m_instances.erase(instance);
    return window;
}

void UIWindowNavigation::resume() {
    if (m_showDatas.empty()) return;
    // Held: a resume that opens a queued window must not lose its record midway.
    const UIWindowDataPtr head = m_showDatas.front();
    if (UIWindow* window = findInstance(head->name)) {
        window->resume(*head);
        return;
    }
    // The flag is cleared before instantiating, so from here on the record is an ordinary one. If
    // the template is missing, the record is dropped and the next head is tried, until a window
    // resumes or opens, the stack is empty, or an unqueued head has no instance.
    if (head->isQueued) {
        head->isQueued = false;
        if (UIWindow* window = instantiate(*head)) {
            openInstance(window, *head);
            return;
        }
        m_showDatas.pop_front();
        resume();
        return;
    }
    if (Logx::isActive()) Logx::error("Failed window resume, not find {0}", head->name);
}

std::vector<UIWindow*> UIWindowNavigation::closeAll() {
    std::vector<UIWindow*> gone;
    // names() gives copies, which dispose needs because it erases records during the loop.
    // Instances marked as not to be destroyed stay in the map and are not returned.
    for (const std::string& name : names()) {
        if (UIWindow* window = dispose(name)) gone.push_back(window);
    }
    return gone;
}

// The result tells whether the stack had a record, not whether a window reacted.
bool UIWindowNavigation::back() {
    if (m_showDatas.empty()) return false;
    if (UIWindow* window = findInstance(getCurrentName())) window->back();
    return true;
}

int32_t UIWindowNavigation::instanceCount() const {
    int32_t count = 0;
    for (const auto& [name, window] : m_instances) count += window ? 1 : 0;
    return count;
}

// Looks up by pointer, since the caller has only the window. Unlike dispose, it drops all records
// of the name and its keep mark, because no instance is left to serve them.
bool UIWindowNavigation::forget(UIWindow* window) {
    auto instance = std::find_if(m_instances.begin(), m_instances.end(), [&](const auto& e) { return e.second.get() == window; });
    if (instance == m_instances.end()) return false;
    // Copied because erasing the entry destroys its key.
    const std::string name = instance->first;
    m_instances.erase(instance);
    m_showDatas.remove_if([&](const UIWindowDataPtr& d) { return d->name == name; });
    m_dontDestroyes.erase(name);
    return true;
}

std::vector<std::string> UIWindowNavigation::names() const {
    std::vector<std::string> out;
    out.reserve(m_showDatas.size());
    for (const UIWindowDataPtr& data : m_showDatas) out.push_back(data->name);
    return out;
}

// Only forgets the bookkeeping; no window is disposed here.
void UIWindowNavigation::Dispose() {
    m_showDatas.clear();
    m_instances.clear();
    m_dontDestroyes.clear();
}

UIWindow* UIWindowNavigation::instantiate(const UIWindowData& data) {
    UIWindow* window = instantiateTemplate<UIWindow>(data.resPath);
    if (!window && Logx::isActive()) Logx::error("Failed open window {0}, no window at {1}", data.name, data.resPath);
    return window;
}

// Registration and naming come before initialize and open, so code run by those two can already
// find the window by name.
void UIWindowNavigation::openInstance(UIWindow* window, UIWindowData& data) {
    UIHelper::setParent(data.parent.get(), window->gameObject(), data.setParentOption);
    addInstance(data.name, window);
    window->gameObject()->setName(data.name);
    window->initialize(data);
    window->open();
}

// ---------------------------------------------------------------- window helper

UIWindow* UIWindowHelper::open(UIWindowDataPtr data) {
    if (Logx::isActive()) Logx::assert_(data != nullptr, "data is null");
    if (!data) return nullptr;
    // Message boxes get a numbered name so that each has its own instance: with m_id at 4,
    // "Confirm" becomes "Confirm_5". The number is only previewed here, and make() must advance
    // m_id by exactly one to match it.
    std::string name = data->isMsgBox ? StringFormat::format("{0}_{1}", data->name, m_uuid.m_id + 1) : data->name;
    // Last on an empty stack has nothing to wait for, so the window opens at once.
    const bool queue = data->addPosition == UIWindowData::eAddPosition::Last && !m_navigation.isEmptyShowData();

    UIWindow* existing = m_navigation.findInstance(name);
    UIWindow* created = nullptr;
    // A queued record skips this step, so its missing template shows up only when resume reaches
    // it.
    if (!queue && !existing) {
        created = UIWindowNavigation::instantiate(*data);
        if (!created) return nullptr;
    }
    // The counter and the caller's data change only past the failure exit, so a failed open uses
    // up no number.
    if (data->isMsgBox) m_uuid.make();
    data->name = std::move(name);

    if (queue) {
        data->isQueued = true;
        if (data->isDontDestroy) m_navigation.addDontDestroy(data->name);
        m_navigation.addLast(data);
        return nullptr;
    }
    // Both ways of hiding the window below must run before addFirst, which makes the new record
    // the head.
    if (data->inactiveCurrent == UIWindowData::eInactiveCurrent::Lazy) {
        data->lazyInactiveWindow = m_navigation.isEmptyShowData() ? nullptr : m_navigation.findInstance(m_navigation.getCurrentName());
    }
    if (data->inactiveCurrent == UIWindowData::eInactiveCurrent::Immediately) m_navigation.setInactiveCurrent();
    m_navigation.addFirst(data);
    if (data->isDontDestroy) m_navigation.addDontDestroy(data->name);

    if (existing) {
        existing->resume(*data);
        return existing;
    }
    m_navigation.openInstance(created, *data);
    return created;
}

// The resume runs even if no record matched or the instance was kept.
void UIWindowHelper::dispose(std::string_view name) {
    UIWindow* gone = m_navigation.dispose(name);
    m_navigation.resume();
    if (gone) gone->Dispose();
}

// The name is copied because dispose erases the record that owns it.
void UIWindowHelper::disposeCurrent() {
    if (m_navigation.isEmptyShowData()) return;
    const std::string name = m_navigation.getCurrentName();
    dispose(name);
}

void UIWindowHelper::close(std::string_view name, float delay) {
    assertName(name);
    if (UIWindow* window = m_navigation.findInstance(name)) window->onClose(delay);
}

void UIWindowHelper::closeCurrent(float delay) {
    if (m_navigation.isEmptyShowData()) return;
    const std::string name = m_navigation.getCurrentName();
    close(name, delay);
}

// With C, B, A from the head and target A, two windows go. Each pass resumes the next head, so a
// queued record may open just to be disposed. If the target is absent, the loop ends after as many
// passes as there were records.
void UIWindowHelper::closeUntilTarget(std::string_view name) {
    // Bounded by the records there were: windows that destroy callbacks open stay.
    for (size_t left = m_navigation.names().size(); left > 0 && !m_navigation.isEmptyShowData() && m_navigation.getCurrentName() != name;
         --left) {
        disposeCurrent();
    }
}

// The navigation empties its records before the first Dispose runs, and without resumes no queued
// window opens.
void UIWindowHelper::closeAll() {
    for (UIWindow* window : m_navigation.closeAll()) window->Dispose();
}

void UIWindowHelper::Dispose() { m_navigation.Dispose(); }

// The pointer comparison rejects a window that merely shares a registered name.
bool UIWindowHelper::isLiveInstance(const UIWindow* window) const {
    return window && m_navigation.findInstance(window->gameObject()->name()) == window;
}

// A window already taken out by dispose is unknown to forget, so nothing more happens for it. With
// B above A, losing A leaves B current and needs no resume; losing B brings A back.
void UIWindowHelper::onInstanceDestroyed(UIWindow* window) {
    const std::string current = m_navigation.getCurrentName();
    if (!m_navigation.forget(window)) return;
    if (m_navigation.getCurrentName() != current) m_navigation.resume();
}

// ---------------------------------------------------------------- panels

UIPanel* UIPanelHelper::find(std::string_view name) const {
    auto it = m_panels.find(name);
    return it == m_panels.end() ? nullptr : it->second.get();
}

UIPanel* UIPanelHelper::open(UIPanelData& data) {
    if (UIPanel* panel = find(data.name)) return panel;
    UIPanel* panel = instantiateTemplate<UIPanel>(data.resPath);
    if (!panel) {
        if (Logx::isActive()) Logx::error("Failed open panel {0}, no panel at {1}", data.name, data.resPath);
        return nullptr;
    }
    UIHelper::setParent(data.parent.get(), panel->gameObject(), data.setParentOption);
    // Plain assignment also replaces an entry whose panel is gone, which find reports as absent.
    m_panels[data.name] = panel;
    panel->gameObject()->setName(data.name);
    panel->initialize(data);
    panel->open();
    return panel;
}

void UIPanelHelper::close(std::string_view name) {
    assertName(name);
    auto it = m_panels.find(name);
    if (it == m_panels.end()) return;
    UIPanel* panel = it->second.get();
    // Erased before Dispose, so a destroy callback no longer finds the panel and cannot invalidate
    // the iterator in use.
    m_panels.erase(it);
    if (panel) panel->Dispose();
}

// Entries whose panel has been destroyed are not counted.
int32_t UIPanelHelper::count() const {
    int32_t n = 0;
    for (const auto& [name, panel] : m_panels) n += panel ? 1 : 0;
    return n;
}

void UIPanelHelper::onInstanceDestroyed(UIPanel* panel) {
    for (auto it = m_panels.begin(); it != m_panels.end(); ++it) {
        if (it->second.get() == panel) {
            m_panels.erase(it);
            return;
        }
    }
}

}  // namespace KorvaneHelper
