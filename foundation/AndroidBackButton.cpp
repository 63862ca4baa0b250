#include "foundation/AndroidBackButton.h"

#include "foundation/Logx.h"

#include "engine/core/Runtime.h"

namespace KorvaneHelper {

void AndroidBackButton::addResetHookOnce() {
    static const bool added = [] {
        engine::Runtime::instance().addResetHook([] { m_blockReferenceCount = 0; });
        return true;
    }();
    (void)added;
}

void AndroidBackButton::setActiveBlock(bool isActive) {
    addResetHookOnce();
    m_blockReferenceCount += isActive ? 1 : -1;
    if (m_blockReferenceCount < 0) {
        Logx::error("Invalid block reference count {0}", m_blockReferenceCount);
        m_blockReferenceCount = 0;
    }
}

}  // namespace KorvaneHelper
