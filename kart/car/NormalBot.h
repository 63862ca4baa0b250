#pragma once
// The slow traffic car: a car entity that drives one lane of the road with its own input and its
// AI's traffic goal, until a racing car smashes it. The smash throws it up with the physics
// explosion, takes it off the race roster, plays the explosion effect at the contact, gives the
// racing car boost (and the player's car a gold or cash bonus with its counts, sounds, the
// flying currency effect and the UI alarm) and disposes the car 2 s later.
//
//   NormalBotData data;  data.id = rowId; data.resourceId = row->modelId(); data.nodeId = ...;
//   auto* bot = GameResourceHelper::loadEntity<NormalBot>(parent, data);   // placed, frozen
//   bot->beginRacing();                                                    // released
//
// The flying currency effect goes through a hook that the race UI sets (none: nothing shown).
#include "kart/car/Car.h"
#include "data/AINormalTable.h"
#include "foundation/Decimal.h"
#include "foundation/PoolParticle.h"
#include "engine/physics/PhysicsEvents.h"

#include <string_view>

class RacingCar;

// Plays the flying currency effect of a resource id over the race UI.
class INormalBotCurrencyEffect {
public:
    virtual ~INormalBotCurrencyEffect() = default;
    virtual void playCurrencyEffect(int32_t resourceId) = 0;
};

class NormalBot : public Car, public engine::PhysicsListener {
public:
    using NormalBotData = ::NormalBotData;
    using Car::Dispose;

    static constexpr int32_t kExplosionEffectId = 20600;  // Eff_CarExplore
    static constexpr int32_t kCashBonusEffectId = 1048;   // Eff_UINormalBotDestroyCashBonus
    static constexpr int32_t kGoldBonusEffectId = 1049;   // Eff_UINormalBotDestroyGoldBonus
    // eSfxRace
    static constexpr int32_t kSfxAiExplosion = 215;
    static constexpr int32_t kSfxGetCurrency = 216;
    static constexpr int32_t kSfxGetAlarm = 217;
    static constexpr int32_t kSfxGetItem = 218;
    static constexpr float kDisposeDelay = 2.0f;

    static void setCurrencyEffect(INormalBotCurrencyEffect* effect) { s_currencyEffect = effect; }
    // Told of every smash after its bonus (the race harness counts them); none: nobody is told.
    using SmashListener = void (*)(void* context, NormalBot& bot, RacingCar* racingCar);
    static void setSmashListener(SmashListener listener, void* context) {
        s_smashListener = listener;
        s_smashContext = context;
    }
    static INormalBotCurrencyEffect* currencyEffect() { return s_currencyEffect; }

    int32_t lane() const { return m_lane; }
    bool isExplosion() const { return m_isExplosion; }
    KorvaneHelper::PoolParticle* explosionEffect() const { return m_explosionEffect.get(); }
    // The traffic-table row of this car's id; null without one.
    const AINormalRow* row() const;

    // Placed on the record's node at its lane, with its input, AI and stats. The record must be
    // a traffic-car record; any other is refused (logged).
    void initialize(const EntityData& entityData) override;
    // The other devices of a league race: the record from its JSON (refused when malformed),
    // no placement, input or AI. False when the text is not a valid record.
    bool initBot(std::string_view json);
    void initObject(std::string_view json) { (void)json; }
    void initPlayer(std::string_view json) { (void)json; }
    void initAI(int32_t aiBattleDifficultyId) override;
    void setStats(const NormalBotData& data);
    void beginRacing() override;
    void stop();
    // The new lane's position at the input's current node, not forced; nothing for the same lane.
    void setLane(int32_t lane);

    // The smash by the racing car behind `other` (the body's object, else the collider's).
    void onContactBegin(const engine::Contact& contact) override;
    void setDestroyBonus(RacingCar& racingCar);

protected:
    void Dispose(bool disposing) override;
    void carFixedUpdate() override;
    void onEnable() override;
    void onDisable() override;

private:
    void explode(const engine::Vector3& point);
    void playSound(int32_t soundId) const;
    engine::Routine coDispose();

    static inline INormalBotCurrencyEffect* s_currencyEffect = nullptr;
    static inline SmashListener s_smashListener = nullptr;
    static inline void* s_smashContext = nullptr;

    bool m_isExplosion = false;
    engine::Ref<KorvaneHelper::PoolParticle> m_explosionEffect;
    int32_t m_lane = 0;
};
