#pragma once
// Keeps its object across scene changes from the moment it wakes.

#include "engine/core/Component.h"

namespace KorvaneHelper {

class DontDestroyObject : public engine::Component {
protected:
    void awake() override;
};

}  // namespace KorvaneHelper
