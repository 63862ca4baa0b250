#pragma once
// Services that live on a scene object. The first object of T to wake registers itself as the
// instance; later ones are left alone (they stay in the scene, unregistered).
//
//   class SoundHelper : public KorvaneHelper::MonoSingleton<SoundHelper> {
//   protected:
//       void onSingletonAwake() override { ... }   // runs after the registration
//   };
//   SoundHelper* sound = SoundHelper::instance();   // nullptr (and an error log) when none
//
// The wake, destroy and quit hooks of the engine are sealed here so that the registration
// cannot be lost by an override; subclasses extend them through onSingletonAwake,
// onSingletonDestroy and onSingletonQuit, which run after the base behaviour.

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace KorvaneHelper {

namespace detail {

// The process-wide registration of one service type of one singleton base (Owner). The
// registration is a handle, so a destroyed instance no longer counts as live. The destroyed
// flag says whether the registered instance is gone: it is set when that instance is destroyed
// or the app quits, and cleared when a newer instance registers.
template <class Owner, class T>
struct SceneSingletonRegistration {
    static inline engine::Ref<T> m_instance;
    static inline bool m_isDestroyed = false;

    // Registers `candidate` unless a live instance is registered; true when it did.
    static bool registerOnWake(T* candidate) {
        addResetHookOnce();
        if (m_instance) return false;
        m_instance = candidate;
        m_isDestroyed = false;
        return true;
    }
    static void onDestroy(const T* object) {
        if (m_instance.get() == object) m_isDestroyed = true;
    }
    static void onQuit() { m_isDestroyed = true; }

    // Tests start each case from a clean registration (engine::Runtime::reset).
    static void addResetHookOnce() {
        static const bool added = [] {
            engine::Runtime::instance().addResetHook([] {
                m_instance.reset();
                m_isDestroyed = false;
            });
            return true;
        }();
        (void)added;
    }
};

}  // namespace detail

template <class T>
class MonoSingleton : public engine::Component {
    using Registration = detail::SceneSingletonRegistration<MonoSingleton<T>, T>;

public:
    // The registered live instance; when there is none, logs the error "m_instance is null"
    // (while logging is active) and gives nullptr. It never creates one.
    static T* instance() {
        if (T* p = Registration::m_instance.get()) return p;
        if (Logx::isActive()) Logx::error("m_instance is null");
        return nullptr;
    }
    // The registered instance as the subclass U, or nullptr (no instance, or not a U).
    template <class U>
    static U* getInstance() {
        return dynamic_cast<U*>(Registration::m_instance.get());
    }
    // Whether the registered instance is gone (destroyed, or the app quit).
    static bool isDestroyed() { return Registration::m_isDestroyed; }
    // True when no live instance is registered; does not log.
    static bool isNullInstance() { return !Registration::m_instance; }

    // Keeps the registered object across scene changes; set it before the object wakes.
    bool m_isDontDestroyOnLoad = true;

protected:
    MonoSingleton() = default;

    // Called on wake after the registration, for the registered object and for a duplicate.
    virtual void onSingletonAwake() {}
    // Called when the object is destroyed, after the destroyed flag is updated.
    virtual void onSingletonDestroy() {}
    // Called when the app quits, after the destroyed flag is set.
    virtual void onSingletonQuit() {}

    void awake() final {
        if (Registration::registerOnWake(static_cast<T*>(this)) && m_isDontDestroyOnLoad) {
            engine::dontDestroyOnLoad(gameObject());
        }
        onSingletonAwake();
    }
    void onDestroy() final {
        Registration::onDestroy(static_cast<const T*>(this));
        onSingletonDestroy();
    }
    void onApplicationQuit() final {
        Registration::onQuit();
        onSingletonQuit();
    }
};

}  // namespace KorvaneHelper
