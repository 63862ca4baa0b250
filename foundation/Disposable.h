#pragma once
// The base of scene components with an explicit teardown step.
//
//   class Pool : public KorvaneHelper::Disposable {
//   public:
//       using Disposable::Dispose;   // keeps Dispose() callable on Pool (C++ name hiding)
//   protected:
//       void Dispose(bool disposing) override { ...release...; Disposable::Dispose(disposing); }
//   };
//   Disposable::destroy(pool);       // disposes, then destroys the object
//
// Disposing happens once: a second Dispose() does nothing. Destroying the object by any other
// means does not dispose it.

#include "engine/core/Component.h"

namespace KorvaneHelper {

class Disposable : public engine::Component {
public:
    // Runs Dispose(true) the first time; later calls do nothing.
    void Dispose();

    // When the component is given: disposes it, then destroys its whole object (at the end of
    // the frame).
    static void destroy(Disposable* component);

protected:
    // The dispose step: release what the component holds. Empty here.
    virtual void Dispose(bool disposing);

private:
    bool m_isDisposed = false;
};

}  // namespace KorvaneHelper
