/*
 * Assembles a kart's visible body from plain cubes, a cylinder and a sphere, each hung as its own
 * node with a renderer. The build finds the kart and its visual holder first, then creates the
 * body root, the painted and dark parts under it, and a tyre with a hub under each wheel node.
 * Meshes are shared by all karts, while materials are made anew at each build, so one kart's paint
 * leaves the others alone. Run it once per kart, after the visual holder and the wheels exist,
 * since each call adds new nodes.
 */
#include "kart/physics/KartBody.h"

#include "kart/physics/Kart.h"
#include "kart/physics/KartTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <array>
#include <memory>

namespace DrovaneKartPhysics {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

struct Shapes {
    std::shared_ptr<engine::Mesh> cube = engine::Mesh::cube();
    std::shared_ptr<engine::Mesh> tyre = engine::Mesh::cylinder(12);
    std::shared_ptr<engine::Mesh> helmet = engine::Mesh::sphere(10, 8);
};

// Made once and kept to the end of the process: a mesh released at exit would report to the
// engine's list of released meshes after that list is gone.
const Shapes& shapes() {
    // Local to the function, so the meshes are made at the first build and not at program start.
    static const Shapes* s = new Shapes;
    return *s;
}

std::shared_ptr<engine::Material> lit(const Color& color) {
    auto material = std::make_shared<engine::Material>(engine::Shader::find("Lit"));
    material->setColor(color);
    return material;
}

// Position, rotation and scale are local to the parent. The layer is copied from the parent at
// creation, so the parent must already have its own layer; build() therefore sets it on each root
// before adding parts.
GameObject* part(const char* name, engine::Transform* parent, const std::shared_ptr<engine::Mesh>& mesh,
                 const std::shared_ptr<engine::Material>& material, const Vector3& position, const Vector3& scale,
                 const Vector3& euler = Vector3(0.0f)) {
    GameObject* go = GameObject::create(name, parent);
    go->setLayer(parent->gameObject()->layer());
    go->transform()->setLocalPosition(position);
    go->transform()->setLocalEulerAngles(euler);
    go->transform()->setLocalScale(scale);
    auto* renderer = go->addComponent<engine::MeshRenderer>();
    renderer->mesh = mesh;
    renderer->setSharedMaterial(material);
    return go;
}

}  // namespace

Color KartBody::colorOfModel(int32_t modelId) {
    switch (modelId) {
        case 30101: return {0.95f, 0.78f, 0.1f, 1.0f};   // Casual: yellow
        case 30102: return {0.15f, 0.35f, 0.9f, 1.0f};   // Classic: blue
        case 30103: return {0.95f, 0.45f, 0.08f, 1.0f};  // Muscle: orange
        case 30104: return {0.62f, 0.12f, 0.78f, 1.0f};  // Sports: purple
        default: return {0.6f, 0.6f, 0.6f, 1.0f};
    }
}

Color KartBody::colorOfKart(int32_t index) {
    static constexpr std::array<Color, 8> palette{{{0.62f, 0.12f, 0.78f, 1.0f},
                                                   {0.95f, 0.45f, 0.08f, 1.0f},
                                                   {0.95f, 0.78f, 0.1f, 1.0f},
                                                   {0.15f, 0.35f, 0.9f, 1.0f},
                                                   {0.1f, 0.75f, 0.75f, 1.0f},
                                                   {0.95f, 0.4f, 0.65f, 1.0f},
                                                   {0.45f, 0.3f, 0.15f, 1.0f},
                                                   {0.2f, 0.2f, 0.25f, 1.0f}}};
    const auto n = static_cast<int32_t>(palette.size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. Index -1 gives -1, then 7, the last colour; index 9 gives 1.
    return palette[static_cast<size_t>(((index % n) + n) % n)];
}

GameObject* KartBody::build(GameObject* kartObject, const Color& color) {
    Kart* kart = kartObject ? kartObject->getComponent<Kart>() : nullptr;
    // Leaves before any node is created, so a refused build changes nothing.
    if (!kart || !kart->visualHolder) return nullptr;
    engine::Transform* holder = kart->visualHolder;
    if (engine::Transform* meshes = holder->find("Meshes")) holder = meshes;
    GameObject* body = GameObject::create("KartBody", holder);
    body->setLayer(holder->gameObject()->layer());
    const auto paint = lit(color);
    const auto dark = lit({0.08f, 0.08f, 0.09f, 1.0f});
    const auto light = lit({0.85f, 0.85f, 0.85f, 1.0f});
    const Shapes& s = shapes();
    engine::Transform* b = body->transform();
    part("Chassis", b, s.cube, paint, {0.0f, 0.5f, 0.0f}, {1.1f, 0.3f, 1.9f});
    part("Nose", b, s.cube, paint, {0.0f, 0.45f, 1.15f}, {0.7f, 0.22f, 0.5f});
    part("Wing", b, s.cube, dark, {0.0f, 0.85f, -0.95f}, {1.15f, 0.06f, 0.3f});
    part("Seat", b, s.cube, dark, {0.0f, 0.75f, -0.35f}, {0.55f, 0.3f, 0.2f});
    part("Helmet", b, s.helmet, light, {0.0f, 0.98f, -0.15f}, {0.42f, 0.42f, 0.42f});

    const auto radius = KartTemplateDims::kWheelRadius;
    // Wheels sit below the rotator and not in the visual holder, so they are searched from the
    // kart object and their models stay outside the returned body root.
    for (KartWheel* wheel : kartObject->getComponentsInChildren<KartWheel>(true)) {
        GameObject* model = GameObject::create("WheelModel", wheel->transform());
        model->setLayer(wheel->gameObject()->layer());
        // The model's forward is the axle (KartWheel poses it): the tyre's axis along it.
        part("Tyre", model->transform(), s.tyre, dark, Vector3(0.0f), {2.0f * radius, 0.5f * wheel->width, 2.0f * radius},
             {90.0f, 0.0f, 0.0f});
        // Set off the axle by 0.6 of the radius, so it circles as the wheel turns. It is 0.02
        // longer than the wheel is wide, to stand out at the tyre's faces.
        part("Hub", model->transform(), s.cube, light, {0.0f, 0.6f * radius, 0.0f}, {0.12f, 0.12f, wheel->width + 0.02f});
        wheel->visualWheel = model->transform();
    }
    return body;
}

// Counts every mesh renderer below the object, also ones build() did not make. A shared mesh
// counts once for each renderer that shows it.
int32_t KartBody::triangleCount(const GameObject* kartObject) {
    int32_t count = 0;
    if (!kartObject) return 0;
    for (const engine::MeshRenderer* r : kartObject->getComponentsInChildren<engine::MeshRenderer>(true)) {
        if (r->mesh) count += r->mesh->triangleCount();
    }
    return count;
}

}  // namespace DrovaneKartPhysics
