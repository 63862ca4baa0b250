/*
 * Registers the component's own object with the engine as surviving scene loads.
 */
#include "foundation/DontDestroyObject.h"

#include "engine/core/GameObject.h"

namespace KorvaneHelper {

void DontDestroyObject::awake() { engine::dontDestroyOnLoad(gameObject()); }

}  // namespace KorvaneHelper
