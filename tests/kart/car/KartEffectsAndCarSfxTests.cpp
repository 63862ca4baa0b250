// The condition-driven effect records, the kart's particle effects (boost flames, gear-change
// flames, collision bursts) and the player's car sound (rpm simulator, gear points, crash and
// scratch choices, the engine's late load).
#include "tests/kart/car/RacingCarFixture.h"

#include "kart/car/CarSfx.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/ConditionalEffects.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"

#include <map>

namespace racing_car_tests {
namespace {

using DrovaneKartPhysics::ConditionalSound;

// ---------------------------------------------------------------- ConditionalSound

class ConditionalSoundTest : public testing_support::EngineTest {
protected:
    // A fresh looping source for each call. Because the clip loops, it can't run out during a
    // test, so a source that stops playing was stopped by the record.
    engine::AudioSource* source() {
        auto* s = GameObject::create("Loop")->addComponent<engine::AudioSource>();
        s->setClip(engine::AudioClip::create("loop", 1, 1000, std::vector<float>(1000, 0.1f)));
        s->setLoop(true);
        return s;
    }
};

// One sound is driven by hand through its full cycle: fade in, hold at the cap, fade out. The
// record must keep its source playing through the whole fade-out, since stopping as soon as the
// condition turns false would cut the sound off.
TEST_F(ConditionalSoundTest, ItFadesInAndOutByItsRatesAndStopsItsSourceOnlyAtZero) {
    bool on = true;
    // The arguments are the largest volume 0.8, the fade-in rate 2 per second and the fade-out
    // rate 0.5 per second. One step of 0.1 s therefore adds 0.2 and later takes off 0.05.
    ConditionalSound snd(source(), 0.8f, 2.0f, 0.5f);
    snd.condition = [&] { return on; };
    snd.update(0.1f);
    EXPECT_FLOAT_EQ(snd.volume, 0.2f);
    // The source gets the square of the record's linear volume: 0.2 * 0.2 = 0.04.
    EXPECT_NEAR(snd.snd->volume(), 0.04f, 1e-6f) << "volume ^ 2";
    EXPECT_TRUE(snd.snd->isPlaying());
    for (int i = 0; i < 10; ++i) snd.update(0.1f);
    EXPECT_FLOAT_EQ(snd.volume, 0.8f) << "capped at maxVolume";
    on = false;
    // Fading from 0.8 at 0.05 a step takes 16 steps. After these 15 about 0.05 is left, so the
    // source must still play, and the single step after the loop brings it to zero.
    for (int i = 0; i < 15; ++i) {
        snd.update(0.1f);
        EXPECT_TRUE(snd.snd->isPlaying()) << "still fading at " << snd.volume;
    }
    snd.update(0.1f);
    // Not an exact comparison with 0, because repeated float subtraction may end slightly below
    // it.
    EXPECT_LE(snd.volume, 0.0f);
    EXPECT_FALSE(snd.snd->isPlaying());
}

TEST_F(ConditionalSoundTest, ThePitchGlidesTowardItsTargetAndStaysBetweenThemBothWays) {
    struct Case {
        float onPitch, offPitch;
    };
    // The second case has the on pitch below the off pitch, so the same glide has to run downward
    // when switched on and upward when switched off. A clamp with fixed lower and upper ends would
    // break in one of the two cases.
    for (const Case& c : {Case{1.2f, 0.8f}, Case{0.8f, 1.2f}}) {
        bool on = true;
        ConditionalSound snd(source());
        snd.onPitch = c.onPitch;
        snd.offPitch = c.offPitch;
        // Starting at the off pitch makes the first glide cover the full distance of 0.4. At 0.5
        // per second and 0.1 s a step that is 0.05 a step, so 8 of the 20 steps are enough and the
        // rest show that it does not overshoot.
        snd.pitch = c.offPitch;
        snd.onPitchRate = snd.offPitchRate = 0.5f;
        snd.condition = [&] { return on; };
        // The sign turns "toward the on pitch" into "not negative" for both cases.
        const float dir = c.onPitch > c.offPitch ? 1.0f : -1.0f;
        for (int i = 0; i < 20; ++i) {
            const float before = snd.pitch;
            snd.update(0.1f);
            EXPECT_GE((snd.pitch - before) * dir, 0.0f) << "toward the on pitch";
            EXPECT_GE(snd.pitch, 0.8f);
            EXPECT_LE(snd.pitch, 1.2f);
        }
        EXPECT_FLOAT_EQ(snd.pitch, c.onPitch);
        EXPECT_EQ(snd.pitchInverted, c.onPitch < c.offPitch);
        on = false;
        for (int i = 0; i < 20; ++i) snd.update(0.1f);
        EXPECT_FLOAT_EQ(snd.pitch, c.offPitch);
        EXPECT_FLOAT_EQ(snd.snd->pitch(), c.offPitch);
    }
}

// ---------------------------------------------------------------- KartEffects

class KartEffectsTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
    }
    // A particle system that no effect knows yet. Each test hands it over itself, either to the
    // boost set or as the collision burst.
    engine::ParticleSystem* system(const char* name) {
        auto* ps = GameObject::create(name)->addComponent<engine::ParticleSystem>();
        ps->rateOverTime = 30.0f;
        ps->startLifetime = 0.2f;
        return ps;
    }
};

