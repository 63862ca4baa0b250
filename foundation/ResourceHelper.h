#pragma once
// The resource service: assets loaded by resource path once and kept for the rest of the run,
// background loads with a callback, and instances of object templates.
//
//   auto* res = ResourceHelper::instance();
//   auto table = res->load<engine::TextAsset>("Table/CarTable");           // none when missing
//   res->asyncLoad<engine::TextAsset>("Table/CarTable", [](auto asset) { ... });
//   auto* screen = res->instantiate<UISceneLoader>("UI/Prefab/UIStartSceneLoader");
//   auto coin = res->getSprite("UI/Icon/Coin");          // atlases first, then a single sprite
//
// The cache holds one asset per path, of whatever type was asked for first; asking for the same
// path as another type gives none, without a message. A path that the engine refuses (absolute,
// or with a ".." part) or that holds nothing is reported as not found and never cached.
// Main thread only; background loads are checked once a frame by a routine on the service's
// object.

#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"
#include "foundation/TempInstanceBuffer.h"

#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KorvaneHelper {

class ResourceHelper : public MonoSingleton<ResourceHelper> {
public:
    using ResourcePools = std::map<std::string, std::shared_ptr<engine::Asset>, std::less<>>;
    using SpritePools = std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>;

    // The cached asset of the path as a T (none when it is of another type); otherwise loads it
    // now and caches it. Nothing found: logs "Failed loadObject(), PATH is not found" and gives
    // none.
    template <class T>
    std::shared_ptr<T> load(std::string_view resPath) {
        if (auto it = m_resourcePools.find(resPath); it != m_resourcePools.end()) return std::dynamic_pointer_cast<T>(it->second);
        std::shared_ptr<T> asset = engine::Resources::load<T>(resPath);
        if (!asset) {
            reportNotFound(resPath);
            return nullptr;
        }
        m_resourcePools.emplace(std::string(resPath), asset);
        return asset;
    }

    // A cached path calls back at once, before returning. Otherwise the asset is loaded in the
    // background and the callback gets it (or none) on a later frame; an asset found is cached
    // unless another load of the path got there first.
    template <class T>
    void asyncLoad(std::string_view resPath, std::function<void(std::shared_ptr<T>)> callback) {
        Logx::assert_(static_cast<bool>(callback), "callback is null");
        if (!callback) return;
        if (auto it = m_resourcePools.find(resPath); it != m_resourcePools.end()) {
            callback(std::dynamic_pointer_cast<T>(it->second));
            return;
        }
        startAsyncLoad(std::string(resPath), engine::Resources::loadAsync<T>(resPath),
                       [callback = std::move(callback)](const std::shared_ptr<engine::Asset>& asset) {
                           callback(std::dynamic_pointer_cast<T>(asset));
                       });
    }

    // A new instance of the object template of the path, as its root's T. None when the
    // template is missing, or when the instance has no T (that instance is destroyed at the
    // end of the frame).
    template <class T>
    T* instantiate(std::string_view resPath) {
        Logx::assert_(!resPath.empty(), "resPath is null or empty");
        std::shared_ptr<engine::ObjectTemplate> tpl = load<engine::ObjectTemplate>(resPath);
        if (!tpl) return nullptr;
        return tpl->instantiate<T>();
    }

    // As instantiate, with the template loaded through asyncLoad; a missing template calls back
    // with none.
    template <class T>
    void instantiateAsync(std::string_view resPath, std::function<void(T*)> callback) {
        Logx::assert_(!resPath.empty(), "resPath is null or empty");
        Logx::assert_(static_cast<bool>(callback), "callback is null");
        asyncLoad<engine::ObjectTemplate>(resPath, [callback = std::move(callback)](std::shared_ptr<engine::ObjectTemplate> tpl) {
            T* component = tpl ? tpl->instantiate<T>() : nullptr;
            if (callback) callback(component);
        });
    }

    // The sprite cached for the path; otherwise the first sprite named by the whole path in the
    // atlases, in order; otherwise the single sprite resource of the path, through load (which
    // reports it when missing). A sprite found is cached; one found nowhere is not.
    std::shared_ptr<engine::Sprite> getSprite(std::string_view resPath);
    // The single sprite resource of the path, loaded now, past every cache.
    std::shared_ptr<engine::Sprite> loadSprite(std::string_view resPath);

    // The atlases getSprite searches, in order; filled by the scene data.
    std::vector<std::shared_ptr<engine::SpriteAtlas>>& spriteAtlas() { return m_spriteAtlas; }
    // The sprites found so far, by path. Entries are never removed.
    const SpritePools& spritePools() const { return m_spritePools; }

    TempInstanceBuffer& tempInstanceBuffer() { return m_tempInstanceBuffer; }
    // The assets loaded so far, by path. Entries are never removed.
    const ResourcePools& resourcePools() const { return m_resourcePools; }

private:
    using AssetCallback = std::function<void(const std::shared_ptr<engine::Asset>&)>;

    static void reportNotFound(std::string_view resPath);
    void startAsyncLoad(std::string resPath, std::shared_ptr<engine::ResourceRequest> request, AssetCallback callback);
    engine::Routine coAsyncLoad(std::string resPath, std::shared_ptr<engine::ResourceRequest> request, AssetCallback callback);

    std::vector<std::shared_ptr<engine::SpriteAtlas>> m_spriteAtlas;
    ResourcePools m_resourcePools;
    SpritePools m_spritePools;
    TempInstanceBuffer m_tempInstanceBuffer;
};

}  // namespace KorvaneHelper
