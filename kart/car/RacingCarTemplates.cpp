/*
 * Assembles a racing car in code and registers it as the template of each car model.
 * buildRacingCar starts from the default kart, adds the car's components, then hangs effect
 * holders, colliders, the mesh holder and the look parts on it and hands them to their users. Its
 * order matters, since later steps use components and objects made by earlier ones.
 * registerRacingCarTemplates stores one builder per model id, next to the HUD and effect
 * templates.
 */
#include "kart/car/RacingCarTemplates.h"
#include "kart/car/CarEffectLoader.h"
#include "kart/car/CarEffectTemplates.h"
#include "kart/car/CarMeshCollider.h"
#include "kart/car/CarRenderOptimizer.h"
#include "kart/car/KartEffects.h"
#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarLookTemplates.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartWheel.h"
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

namespace {
// The empty holders the car's effect loader fills: two exhausts and two boost flames at the
// back, pointing back; a smoke at each wheel and a terrain smoke at each driven wheel, on the
// ground; the collision burst; the wind trail behind the car; the spin-out effect above it.
void addEffectHolders(Kart& kart, CarEffectLoader& loader) {
    // The rotator carries most of the holders; the kart's own transform stands in when there is
    // none.
    engine::Transform* body = kart.rotator ? kart.rotator : kart.transform();
    auto holder = [](const char* name, engine::Transform* parent, engine::Vector3 at, bool backward) {
        engine::GameObject* h = engine::GameObject::create(name, parent);
        h->transform()->setLocalPosition(at);
        // A half turn about the vertical axis makes the holder's forward point to the rear, so an
        // effect that streams forward leaves the car backwards.
        if (backward) h->transform()->setLocalRotation(engine::eulerToQuaternion({0.0f, 180.0f, 0.0f}));
        return engine::Ref<engine::Transform>(h->transform());
    };
    // The side at -0.3 comes first in both lists, so an index means the same side in each. The
    // boost flames sit 0.05 behind the exhausts.
    for (float x : {-0.3f, 0.3f}) {
        loader.m_exhausts.push_back(holder("Exhaust", body, {x, 0.35f, -1.05f}, true));
        loader.m_boosts.push_back(holder("Boost", body, {x, 0.35f, -1.1f}, true));
    }
    std::vector<DrovaneKartPhysics::KartWheel*> wheels;
    // Only direct children of the body are looked at, so a wheel nested deeper would get no smoke.
    for (engine::Transform* child : body->children()) {
        if (auto* w = child->gameObject()->getComponent<DrovaneKartPhysics::KartWheel>()) wheels.push_back(w);
    }
    for (DrovaneKartPhysics::KartWheel* w : wheels) {
        loader.m_wheelSmokes.push_back(holder("WheelSmoke", w->transform(), {0.0f, -0.25f, 0.0f}, true));
    }
    for (DrovaneKartPhysics::KartWheel* w : wheels) {
        // With four wheels of which two are driven, there are four wheel smokes but two terrain
        // smokes, so an index into one list does not fit the other.
        if (w->driven) loader.m_terrainSmokes.push_back(holder("TerrainSmoke", w->transform(), {0.0f, -0.25f, 0.0f}, true));
    }
    loader.m_collisionParticle = holder("Collision", kart.transform(), {0.0f, 0.0f, 0.0f}, false);
    loader.m_windTail = holder("WindTail", body, {0.0f, 0.5f, -1.4f}, true);
    engine::GameObject* spin = engine::GameObject::create("SpinOut", body);
    spin->transform()->setLocalPosition({0.0f, 1.4f, 0.0f});
    // This holder is handed to the kart, not to the loader.
    kart.m_spinOutParent = spin;
}
}  // namespace

engine::GameObject* buildRacingCar(engine::Transform* parent) {
    engine::GameObject* root = DrovaneKartPhysics::buildDefaultKart(parent, false);
    Kart* kart = root->getComponent<Kart>();
    kart->boostType = DrovaneKartPhysics::KartBoostType::Manual;
    root->addComponent<KartEffects>();
    auto* loader = root->addComponent<CarEffectLoader>();
    auto* car = root->addComponent<RacingCar>();
    car->setEffectLoader(loader);
    addEffectHolders(*kart, *loader);

    // The kart's own box rests on the road and meets the walls but no other kart: karts meet
    // through their kart boxes, which the start-collision window turns into triggers.
    kart->rotator->gameObject()->setLayer(kKartBodyLayer);
    const auto kartBox = static_cast<int32_t>(eLayer::KartBoxCollider);
    // A setting for whole layers, not for this object; every build writes the same values again.
    engine::Physics::setLayerCollision(kKartBodyLayer, kKartBodyLayer, false);
    engine::Physics::setLayerCollision(kKartBodyLayer, kartBox, false);
    engine::GameObject* boxObject = engine::GameObject::create("KartBoxCollider", kart->rotator);
    boxObject->setLayer(kartBox);
    auto* box = boxObject->addComponent<engine::BoxCollider>();
    // The box is 2.0 long and centred at z 0, so its rear face is at -1.0, just ahead of the
    // exhausts at -1.05.
    box->setSize({1.2f, DrovaneKartPhysics::KartTemplateDims::kBoxHeight, 2.0f});
    box->setCenter({0.0f, DrovaneKartPhysics::KartTemplateDims::kBoxCentreY, 0.0f});
    // The collider sits on a child object, so this component gives it a way back to its kart.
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
    registerCarEffectTemplates();
    for (const int32_t id : kRacingCarModelIds) {
        const std::string path = GameResourceHelper::getResourcePath(id);
        // One model without a path does not keep the others from being registered.
        if (path.empty()) continue;
        // The id is captured by value, because the builder can run after the loop has ended. All
        // models share buildRacingCar; the id only chooses the body colour.
        engine::Templates::add(path, [id](engine::Transform* parent) {
            engine::GameObject* car = buildRacingCar(parent);
            DrovaneKartPhysics::KartBody::build(car, DrovaneKartPhysics::KartBody::colorOfModel(id));
            return car;
        });
    }
}
