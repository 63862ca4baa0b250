#pragma once
// Sprites of the item cards, through the game's resource service.

#include "game/GameResourceHelper.h"

namespace engine {
class Image;
}

namespace item_sprites {

// The sprite of the id into the image (at native size when asked). None keeps the image's
// sprite; without a resource service nothing changes (logged).
void set(engine::Image* image, GameResourceHelper::SpriteId spriteId, bool isSetNativeSize);
inline void set(engine::Image* image, int32_t spriteId, bool isSetNativeSize) {
    set(image, GameResourceHelper::SpriteId(static_cast<eResource>(spriteId)), isSetNativeSize);
}

}  // namespace item_sprites
