/*
 * Makes the most recently woken scene the current world root and, on disposal, winds down the
 * shared services that exist before the base class disposes itself.
 */
#include "foundation/WorldScene.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/PoolHelper.h"
#include "foundation/SoundHelper.h"
#include "foundation/TimeHelper.h"
#include "foundation/VibrationHelper.h"

#include "engine/core/Runtime.h"

namespace KorvaneHelper {

void WorldScene::addResetHookOnce() {
    // A static local is initialized once per process, so however many scenes wake, only one hook
    // is added. The hook clears the static reference at an engine reset.
    static const bool added = [] {
        engine::Runtime::instance().addResetHook([] { s_instance.reset(); });
        return true;
    }();
    (void)added;
}

void WorldScene::awake() {
    addResetHookOnce();
    s_instance = this;
}

void WorldScene::Dispose(bool disposing) {
    if (disposing) {
        if (!PoolHelper::isNullInstance()) PoolHelper::instance()->Dispose(true);
        if (!VibrationHelper::isNullInstance()) VibrationHelper::instance()->Dispose();
        if (!SoundHelper::isNullInstance()) SoundHelper::instance()->Dispose();
        if (!CoroutineHelper::isNullInstance()) CoroutineHelper::instance()->Dispose(true);
        TimeHelper::Dispose();
    }
    Scene::Dispose(disposing);
}

}  // namespace KorvaneHelper
