#pragma once
// Object templates: builder functions registered under a resource path, each call making a
// fresh object tree.
//
//   Templates::add("UI/Prefab/UIStartSceneLoader", Builder("UIStartSceneLoader")
//       .with<CanvasGroup>()
//       .child(Builder("Title").with<Text>()));
//   GameObject* screen = instantiate("UI/Prefab/UIStartSceneLoader");
//   auto* group = instantiate<CanvasGroup>("UI/Prefab/UIStartSceneLoader", canvas->transform());
//
// A template is also an asset: Resources::load<ObjectTemplate>(path) gives it.

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Resources.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Makes the object tree, under `parent` when given, and returns its root.
using TemplateBuilder = std::function<GameObject*(Transform* parent)>;

class ObjectTemplate final : public Asset {
public:
    ObjectTemplate(std::string path, TemplateBuilder builder);

    // A new instance, under `parent` when given; nullptr when the builder made nothing.
    GameObject* instantiate(Transform* parent = nullptr) const;
    // A new instance's first T (on its root object). When the root has no T, the instance is
    // destroyed at the end of the frame (engine::destroy) and nullptr is returned: nothing is
    // left behind that the caller cannot reach.
    template <class T>
    T* instantiate(Transform* parent = nullptr) const {
        GameObject* go = instantiate(parent);
        if (!go) return nullptr;
        if (T* t = go->getComponent<T>()) return t;
        destroy(go);
        return nullptr;
    }

private:
    TemplateBuilder m_builder;
};

class Templates {
public:
    // Registers (or replaces) the template of a path.
    static void add(std::string path, TemplateBuilder builder);
    static void add(std::string path, Builder builder);
    static bool remove(std::string_view path);
    static bool contains(std::string_view path);
    // The template of a path, or none.
    static std::shared_ptr<ObjectTemplate> find(std::string_view path);
    // Forgets every template (Runtime::reset() does it too).
    static void clear();
};

namespace detail {
void reportUnknownTemplate(std::string_view path);
}

// A new instance of the template of `path`; an unknown path is reported with an error and
// gives nullptr.
GameObject* instantiate(std::string_view path, Transform* parent = nullptr);
// The new instance's first T, as ObjectTemplate::instantiate<T>: nullptr on a type mismatch
// (the instance is then destroyed at the end of the frame).
template <class T>
T* instantiate(std::string_view path, Transform* parent = nullptr) {
    std::shared_ptr<ObjectTemplate> t = Templates::find(path);
    if (!t) {
        detail::reportUnknownTemplate(path);
        return nullptr;
    }
    return t->instantiate<T>(parent);
}

}  // namespace engine
