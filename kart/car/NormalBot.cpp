/*
 * Runs a traffic car from setup to smash. Setup reads a record, places the car on its road node
 * and lane, and hands its stats to the kart; a car built from JSON skips placement, input and AI.
 * A contact with a racing car then drives the rest: the explosion, the bonus for the racing car,
 * the listener call and the delayed disposal. The explosion flag lets this sequence run once per
 * setup, and multiplay decides whether the effect is instantiated or taken from a pool.
 */
#include "kart/car/NormalBot.h"
#include "kart/IRaceRoster.h"
#include "kart/car/RacingCar.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadHelper.h"
#include "race/track/GameRoadPathNode.h"
#include "race/track/GameRoadPathTool.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "data/RaceSettingTable.h"
#include "data/eTag.h"
#include "game/FormulaHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameSoundHelper.h"
#include "game/eUIMessage.h"
#include "ui/kit/UIHelper.h"
#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Templates.h"

#include <algorithm>
#include <cmath>
#include <limits>

using DrovaneKartPhysics::Kart;
using KorvaneHelper::Logx;

namespace {

const std::string& normalBotTag() {
    static const std::string tag(KorvaneHelper::SystemHelper::getEnumName(eTag::NormalBot));
    return tag;
}

const std::string& racingCarTag() {
    static const std::string tag(KorvaneHelper::SystemHelper::getEnumName(eTag::RacingCar));
    return tag;
}

// Boost given for a smash whose row is not of the Booster type; 0 when the table or its row 1 is
// absent.
float destroyNitro() {
    const GameTableHelper* tables = GameTableHelper::instance();
    const RaceSettingRow* row = tables && tables->getTable<RaceSettingTable>(eTable::RaceSetting)
                                    ? tables->getRow<RaceSettingRow>(eTable::RaceSetting, 1)
                                    : nullptr;
    return row ? row->raceNormalBotDestroyNitro() : 0.0f;
}

// The bonus as a whole number: truncated toward zero and held inside the 32-bit range.
int32_t wholeBonus(const KorvaneHelper::Decimal& value) {
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined. 12.9 gives 12, -12.9 gives -12, and 3000000000 gives 2147483647.
    const double whole = std::trunc(value.toDouble());
    const double lo = static_cast<double>(std::numeric_limits<int32_t>::min());
    const double hi = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::clamp(whole, lo, hi));
}

