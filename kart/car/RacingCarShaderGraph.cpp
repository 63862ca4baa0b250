/*
 * Drives the boost materials of one car through their shader properties. setBoostMaterials sorts
 * the renderers' materials into two lists, each with its own tween handle, and the two public
 * switches run activeBoost or inactiveBoost on one list and its handle. The tweens are routines on
 * the car, so initialize has to come before any switch. dispose ends both looks without a tween.
 */
#include "kart/car/RacingCarShaderGraph.h"
#include "kart/car/RacingCar.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "engine/core/GameObject.h"

using KorvaneHelper::CoroutineHelper;
using KorvaneHelper::Logx;

namespace {

void setWeight(const RacingCarShaderGraph::MaterialList& materials, float weight) {
    const engine::Vector4 value(weight, weight, weight, 0.0f);
    for (const auto& material : materials) material->setVector(RacingCarShaderGraph::BoostColorWeight, value);
}

void setActive(const RacingCarShaderGraph::MaterialList& materials, float value) {
    for (const auto& material : materials) material->setFloat(RacingCarShaderGraph::IsActiveBoost, value);
}

}  // namespace

void RacingCarShaderGraph::initialize(RacingCar& car, const std::vector<engine::Ref<engine::MeshRenderer>>& renderers) {
    // Set first, because setBoostMaterials stops tweens through the car and names it in its log.
    m_car = &car;
    setBoostMaterials(renderers);
}

void RacingCarShaderGraph::setBoostMaterials(const std::vector<engine::Ref<engine::MeshRenderer>>& renderers) {
    // Both tweens stop before the lists are emptied: they hold copies of the lists and would go on
    // writing to the old materials.
    stopTween(m_boostTween);
    stopTween(m_itemBoostTween);
    m_boostMaterials.clear();
    m_itemBoostMaterials.clear();
    for (const auto& ref : renderers) {
        const engine::MeshRenderer* renderer = ref.get();
        if (!renderer) {
            const RacingCar* car = m_car.get();
            Logx::error("BoostShaderGraphRender is null, {0}", car ? car->gameObject()->name() : std::string());
            continue;
        }
        for (const auto& material : renderer->sharedMaterials()) {
            if (!material) continue;
            if (material->hasProperty(IsActiveBoost)) m_boostMaterials.push_back(material);
            if (material->hasProperty(IsBlue) && material->getFloat(IsBlue) > 0.0f) m_itemBoostMaterials.push_back(material);
        }
    }
}

void RacingCarShaderGraph::setActiveBoost(bool isActive) {
    if (isActive) {
        activeBoost(m_boostMaterials, m_boostTween);
    } else {
        inactiveBoost(m_boostMaterials, m_boostTween);
    }
}

void RacingCarShaderGraph::setActiveItemBoost(bool isActive) {
    const RacingCar* car = m_car.get();
    if (car && car->isBoosting()) return;
    if (isActive) {
        activeBoost(m_itemBoostMaterials, m_itemBoostTween);
    } else {
        inactiveBoost(m_itemBoostMaterials, m_itemBoostTween);
    }
}

bool RacingCarShaderGraph::canSwitch(const MaterialList& materials) const {
    const RacingCar* car = m_car.get();
    return car && car->gameObject()->activeInHierarchy() && !materials.empty();
}

void RacingCarShaderGraph::stopTween(engine::RoutineHandle& tween) {
    RacingCar* car = m_car.get();
    if (car && tween.isRunning()) car->stopRoutine(tween);
    // Cleared even when the car is gone or the tween has ended, so the handle does not keep
    // referring to an old routine.
    tween = {};
}

void RacingCarShaderGraph::activeBoost(const MaterialList& materials, engine::RoutineHandle& tween) {
    if (!canSwitch(materials)) return;
    stopTween(tween);
    setActive(materials, 1.0f);
    // The weight starts from 0 even if a fade that was cut short left it higher. The lambda owns a
    // copy of the list, which keeps the materials alive for as long as the tween needs them.
    tween = m_car->startRoutine(CoroutineHelper::coChangeValue(
        0.0f, 1.0f, CoroutineHelper::ChangeType::timeType(kTweenSeconds, false),
        [list = materials](float value, bool) { setWeight(list, value); }));
}

void RacingCarShaderGraph::inactiveBoost(const MaterialList& materials, engine::RoutineHandle& tween) {
    if (!canSwitch(materials)) return;
    stopTween(tween);
    // The first material's weight stands for the whole list; canSwitch has already ruled out an
    // empty one. Switched off at a weight of 0.4, the fade runs from 0.4 to 0, still over the full
    // 0.2 s.
    const float from = materials.front()->getVector(BoostColorWeight).x;
    tween = m_car->startRoutine(CoroutineHelper::coChangeValue(
        from, 0.0f, CoroutineHelper::ChangeType::timeType(kTweenSeconds, false), [list = materials](float value, bool isEnd) {
            setWeight(list, value);
            if (isEnd) setActive(list, 0.0f);
        }));
}

void RacingCarShaderGraph::dispose() {
    // The tweens go first, or a running one would write its weight again after the reset.
    // canSwitch is not asked, so the materials are reset on an inactive car too; the lists stay
    // filled.
    stopTween(m_boostTween);
    stopTween(m_itemBoostTween);
    for (const MaterialList* list : {&m_boostMaterials, &m_itemBoostMaterials}) {
        setActive(*list, 0.0f);
        setWeight(*list, 0.0f);
    }
}
