/*
 * Keeps a process-wide map from resource path to a shared object template and makes object trees
 * from it. Registration wraps a builder function in an ObjectTemplate; instantiation looks the
 * path up and runs that function with the wanted parent. The map is created on first use, which
 * also hooks its clearing to the runtime's reset.
 */
#include "engine/scene/Templates.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <map>
#include <utility>

namespace engine {

namespace {

struct TemplateState {
    std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>> templates;
};

TemplateState& state() {
    static TemplateState s;
    static bool registered = false;
    if (!registered) {
        registered = true;
        Runtime::instance().addResetHook([] { Templates::clear(); });
    }
    return s;
}

}  // namespace

ObjectTemplate::ObjectTemplate(std::string path, TemplateBuilder builder) : Asset(std::move(path)), m_builder(std::move(builder)) {}

GameObject* ObjectTemplate::instantiate(Transform* parent) const {
    if (!m_builder) return nullptr;
    GameObject* go = m_builder(parent);
    // A builder may ignore the parent it is given, so the root is attached here unless it already
    // sits there.
    if (go && parent && go->transform()->parent() != parent) go->transform()->setParent(parent, false);
    return go;
}

void Templates::add(std::string path, TemplateBuilder builder) {
    auto t = std::make_shared<ObjectTemplate>(path, std::move(builder));
    state().templates.insert_or_assign(std::move(path), std::move(t));
}

void Templates::add(std::string path, Builder builder) {
    // The lambda keeps its own Builder and is not mutable, so each instance is built from the same
    // unchanged description.
    add(std::move(path), TemplateBuilder([b = std::move(builder)](Transform* parent) { return b.build(parent); }));
}

bool Templates::remove(std::string_view path) {
    auto& map = state().templates;
    auto it = map.find(path);
    if (it == map.end()) return false;
    map.erase(it);
    return true;
}

bool Templates::contains(std::string_view path) { return state().templates.contains(path); }

std::shared_ptr<ObjectTemplate> Templates::find(std::string_view path) {
    auto& map = state().templates;
    auto it = map.find(path);
    return it == map.end() ? nullptr : it->second;
}

void Templates::clear() { state().templates.clear(); }

void detail::reportUnknownTemplate(std::string_view path) {
    Log::error("instantiate: there is no object template at \"" + std::string(path) + "\"");
}

GameObject* instantiate(std::string_view path, Transform* parent) {
    // This shared pointer keeps the template alive while its builder runs, even if the builder
    // removes or replaces its own path.
    std::shared_ptr<ObjectTemplate> t = Templates::find(path);
    if (!t) {
        detail::reportUnknownTemplate(path);
        return nullptr;
    }
    return t->instantiate(parent);
}

}  // namespace engine
