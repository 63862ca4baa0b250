#pragma once
// A component: the unit of behaviour on a scene object. Derive from it and override the
// lifecycle hooks you need; the frame loop calls them (see engine/README.md for the order).

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Runtime;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;

    // A disabled component gets no updates; its routines keep running.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isAwake() const { return m_awake; }

    // Sibling components and components around this one's object.
    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;

    // Starts a routine owned by this component: its first step runs now, inside this call.
    // Fails with an error (and an empty handle) while the object is inactive.
    RoutineHandle startRoutine(Routine routine);
    // Stops a routine of this component; handles of other owners are left alone.
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Calls `fn` after `delay` seconds of game time, unless cancelled or the object is
    // deactivated or destroyed first.
    void invoke(std::string name, float delay, std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

protected:
    Component();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool paused) { (void)paused; }
    virtual void onApplicationQuit() {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class RoutineScheduler;
    friend class Transform;

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awake = false;
    bool m_started = false;
    bool m_enableCalled = false;  // onEnable ran and onDisable has not yet
    bool m_destroyPending = false;
    bool m_isBehaviour = true;  // false for the transform: no lifecycle of its own
    bool m_startQueued = false;
    int32_t m_behaviourIndex = -1;
    uint32_t m_routineHead = kNoRoutine;
};

}  // namespace engine
