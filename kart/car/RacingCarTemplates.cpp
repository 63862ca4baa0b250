#include "kart/car/RacingCarTemplates.h"
#include "kart/car/CarEffectLoader.h"
#include "kart/car/CarMeshCollider.h"
#include "kart/car/CarRenderOptimizer.h"
#include "kart/car/KartEffects.h"
#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarLookTemplates.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartBody.h"
#include "kart/physics/KartTemplate.h"
#include "kart/physics/Wall.h"
#include "game/GameResourceHelper.h"
#include "data/eLayer.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Templates.h"

using DrovaneKartPhysics::Kart;

engine::GameObject* buildRacingCar(engine::Transform* parent) {
    engine::GameObject* root = DrovaneKartPhysics::buildDefaultKart(parent, false);
    Kart* kart = root->getComponent<Kart>();
    kart->boostType = DrovaneKartPhysics::KartBoostType::Manual;
    root->addComponent<KartEffects>();
    auto* loader = root->addComponent<CarEffectLoader>();
    auto* car = root->addComponent<RacingCar>();
    car->setEffectLoader(loader);

    // The kart's own box rests on the road and meets the walls but no other kart: karts meet
    // through their kart boxes, which the start-collision window turns into triggers.
    kart->rotator->gameObject()->setLayer(kKartBodyLayer);
    const auto kartBox = static_cast<int32_t>(eLayer::KartBoxCollider);
    engine::Physics::setLayerCollision(kKartBodyLayer, kKartBodyLayer, false);
    engine::Physics::setLayerCollision(kKartBodyLayer, kartBox, false);
    engine::GameObject* boxObject = engine::GameObject::create("KartBoxCollider", kart->rotator);
    boxObject->setLayer(kartBox);
    auto* box = boxObject->addComponent<engine::BoxCollider>();
    box->setSize({1.2f, DrovaneKartPhysics::KartTemplateDims::kBoxHeight, 2.0f});
    box->setCenter({0.0f, DrovaneKartPhysics::KartTemplateDims::kBoxCentreY, 0.0f});
    boxObject->addComponent<DrovaneKartPhysics::KartBoxCollider>()->m_kart = kart;
    car->setKartBoxCollider(boxObject);

    engine::GameObject* meshes = engine::GameObject::create("Meshes", kart->visualHolder);
    car->setMeshes(meshes);
    engine::GameObject* meshCollider = engine::GameObject::create("MeshCollider", kart->rotator);
    car->setMeshCollider(meshCollider->addComponent<CarMeshCollider>());
    addRacingCarLook(*car);
    root->addComponent<CarRenderOptimizer>();
    return root;
}

void registerRacingCarTemplates() {
    registerCarHudTemplate();
    for (const int32_t id : kRacingCarModelIds) {
        const std::string path = GameResourceHelper::getResourcePath(id);
        if (path.empty()) continue;
        engine::Templates::add(path, [id](engine::Transform* parent) {
            engine::GameObject* car = buildRacingCar(parent);
            DrovaneKartPhysics::KartBody::build(car, DrovaneKartPhysics::KartBody::colorOfModel(id));
            return car;
        });
    }
}
