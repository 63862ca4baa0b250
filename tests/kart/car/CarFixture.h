#pragma once
// A code-built kart on a flat plane carrying a test car: a Car subclass that counts its
// per-frame, per-step and car-assemble calls and says whether it is the player's car.
#include "kart/car/Car.h"
#include "kart/car/CarEffectLoader.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartTemplate.h"
#include "data/GameSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Resources.h"
#include "foundation/Logx.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace car_tests {

using DrovaneKartPhysics::Kart;
using engine::GameObject;
using engine::Vector3;

class TestCar : public Car {
public:
    int updates = 0;
    int fixedUpdates = 0;
    int assembleUpdates = 0;
    bool player = false;

    bool isPlayer() const override { return player; }
    void carUpdate() override {
        ++updates;
        Car::carUpdate();
    }
    void carFixedUpdate() override { ++fixedUpdates; }
    void updateCarAssemble() override { ++assembleUpdates; }
};

inline constexpr float kPlaneTop = 10.0f;

class CarTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        engine::Resources::setRootFolder(KART_SOURCE_DIR);
        DrovaneKartPhysics::InputManager::resetStatics();
        plane = GameObject::create("Plane");
        plane->transform()->setPosition({0, kPlaneTop, 0});
        auto* mesh = plane->addComponent<engine::MeshCollider>();
        const float e = 3000.0f;
        mesh->setMesh({{-e, 0, -e}, {e, 0, -e}, {e, 0, e}, {-e, 0, e}}, {0, 2, 1, 0, 3, 2});
    }
    void TearDown() override {
        DrovaneKartPhysics::InputManager::resetStatics();
        EngineTest::TearDown();
    }

    // A kart object with a test car on it, resting on the plane; the effect loader and the
    // kart effects only when asked.
    TestCar* makeCar(bool withEffects = false, Vector3 at = {0, 0, 0}) {
        GameObject* go = DrovaneKartPhysics::buildDefaultKart(nullptr, false);
        at.y += kPlaneTop + 1.0f;
        go->transform()->setPosition(at);
        if (withEffects) go->addComponent<KartEffects>();
        auto* car = go->addComponent<TestCar>();
        if (withEffects) car->setEffectLoader(go->addComponent<CarEffectLoader>());
        return car;
    }

    static RacingCarData raceRecord(eEntity type = eEntity::RacingCar, eScene scene = eScene::Race) {
        RacingCarData data;
        data.entityType = type;
        data.scene = static_cast<int32_t>(scene);
        data.suid = 7;
        return data;
    }

    float dt() const { return engine::Time::fixedDeltaTime(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) frame(dt());
    }

    GameObject* plane = nullptr;
};

}  // namespace car_tests
