#pragma once
// A default kart on a flat static plane whose top is at y = 10, stepped one physics step per
// frame.

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Resources.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartTemplate.h"
#include "data/eLayer.h"
#include "tests/support/EngineTest.h"

#include <cmath>

namespace kart_physics_test {

using namespace DrovaneKartPhysics;
using engine::GameObject;
using engine::Vector3;

// The rest compression with the default presets (see KartTemplate.h).
inline constexpr float kRestCompression = 80.19f / 125.0f;
inline constexpr float kPlaneTop = 10.0f;

class KartTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::setRootFolder(KART_SOURCE_DIR);
        plane = GameObject::create("Plane");
        plane->transform()->setPosition({0, kPlaneTop, 0});
        auto* mesh = plane->addComponent<engine::MeshCollider>();
        const float e = 3000.0f;
        // Both windings, so the normal faces up whichever side the mesh treats as front.
        mesh->setMesh({{-e, 0, -e}, {e, 0, -e}, {e, 0, e}, {-e, 0, e}}, {0, 2, 1, 0, 3, 2});
    }

    // A kart resting at its balance height (origin of the wheel casts kRestCompression above
    // the plane), presets from code defaults unless `fromAssets`.
    Kart* makeKart(Vector3 at = {0, 0, 0}, bool fromAssets = false) {
        GameObject* go = buildDefaultKart(nullptr, fromAssets);
        at.y += kPlaneTop + kRestCompression - KartTemplateDims::kWheelHeight;
        go->transform()->setPosition(at);
        return go->getComponent<Kart>();
    }

    float dt() const { return engine::Time::fixedDeltaTime(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) frame(dt());
    }
    void seconds(float s) { steps(static_cast<int>(std::lround(s / dt()))); }

    // Holds the drift button without a hop on a kart standing still, so that a drift set by
    // hand runs on under the frame routine.
    static void holdDriftAtStandstill(Kart* k) {
        k->canJump = false;
        k->minDriftSpeed = -1000.0f;
        k->SetDrift(true);
    }

    // Forward speed in the rotator's axes.
    static float forwardSpeed(const Kart* k) {
        return glm::dot(k->rb->velocity(), k->rotator->forward());
    }

    GameObject* plane = nullptr;
};

}  // namespace kart_physics_test
