/*
 * Builds in code the boost flames, brake light and anchors that a racing car's look and HUD need.
 * addRacingCarLook works on an object that already has its Kart, creates the parts and hands them
 * to the car, whose presentation code then drives them. The HUD holder is a template of its own:
 * registerCarHudTemplate stores a builder under the resource path, and RacingCar::createHud
 * instantiates that resource later.
 */
#include "kart/car/RacingCarLookTemplates.h"
#include "kart/car/CarHudImplementor.h"
#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarShaderGraph.h"
#include "kart/physics/Kart.h"
#include "game/GameResourceHelper.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Templates.h"

#include <memory>

namespace {

engine::GameObject* child(const char* name, engine::Transform* parent, const engine::Vector3& position) {
    engine::GameObject* go = engine::GameObject::create(name, parent);
    go->transform()->setLocalPosition(position);
    return go;
}

engine::MeshRenderer* boostRenderer(const char* name, engine::Transform* parent, const engine::Vector3& position, float isBlue) {
    engine::GameObject* go = child(name, parent, position);
    go->transform()->setLocalScale({0.3f, 0.3f, 0.6f});
    auto* renderer = go->addComponent<engine::MeshRenderer>();
    renderer->mesh = engine::Mesh::cube();
    // Each renderer gets a material of its own because RacingCarShaderGraph writes into the shared
    // materials; one material for both flames would light them together.
    auto material = std::make_shared<engine::Material>(engine::Shader::find("Unlit"));
    material->setName(name);
    material->setColor(isBlue > 0.0f ? engine::Color(0.3f, 0.6f, 1.0f, 1.0f) : engine::Color(1.0f, 0.6f, 0.2f, 1.0f));
    // These properties decide the lists in RacingCarShaderGraph::setBoostMaterials. BoostFlame,
    // with IsBlue 0, lands only in the list of the car's own boost; ItemBoostFlame, with IsBlue 1,
    // lands in both.
    material->setFloat(RacingCarShaderGraph::IsActiveBoost, 0.0f);
    material->setVector(RacingCarShaderGraph::BoostColorWeight, engine::Vector4(0.0f));
    material->setFloat(RacingCarShaderGraph::IsBlue, isBlue);
    renderer->setSharedMaterial(std::move(material));
    return renderer;
}

}  // namespace

void addRacingCarLook(RacingCar& car) {
    auto* kart = car.gameObject()->getComponent<DrovaneKartPhysics::Kart>();
    // Needs the kart on the same object and both of its holders; otherwise nothing is added and
    // the car is handed no parts.
    if (!kart || !kart->visualHolder || !kart->rotator) return;
    engine::GameObject* look = child("BoostLook", kart->visualHolder, {0.0f, 0.0f, 0.0f});
    engine::MeshRenderer* flame = boostRenderer("BoostFlame", look->transform(), {0.35f, 0.45f, -1.15f}, 0.0f);
    engine::MeshRenderer* itemFlame = boostRenderer("ItemBoostFlame", look->transform(), {-0.35f, 0.45f, -1.15f}, 1.0f);
    car.setBoostShaderGraphRenderers({flame, itemFlame});

    engine::GameObject* brake = child("BrakeLight", look->transform(), {0.0f, 0.7f, -1.05f});
    brake->transform()->setLocalScale({1.0f, 0.12f, 0.05f});
    auto* brakeLight = brake->addComponent<engine::MeshRenderer>();
    brakeLight->mesh = engine::Mesh::cube();
    auto material = std::make_shared<engine::Material>(engine::Shader::find("Lit"));
    material->setName("BrakeLight");
    material->setColor(engine::Color(0.5f, 0.0f, 0.0f, 1.0f));
    material->setColor("_EmissionColor", engine::Color(1.0f, 0.1f, 0.1f, 1.0f));
    // The material has to be on the renderer before setBrakeLight, which reads it at once.
    brakeLight->setSharedMaterial(std::move(material));
    car.setBrakeLight(brakeLight);

    car.setRivalIndicatorParent(child("RivalIndicatorParent", kart->rotator, {0.0f, 2.0f, 0.0f}));
}

engine::GameObject* buildCarHudImplementor(engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::create("CarHudImplementor", parent);
    auto* hud = root->addComponent<CarHudImplementor>();
    // The anchors are created as call arguments, whose order of evaluation C++ leaves open, so do
    // not rely on their order among the children.
    hud->setAnchors(child("UIRankPosition", root->transform(), {0.0f, 2.2f, 0.0f}),
                    child("3DRankPosition", root->transform(), {0.0f, 2.6f, 0.0f}),
                    child("InfoPosition", root->transform(), {0.0f, 1.6f, 0.0f}));
    return root;
}

void registerCarHudTemplate() {
    const std::string path = GameResourceHelper::getResourcePath(static_cast<int32_t>(eResource::CarHudImplementor));
    if (path.empty()) return;
    engine::Templates::add(path, [](engine::Transform* parent) { return buildCarHudImplementor(parent); });
}
