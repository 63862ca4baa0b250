#pragma once
// A plain-object singleton, created with T's parameterless constructor on first access and
// kept for the rest of the run (engine::Runtime::reset drops it, for tests).
//
//   class OptionHelper : public KorvaneHelper::NonMonoSingleton<OptionHelper> { ... };
//   OptionHelper::instance()->load();

#include "engine/core/Runtime.h"

#include <memory>

namespace KorvaneHelper {

template <class T>
class NonMonoSingleton {
public:
    NonMonoSingleton(const NonMonoSingleton&) = delete;
    NonMonoSingleton& operator=(const NonMonoSingleton&) = delete;

    static T* instance() {
        if (!m_instance) {
            addResetHookOnce();
            m_instance.reset(new T());
        }
        return m_instance.get();
    }
    // The instance as the subclass U, or nullptr when it is not a U.
    template <class U>
    static U* getInstance() {
        return dynamic_cast<U*>(instance());
    }
    // True until the instance is first read.
    static bool isNullInstance() { return !m_instance; }

protected:
    NonMonoSingleton() = default;
    ~NonMonoSingleton() = default;

private:
    static void addResetHookOnce() {
        static const bool added = [] {
            engine::Runtime::instance().addResetHook([] { m_instance.reset(); });
            return true;
        }();
        (void)added;
    }

    static inline std::unique_ptr<T> m_instance;
};

}  // namespace KorvaneHelper
