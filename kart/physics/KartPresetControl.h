#pragma once
// Copies preset assets into the kart on the same object (and back, for authoring tools).

#include "engine/core/Component.h"
#include "kart/physics/KartPresets.h"

#include <memory>
#include <string_view>

namespace DrovaneKartPhysics {

class Kart;

class KartPresetControl final : public engine::Component {
public:
    Kart* kart = nullptr;
    bool loadOnAwake = false;
    std::shared_ptr<KartDimensionsPreset> dimensionsPreset;
    std::shared_ptr<KartSpeedPreset> speedPreset;
    std::shared_ptr<KartSteerPreset> steerPreset;
    std::shared_ptr<KartSuspensionPreset> suspensionPreset;
    std::shared_ptr<KartWheelsPreset> wheelsPreset;
    std::shared_ptr<KartJumpPreset> jumpPreset;
    std::shared_ptr<KartDriftPreset> driftPreset;
    std::shared_ptr<KartBoostPreset> boostPreset;
    std::shared_ptr<KartWallsPreset> wallsPreset;

    void LoadDimensionsPreset(const KartDimensionsPreset* preset);
    void LoadSpeedPreset(const KartSpeedPreset* preset);
    void LoadSteerPreset(const KartSteerPreset* preset);
    void LoadSuspensionPreset(const KartSuspensionPreset* preset);
    void LoadWheelsPreset(const KartWheelsPreset* preset);
    void LoadJumpPreset(const KartJumpPreset* preset);
    void LoadDriftPreset(const KartDriftPreset* preset);
    void LoadBoostPreset(const KartBoostPreset* preset);
    // Copies wallCollisionProps too; the wall test the kart chose on waking stays.
    void LoadWallsPreset(const KartWallsPreset* preset);

    void SaveDimensionsPreset(KartDimensionsPreset* preset);
    void SaveSpeedPreset(KartSpeedPreset* preset);
    void SaveSteerPreset(KartSteerPreset* preset);
    void SaveSuspensionPreset(KartSuspensionPreset* preset);
    void SaveWheelsPreset(KartWheelsPreset* preset);
    void SaveJumpPreset(KartJumpPreset* preset);
    void SaveDriftPreset(KartDriftPreset* preset);
    void SaveBoostPreset(KartBoostPreset* preset);
    void SaveWallsPreset(KartWallsPreset* preset);
    void SaveAssets(const void* /*modifiedAsset*/) {}

    // The nine groups in their order.
    void loadAll();

    // Reads a preset asset (JSON text under the asset folder); none when missing or malformed.
    template <class Preset> static std::shared_ptr<Preset> loadPresetAsset(std::string_view path);

protected:
    void awake() override;

private:
    template <class Preset> void load(const Preset* preset);
    template <class Preset> void save(Preset* preset);
};

}  // namespace DrovaneKartPhysics
