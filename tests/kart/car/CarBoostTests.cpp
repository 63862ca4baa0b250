// The boost meter of a racing car: the start push of each start result, repeated modes, the
// way from a full meter to the power boost (heard by the HUD and the sound on the player's car
// only), no charge while boosting, and the finish during the wait.
#include "tests/kart/car/RacingCarFixture.h"

#include "game/FormulaHelper.h"
#include "game/GameSoundHelper.h"
#include "ui/kit/UIHelper.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"

#include <glm/geometric.hpp>

namespace racing_car_tests {
namespace {

// Notes every sound played (through the clip lookup every play makes).
class RecordingSounds : public GameSoundHelper {
public:
    std::string getClipPath(int32_t soundId) const override {
        played.push_back(soundId);
        return {};
    }
    mutable std::vector<int32_t> played;
};

// The UI bus id of the boost mode message (the race HUD's boost gauge listens).
constexpr int32_t kSetBoostMode = 15;

class CarBoostTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
        ui = GameObject::create("UIHelper")->addComponent<KorvaneHelper::UIHelper>();
        // The service's object as the scene gives it: the shared one-shot source, then the service.
        GameObject* soundObject = GameObject::create("Sounds", false);
        auto* share = soundObject->addComponent<engine::AudioSource>();
        sounds = soundObject->addComponent<RecordingSounds>();
        sounds->m_shareSfx = share;
        soundObject->setActive(true);
        ui->registMessage(kSetBoostMode, [this](const KorvaneHelper::Args* datas) {
            hud.push_back(datas && !datas->empty() ? std::any_cast<eBoostMode>((*datas)[0]) : eBoostMode::None);
        });
    }
    int soundsOf(int32_t id) const { return static_cast<int>(std::count(sounds->played.begin(), sounds->played.end(), id)); }

    KorvaneHelper::UIHelper* ui = nullptr;
    RecordingSounds* sounds = nullptr;
    std::vector<eBoostMode> hud;
};

float forwardSpeed(const Kart& kart) {
    const Vector3 v = kart.rb->velocity();
    return glm::dot(Vector3(v.x, 0.0f, v.z), kart.forwardDir);
}

TEST_F(CarBoostTest, AStartPushIntegratesToItsBoostSpeedTimesTheApplyTimeHalvedAndMissPushesNothing) {
    struct Case {
        eStartRpmResult result;
        float boostSpeed;
    };
    const float nitro = 50.0f;
    const Case cases[] = {{eStartRpmResult::Miss, 0.0f},
                          {eStartRpmResult::Good, FormulaHelper::calcGoodBoostSpeedAdd(nitro)},
                          {eStartRpmResult::Perfect, FormulaHelper::calcPerfectBoostSpeedAdd(nitro)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.result));
        RacingCar* car = makeRaceCar();
        frames(5);
        Kart& kart = *car->kart();
        // High in the air, where no ground drive or grip works on the car: the push alone
        // changes its speed along the road.
        kart.tr->setPosition(kart.tr->position() + Vector3(0.0f, 300.0f, 0.0f));
        kart.rb->setVelocity(Vector3(0.0f));
        frames(1);
        const float before = forwardSpeed(kart);
        car->boost().applyStartBoost(*car, k.result);
        seconds(1.0f);
        // 0.8 s of a push falling linearly from the boost speed: boost speed × 0.4.
        EXPECT_NEAR(forwardSpeed(kart) - before, k.boostSpeed * 0.4f, 0.05f * k.boostSpeed + 0.05f);
        engine::destroy(car->gameObject());
        frames(1);
    }
}

TEST_F(CarBoostTest, SettingTheCurrentModeAgainChangesNothing) {
    RacingCar* car = makeRaceCar(eLocalCar::Player);
    ASSERT_EQ(car->boost().boostMode(), eBoostMode::Normal);
    ASSERT_EQ(hud, std::vector<eBoostMode>{eBoostMode::Normal});
    car->kart()->boostSpeedAdd = 123.0f;
    car->boost().setBoostMode(*car, eBoostMode::Normal);
    EXPECT_EQ(car->kart()->boostSpeedAdd, 123.0f) << "no speed change";
    EXPECT_EQ(hud.size(), 1u) << "no HUD message";
    EXPECT_EQ(soundsOf(CarBoost::kPowerReadySoundId), 0);
}

