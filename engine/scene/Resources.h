#pragma once
// Assets loaded by resource path: a folder path and a name, without extension, relative to
// the asset folder ("Data/CarTable", "UI/Prefab/UIStartSceneLoader").
//
//   auto table = Resources::load<TextAsset>("Data/CarTable");     // none when missing
//   auto tpl = Resources::load<ObjectTemplate>("UI/Prefab/UIStartSceneLoader");
//   auto req = Resources::loadAsync<TextAsset>("Data/CarTable");  // done on a later frame
//
// Every load goes through the loaders registered for the type asked for. The engine brings
// two: object templates (engine/scene/Templates.h) and text assets read from files. Other
// modules add theirs (audio clips, sprites) with addLoader<T>. Nothing is cached here: each
// load asks the loaders again; keeping assets is the caller's business.
//
// Paths often come from table cells, so they are checked before any loader sees them: an
// absolute path ("/etc/passwd"), a drive prefix ("C:"), a backslash or any ".." part is
// refused with an error and gives none.

#include "engine/scene/AsyncOperation.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace engine {

// Anything a loader gives. Derive from it for a new kind of asset.
class Asset {
public:
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset();

    // The resource path it was loaded by.
    const std::string& path() const { return m_path; }
    // The last part of the path.
    const std::string& name() const { return m_name; }

protected:
    explicit Asset(std::string path);

private:
    std::string m_path;
    std::string m_name;
};

// The content of a text or data file, as read (UTF-8 text or raw bytes).
class TextAsset final : public Asset {
public:
    TextAsset(std::string path, std::string content);

    const std::string& text() const { return m_content; }
    std::string_view bytes() const { return m_content; }

private:
    std::string m_content;
};

// An asynchronous load; asset() is set once isDone() is true (none when nothing was found).
class ResourceRequest : public AsyncOperation {
public:
    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    template <class T>
    std::shared_ptr<T> assetAs() const {
        return std::dynamic_pointer_cast<T>(m_asset);
    }

    // As AsyncOperation::setCompleted, with the request itself.
    void setCompleted(std::function<void(ResourceRequest&)> callback);

protected:
    ResourceRequest() = default;
    std::shared_ptr<Asset> m_asset;
};

class Resources {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path)>;

    // The folder assets are read from: "assets" under the root folder when one is set,
    // else the app's asset folder (AppFolders::assetFolder()).
    static std::filesystem::path assetFolder();
    // An empty root restores the default. Runtime::reset() restores it too.
    static void setRootFolder(std::filesystem::path root);

    // True when `path` may be loaded: not empty, relative, no drive prefix, no backslash and
    // no ".." part. Logs nothing.
    static bool isValidPath(std::string_view path);

    // An asset of any type: the loaders are asked in the order they were added (templates,
    // then text assets, then those of other modules); the first that finds one wins.
    static std::shared_ptr<Asset> load(std::string_view path);
    // An asset of type T, from the loaders added for T; none when there is none of that type
    // at the path, even if an asset of another type is there.
    template <class T>
    static std::shared_ptr<T> load(std::string_view path) {
        if constexpr (std::is_same_v<T, Asset>) {
            return load(path);
        } else {
            return std::dynamic_pointer_cast<T>(loadWith(path, std::type_index(typeid(T))));
        }
    }

    // As load, done on a later frame. Always gives a request; a refused or missing path
    // ends with no asset.
    static std::shared_ptr<ResourceRequest> loadAsync(std::string_view path);
    template <class T>
    static std::shared_ptr<ResourceRequest> loadAsync(std::string_view path) {
        if constexpr (std::is_same_v<T, Asset>) {
            return loadAsync(path);
        } else {
            return loadAsyncOfType(path, typeid(T));
        }
    }

    // The release of assets nothing uses any more. The engine keeps nothing, so it only
    // finishes on a later frame; callers wait for it like for any operation.
    static std::shared_ptr<AsyncOperation> unloadUnusedAssets();

    // Adds a loader of assets of type T; it gets paths that passed isValidPath and gives the
    // asset or none. Returns an id for removeLoader. Loaders stay across Runtime::reset().
    template <class T>
    static int32_t addLoader(std::function<std::shared_ptr<T>(const std::string& path)> loader) {
        static_assert(std::is_base_of_v<Asset, T>, "assets derive from engine::Asset");
        return addLoader(typeid(T), [loader = std::move(loader)](const std::string& p) -> std::shared_ptr<Asset> {
            return loader(p);
        });
    }
    static int32_t addLoader(std::type_index type, Loader loader);
    static void removeLoader(int32_t id);

    // For loaders: the file of a resource path, trying the extensions in order ("" for the
    // path as given); empty when there is none. `path` must have passed isValidPath.
    static std::filesystem::path findFile(std::string_view path, std::initializer_list<std::string_view> extensions);

    // The extensions tried for text assets, in order: ".json", ".txt", ".bytes", ".tsv", then
    // the path as given.
    static std::shared_ptr<TextAsset> loadTextAsset(const std::string& path);

private:
    // Asks the loaders of `type` (all of them when none is given), in the order added.
    static std::shared_ptr<Asset> loadWith(std::string_view path, std::optional<std::type_index> type);
    static std::shared_ptr<ResourceRequest> loadAsyncOfType(std::string_view path, std::optional<std::type_index> type);
};

}  // namespace engine
