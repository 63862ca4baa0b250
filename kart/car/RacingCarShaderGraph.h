#pragma once
// The boost look of a racing car's materials. Of the car's boost renderers, every material with
// "_IsActiveBoost" takes the look of the car's own boost, and every one whose "_IsBlue" is above
// 0 the look of a pick-up boost (a material may be in both lists). Switching a look on sets
// "_IsActiveBoost" 1 and tweens "_BoostColorWeight" (w, w, w, 0) from 0 to 1 over 0.2 s of game
// time; switching it off tweens the weight from its current value to 0 and clears
// "_IsActiveBoost" at the end. The tweens run on the car and stop with it; a new switch of a list
// stops the tween still running on that list, so a late end of an old tween never undoes it.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <memory>
#include <vector>

class RacingCar;

class RacingCarShaderGraph {
public:
    static constexpr const char* IsActiveBoost = "_IsActiveBoost";
    static constexpr const char* IsBlue = "_IsBlue";
    static constexpr const char* BoostColorWeight = "_BoostColorWeight";
    static constexpr float kTweenSeconds = 0.2f;

    using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

    // The owner and its boost renderers; a missing renderer is logged and skipped.
    void initialize(RacingCar& car, const std::vector<engine::Ref<engine::MeshRenderer>>& renderers);
    void setBoostMaterials(const std::vector<engine::Ref<engine::MeshRenderer>>& renderers);

    // The look of the car's own boost.
    void setActiveBoost(bool isActive);
    // The look of a pick-up boost: nothing while the car boosts (its own look comes first).
    void setActiveItemBoost(bool isActive);
    // Both looks off at once.
    void dispose();

    const MaterialList& boostMaterials() const { return m_boostMaterials; }
    const MaterialList& itemBoostMaterials() const { return m_itemBoostMaterials; }

private:
    void activeBoost(const MaterialList& materials, engine::RoutineHandle& tween);
    void inactiveBoost(const MaterialList& materials, engine::RoutineHandle& tween);
    // False (nothing to do) without a car, with an inactive car object or an empty list.
    bool canSwitch(const MaterialList& materials) const;
    void stopTween(engine::RoutineHandle& tween);

    MaterialList m_boostMaterials;
    MaterialList m_itemBoostMaterials;
    engine::Ref<RacingCar> m_car;
    engine::RoutineHandle m_boostTween;
    engine::RoutineHandle m_itemBoostTween;
};
