#pragma once
// The window stack: UIWindowNavigation keeps the stack of open-window records (head = the
// current window; one name may stand at several depths) and the one live instance per name;
// UIWindowHelper runs the operations the UI service offers over it. UIPanelHelper keeps the
// panels, outside the stack, by name.
//
// Opening instantiates first: a missing template changes nothing and gives none (logged). The
// stack completes its own change (records, instances, the resume of the window below) before a
// disposed window's destroy callback runs, so the callback sees the stack as it now is.

#include "foundation/UUID.h"
#include "ui/kit/UIPanel.h"
#include "ui/kit/UIWindow.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace KorvaneHelper {

using UIWindowDataPtr = std::shared_ptr<UIWindowData>;

class UIWindowNavigation {
public:
    const std::string& getCurrentName() const;
    UIWindowData* current() const { return m_showDatas.empty() ? nullptr : m_showDatas.front().get(); }
    bool isCurrentMsgBox() const { return !m_showDatas.empty() && m_showDatas.front()->isMsgBox; }
    void addFirst(UIWindowDataPtr data);
    void addLast(UIWindowDataPtr data);
    // Hides the current window unless it is closing.
    void setInactiveCurrent();
    void addDontDestroy(const std::string& name) { m_dontDestroyes.insert(name); }
    bool isDontDestroy(std::string_view name) const { return m_dontDestroyes.find(name) != m_dontDestroyes.end(); }
    bool isEmptyShowData() const { return m_showDatas.empty(); }
    bool existInstance(std::string_view name) const { return findInstance(name) != nullptr; }
    void addInstance(const std::string& name, UIWindow* window);
    UIWindowData* findShowData(std::string_view name) const;
    UIWindow* findInstance(std::string_view name) const;
    bool isExistShowData(std::string_view name) const { return findShowData(name) != nullptr; }
    // Removes the topmost record of the name; the instance is kept hidden while another record
    // or the kept names need it; otherwise it leaves the map and is returned, to be disposed.
    UIWindow* dispose(std::string_view name);
    // Shows the head record's window again; a queued record at the head opens now.
    void resume();
    // Every record removed, head first, without resumes; returns the instances to dispose.
    std::vector<UIWindow*> closeAll();
    bool back();
    int32_t instanceCount() const;
    // A window destroyed without dispose: its instance and records go; true when it was known.
    bool forget(UIWindow* window);
    // Names of the records, head first.
    std::vector<std::string> names() const;
    void Dispose();

    // Instantiates, parents, registers, names, initializes and opens the record's window.
    UIWindow* create(UIWindowData& data);
    // The template's instance, or none (logged).
    static UIWindow* instantiate(const UIWindowData& data);
    void openInstance(UIWindow* window, UIWindowData& data);

private:
    std::list<UIWindowDataPtr> m_showDatas;
    std::map<std::string, engine::Ref<UIWindow>, std::less<>> m_instances;
    std::set<std::string, std::less<>> m_dontDestroyes;
};

class UIWindowHelper {
public:
    virtual ~UIWindowHelper() = default;

    // Opens a window (see the algorithm in UIWindowHelper.cpp); none when only queued or when
    // the template is missing.
    UIWindow* open(UIWindowDataPtr data);
    template <class T>
    T* get(std::string_view name) const {
        return dynamic_cast<T*>(m_navigation.findInstance(name));
    }
    template <class T>
    T* getCurrent() const {
        return m_navigation.isEmptyShowData() ? nullptr : get<T>(m_navigation.getCurrentName());
    }
    bool isCurrent(std::string_view name) const { return !m_navigation.isEmptyShowData() && m_navigation.getCurrentName() == name; }
    bool isCurrentMsgBox() const { return m_navigation.isCurrentMsgBox(); }
    bool isOpen(std::string_view name) const { return m_navigation.existInstance(name); }
    bool exist(std::string_view name) const { return m_navigation.isExistShowData(name); }
    void dispose(std::string_view name);
    void disposeCurrent();
    void close(std::string_view name, float delay);
    void closeCurrent(float delay);
    void closeUntilTarget(std::string_view name);
    void closeAll();
    bool back() { return m_navigation.back(); }
    int32_t instanceCount() const { return m_navigation.instanceCount(); }
    void Dispose();

    // The kit's own bookkeeping.
    bool isLiveInstance(const UIWindow* window) const;
    void onInstanceDestroyed(UIWindow* window);
    UIWindowNavigation& navigation() { return m_navigation; }
    const UIWindowNavigation& navigation() const { return m_navigation; }

private:
    UIWindowNavigation m_navigation;
    UUID m_uuid;
};

class UIPanelHelper {
public:
    virtual ~UIPanelHelper() = default;

    // The open panel of the name unchanged, or a new one; none when the template is missing.
    UIPanel* open(UIPanelData& data);
    template <class T>
    T* get(std::string_view name) const {
        return dynamic_cast<T*>(find(name));
    }
    bool exist(std::string_view name) const { return find(name) != nullptr; }
    // Disposes the panel of the name and forgets it.
    void close(std::string_view name);
    int32_t count() const;
    void onInstanceDestroyed(UIPanel* panel);
    void Dispose() { m_panels.clear(); }

private:
    UIPanel* find(std::string_view name) const;

    std::map<std::string, engine::Ref<UIPanel>, std::less<>> m_panels;
};

}  // namespace KorvaneHelper
