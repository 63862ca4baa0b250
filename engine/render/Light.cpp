/*
 * Enabled lights enter one shared list and leave it when disabled, so the list runs in order of
 * enabling and main() takes the first active one.
 */
#include "engine/render/Light.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {
namespace {

constexpr Color kDefaultAmbient{0.2f, 0.2f, 0.2f, 1.0f};

std::vector<Light*>& lights() {
    static std::vector<Light*> list = [] {
        Runtime::instance().addResetHook([] { Light::ambientColor = kDefaultAmbient; });
        return std::vector<Light*>{};
    }();
    return list;
}

}  // namespace

Color Light::ambientColor = kDefaultAmbient;

// Erases again at destruction, as a pointer left in the list would be read by main(); erasing an
// absent one does nothing.
Light::~Light() { std::erase(lights(), this); }

Vector3 Light::direction() const { return transform()->forward(); }

void Light::onEnable() {
    if (std::find(lights().begin(), lights().end(), this) == lights().end()) lights().push_back(this);
}

void Light::onDisable() { std::erase(lights(), this); }

Light* Light::main() {
    for (Light* l : lights()) {
        if (l->isActiveAndEnabled()) return l;
    }
    return nullptr;
}

}  // namespace engine
