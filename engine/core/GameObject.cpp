/*
 * Builds, activates, finds and tears down scene objects. Root objects are registered with the
 * Runtime, children hang from their parent's transform, and each object owns its components and,
 * through the transform tree, its children. m_activeSelf holds what was asked for, while
 * m_activeInHierarchy also takes the parents into account and decides whether components wake and
 * whether lookups see the object. Changes to the latter on a living tree go through the Runtime.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

const std::vector<GameObject*>& detail::rootObjects() { return Runtime::instance().rootObjects(); }

// The transform is created here rather than by addComponent, so it is the first component and its
// back pointer is set by hand.
GameObject::GameObject(std::string name, bool active) : Object(std::move(name)), m_activeSelf(active) {
    auto t = std::make_unique<Transform>();
    t->m_gameObject = this;
    m_transform = t.get();
    m_components.push_back(std::move(t));
    m_sceneId = Runtime::instance().activeSceneId();
}

GameObject* GameObject::create(std::string name, bool active) {
    auto* go = new GameObject(std::move(name), active);
    go->m_activeInHierarchy = active;
    Runtime::instance().registerRoot(go);
    return go;
}

GameObject* GameObject::create(std::string name, Transform* parent, bool active) {
    if (!parent) return create(std::move(name), active);
    auto* go = new GameObject(std::move(name), active);
    go->m_transform->attach(parent, -1);
    // A child asked to be active under an inactive parent starts inactive in the hierarchy but
    // keeps m_activeSelf true.
    go->m_activeInHierarchy = active && parent->gameObject()->activeInHierarchy();
    return go;
}

// Deletes the whole subtree, then the components from last to first, so that the transform, added
// first, outlives the others.
GameObject::~GameObject() {
    // Children go first; they no longer point back at this object.
    std::vector<Transform*> children;
    // The list is moved out first, so deleting a child cannot alter the vector being walked.
    children.swap(m_transform->m_children);
    for (Transform* child : children) {
        child->m_parent = nullptr;
        delete child->gameObject();
    }
    while (!m_components.empty()) m_components.pop_back();
}

GameObject* GameObject::parentObject() const {
    Transform* p = m_transform->parent();
    return p ? p->gameObject() : nullptr;
}

void GameObject::attachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    // The back pointer and the list entry are in place by now, so hooks run from here can reach
    // the object and its other components. On an inactive object the component is only stored.
    if (m_activeInHierarchy && !m_destroying) Runtime::instance().activateComponent(raw);
}

void GameObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (m_destroying) return;
    const GameObject* parent = parentObject();
    // Under an inactive parent, setActive(true) changes m_activeSelf alone: now stays false, equal
    // to the current state, and the Runtime is not called.
    const bool now = active && (!parent || parent->m_activeInHierarchy);
    if (now != m_activeInHierarchy) Runtime::instance().setHierarchyActive(this, now);
}

void GameObject::setLayer(int32_t layer) {
    if (layer < 0 || layer > 31) {
        Log::error("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_layer = layer;
}

// Only the root's id counts, so an object moved under another root takes on that root's scene
// whatever its own m_sceneId says.
int32_t GameObject::sceneId() const { return m_transform->root()->gameObject()->m_sceneId; }

namespace {

// Visits parents before children and stops at the first object for which visit returns true. An
// inactive object ends the walk for its whole subtree.
template <class Visit>
GameObject* walkActive(GameObject* go, const Visit& visit) {
    if (!go->activeInHierarchy()) return nullptr;
    if (visit(go)) return go;
    for (Transform* child : go->transform()->children()) {
        if (GameObject* hit = walkActive(child->gameObject(), visit)) return hit;
    }
    return nullptr;
}

template <class Visit>
GameObject* findActive(const Visit& visit) {
    for (GameObject* root : Runtime::instance().rootObjects()) {
        if (GameObject* hit = walkActive(root, visit)) return hit;
    }
    return nullptr;
}

}  // namespace

// A leading '/' ties the first name to a root object. "/Car/Body/Wheel" is split into the head
// "Car", matched among roots, and the rest "Body/Wheel", looked up from that object's transform.
// Without the slash the head may sit at any depth. Returns null for an empty name or when nothing
// active matches.
GameObject* GameObject::find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    const bool fromRoot = nameOrPath.front() == '/';
    if (fromRoot) nameOrPath.remove_prefix(1);
    const size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        if (fromRoot) {
            for (GameObject* root : Runtime::instance().rootObjects()) {
                if (root->activeInHierarchy() && root->name() == nameOrPath) return root;
            }
            return nullptr;
        }
        return findActive([&](GameObject* go) { return go->name() == nameOrPath; });
    }
    const std::string_view head = nameOrPath.substr(0, slash);
    const std::string_view rest = nameOrPath.substr(slash + 1);
    GameObject* result = nullptr;
    // The walk returns the object that matched the head, so the end of the path is passed out
    // through result.
    findActive([&](GameObject* go) {
        if (go->name() != head || (fromRoot && go->transform()->parent())) return false;
        Transform* t = go->transform()->find(rest);
        // Returning false moves on to the next object with the head's name, so a "Car" without a
        // "Body" does not hide a later one that has it.
        if (!t || !t->gameObject()->activeInHierarchy()) return false;
        result = t->gameObject();
        return true;
    });
    return result;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
    return findActive([&](GameObject* go) { return go->compareTag(tag); });
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    findActive([&](GameObject* go) {
        if (go->compareTag(tag)) out.push_back(go);
        // Never reporting a hit makes the walk cover every active object.
        return false;
    });
    return out;
}

void destroy(Object* object, float delay) { Runtime::instance().queueDestroy(object, delay); }

void destroyImmediate(Object* object) {
    if (object) Runtime::instance().destroyNow(object);
}

void dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Marks the root, since sceneId() reads the id there; the call therefore affects the whole
    // tree even when given a child.
    object->transform()->root()->gameObject()->m_sceneId = kDontDestroyOnLoadScene;
}

}  // namespace engine
