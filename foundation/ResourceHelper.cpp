/*
 * Finds sprites by path and finishes background loads, filling two separate caches. getSprite
 * tries the sprite cache, then the atlases, then load, so a single sprite resource ends up in both
 * caches. A background load runs as a routine that checks its request once a frame, caches what it
 * got and then calls back.
 */
#include "foundation/ResourceHelper.h"

namespace KorvaneHelper {

void ResourceHelper::reportNotFound(std::string_view resPath) { Logx::error("Failed loadObject(), {0} is not found", resPath); }

std::shared_ptr<engine::Sprite> ResourceHelper::getSprite(std::string_view resPath) {
    Logx::assert_(!resPath.empty(), "resPath is null or empty");
    if (auto it = m_spritePools.find(resPath); it != m_spritePools.end()) return it->second;
    std::shared_ptr<engine::Sprite> sprite;
    for (const auto& atlas : m_spriteAtlas) {
        // Slots of the atlas list may be null; they are passed over.
        if (!atlas) continue;
        sprite = atlas->getSprite(resPath);
        if (sprite) break;
    }
    if (!sprite) sprite = load<engine::Sprite>(resPath);
    if (sprite) m_spritePools.emplace(std::string(resPath), sprite);
    return sprite;
}

std::shared_ptr<engine::Sprite> ResourceHelper::loadSprite(std::string_view resPath) {
    Logx::assert_(!resPath.empty(), "resPath is null or empty");
    return engine::Resources::load<engine::Sprite>(resPath);
}

void ResourceHelper::startAsyncLoad(std::string resPath, std::shared_ptr<engine::ResourceRequest> request, AssetCallback callback) {
    startRoutine(coAsyncLoad(std::move(resPath), std::move(request), std::move(callback)));
}

engine::Routine ResourceHelper::coAsyncLoad(std::string resPath, std::shared_ptr<engine::ResourceRequest> request, AssetCallback callback) {
    while (!request->isDone()) co_await engine::wait::nextFrame();
    const std::shared_ptr<engine::Asset>& asset = request->asset();
    if (asset) {
        // A load of the same path that finished first keeps its entry.
        m_resourcePools.try_emplace(resPath, asset);
    } else {
        reportNotFound(resPath);
    }
    // The callback gets this request's own asset even when the cache kept an earlier one, and null
    // after a failed load.
    callback(asset);
}

}  // namespace KorvaneHelper
