#pragma once
// Sprites cut from shared textures, found by name. The scene data fills atlases; the resource
// service (ResourceHelper) asks them for a sprite before loading it as a single resource.
//
//   auto atlas = std::make_shared<engine::SpriteAtlas>("UI/Atlas/Common");
//   atlas->add("UI/Icon/Coin", coin);
//   auto s = atlas->getSprite("UI/Icon/Coin");      // none when the atlas has no such name

#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SpriteAtlas : public Asset {
public:
    explicit SpriteAtlas(std::string path);
    ~SpriteAtlas() override;

    // Registers a sprite under a name; a name already taken keeps its sprite (false). A missing
    // sprite is not added (false).
    bool add(std::string spriteName, std::shared_ptr<Sprite> sprite);
    // The sprite of that name, or none.
    std::shared_ptr<Sprite> getSprite(std::string_view spriteName) const;
    size_t spriteCount() const { return m_sprites.size(); }

private:
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> m_sprites;
};

}  // namespace engine
