/*
 * Assembles the default kart as a node tree in code and registers it as a template.
 * buildDefaultKart creates the root with its rigid body, then the collider and four wheels under
 * the rotator, and finally adds Kart and the preset control to the root. The registered factory
 * goes one step further: it loads the presets and then builds the coloured KartBody on the
 * finished kart.
 */
#include "kart/physics/KartTemplate.h"
#include "kart/physics/TireMarkMaker.h"

#include "data/eLayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Templates.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartBody.h"
#include "kart/physics/KartPresetControl.h"

#include <string>

namespace DrovaneKartPhysics {

using engine::GameObject;
using engine::Vector3;
using D = KartTemplateDims;

GameObject* buildDefaultKart(engine::Transform* parent, bool loadPresets) {
    GameObject* root = parent ? GameObject::create("Kart", parent) : GameObject::create("Kart");
    auto* body = root->addComponent<engine::RigidBody>();
    // With mass 1, a force and the acceleration it causes are the same number.
    body->setMass(1.0f);
    body->setDrag(0.0f);
    body->setUseGravity(true);
    body->setConstraints(engine::RigidBodyConstraints::FreezeRotation);

    GameObject* rotator = GameObject::create("Rotator", root->transform());
    rotator->setLayer(static_cast<int32_t>(eLayer::KartBoxCollider));
    auto* box = rotator->addComponent<engine::BoxCollider>();
    // Centre 0.5 and height 0.4 make the box span 0.3 to 0.7 above the root, leaving its bottom
    // 0.2 below the wheel nodes at 0.5.
    box->setSize({1.2f, D::kBoxHeight, 2.0f});
    box->setCenter({0.0f, D::kBoxCentreY, 0.0f});
    GameObject::create("VisualHolder", rotator->transform());

    struct Spot {
        const char* name;
        float x, z;
        bool front;
    };
    const Spot spots[] = {{"WheelFL", -D::kWheelHalfTrack, D::kWheelHalfBase, true},
                          {"WheelFR", D::kWheelHalfTrack, D::kWheelHalfBase, true},
                          {"WheelRL", -D::kWheelHalfTrack, -D::kWheelHalfBase, false},
                          {"WheelRR", D::kWheelHalfTrack, -D::kWheelHalfBase, false}};
    for (const Spot& s : spots) {
        GameObject* w = GameObject::create(s.name, rotator->transform());
        // Position comes before the component because KartWheel::awake() reads local x to tell the
        // sides apart: -0.6 gives flippedSideFactor -1, 0.6 gives 1.
        w->transform()->setLocalPosition({s.x, D::kWheelHeight, s.z});
        auto* wheel = w->addComponent<KartWheel>();
        wheel->suspensionDistance = D::kSuspension;
        wheel->radius = D::kWheelRadius;
        wheel->width = 0.25f;
        // This scales the visual steering, so the rear wheels' 0 cancels it. The driven flag set
        // next picks the wheels that spin and slide in a burnout.
        wheel->steerAmount = s.front ? 1.0f : 0.0f;
        wheel->driven = !s.front;
        // Skid marks and smoke: the car's effect loader gives the maker its smoke systems.
        auto* marks = w->addComponent<TireMarkMaker>();
        marks->wheel = wheel;
        // The side comes from the sign of x: WheelRR has x = 0.6 and is not front, so it becomes
        // BR.
        marks->wheelType = s.front ? (s.x > 0.0f ? eWheel::FR : eWheel::FL) : (s.x > 0.0f ? eWheel::BR : eWheel::BL);
        // Linked by hand in both directions, since KartWheel::awake() can find a maker only if it
        // is already on the node.
        wheel->tireMarkMaker = marks;
    }

    root->addComponent<Kart>();
    auto* control = root->addComponent<KartPresetControl>();
    if (loadPresets) {
        // A std::string is needed here because the folder constant is a string_view, which cannot
        // be joined to a literal with +.
        const std::string folder(kDefaultPresetFolder);
        control->dimensionsPreset = KartPresetControl::loadPresetAsset<KartDimensionsPreset>(folder + "DefaultDimensions");
        control->speedPreset = KartPresetControl::loadPresetAsset<KartSpeedPreset>(folder + "DefaultSpeed");
        control->steerPreset = KartPresetControl::loadPresetAsset<KartSteerPreset>(folder + "DefaultSteer");
        control->suspensionPreset = KartPresetControl::loadPresetAsset<KartSuspensionPreset>(folder + "DefaultSuspension");
        control->wheelsPreset = KartPresetControl::loadPresetAsset<KartWheelsPreset>(folder + "DefaultWheels");
        control->jumpPreset = KartPresetControl::loadPresetAsset<KartJumpPreset>(folder + "DefaultJump");
        control->driftPreset = KartPresetControl::loadPresetAsset<KartDriftPreset>(folder + "DefaultDrift");
        control->boostPreset = KartPresetControl::loadPresetAsset<KartBoostPreset>(folder + "DefaultBoost");
        control->wallsPreset = KartPresetControl::loadPresetAsset<KartWallsPreset>(folder + "DefaultWalls");
        control->loadOnAwake = true;
        // Runs after the nine groups are assigned and the wheels and Kart exist.
        control->loadAll();
    }
    return root;
}

void registerKartTemplates() {
    engine::Templates::add(std::string(kDefaultKartPath), [](engine::Transform* parent) {
        GameObject* kart = buildDefaultKart(parent, true);
        // KartBody is added here and not in buildDefaultKart, so direct callers of that function
        // get a kart without it.
        KartBody::build(kart, KartBody::colorOfKart(0));
        return kart;
    });
}

}  // namespace DrovaneKartPhysics
