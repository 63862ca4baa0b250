#pragma once
// The race camera rig on a kart held still on the flat plane (body kinematic, step frozen), with
// the shipped settings; the presentation generator seeded.
#include "kart/view/GameKartCamera.h"
#include "kart/view/PresentationRandom.h"
#include "kart/view/RaceCameraRig.h"
#include "tests/kart/physics/KartFixture.h"

#include "kart/physics/InputManager.h"

#include "data/GameSettings.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

namespace race_camera_tests {

using namespace kart_physics_test;

class RaceCameraTest : public KartTest {
protected:
    void SetUp() override {
        KartTest::SetUp();
        GameSettings::resetInstance();
        InputManager::resetStatics();
        PresentationRandom::seed(7);
        kart = makeKart();
        kart->setFreeze(true);
        kart->rb->setKinematic(true);
        rig = buildRaceCameraRig();
        camera = rig->getComponent<GameKartCamera>();
        cam = rig->getComponent<engine::Camera>();
        camera->Initialize(kart);
    }
    void TearDown() override {
        InputManager::resetStatics();
        KartTest::TearDown();
        GameSettings::resetInstance();
    }

    static const GameSettings::Race::KartCamera& sets() { return GameSettings::instance().race().kartCamera; }
    Vector3 camPos() const { return rig->transform()->position(); }

    Kart* kart = nullptr;
    GameObject* rig = nullptr;
    GameKartCamera* camera = nullptr;
    engine::Camera* cam = nullptr;
};

}  // namespace race_camera_tests
