#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and a list of components.
//
//   GameObject* go = GameObject::create("Player");
//   auto* car = go->addComponent<CarController>();   // wakes and enables at once
//   engine::destroy(go);                             // at the end of this frame

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int32_t kDontDestroyOnLoadScene = 0;

class GameObject final : public Object {
public:
    // A new root object (or child of `parent`), active unless told otherwise. An object made
    // inactive wakes its components only when it is first activated, so a builder can add
    // every component before any of them wakes.
    static GameObject* create(std::string name = "GameObject", bool active = true);
    static GameObject* create(std::string name, Transform* parent, bool active = true);

    ~GameObject() override;

    Transform* transform() const { return m_transform; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int32_t layer() const { return m_layer; }
    // Layers are 0 to 31; other values are refused with an error.
    void setLayer(int32_t layer);
    // The scene the object's root belongs to.
    int32_t sceneId() const;
    bool isDestroyPending() const { return m_destroyPending; }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        static_assert(!std::is_same_v<T, Transform>, "every object already has its transform");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        attachComponent(std::move(owned));
        return raw;
    }

    template <class T>
    T* getComponent() const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Depth first, this object first; inactive objects are skipped unless includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* child : m_transform->children()) {
            if (T* t = child->gameObject()->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* go = this; go; go = go->parentObject()) {
            if (!go->m_activeInHierarchy) continue;
            if (T* t = go->getComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (Transform* child : m_transform->children()) child->gameObject()->collectInChildren<T>(out, includeInactive);
    }
    int componentCount() const { return static_cast<int>(m_components.size()); }
    Component* componentAt(int index) const { return m_components[static_cast<size_t>(index)].get(); }

    // Lookups over the live scene objects, roots in order, depth first.
    // find: an active object by name, or by a path of names joined by '/'.
    static GameObject* find(std::string_view nameOrPath);
    static GameObject* findWithTag(std::string_view tag);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* findObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> findObjectsOfType(bool includeInactive = false);

private:
    friend class Runtime;
    friend class Transform;
    friend class Component;
    friend void dontDestroyOnLoad(GameObject* object);

    GameObject(std::string name, bool active);
    GameObject* parentObject() const;
    void attachComponent(std::unique_ptr<Component> component);

    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::string m_tag = "Untagged";
    int32_t m_layer = 0;
    int32_t m_sceneId = 1;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyPending = false;
    bool m_destroying = false;
};

// Destroys an object (and its children) or a component at the end of the frame, or after
// `delay` seconds of game time.
void destroy(Object* object, float delay = 0.0f);
template <class T>
void destroy(const Ref<T>& ref, float delay = 0.0f) {
    destroy(static_cast<Object*>(ref.get()), delay);
}
// Destroys at once. Meant for tear-down code and tests, not for lifecycle callbacks.
void destroyImmediate(Object* object);
// Keeps an object's root across scene changes.
void dontDestroyOnLoad(GameObject* object);

// ---- template bodies that need GameObject complete ----

template <class T> T* Component::getComponent() const {
    return m_gameObject ? m_gameObject->getComponent<T>() : nullptr;
}
template <class T> T* Component::getComponentInChildren(bool includeInactive) const {
    return m_gameObject ? m_gameObject->getComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T> T* Component::getComponentInParent() const {
    return m_gameObject ? m_gameObject->getComponentInParent<T>() : nullptr;
}
template <class T> std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return m_gameObject ? m_gameObject->getComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

namespace detail {
const std::vector<GameObject*>& rootObjects();
}

template <class T>
T* GameObject::findObjectOfType(bool includeInactive) {
    for (GameObject* root : detail::rootObjects()) {
        if (T* t = root->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::findObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* root : detail::rootObjects()) root->collectInChildren<T>(out, includeInactive);
    return out;
}

}  // namespace engine
