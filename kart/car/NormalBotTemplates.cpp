/*
 * Builds the traffic car and its explosion effect as object trees in code and registers builders
 * for them under their resource paths. The car starts as the default kart, then gets its own mass,
 * a box collider under the rotator and an empty holder for the visible body. The registered
 * builder of a model id calls buildNormalBot and then adds the body in that model's colour, so the
 * three models differ only in path and colour.
 */
#include "kart/car/NormalBotTemplates.h"
#include "kart/car/KartEffects.h"
#include "kart/car/NormalBot.h"
#include "kart/car/RacingCarTemplates.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartBody.h"
#include "kart/physics/KartTemplate.h"
#include "kart/physics/Wall.h"
#include "game/GameResourceHelper.h"
#include "data/eLayer.h"
#include "foundation/PoolParticle.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Templates.h"

using DrovaneKartPhysics::Kart;

namespace {
constexpr int32_t kExplosionEffectId = 20600;
}  // namespace

engine::GameObject* buildNormalBot(engine::Transform* parent) {
    engine::GameObject* root = DrovaneKartPhysics::buildDefaultKart(parent, false);
    if (auto* body = root->getComponent<engine::RigidBody>()) body->setMass(kNormalBotMass);
    Kart* kart = root->getComponent<Kart>();
    kart->otherCollisionKartFriction = kNormalBotKartFriction;
    root->addComponent<KartEffects>();
    auto* car = root->addComponent<NormalBot>();

    kart->rotator->gameObject()->setLayer(kKartBodyLayer);
    const auto kartBox = static_cast<int32_t>(eLayer::KartBoxCollider);
    // These switches belong to the pair of layers, not to this car: building one traffic car turns
    // both pairs off for every object on those layers, and later builds only repeat it.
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
    // The explosion effect comes under the root at the smash: the root's child list gets its
    // room now (a child attached and taken off again leaves the room).
    engine::GameObject* room = engine::GameObject::create("Room", root->transform());
    // Detached before the destroy, so the returned tree has no extra child whenever the destroy
    // takes effect.
    room->transform()->setParent(nullptr, false);
    engine::destroy(room);
    return root;
}

engine::GameObject* buildExplosionEffect(engine::Transform* parent) {
    engine::GameObject* root = parent ? engine::GameObject::create("Eff_CarExplore", parent) : engine::GameObject::create("Eff_CarExplore");
    auto* effect = root->addComponent<KorvaneHelper::PoolParticle>();
    engine::GameObject* particle = engine::GameObject::create("Particle", root->transform());
    auto* system = particle->addComponent<engine::ParticleSystem>();
    system->duration = 1.0f;
    system->startLifetime = 1.0f;
    effect->particleSystems().push_back(system);
    return root;
}

void registerNormalBotTemplates() {
    for (const int32_t id : kNormalBotModelIds) {
        const std::string path = GameResourceHelper::getResourcePath(id);
        if (path.empty()) continue;
        // The id is captured by value because the builder is kept after the loop has ended. The
        // body comes second, since it goes under the Meshes object that buildNormalBot creates.
        engine::Templates::add(path, [id](engine::Transform* parent) {
            engine::GameObject* car = buildNormalBot(parent);
            DrovaneKartPhysics::KartBody::build(car, DrovaneKartPhysics::KartBody::colorOfModel(id));
            return car;
        });
    }
    const std::string effectPath = GameResourceHelper::getResourcePath(kExplosionEffectId);
    if (!effectPath.empty()) engine::Templates::add(effectPath, [](engine::Transform* parent) { return buildExplosionEffect(parent); });
}
