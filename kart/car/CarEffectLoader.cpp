/*
 * Puts effect objects under a car's holders and passes their particle systems on. load() gives
 * back what the previous load made, then make() produces an object for each holder that is set,
 * from the pool where possible. Each object is recorded in m_loaded with its origin, because
 * releaseEffects() has to return it the same way. The collected systems go to KartEffects and,
 * matched by index, to the wheels' tyre-mark makers; misfits are gathered as text and logged
 * together at the end.
 */
#include "kart/car/CarEffectLoader.h"

#include "data/eResource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/Templates.h"
#include "foundation/PoolObject.h"
#include "game/GamePoolHelper.h"
#include "kart/car/CarEffectTemplates.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartWheel.h"
#include "kart/physics/TireMarkMaker.h"

#include <string>

using DrovaneKartPhysics::Kart;
using DrovaneKartPhysics::TireMarkMaker;

namespace {
using Systems = std::vector<engine::Ref<engine::ParticleSystem>>;

// Appends to the list, so the effects of several holders form one flat run of systems in holder
// order. wire() in load() relies on that order.
void collect(engine::GameObject* effect, Systems& out) {
    if (!effect) return;
    for (engine::ParticleSystem* ps : effect->getComponentsInChildren<engine::ParticleSystem>(true)) out.emplace_back(ps);
}

void switchOff(const Systems& systems) {
    for (const auto& ref : systems) {
        if (engine::ParticleSystem* ps = ref.get()) ps->gameObject()->setActive(false);
    }
}

// Gives null for a missing wheel, a wheel without a maker and a maker of another type, so the
// caller needs one test.
TireMarkMaker* makerOf(const DrovaneKartPhysics::KartWheel* wheel) {
    return wheel ? dynamic_cast<TireMarkMaker*>(wheel->tireMarkMaker) : nullptr;
}
}  // namespace

engine::GameObject* CarEffectLoader::make(int32_t resourceId, engine::Transform* holder, bool isMultiPlay) {
    // Tested before anything is popped, so no object leaves its pool without a place to go.
    if (!holder) return nullptr;
    KorvaneHelper::PoolObject* effect = nullptr;
    bool pooled = false;
    if (!isMultiPlay && !KorvaneHelper::PoolHelper::isNullInstance()) {
        if (GamePoolHelper* pools = GamePoolHelper::getInstance()) {
            effect = pools->pop<KorvaneHelper::PoolObject>(resourceId);
            // A pop that gives nothing leaves this false, so the fallback instance below is later
            // destroyed and not pushed to a pool it never came from.
            pooled = effect != nullptr;
        }
    }
    // A league race, or no pool service (tools and tests): a plain instance.
    if (!effect) {
        const std::string path = carEffectPath(static_cast<eResource>(resourceId));
        const std::shared_ptr<engine::ObjectTemplate> tpl = path.empty() ? nullptr : engine::Templates::find(path);
        effect = tpl ? tpl->instantiate<KorvaneHelper::PoolObject>(nullptr) : nullptr;
    }
    // No effect templates (a tool or test that registers none): the holder stays empty.
    if (!effect) return nullptr;
    engine::Transform* t = effect->transform();
    t->setParent(holder, false);
    // The local pose is reset after parenting, so the effect sits exactly on its holder whatever
    // pose it arrived with.
    t->setLocalPosition(engine::Vector3(0.0f));
    t->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    t->setLocalScale(engine::Vector3(1.0f));
    // The root is switched on here; load() then switches off the objects that carry the particle
    // systems, and those are what gets toggled later.
    effect->gameObject()->setActive(true);
    m_loaded.push_back({engine::Ref<engine::GameObject>(effect->gameObject()), pooled});
    return effect->gameObject();
}

void CarEffectLoader::releaseEffects() {
    for (Loaded& l : m_loaded) {
        engine::GameObject* go = l.object.get();
        // The handle is empty when the object has already been destroyed elsewhere, and there is
        // nothing left to give back.
        if (!go) continue;
        auto* pooled = l.pooled ? go->getComponent<KorvaneHelper::PoolObject>() : nullptr;
        // With the pool service gone, a popped effect has nowhere to return to and is destroyed
        // like an instance.
        if (pooled && !KorvaneHelper::PoolHelper::isNullInstance()) {
            pooled->Dispose();
        } else {
            engine::destroy(go);
        }
    }
    m_loaded.clear();
    // The trail's object may now belong to a pool, so keeping the handle would let
    // setActiveWindTrail switch on an effect this car no longer owns.
    m_windTailParticle = nullptr;
}

