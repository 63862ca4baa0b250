/*
 * Builds the finish trigger and places it on a pose, either through a registered template or
 * directly. The box sits on a child object, so the driving direction can turn the child while the
 * root keeps the pose's own rotation. The installed loader receives a pose and a direction, gets
 * an object from the resource service or from the builder, and hands both values to initialize.
 */
#include "race/flow/RaceFinish.h"

#include "race/track/GameRoadStartFinish.h"

#include "kart/car/RacingCar.h"

#include "game/GameResourceHelper.h"

#include "data/eResource.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Templates.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

void RaceFinish::initialize(const LocalTransform& localTransform, eRoadDrivingDirection roadDrivingDirection) {
    transform()->setPositionAndRotation(localTransform.position, localTransform.rotation);
    setDrivingDirection(roadDrivingDirection);
}

void RaceFinish::setDrivingDirection(eRoadDrivingDirection roadDrivingDirection) {
    engine::GameObject* model = m_model.get();
    // The model is filled in by buildRaceFinish; a component made any other way has nothing to
    // turn.
    if (!model) return;
    const float angle = roadDrivingDirection == eRoadDrivingDirection::Backward ? glm::pi<float>() : 0.0f;
    // Sets the local rotation outright instead of adding to it, so a repeated Backward still means
    // half a turn from the root.
    model->transform()->setLocalRotation(glm::angleAxis(angle, engine::Vector3{0.0f, 1.0f, 0.0f}));
}

engine::GameObject* buildRaceFinish(engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::create("RaceFinish", parent);
    root->setTag(RacingCar::kRaceFinishTag);
    engine::GameObject* model = engine::GameObject::create("Model", root->transform());
    model->setTag(RacingCar::kRaceFinishTag);
    auto* box = model->addComponent<engine::BoxCollider>();
    box->setSize({RaceFinish::kWidth, RaceFinish::kHeight, RaceFinish::kDepth});
    // Half the height up, so the box stands on the root's origin: with a height of 5 the centre
    // lies at 2.5 and the box reaches from 0 to 5.
    box->setCenter({0.0f, RaceFinish::kHeight * 0.5f, 0.0f});
    box->setTrigger(true);
    auto* finish = root->addComponent<RaceFinish>();
    finish->m_model = engine::Ref<engine::GameObject>(model);
    return root;
}

void registerRaceFinishTemplate() {
    const std::string path = GameResourceHelper::getResourcePath(static_cast<int32_t>(eResource::RaceFinish));
    // A resource without a path registers nothing.
    if (!path.empty()) engine::Templates::add(path, [](engine::Transform* parent) { return buildRaceFinish(parent); });
}

void installRaceFinishLoader() {
    GameRoadStartFinish::setRaceFinishLoader([](const LocalTransform& pose, eRoadDrivingDirection dir) {
        GameResourceHelper* resources = GameResourceHelper::getInstance();
        RaceFinish* finish = resources ? resources->instantiate<RaceFinish>(eResource::RaceFinish) : nullptr;
        if (!finish) {
            // No resource service (a bare test world): the line is built directly.
            engine::GameObject* object = buildRaceFinish();
            finish = object->getComponent<RaceFinish>();
        }
        finish->initialize(pose, dir);
    });
}