TEST_F(CarBoostTest, AFullMeterShowsReadyPowerForTheDelayThenPowerWithMessageAndSoundOnThePlayersCarOnly) {
    for (const eLocalCar role : {eLocalCar::Player, eLocalCar::Rival}) {
        SCOPED_TRACE(static_cast<int>(role));
        hud.clear();
        sounds->played.clear();
        RacingCar* car = makeRaceCar(role);
        Kart& kart = *car->kart();
        const float normalSpeed = kart.boostSpeedAdd;
        kart.boostAmount = kart.boostAmountLimit;
        car->boost().autoChargeBoost(*car);
        EXPECT_EQ(car->boost().boostMode(), eBoostMode::ReadyPower);
        EXPECT_EQ(kart.boostSpeedAdd, normalSpeed) << "ReadyPower keeps the speed";
        seconds(0.9f);
        EXPECT_EQ(car->boost().boostMode(), eBoostMode::ReadyPower);
        seconds(0.2f);
        EXPECT_EQ(car->boost().boostMode(), eBoostMode::Power);
        EXPECT_FLOAT_EQ(kart.boostSpeedAdd, FormulaHelper::calcPowerBoostSpeedAdd(car->nitro()));
        EXPECT_FLOAT_EQ(kart.driftBoostAdd, FormulaHelper::calcDriftBoostAdd(car->corner(), kart.boostSpeedAdd));
        if (role == eLocalCar::Player) {
            EXPECT_EQ(hud, (std::vector<eBoostMode>{eBoostMode::Normal, eBoostMode::ReadyPower, eBoostMode::Power}));
            EXPECT_EQ(soundsOf(CarBoost::kPowerReadySoundId), 1);
        } else {
            EXPECT_TRUE(hud.empty());
            EXPECT_EQ(soundsOf(CarBoost::kPowerReadySoundId), 0);
        }
        // A meter that is no longer full brings the car back to Normal.
        kart.boostAmount = 2.0f;
        car->boost().autoChargeBoost(*car);
        EXPECT_EQ(car->boost().boostMode(), eBoostMode::Normal);
        EXPECT_FLOAT_EQ(kart.boostSpeedAdd, normalSpeed);
    }
}

TEST_F(CarBoostTest, TheMeterFillsByFrameTimeNitroAndWeightButNotWhileBoosting) {
    RacingCar* car = makeRaceCar();
    Kart& kart = *car->kart();
    kart.boostAmount = 1.0f;
    frame(0.02f);
    car->boost().autoChargeBoost(*car);
    EXPECT_NEAR(kart.boostAmount, 1.0f + 0.02f * car->nitro() * 0.002f, 1e-6f);
    kart.boostReserve = 0.5f;
    const float held = kart.boostAmount;
    for (int i = 0; i < 10; ++i) car->boost().autoChargeBoost(*car);
    EXPECT_EQ(kart.boostAmount, held);
}

TEST_F(CarBoostTest, TheFinishDuringReadyPowerLeavesTheCarInReadyPower) {
    RacingCar* car = makeRaceCar(eLocalCar::Player);
    car->kart()->boostAmount = car->kart()->boostAmountLimit;
    car->boost().autoChargeBoost(*car);
    ASSERT_EQ(car->boost().boostMode(), eBoostMode::ReadyPower);
    car->boost().setFinish(*car);
    seconds(2.0f);
    EXPECT_EQ(car->boost().boostMode(), eBoostMode::ReadyPower);
    EXPECT_FALSE(car->boost().isReadyToPowerRunning());
    EXPECT_EQ(soundsOf(CarBoost::kPowerReadySoundId), 0);
}

}  // namespace
}  // namespace racing_car_tests
