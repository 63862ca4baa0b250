/*
 * Puts sprites into images through the resource service; a missing image or id is passed over
 * silently, a missing service is logged with the id that could not be set.
 */
#include "ui/common/items/ItemSprites.h"

#include "foundation/Logx.h"

#include "engine/ui/Image.h"

namespace item_sprites {

void set(engine::Image* image, GameResourceHelper::SpriteId spriteId, bool isSetNativeSize) {
    if (!image || !spriteId) return;
    GameResourceHelper* resources = GameResourceHelper::getInstance();
    if (!resources) {
        if (KorvaneHelper::Logx::isActive()) KorvaneHelper::Logx::error("Failed set sprite {0}: no resource service", static_cast<int32_t>(*spriteId));
        return;
    }
    resources->setSprite(image, spriteId, isSetNativeSize);
}

}  // namespace item_sprites