// The boost set and the gear change drive the same flames, so the test checks who has the say: the
// gear change while there is no boost, the boost set while there is one.
TEST_F(KartEffectsTest, BoostFlamesBurnWhileTheReserveLastsAndGearFlamesHalfASecondUnlessBoosting) {
    RacingCar* car = makeRaceCar();
    frames(2);
    KartEffects& fx = *car->kartEffects();
    Kart& kart = *car->kart();
    engine::ParticleSystem* flame = system("Flame");
    // Replaces the boost set's list, so this one system shows everything the set does.
    fx.boostParticles().particles = {engine::Ref<engine::ParticleSystem>(flame)};

    kart.boostReserve = 1.0f;
    // The set reads its condition when the frame runs, so changing the reserve shows only after a
    // frame.
    frames(1);
    EXPECT_TRUE(flame->isEmitting());
    kart.boostReserve = 0.0f;
    frames(1);
    EXPECT_FALSE(flame->isEmitting());

    // A gear change: the flames burn for 0.5 s although the boost set's condition is false.
    fx.playChangeGear();
    EXPECT_TRUE(flame->isEmitting());
    // 0.4 s is inside the half second, and the further 0.2 s below brings the total to 0.6 s, past
    // its end.
    seconds(0.4f);
    EXPECT_TRUE(flame->isEmitting()) << "the boost set's step left them alone";
    seconds(0.2f);
    EXPECT_FALSE(flame->isEmitting());

    // During a boost a gear change leaves the flames as they are.
    kart.boostReserve = 100.0f;
    frames(1);
    ASSERT_TRUE(flame->isEmitting());
    fx.playChangeGear();
    // The gear-change timer must not even start during a boost, because its end would switch off
    // flames that the boost still needs.
    EXPECT_FALSE(fx.isChangeGearRunning());
    // Longer than the half second, so a timer started by mistake would have put the flames out by
    // now.
    seconds(0.8f);
    EXPECT_TRUE(flame->isEmitting());
}

TEST_F(KartEffectsTest, ACollisionBurstFacesTheDirectionAndAZeroDirectionPlaysNothing) {
    RacingCar* car = makeRaceCar();
    frames(2);
    KartEffects& fx = *car->kartEffects();
    engine::ParticleSystem* burst = system("Burst");
    // Inactive at first, so that an activated object proves the call got as far as playing.
    burst->gameObject()->setActive(false);
    fx.collisionParticles = burst;

    fx.PlayCollisionParticles(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f));
    EXPECT_FALSE(burst->gameObject()->activeSelf()) << "a zero direction plays nothing";
    // The length 1e-6 gives a squared length of 1e-12. Such a vector isn't exactly zero but is too
    // short to give a usable direction.
    fx.PlayCollisionParticles(Vector3(1.0f, 2.0f, 3.0f), Vector3(1e-6f, 0.0f, 0.0f));
    EXPECT_FALSE(burst->isPlaying()) << "below the squared-length threshold";

    // The direction has length 4, so it need not be normalized by the caller. The forward check
    // below compares against the unit vector.
    fx.PlayCollisionParticles(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, -4.0f));
    EXPECT_TRUE(burst->gameObject()->activeSelf());
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_EQ(burst->transform()->position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(glm::dot(burst->transform()->forward(), Vector3(0.0f, 0.0f, -1.0f)), 1.0f, 1e-5f);

    // Straight up: a fallback up keeps the rotation finite and the burst along the direction.
    fx.PlayCollisionParticles(Vector3(0.0f), Vector3(0.0f, 5.0f, 0.0f));
    const Vector3 f = burst->transform()->forward();
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z));
    EXPECT_NEAR(f.y, 1.0f, 1e-5f);
}

// ---------------------------------------------------------------- CarSfx

