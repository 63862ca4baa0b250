/*
 * Guards a component's teardown step so it runs at most once, and pairs that step with destroying
 * the whole object.
 */
#include "foundation/Disposable.h"

#include "engine/core/GameObject.h"

namespace KorvaneHelper {

void Disposable::Dispose() {
    if (m_isDisposed) return;
    // Set before the virtual step runs, so a Dispose() call made from inside an override returns
    // at once.
    m_isDisposed = true;
    Dispose(true);
}

void Disposable::Dispose(bool disposing) { (void)disposing; }

void Disposable::destroy(Disposable* component) {
    if (!component) return;
    component->Dispose();
    engine::destroy(component->gameObject());
}

}  // namespace KorvaneHelper
