// The racing car's presentation: its HUD tags and rival indicator, pick-up effects, the car
// sound's switch, the boost look of its materials and its brake light.
#include "kart/car/RacingCar.h"
#include "kart/car/CarHudImplementor.h"
#include "kart/physics/Kart.h"
#include "data/RaceObjectTable.h"
#include "game/GameResourceHelper.h"
#include "foundation/Logx.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using DrovaneKartPhysics::Kart;
using KorvaneHelper::Logx;

namespace {
constexpr const char* kEmissionKeyword = "_EMISSION";
}  // namespace

void RacingCar::setBoostShaderGraphRenderers(const std::vector<engine::MeshRenderer*>& renderers) {
    // Only stores references; the material lists of the shader graph do not change here. Null
    // entries are kept, and setBoostMaterials logs and skips them.
    m_boostShaderGraphRenderers.clear();
    for (engine::MeshRenderer* renderer : renderers) m_boostShaderGraphRenderers.emplace_back(renderer);
}

IWindTrail* RacingCar::windTrail() const {
    // A trail set on the car comes first; otherwise the effect loader serves as the trail.
    if (m_windTrail) return m_windTrail;
    return effectLoader();
}

void RacingCar::rank(int32_t value) {
    m_rank = value;
    if (CarHudImplementor* hud = hudImplementor()) hud->setRank(value);
}

void RacingCar::createHud(int32_t raceId) {
    const eLocalCar role = carType();
    // An Extra car gets a HUD only in multiplayer, where it shows the user name. For a role
    // without a HUD the method leaves before the old holder is touched.
    const bool wantsHud = role == eLocalCar::Rival || role == eLocalCar::Player || (role == eLocalCar::Extra && isMultiPlay());
    if (!wantsHud) return;
    // The old holder goes first, so a second call does not leave two sets of tags on the car.
    if (CarHudImplementor* old = hudImplementor()) KorvaneHelper::Disposable::destroy(old);
    GameResourceHelper* resources = GameResourceHelper::getInstance();
    CarHudImplementor* hud = resources ? resources->instantiate<CarHudImplementor>(eResource::CarHudImplementor, transform()) : nullptr;
    // Stored before the test, so a failed load leaves null here and not a pointer to the old
    // holder.
    m_hudImplementor = hud;
    if (!hud) {
        Logx::error("RacingCar.createHud: no HUD holder (resource {0}); the car shows no tags",
                    static_cast<int32_t>(eResource::CarHudImplementor));
        return;
    }
    switch (role) {
        case eLocalCar::Rival:
            hud->createRankHud(*this, raceId);
            hud->createRank3DHud(*this, raceId);
            break;
        case eLocalCar::Player: hud->createInfoHud(*this); break;
        // Only a multiplayer Extra car gets here, as wantsHud lets no other role through.
        default: hud->createMultiName3DHud(m_userName); break;
    }
}

void RacingCar::createRivalIndicator(RacingCar& rival) {
    if (!isPlayer()) return;
    // The indicator is kept twice: m_rivalIndicatorObject is the component whose object gets
    // destroyed, m_rivalIndicator the interface for calls. Both are cleared together, here and in
    // disposePresentation, so the interface pointer is not left pointing at a destroyed object.
    if (engine::Component* old = m_rivalIndicatorObject.get()) engine::destroy(old->gameObject());
    m_rivalIndicatorObject = nullptr;
    m_rivalIndicator = nullptr;
    engine::GameObject* parent = m_rivalIndicatorParent.get();
    GameResourceHelper* resources = GameResourceHelper::getInstance();
    // Without an anchor the indicator hangs from the car's own transform.
    auto* indicator = resources ? resources->instantiate<IRacingCarRivalIndicator>(eResource::RacingCarRivalIndicator,
                                                                                 parent ? parent->transform() : transform())
                                : nullptr;
    // A cast across from the interface to the component base. It gives null for a null indicator
    // too, so one test covers a failed load and an object of the wrong kind.
    auto* component = dynamic_cast<engine::Component*>(indicator);
    if (!component) {
        Logx::error("RacingCar.createRivalIndicator: no rival indicator (resource {0})",
                    static_cast<int32_t>(eResource::RacingCarRivalIndicator));
        return;
    }
    m_rivalIndicatorObject = component;
    m_rivalIndicator = indicator;
    indicator->initialize(*this, rival);
}

bool RacingCar::applyItemEffect(int32_t raceObjectId) {
    // The effect is applied first and then counted in the race record. A row of another kind gives
    // false just as a missing row does, so false does not mean that the id is unknown.
    const RaceObjectRow* row = m_itemEffectApplyer.apply(raceObjectId, *this);
    if (!row) return false;
    switch (row->effectType()) {
        case eRaceObjectEffect::Booster: m_raceRecord.incUseBoostPan(); return true;
        case eRaceObjectEffect::NitroCharge: m_raceRecord.incGetNitro(); return true;
        default: return false;
    }
}

void RacingCar::setSfxOn(bool isOn) {
    if (!m_sfx) return;
    if (isOn) {
        m_sfx->resume();
    } else {
        m_sfx->pause();
    }
}

void RacingCar::setActiveItemBoostShaderGraph(bool isActive) { m_shaderGraph.setActiveItemBoost(isActive); }

void RacingCar::setBrakeLight(engine::MeshRenderer* brakeLight) {
    m_brakeLight = brakeLight;
    if (!brakeLight) return;
    engine::Material* material = brakeLight->material();
    // The keyword is turned on once and then put back as it was: a material that came lit stays
    // lit, an unlit one stays unlit.
    const bool wasLit = material->isKeywordEnabled(kEmissionKeyword);
    material->enableKeyword(kEmissionKeyword);
    if (!wasLit) material->disableKeyword(kEmissionKeyword);
}

void RacingCar::updateBrakeLight() {
    engine::MeshRenderer* light = m_brakeLight.get();
    if (!light) return;
    const Kart* k = kart();
    const bool isLit = m_isDrifting || (k && k->brakeInput() > 0.0f) || isBoosting();
    // The material is touched only when the state changes, so calls during a long drift or boost
    // do no keyword work.
    if (isLit == m_isBrakeLighting) return;
    m_isBrakeLighting = isLit;
    engine::Material* material = light->material();
    if (isLit) {
        material->enableKeyword(kEmissionKeyword);
    } else {
        material->disableKeyword(kEmissionKeyword);
    }
}

void RacingCar::disposePresentation() {
    if (CarHudImplementor* hud = hudImplementor()) KorvaneHelper::Disposable::destroy(hud);
    m_hudImplementor = nullptr;
    m_shaderGraph.dispose();
    if (engine::Component* indicator = m_rivalIndicatorObject.get()) engine::destroy(indicator->gameObject());
    m_rivalIndicatorObject = nullptr;
    m_rivalIndicator = nullptr;
    if (CarSfx* sound = m_carSfx.get()) engine::destroy(sound->gameObject());
    m_carSfx = nullptr;
    // Cleared along with the sound object; setSfxOn tests this pointer and does nothing from here
    // on.
    m_sfx = nullptr;
    // From here windTrail() falls back to the effect loader.
    m_windTrail = nullptr;
}
