/*
 * Keeps shared sprites in a map keyed by name, where a string view is looked up without making a
 * string. The first sprite added under a name stays.
 */
#include "engine/render/SpriteAtlas.h"

#include <utility>

namespace engine {

SpriteAtlas::SpriteAtlas(std::string path) : Asset(std::move(path)) {}
SpriteAtlas::~SpriteAtlas() = default;

bool SpriteAtlas::add(std::string spriteName, std::shared_ptr<Sprite> sprite) {
    if (!sprite) return false;
    return m_sprites.try_emplace(std::move(spriteName), std::move(sprite)).second;
}

std::shared_ptr<Sprite> SpriteAtlas::getSprite(std::string_view spriteName) const {
    auto it = m_sprites.find(spriteName);
    return it == m_sprites.end() ? nullptr : it->second;
}

}  // namespace engine
