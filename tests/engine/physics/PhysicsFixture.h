#pragma once
// Small physics scenes for the tests: boxes, floors and walls made in one line each.

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "tests/support/EngineTest.h"

#include <string>
#include <vector>

namespace physics_test {

using engine::BoxCollider;
using engine::GameObject;
using engine::RigidBody;
using engine::Vector3;

class PhysicsTest : public testing_support::EngineTest {
protected:
    // One physics step per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) frame(engine::Time::fixedDeltaTime());
    }

    // A static box collider.
    BoxCollider* staticBox(const std::string& name, const Vector3& position, const Vector3& size) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(position);
        auto* box = go->addComponent<BoxCollider>();
        box->setSize(size);
        return box;
    }

    // A body with one box collider on its own object.
    RigidBody* bodyBox(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.0f),
                       bool gravity = true) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(position);
        auto* box = go->addComponent<BoxCollider>();
        box->setSize(size);
        auto* body = go->addComponent<RigidBody>();
        body->setUseGravity(gravity);
        return body;
    }
};

}  // namespace physics_test
