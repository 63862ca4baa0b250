#pragma once
// The registry of running cooldowns, by 64-bit id. Each cooldown is a CoolTimeListener on a
// scene object of its own, a child of the registry's object ("CoolTimeListener42" for id 42).
//
//   auto* registry = CoolTimeHelper::instance();
//   registry->addListener(42, 0, 60, false);   // idle until started
//   registry->start(42);                       // ends 60 s from now (in game time)
//   if (registry->isCoolTime(42)) { ... }
//
// Operations on an id that is not registered log "failed find cooltime listener id {0}" and
// do nothing else. Cooldowns live only while the app runs. Main thread only.

#include "foundation/CoolTimeListener.h"
#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"
#include "foundation/TypeName.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <string>

namespace KorvaneHelper {

class CoolTimeHelper : public MonoSingleton<CoolTimeHelper> {
public:
    // The listener of `id`, made when the id is new: a child object named by the kind's type
    // name and the id, with the listener initialised with the other arguments. A registered id
    // gives its listener unchanged (the arguments are ignored), or nullptr when that listener
    // is not a T. An id of 0 or less is reported ("Invalid cooltime listener id {0}") and used.
    template <class T = CoolTimeListener>
        requires std::derived_from<T, CoolTimeListener>
    T* addListener(int64_t id, int64_t coolTime, int32_t interval, bool isLoop) {
        Logx::assert_(id > 0, "Invalid cooltime listener id {0}", id);
        if (const auto it = m_listeners.find(id); it != m_listeners.end()) {
            if (CoolTimeListener* listener = it->second.get()) return dynamic_cast<T*>(listener);
            m_listeners.erase(it);  // its object was destroyed by other means
        }
        engine::GameObject* go = engine::GameObject::create(listenerName(typeName<T>(), id), transform());
        T* listener = go->addComponent<T>();
        listener->initialize(id, coolTime, interval, isLoop);
        m_listeners[id] = listener;
        return listener;
    }
    // Disposes and destroys the listener of `id` and forgets it; an unknown id does nothing.
    void delListener(int64_t id);

    // start(id) for every registered id, in ascending order of id.
    void startAll();
    void start(int64_t id);
    void restart(int64_t id, int64_t coolTime);
    void stop(int64_t id);
    void regist(const CoolTimeListener::RegistCallback& callback);
    void unregist(const CoolTimeListener::RegistCallback& callback);

    // The listener, or nullptr after the error "failed find cooltime listener id {0}".
    CoolTimeListener* findListener(int64_t id) const;
    // Whether a listener is registered under `id`; logs nothing.
    bool existListener(int64_t id) const;
    // The listener's end moment as ticks; 0 for an unknown id (after the error above).
    int64_t getCoolTime(int64_t id) const;
    // Whether that moment has not passed yet (TimeHelper::isCoolTime).
    bool isCoolTime(int64_t id) const;

    // clear().
    virtual void initialize();
    // Destroys every listener's object and forgets them all.
    void clear();

protected:
    std::map<int64_t, engine::Ref<CoolTimeListener>> m_listeners;

private:
    // The type name without its namespaces, followed by the id in decimal.
    static std::string listenerName(const std::string& typeName, int64_t id);
};

}  // namespace KorvaneHelper
