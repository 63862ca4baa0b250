#include "kart/car/RacingCarTemplates.h"
#include "kart/car/CarEffectLoader.h"
#include "kart/car/CarMeshCollider.h"
#include "kart/car/KartEffects.h"
#include "kart/car/RacingCar.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartTemplate.h"
#include "kart/physics/Wall.h"
#include "game/GameResourceHelper.h"
#include "engine/core/Transform.h"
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

    engine::GameObject* rotator = kart->rotator->gameObject();
    auto* box = rotator->addComponent<DrovaneKartPhysics::KartBoxCollider>();
    box->m_kart = kart;
    car->setKartBoxCollider(rotator);

    engine::GameObject* meshes = engine::GameObject::create("Meshes", kart->visualHolder);
    car->setMeshes(meshes);
    engine::GameObject* meshCollider = engine::GameObject::create("MeshCollider", kart->rotator);
    car->setMeshCollider(meshCollider->addComponent<CarMeshCollider>());
    return root;
}

void registerRacingCarTemplates() {
    for (const int32_t id : kRacingCarModelIds) {
        const std::string path = GameResourceHelper::getResourcePath(id);
        if (path.empty()) continue;
        engine::Templates::add(path, [](engine::Transform* parent) { return buildRacingCar(parent); });
    }
}
