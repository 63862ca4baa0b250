/*
 * Holds the current UI service in one engine handle, which an engine reset clears, and casts it to
 * the interface at each lookup.
 */
#include "foundation/UIHelper.h"

#include "engine/core/Runtime.h"

namespace KorvaneHelper {

namespace {

engine::Ref<engine::Component>& currentService() {
    static engine::Ref<engine::Component> service;
    static const bool hooked = [] {
        engine::Runtime::instance().addResetHook([] { service.reset(); });
        return true;
    }();
    (void)hooked;
    return service;
}

}  // namespace

// A null pointer passes through the cast as null, and a component that does not implement
// IUIHelper gives null too.
IUIHelper* IUIHelper::current() { return dynamic_cast<IUIHelper*>(currentService().get()); }

void IUIHelper::setCurrent(engine::Component* service) { currentService() = service; }

}  // namespace KorvaneHelper