class CarSfxTest : public RacingCarTest {
protected:
    // The three callbacks stand in for the sound player: the first two note the ids asked to play
    // and to stop, the third answers whether an id is playing. No sound is needed to check the
    // choices.
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
        car = makeRaceCar(eLocalCar::Player);
        frames(2);
        sfx = GameObject::create("CarSound")->addComponent<CarSfx>();
        sfx->setPlayer({[this](eSfxRace id) { played.push_back(static_cast<int32_t>(id)); },
                        [this](eSfxRace id, bool) { stopped.push_back(static_cast<int32_t>(id)); },
                        [this](eSfxRace id) { return playing.count(static_cast<int32_t>(id)) > 0; }});
    }
    // Counts since the start of the test and is never reset, so later expectations in a test
    // include the earlier plays.
    int count(int32_t id) const { return static_cast<int>(std::count(played.begin(), played.end(), id)); }

    RacingCar* car = nullptr;
    CarSfx* sfx = nullptr;
    std::vector<int32_t> played, stopped;
    // Only the presence of a key counts as playing; the bool is not read. To end a sound here,
    // erase its key.
    std::map<int32_t, bool> playing;
};

// The speed is swept from 0 to the top and back in steps of one hundredth, so each gear point is
// met on the way up, then crossed again in both directions to show that it is spent.
TEST_F(CarSfxTest, GearPointsFireInOrderOnceEachAndTheTurboFollowsAfterTheDelay) {
    CarSfxRpmSimulator& sim = sfx->rpmSimulator();
    // The curve must be set before initialize, which takes the gear points from it.
    sim.m_rpmCurve = CarSfxRpmSimulator::defaultCurve(900.0f, 8000.0f);
    sim.initialize(3);  // Muscle
    ASSERT_EQ(sim.m_curveTimes.size(), 4u) << "each step's two keys are one point";
    // A copy, kept to compare with the firing places and with the list after the second
    // initialize.
    const std::vector<float> points = sim.m_curveTimes;
    std::vector<float> fired;
    const float maxSpeed = 40.0f;
    float lastRpm = sim.rpm();
    for (int i = 0; i <= 100; ++i) {
        const float before = sim.rpm();
        if (sim.update(maxSpeed * static_cast<float>(i) / 100.0f, maxSpeed)) {
            fired.push_back(static_cast<float>(i) / 100.0f);
            // For example, from 8000 rpm the value after the gear point must be below 6000.
            EXPECT_LT(sim.rpm(), before * 0.75f) << "a drop of at least a quarter at each gear point";
        }
        lastRpm = sim.rpm();
    }
    EXPECT_NEAR(lastRpm, 8000.0f, 1.0f);
    ASSERT_EQ(fired.size(), 4u);
    // A point fires at the first step that reaches it, so up to 0.01 late. The tolerance adds a
    // little for rounding.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(fired[i], points[i], 0.011f);
    // Falling below and rising through again fires nothing.
    for (int i = 100; i >= 0; --i) EXPECT_FALSE(sim.update(maxSpeed * static_cast<float>(i) / 100.0f, maxSpeed));
    for (int i = 0; i <= 100; ++i) EXPECT_FALSE(sim.update(maxSpeed * static_cast<float>(i) / 100.0f, maxSpeed));
    // A second race lists them afresh, once each.
    sim.initialize(3);
    EXPECT_EQ(sim.m_curveTimes, points);
}

TEST_F(CarSfxTest, AZeroTopSpeedGivesFractionZeroAndNoGearStorm) {
    CarSfxRpmSimulator& sim = sfx->rpmSimulator();
    sim.m_rpmCurve = CarSfxRpmSimulator::defaultCurve(900.0f, 8000.0f);
    sim.initialize(1);
    // 10 / 0 would be infinite and lie beyond all gear points at once. With the fraction taken as
    // 0 the rpm stays at the curve's start and the four points remain unspent.
    EXPECT_FALSE(sim.update(10.0f, 0.0f));
    EXPECT_FLOAT_EQ(sim.m_curveTime, 0.0f);
    EXPECT_NEAR(sim.rpm(), 900.0f, 1.0f);
    EXPECT_EQ(sim.m_curveTimes.size(), 4u);
    sfx->playCrash(10.0f, 0.0f);
    EXPECT_EQ(count(212), 1) << "ratio 0: the small crash";
}

