#pragma once
// Template builders of the kit's drag widgets, with the placeholder art (written by the art tool
// into assets/UI/Art):
//   buildRollingObject  a masked window with two plates and three places (above, shown, below),
//                       a button on the root rolling it;
//   buildStick          a ring with a knob, the stick's width the ring's;
//   buildDragWidget     a panel dragged within its parent's rectangle;
//   buildDragItem       a pooled knob that follows the pointer;
//   buildRenderTextureDrag  the image a render texture is shown in, taking its drags.
// Each returns the root, active, with its component set up.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"

namespace KorvaneHelper {

struct UIDragArt {
    static constexpr const char* RollingPlateA = "UI/Art/RollingPlateA";
    static constexpr const char* RollingPlateB = "UI/Art/RollingPlateB";
    static constexpr const char* StickRing = "UI/Art/StickRing";
    static constexpr const char* StickKnob = "UI/Art/StickKnob";
};

engine::GameObject* buildRollingObject(engine::Transform* parent, const engine::Vector2& size);
engine::GameObject* buildStick(engine::Transform* parent, float diameter);
engine::GameObject* buildDragWidget(engine::Transform* parent, const engine::Vector2& size);
engine::GameObject* buildDragItem(engine::Transform* parent);
engine::GameObject* buildRenderTextureDrag(engine::Transform* parent, const engine::Vector2& size);

}  // namespace KorvaneHelper
