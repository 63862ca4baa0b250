#pragma once
// A scene-object singleton that is never asked for again once gone: after its registered
// instance is destroyed (or the app quits) `instance()` warns and gives nullptr. Its object is
// always kept across scene changes.

#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"
#include "foundation/TypeName.h"

namespace KorvaneHelper {

template <class T>
class MonoSingletonNotNew : public engine::Component {
    using Registration = detail::SceneSingletonRegistration<MonoSingletonNotNew<T>, T>;

public:
    // The registered instance (possibly none); once it is gone, warns "Already singleton
    // destroyed <type>" (while logging is active) and gives nullptr.
    static T* instance() {
        if (Registration::m_isDestroyed) {
            if (Logx::isActive()) Logx::warn("Already singleton destroyed " + typeName<T>());
            return nullptr;
        }
        return Registration::m_instance.get();
    }

protected:
    MonoSingletonNotNew() = default;

    // Extension points, called after the base behaviour (see MonoSingleton).
    virtual void onSingletonAwake() {}
    virtual void onSingletonDestroy() {}
    virtual void onSingletonQuit() {}

    void awake() final {
        Registration::registerOnWake(static_cast<T*>(this));
        engine::dontDestroyOnLoad(gameObject());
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
