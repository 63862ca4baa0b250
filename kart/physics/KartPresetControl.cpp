/*
 * Moves tuning between preset records and the kart on the same object, one group at a time. The
 * public load and save methods all pass through two private templates, which copy a whole group by
 * assignment. Separately, loadPresetAsset turns JSON text into a new record that a caller can keep
 * in one of the preset slots; it does not touch the kart.
 */
#include "kart/physics/KartPresetControl.h"

#include "engine/scene/Resources.h"
#include "foundation/Logx.h"
#include "kart/physics/Kart.h"

namespace DrovaneKartPhysics {

void KartPresetControl::awake() {
    kart = getComponent<Kart>();
    if (loadOnAwake) loadAll();
}

// An empty slot is skipped by load, so that group keeps the values the kart already has.
void KartPresetControl::loadAll() {
    LoadDimensionsPreset(dimensionsPreset.get());
    LoadSpeedPreset(speedPreset.get());
    LoadSteerPreset(steerPreset.get());
    LoadSuspensionPreset(suspensionPreset.get());
    LoadWheelsPreset(wheelsPreset.get());
    LoadJumpPreset(jumpPreset.get());
    LoadDriftPreset(driftPreset.get());
    LoadBoostPreset(boostPreset.get());
    LoadWallsPreset(wallsPreset.get());
}

template <class Preset>
void KartPresetControl::load(const Preset* preset) {
    // The kart is looked up on every call, so loading and saving also work before awake has run.
    kart = getComponent<Kart>();
    if (!kart || !preset) return;
    // The cast narrows the kart to one of its base records, so only that group is overwritten: a
    // jump preset sets jumpForce and its neighbours but leaves maxSpeed alone. Routine state such
    // as a running jump timer is not reset.
    static_cast<Preset&>(*kart) = *preset;
}

// The reverse copy, into the caller's record in memory; nothing is written to an asset here.
template <class Preset>
void KartPresetControl::save(Preset* preset) {
    kart = getComponent<Kart>();
    if (!kart || !preset) return;
    *preset = static_cast<const Preset&>(*kart);
}

void KartPresetControl::LoadDimensionsPreset(const KartDimensionsPreset* p) { load(p); }
void KartPresetControl::LoadSpeedPreset(const KartSpeedPreset* p) { load(p); }
void KartPresetControl::LoadSteerPreset(const KartSteerPreset* p) { load(p); }
void KartPresetControl::LoadSuspensionPreset(const KartSuspensionPreset* p) { load(p); }
void KartPresetControl::LoadWheelsPreset(const KartWheelsPreset* p) { load(p); }
void KartPresetControl::LoadJumpPreset(const KartJumpPreset* p) { load(p); }
void KartPresetControl::LoadDriftPreset(const KartDriftPreset* p) { load(p); }
void KartPresetControl::LoadBoostPreset(const KartBoostPreset* p) { load(p); }
void KartPresetControl::LoadWallsPreset(const KartWallsPreset* p) { load(p); }
void KartPresetControl::SaveDimensionsPreset(KartDimensionsPreset* p) { save(p); }
void KartPresetControl::SaveSpeedPreset(KartSpeedPreset* p) { save(p); }
void KartPresetControl::SaveSteerPreset(KartSteerPreset* p) { save(p); }
void KartPresetControl::SaveSuspensionPreset(KartSuspensionPreset* p) { save(p); }
void KartPresetControl::SaveWheelsPreset(KartWheelsPreset* p) { save(p); }
void KartPresetControl::SaveJumpPreset(KartJumpPreset* p) { save(p); }
void KartPresetControl::SaveDriftPreset(KartDriftPreset* p) { save(p); }
void KartPresetControl::SaveBoostPreset(KartBoostPreset* p) { save(p); }
void KartPresetControl::SaveWallsPreset(KartWallsPreset* p) { save(p); }

template <class Preset>
std::shared_ptr<Preset> KartPresetControl::loadPresetAsset(std::string_view path) {
    auto text = engine::Resources::load<engine::TextAsset>(path);
    if (!text) {
        if (KorvaneHelper::Logx::isActive()) KorvaneHelper::Logx::error("Kart preset not found: {0}", std::string(path));
        return nullptr;
    }
    // The record starts from the default set, so a preset text may list just the fields it
    // changes. A text that fails to parse gives null, not a record of defaults.
    auto preset = std::make_shared<Preset>();
    if (!presetFromJson(text->text(), *preset)) return nullptr;
    return preset;
}

// The template's body is visible only in this source file, so each preset type used elsewhere
// needs its instantiation here; a new group without one fails at link time.
template std::shared_ptr<KartDimensionsPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartSpeedPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartSteerPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartSuspensionPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartWheelsPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartJumpPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartDriftPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartBoostPreset> KartPresetControl::loadPresetAsset(std::string_view);
template std::shared_ptr<KartWallsPreset> KartPresetControl::loadPresetAsset(std::string_view);

}  // namespace DrovaneKartPhysics