void CarEffectLoader::load(Kart& kart, KartEffects* kartEffects, bool isMultiPlay) {
    ++m_loadCount;
    releaseEffects();
    std::vector<std::string> mismatches;

    auto loadList = [&](const std::vector<Holder>& holders, eResource id, Systems& systems) {
        bool any = false;
        for (const Holder& h : holders) {
            engine::GameObject* effect = make(static_cast<int32_t>(id), h.get(), isMultiPlay);
            any = any || effect;
            collect(effect, systems);
        }
        return any;
    };
    Systems exhausts, boosts, smokes, terrains, collision, wind;
    const bool anyExhaust = loadList(m_exhausts, eResource::CarExhaustParticle, exhausts);
    const bool anyBoost = loadList(m_boosts, eResource::CarBoostParticle, boosts);
    loadList(m_wheelSmokes, eResource::CarWheelSmokeParticle, smokes);
    loadList(m_terrainSmokes, eResource::CarWheelSmokeTerrainParticle, terrains);
    engine::GameObject* collisionEffect = make(static_cast<int32_t>(eResource::CarCrushParticle), m_collisionParticle.get(), isMultiPlay);
    collect(collisionEffect, collision);
    engine::GameObject* windEffect = make(static_cast<int32_t>(eResource::CarWindTailParticle), m_windTail.get(), isMultiPlay);
    collect(windEffect, wind);

    if (kartEffects) {
        // Assigned even when no exhaust was loaded, so systems from an earlier load do not linger
        // in the list. The boost list below is cleared for the same reason.
        kartEffects->exhaustParticles = anyExhaust ? exhausts : Systems{};
        if (anyBoost) {
            kartEffects->boostParticles().particles = boosts;
        } else {
            kartEffects->boostParticles().particles.clear();
        }
    }
    switchOff(exhausts);
    switchOff(boosts);

    // System i goes to wheel i, so each smoke holder must be set and its effect must contain
    // exactly one system; otherwise the later systems shift to the wrong wheel.
    auto wire = [&](const Systems& systems, const std::vector<DrovaneKartPhysics::KartWheel*>& wheels, bool terrain) {
        for (size_t i = 0; i < systems.size(); ++i) {
            engine::ParticleSystem* ps = systems[i].get();
            if (!ps) continue;
            // Switched off before the checks, because a system that fits no wheel leaves the loop
            // early and would otherwise stay on.
            ps->gameObject()->setActive(false);
            // With four terrain smokes and two driven wheels, systems 0 and 1 are wired, and 2 and
            // 3 are reported as "terrain smoke 2 has no driven wheel" and so on.
            if (i >= wheels.size()) {
                mismatches.push_back(std::string(terrain ? "terrain smoke " : "wheel smoke ") + std::to_string(i) + " has no " +
                                     (terrain ? "driven wheel" : "wheel"));
                continue;
            }
            TireMarkMaker* maker = makerOf(wheels[i]);
            if (!maker) {
                mismatches.push_back(std::string(terrain ? "driven wheel " : "wheel ") + std::to_string(i) + " has no tyre-mark maker");
                continue;
            }
            (terrain ? maker->terrainParticle : maker->smokeParticle) = ps;
        }
    };
    wire(smokes, kart.wheels, false);
    // Here the index counts driven wheels: if wheels 2 and 3 are driven and listed in that order,
    // terrain smoke 0 belongs to wheel 2.
    wire(terrains, kart.getDrivenWheels(), true);

    if (collisionEffect) {
        if (collision.empty()) {
            mismatches.emplace_back("the collision effect has no particle system");
        } else {
            collision.front()->gameObject()->setActive(false);
            if (kartEffects) kartEffects->collisionParticles = collision.front();
        }
    }
    if (windEffect) {
        if (wind.empty()) {
            mismatches.emplace_back("the wind-trail effect has no particle system");
        } else {
            m_windTailParticle = wind.front();
            wind.front()->gameObject()->setActive(false);
        }
    }
    if (!mismatches.empty()) {
        std::string text = "CarEffectLoader: the car template " + gameObject()->name() + " does not match its kart:";
        for (const std::string& m : mismatches) text += " " + m + ";";
        engine::Log::error(text);
    }
}

void CarEffectLoader::setActiveWindTrail(bool isActive) {
    // Stored even when there is no trail to show, so isWindTrailActive reports the last request
    // and not what is visible.
    m_isWindTrailActive = isActive;
    if (engine::ParticleSystem* ps = m_windTailParticle.get()) {
        ps->gameObject()->setActive(isActive);
        if (isActive) ps->play();
    }
}