int32_t addClamped(int32_t a, int32_t b) {
    // Added in 64 bits so the sum itself cannot overflow: 2147483600 + 100 is held at 2147483647
    // instead of wrapping to a negative bonus.
    const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

const AINormalRow* NormalBot::row() const {
    const GameTableHelper* tables = GameTableHelper::instance();
    if (!tables || !tables->getTable<AINormalTable>(eTable::AINormal)) return nullptr;
    return tables->getRow<AINormalRow>(eTable::AINormal, id());
}

void NormalBot::initialize(const EntityData& entityData) {
    // Checked before anything changes, so a refused record leaves the car as it was.
    const auto* data = dynamic_cast<const NormalBotData*>(&entityData);
    if (!data) {
        Logx::error("NormalBot.initialize: the record is not a traffic-car record (entity {0})", entityData.id);
        return;
    }
    Car::initialize(entityData);
    // A car set up again after a smash would still carry the flag, and onContactBegin would ignore
    // its contacts.
    m_isExplosion = false;
    // onContactBegin reacts only to the racing-car tag, so two traffic cars that touch do not
    // smash each other.
    gameObject()->setTag(normalBotTag());
    if (engine::GameObject* box = kartBoxCollider()) box->setTag(normalBotTag());
    m_lane = data->lane;
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    setNodeTransform(road ? road->findNode(data->nodeId) : nullptr, engine::Vector3(0.0f));
    // Static, so the address handed to initInput stays valid after this method returns.
    static const CarInput::CarData kEmpty;
    initInput(&kEmpty, false);
    initAI(0);
    setStats(*data);
    initKart();
}

bool NormalBot::initBot(std::string_view json) {
    std::optional<NormalBotData> data = NormalBotData::fromPeerJson(json);
    if (!data) return false;
    Car::initialize(*data);
    m_isExplosion = false;
    gameObject()->setTag(normalBotTag());
    if (engine::GameObject* box = kartBoxCollider()) box->setTag(normalBotTag());
    m_lane = data->lane;
    setStats(*data);
    initKart();
    return true;
}

void NormalBot::initAI(int32_t aiBattleDifficultyId) {
    Car::initAI(aiBattleDifficultyId);
    if (CarAI* carAI = ai()) carAI->addGoal(eCarAIGoal::NormalBot, this);
}

// The order matters: the minimum drift angle is derived from the maximum just set, and the drift
// boost from the boost speed just set. Nitro and corner are stored first, so they are kept even
// when there is no kart yet.
void NormalBot::setStats(const NormalBotData& data) {
    m_nitro = data.nitro;
    m_corner = data.corner;
    Kart* k = kart();
    if (!k) return;
    k->maxSpeed = data.speed;
    k->acceleration = data.acceleration;
    k->maxDriftAngle = FormulaHelper::calcMaxDriftAngle(data.corner);
    k->minDriftAngle = FormulaHelper::calcMinDriftAngle(k->maxDriftAngle);
    k->boostSpeedAdd = FormulaHelper::calcNormalBoostSpeedAdd(data.nitro);
    k->driftBoostAdd = FormulaHelper::calcDriftBoostAdd(data.corner, k->boostSpeedAdd);
}

void NormalBot::carFixedUpdate() {
    Car::carFixedUpdate();
    if (CarAI* carAI = ai()) carAI->fixedUpdate();
}

void NormalBot::beginRacing() {
    Car::beginRacing();
    setFreeze(false);
}

void NormalBot::stop() {
    disposeAI();
    setFreeze(true);
}

void NormalBot::setLane(int32_t lane) {
    if (lane == m_lane) return;
    // Stored before the node lookup, so the lane is remembered even when there is no current node
    // to move towards.
    m_lane = lane;
    const CarInput* in = input();
    const GameRoadPathNode* node = in ? in->currentNode() : nullptr;
    if (!node) return;
    changeLanePosition(GameRoadHelper::getLanePosition(lane, *node, roadDrivingDirection()), false);
}

void NormalBot::onEnable() {
    // The object can be enabled or disabled before its setup, when there is no state for the reset
    // to work on.
    if (isInitialized()) reset().onEnable(*this);
}

void NormalBot::onDisable() {
    if (isInitialized()) reset().onDisable(*this);
}

void NormalBot::onContactBegin(const engine::Contact& contact) {
    // The wreck stays in the world until its disposal and can be touched again; the flag keeps
    // later contacts from paying a second bonus.
    if (m_isExplosion || !contact.other) return;
    // The other object: the other collider's body's (a racing car's root), else its own.
    const engine::RigidBody* body = contact.other->body.get();
    const engine::Collider* collider = contact.other->collider.get();
    engine::GameObject* other = body ? body->gameObject() : (collider ? collider->gameObject() : nullptr);
    if (!other || other->tag() != racingCarTag()) return;
    // Can be null although the tag matched. The smash still goes ahead, but no bonus is paid and
    // the listener receives null.
    RacingCar* racingCar = other->getComponent<RacingCar>();
    if (IRaceRoster* roster = IRaceRoster::current()) roster->removeNormalBot(suid());
    const engine::Vector3 point = contact.points.empty() ? transform()->position() : contact.points.front().point;
    explode(point);
    if (racingCar) setDestroyBonus(*racingCar);
    if (s_smashListener) s_smashListener(s_smashContext, *this, racingCar);
    // Must come after explode(), which stops all routines and would cancel the disposal too.
    startRoutine(coDispose());
    playSound(kSfxAiExplosion);
}

void NormalBot::explode(const engine::Vector3& point) {
    m_isExplosion = true;
    stopAllRoutines();
    const auto& collision = GameSettings::instance().race().normalBot.collision;
    Kart* k = kart();
    if (k && k->rb) k->rb->addExplosionForce(collision.explosionForce, transform()->position(), 1.0f, collision.upwardsModifier);
    // The throw above still happens, but an effect already held is not replaced.
    if (m_explosionEffect.get()) return;
    KorvaneHelper::PoolParticle* effect = nullptr;
    if (isMultiPlay()) {
        const std::string path = GameTableHelper::instance() ? GameTableHelper::instance()->getResourcePath(kExplosionEffectId) : std::string();
        engine::GameObject* made = path.empty() ? nullptr : engine::instantiate(path);
        effect = made ? made->getComponent<KorvaneHelper::PoolParticle>() : nullptr;
    } else if (GamePoolHelper* pools = GamePoolHelper::getInstance()) {
        effect = pools->pop<KorvaneHelper::PoolParticle>(kExplosionEffectId);
    }
    if (!effect) return;
    m_explosionEffect = effect;
    effect->transform()->setParent(transform(), false);
    // Set after parenting: setParent with false keeps the local values, so a position set earlier
    // would be read relative to the car and miss the contact point.
    effect->transform()->setPosition(point);
    effect->play(KorvaneHelper::PoolParticle::ePlay::None);
}

void NormalBot::setDestroyBonus(RacingCar& racingCar) {
    const AINormalRow* r = row();
    if (!r) {
        Logx::error("NormalBot.setDestroyBonus: no traffic row {0}", id());
        return;
    }
    Kart* k = racingCar.kart();
    const eAINormalDestroyType type = r->destroyObjectType();
    const KorvaneHelper::Decimal& value = r->destroyObjectValue();
    // Other racing cars get only the boost; the record, sounds and alarm below belong to the
    // player's car.
    if (!racingCar.isPlayer()) {
        if (k) k->AddBoost(type == eAINormalDestroyType::Booster ? value.toFloat() : destroyNitro());
        return;
    }
    // Works on a copy that takes effect only when it is written back below. With a gold bonus of
    // 100 and a row value of 50.7, the gold bonus becomes 150, and the gold count and the total
    // count each rise by one. A Booster smash raises only the total.
    LocalRaceRecord record = racingCar.raceRecord().record();
    if (type == eAINormalDestroyType::Booster) {
        if (k) k->AddBoost(value.toFloat());
        playSound(kSfxGetItem);
    } else {
        if (k) k->AddBoost(destroyNitro());
        playSound(kSfxGetCurrency);
        if (type == eAINormalDestroyType::Gold) {
            ++record.normalBotGoldDestroyCount;
            record.normalBotGoldBonus = addClamped(record.normalBotGoldBonus, wholeBonus(value));
            if (s_currencyEffect) s_currencyEffect->playCurrencyEffect(kGoldBonusEffectId);
        } else if (type == eAINormalDestroyType::Cash) {
            ++record.normalBotCashDestroyCount;
            record.normalBotCashBonus = addClamped(record.normalBotCashBonus, wholeBonus(value));
            if (s_currencyEffect) s_currencyEffect->playCurrencyEffect(kCashBonusEffectId);
        }
    }
    ++record.normalBotDestroyCount;
    racingCar.raceRecord().record(record);
    playSound(kSfxGetAlarm);
    if (auto* ui = KorvaneHelper::UIHelper::getInstance<KorvaneHelper::UIHelper>()) {
        ui->sendMessage(static_cast<int32_t>(eUIMessage::ActiveNormalBotDestroyAlarm), KorvaneHelper::Args{type, value});
    }
}

void NormalBot::playSound(int32_t soundId) const {
    if (GameSoundHelper* sound = GameSoundHelper::getInstance()) sound->playSingle(soundId, false);
}

engine::Routine NormalBot::coDispose() {
    co_await engine::wait::seconds(kDisposeDelay);
    Dispose();
}

void NormalBot::Dispose(bool disposing) {
    // Only the pooled effect is given back here, before the car itself goes; in multiplay it was
    // instantiated and stays parented to the car. Clearing the reference lets the next explode()
    // fetch a new effect.
    if (disposing && !isMultiPlay()) {
        if (KorvaneHelper::PoolParticle* effect = m_explosionEffect.get()) effect->Dispose();
        m_explosionEffect.reset();
    }
    Car::Dispose(disposing);
}