TEST_F(CarSfxTest, TheEngineLoadsHalfASecondLateAndCallsBeforeThatDoNothing) {
    sfx->rpmSimulator().m_rpmCurve = CarSfxRpmSimulator::defaultCurve(900.0f, 8000.0f);
    sfx->initialize(*car, 2, 30302);
    // There is no engine yet, so these four calls must return without touching it. None of them
    // may be remembered and applied after the load either.
    sfx->setEngineRpm(3000.0f);
    sfx->changeEngineRpm(100.0f, 3000.0f);
    sfx->pause();
    sfx->resume();
    EXPECT_EQ(sfx->engine(), nullptr);
    seconds(0.6f);
    ASSERT_NE(sfx->engine(), nullptr);
    EXPECT_EQ(sfx->engine()->voice().cylinders, 6);
    EXPECT_FLOAT_EQ(sfx->engine()->pitchMultiplier(), 0.5f);
    EXPECT_FLOAT_EQ(sfx->engine()->rpmLimit(), 8000.0f);
    EXPECT_FLOAT_EQ(sfx->engine()->topSpeed(), car->kart()->maxSpeed);
    sfx->setEngineRpm(3000.0f);
    EXPECT_FLOAT_EQ(sfx->engine()->rpm(), 3000.0f);
    sfx->changeEngineRpm(5000.0f, 3000.0f);
    // A few frames, so that a change spread over time would show too.
    frames(4);
    EXPECT_FLOAT_EQ(sfx->engine()->rpm(), 3000.0f) << "a higher rpm changes nothing";
    sfx->pause();
    EXPECT_TRUE(sfx->engine()->isPaused());
    sfx->resume();
    EXPECT_FALSE(sfx->engine()->isPaused());

    // A second component without an engine, so the null check can't be confused with the one
    // loaded above. Here loadEngine is called directly and its failure shows at once, without the
    // half-second wait.
    auto* other = GameObject::create("Other")->addComponent<CarSfx>();
    clearLogs();
    other->loadEngine(99999);
    EXPECT_EQ(other->engine(), nullptr);
    EXPECT_TRUE(logged(engine::LogType::Error, "CarSfx: engine sound 99999 does not load"));
}

TEST_F(CarSfxTest, CrashSmallAtOrBelowTheBoundaryBigAboveAndScratchOnlyAbove10) {
    sfx->playCrash(20.0f, 40.0f);
    EXPECT_EQ(count(212), 1) << "0.5 is at the boundary: small";
    // 20.5 / 40 = 0.5125, just over the boundary, so the big crash plays.
    sfx->playCrash(20.5f, 40.0f);
    EXPECT_EQ(count(213), 1);
    sfx->playScratch(10.0f);
    EXPECT_EQ(count(211), 0);
    sfx->playScratch(10.5f);
    EXPECT_EQ(count(211), 1);
    playing[211] = true;
    sfx->playScratch(20.0f);
    EXPECT_EQ(count(211), 1) << "not while it plays";
}

TEST_F(CarSfxTest, ACrashIsFollowedByAQuietSecondThatEveryContactRestarts) {
    engine::Collider* wall = GameObject::create("Wall")->addComponent<engine::BoxCollider>();
    auto run = [&](float secondsToRun) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under a whole number
        // doesn't lose one. The sound's update is called by hand after each frame.
        for (int f = 0; f < static_cast<int>(secondsToRun / dt() + 0.5f); ++f) {
            frames(1);
            sfx->update(false, false);
        }
    };
    // Lets a quiet time left from the start run out, so that the first contact can be heard.
    run(1.1f);
    EXPECT_LE(sfx->wallHitDuration(), 0.0f);
    sfx->playCollisionEnter(*car, wall);
    EXPECT_EQ(count(212) + count(213), 1);
    // The contacts come 0.8, 1.6 and 2.4 s after the crash. If only the crash itself started the
    // quiet second, the one at 1.6 s would play again.
    for (int i = 0; i < 3; ++i) {
        run(0.8f);
        sfx->playCollisionEnter(*car, wall);
    }
    EXPECT_EQ(count(212) + count(213), 1) << "each contact restarted the quiet second";
    // Hitting a kart plays nothing but restarts the quiet time too.
    RacingCar* rival = makeRaceCar(eLocalCar::Rival, 1.0f);
    frames(1);
    // Again past the quiet second, so the silence that follows is due to the other collider being
    // a kart's.
    run(1.1f);
    const engine::Collider* kartCollider = rival->kart()->gameObject()->getComponentInChildren<engine::Collider>();
    ASSERT_NE(kartCollider, nullptr);
    sfx->playCollisionEnter(*car, kartCollider);
    sfx->playCollisionStay(*car, kartCollider);
    EXPECT_EQ(count(212) + count(213) + count(211), 1);
    EXPECT_GT(sfx->wallHitDuration(), 0.9f);
}

}  // namespace
}  // namespace racing_car_tests
