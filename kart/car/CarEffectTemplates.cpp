/*
 * Registers the builders of the car effects and gives the kart a loader for its spin-out effect.
 * Registration and lookup both take their key from carEffectPath, so a builder and its users
 * cannot disagree on the path. The plain effects share the shape made by buildEffect, while the
 * spin-out effect adds an animator that shows and hides its stars. The spin-out loader captures
 * nothing and works out the car, pool and holder anew on each call.
 */
#include "kart/car/CarEffectTemplates.h"

#include "data/GameSettings.h"
#include "data/eResource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Animator.h"
#include "foundation/PoolHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "kart/car/Car.h"
#include "kart/car/EffSpinOut.h"
#include "kart/physics/Kart.h"

#include <memory>
#include <string>

namespace {

// One effect: a pooled root with one particle system per look name, in children.
engine::GameObject* buildEffect(engine::Transform* parent, const std::string& name, std::initializer_list<const char*> looks) {
    engine::GameObject* root = engine::GameObject::create(name, parent);
    // CarEffectLoader::make asks the template and the pool for this component, so it has to sit on
    // the root; without it the effect could not be found or returned.
    root->addComponent<KorvaneHelper::PoolObject>();
    for (const char* look : looks) {
        engine::GameObject* child = engine::GameObject::create(look, root->transform());
        auto* ps = child->addComponent<engine::ParticleSystem>();
        // The look name serves twice, as the child's name and as the file name: "CarBoostParticle"
        // loads Effect/CarBoostParticle.json.
        ps->loadLook(engine::Resources::assetFolder() / "Effect" / (std::string(look) + ".json"));
    }
    return root;
}

// Builds a two-state controller steered by the integer "motion": 0 plays the looping Show clip and
// 1 plays Hide once.
std::shared_ptr<engine::AnimatorController> spinOutController() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->addParameter("motion", engine::AnimatorParameterType::Int, 0.0f);
    auto show = std::make_shared<engine::AnimationClip>();
    show->name = "Show";
    show->length = 0.25f;
    show->loop = true;
    auto hide = std::make_shared<engine::AnimationClip>();
    hide->name = "Hide";
    hide->length = 0.25f;
    // Placed at 0.25, the full length of the clip, so the event marks the end of hiding. The
    // handler is named by string, so renaming it means changing this text too.
    hide->events.push_back({0.25f, "onAnimationEndEvent", {}});
    // The order of these two calls fixes the state numbers, Show 0 and Hide 1. The default state
    // and the loop below depend on them, as i is both the state number and the "motion" value that
    // leads to it.
    c->addState("Show", show);
    c->addState("Hide", hide);
    c->setDefaultState(0);
    for (int i = 0; i < 2; ++i) {
        engine::AnimatorTransition& t = c->addAnyStateTransition(i);
        t.conditions.push_back({engine::AnimatorCondition::Mode::Equals, "motion", static_cast<float>(i)});
    }
    return c;
}

engine::GameObject* buildSpinOut(engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::create("Eff_SpinOut", parent);
    auto* eff = root->addComponent<EffSpinOut>();
    engine::GameObject* anim = engine::GameObject::create("Animator", root->transform());
    auto* animator = anim->addComponent<engine::Animator>();
    animator->setController(spinOutController());
    // The helper sits beside the Animator on the child object, while EffSpinOut is on the root, so
    // it needs this link to reach the effect.
    anim->addComponent<EffSpinOutAnimator>()->m_pool = eff;
    eff->m_animator = animator;
    engine::GameObject* stars = engine::GameObject::create("Eff_SpinOut", anim->transform());
    stars->addComponent<engine::ParticleSystem>()->loadLook(engine::Resources::assetFolder() / "Effect" / "Eff_SpinOut.json");
    return root;
}

void add(eResource id, std::function<engine::GameObject*(engine::Transform*)> builder) {
    engine::Templates::add(carEffectPath(id), std::move(builder));
}

}  // namespace

// An effect missing from this switch would be registered under an empty path, and
// CarEffectLoader::make skips the lookup for an empty path.
std::string carEffectPath(eResource id) {
    switch (id) {
        case eResource::CarBoostParticle: return "Effect/CarBoostParticle";
        case eResource::CarCrushParticle: return "Effect/CarCrushParticle";
        case eResource::CarExhaustParticle: return "Effect/CarExhaustParticle";
        case eResource::CarWheelSmokeParticle: return "Effect/CarWheelSmokeParticle";
        case eResource::CarWindTailParticle: return "Effect/CarWindTailParticle";
        case eResource::Eff_SpinOut: return "Effect/Eff_SpinOut";
        case eResource::CarWheelSmokeTerrainParticle: return "Effect/CarWheelSmokeTerrainParticle";
        default: return {};
    }
}

void registerCarEffectTemplates() {
    add(eResource::CarBoostParticle, [](engine::Transform* p) { return buildEffect(p, "CarBoostParticle", {"CarBoostParticle"}); });
    add(eResource::CarCrushParticle, [](engine::Transform* p) { return buildEffect(p, "CarCrushParticle", {"CarCrushParticle"}); });
    add(eResource::CarExhaustParticle, [](engine::Transform* p) { return buildEffect(p, "CarExhaustParticle", {"CarExhaustParticle"}); });
    add(eResource::CarWheelSmokeParticle, [](engine::Transform* p) { return buildEffect(p, "CarWheelSmokeParticle", {"CarWheelSmokeParticle"}); });
    add(eResource::CarWindTailParticle, [](engine::Transform* p) { return buildEffect(p, "CarWindTailParticle", {"CarWindTailParticle"}); });
    add(eResource::CarWheelSmokeTerrainParticle,
        [](engine::Transform* p) { return buildEffect(p, "CarWheelSmokeTerrainParticle", {"CarWheelSmokeTerrainParticle"}); });
    add(eResource::Eff_SpinOut, [](engine::Transform* p) { return buildSpinOut(p); });

    // The kart's spin-out effect: popped from its pool, instantiated in a league race (or
    // without a pool service), under the kart's spin-out holder for a time by spin count.
    DrovaneKartPhysics::Kart::setSpinOutEffectLoader([](DrovaneKartPhysics::Kart& kart, int32_t spinCount) {
        // Leaves before an effect is taken from the pool, since zero spins would give a showing
        // time of zero.
        if (spinCount <= 0) return;
        const Car* car = kart.gameObject()->getComponent<Car>();
        // A kart without a Car component counts as single-player and may use the pool.
        const bool multi = car && car->isMultiPlay();
        EffSpinOut* eff = nullptr;
        if (!multi && !KorvaneHelper::PoolHelper::isNullInstance()) {
            if (GamePoolHelper* pools = GamePoolHelper::getInstance()) eff = pools->pop<EffSpinOut>(eResource::Eff_SpinOut);
        }
        if (!eff) {
            if (auto tpl = engine::Templates::find(carEffectPath(eResource::Eff_SpinOut))) eff = tpl->instantiate<EffSpinOut>(nullptr);
            // Marks an effect that did not come from a pool, as Loaded::pooled does for the
            // effects of CarEffectLoader.
            if (eff) eff->m_isInstantiated = true;
        }
        if (!eff) return;
        // Without a spin-out holder the effect hangs on the kart's own transform.
        engine::Transform* holder = kart.m_spinOutParent ? kart.m_spinOutParent->transform() : kart.transform();
        // The time grows with the spins: 3 spins at 0.5 per spin show the effect for 1.5.
        eff->initialize(holder, static_cast<float>(spinCount) * GameSettings::instance().race().racingCar.spinOut.effTimePerSpinCount);
    });
}
