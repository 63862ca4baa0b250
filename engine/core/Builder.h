#pragma once
// A fluent description of an object tree, the building block of templates and scenes:
//
//   GameObject* car = Builder("Car").tag("Player").layer(8).position({0, 0, 5})
//       .with<Kart>([](Kart& k) { k.maxSpeed = 30; })
//       .child(Builder("Body").with<MeshRenderer>())
//       .build();
//
// The whole tree is made inactive first, components are added and set up, and only then is
// the root activated: every wake sees the complete tree with its fields already set.

#include "engine/core/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Builder {
public:
    explicit Builder(std::string name) : m_name(std::move(name)) {}

    Builder& tag(std::string tag) {
        m_steps.push_back([tag = std::move(tag)](GameObject* go) { go->setTag(tag); });
        return *this;
    }
    Builder& layer(int32_t layer) {
        m_steps.push_back([layer](GameObject* go) { go->setLayer(layer); });
        return *this;
    }
    Builder& active(bool active) {
        m_active = active;
        return *this;
    }
    Builder& position(const Vector3& local) {
        m_steps.push_back([local](GameObject* go) { go->transform()->setLocalPosition(local); });
        return *this;
    }
    Builder& euler(const Vector3& localDegrees) {
        m_steps.push_back([localDegrees](GameObject* go) { go->transform()->setLocalEulerAngles(localDegrees); });
        return *this;
    }
    Builder& scale(const Vector3& local) {
        m_steps.push_back([local](GameObject* go) { go->transform()->setLocalScale(local); });
        return *this;
    }
    template <class T>
    Builder& with(std::function<void(T&)> setup = {}) {
        m_steps.push_back([setup = std::move(setup)](GameObject* go) {
            T* c = go->addComponent<T>();
            if (setup) setup(*c);
        });
        return *this;
    }
    // Any other set-up of the object itself.
    Builder& then(std::function<void(GameObject&)> step) {
        m_steps.push_back([step = std::move(step)](GameObject* go) { step(*go); });
        return *this;
    }
    Builder& child(Builder child) {
        m_children.push_back(std::move(child));
        return *this;
    }

    // Makes the tree, under `parent` when given.
    GameObject* build(Transform* parent = nullptr) const {
        GameObject* root = make(parent, false);
        root->setActive(m_active);
        return root;
    }

private:
    GameObject* make(Transform* parent, bool activeNow) const {
        GameObject* go = GameObject::create(m_name, parent, activeNow && m_active);
        for (const auto& step : m_steps) step(go);
        for (const Builder& c : m_children) c.make(go->transform(), true);
        return go;
    }

    std::string m_name;
    bool m_active = true;
    std::vector<std::function<void(GameObject*)>> m_steps;
    std::vector<Builder> m_children;
};

}  // namespace engine
