// The car's effect loader on the racing car template: every holder filled and wired to the
// kart's effects and the wheels' tyre-mark makers, the effects given back when the car loads
// again, a template that does not match its kart, and the spin-out effect's end.
#include "tests/kart/car/RacingCarFixture.h"

#include "kart/car/CarEffectLoader.h"
#include "kart/car/CarEffectTemplates.h"
#include "kart/car/EffSpinOut.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/KartWheel.h"
#include "kart/physics/TireMarkMaker.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"

#include <filesystem>

namespace racing_car_tests {
namespace {

using DrovaneKartPhysics::TireMarkMaker;

// Each test starts on the loaded oval with the effect files in the asset folder, the effect
// templates registered and an empty log. The templates must be registered before a test makes its
// car, because the car's loader builds its effects from them.
class CarEffectLoaderTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        loadOval();
        // The effects' looks, as the game ships them.
        const auto to = engine::Resources::assetFolder() / "Effect";
        std::filesystem::create_directories(to);
        // The copy overwrites what is there, since without that option copy_file throws when a
        // file of the same name already exists, as it would if the folder outlived an earlier
        // test.
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(KART_SOURCE_DIR) / "assets" / "Effect")) {
            std::filesystem::copy_file(e.path(), to / e.path().filename(), std::filesystem::copy_options::overwrite_existing);
        }
        registerCarEffectTemplates();
        clearLogs();
    }
    // Null both for a wheel without a maker and for a maker of another class, so check the result,
    // or know the wheel, before following it.
    static TireMarkMaker* maker(DrovaneKartPhysics::KartWheel* w) { return dynamic_cast<TireMarkMaker*>(w->tireMarkMaker); }
};

TEST_F(CarEffectLoaderTest, EveryHolderIsFilledAndWiredAndALoadAgainGivesTheLastSetBack) {
    RacingCar* car = makeRaceCar();
    frames(1);
    CarEffectLoader& loader = *car->effectLoader();
    KartEffects& fx = *car->kartEffects();
    Kart& kart = *car->kart();
    EXPECT_EQ(loader.loadedEffectCount(), 12) << "2 exhausts, 2 boosts, 4 smokes, 2 terrain smokes, burst, trail";
    EXPECT_EQ(fx.exhaustParticles.size(), 2u);
    EXPECT_EQ(fx.boostParticles().particles.size(), 2u);
    ASSERT_NE(fx.collisionParticles.get(), nullptr);
    EXPECT_FALSE(fx.collisionParticles->gameObject()->activeSelf());
    for (DrovaneKartPhysics::KartWheel* w : kart.wheels) {
        ASSERT_NE(maker(w), nullptr);
        EXPECT_NE(maker(w)->smokeParticle.get(), nullptr);
        // Tested both ways: a driven wheel must have a terrain smoke and an undriven one must not,
        // which fits two terrain smokes on four wheels.
        EXPECT_EQ(maker(w)->terrainParticle.get() != nullptr, w->driven);
    }
    loader.setActiveWindTrail(true);
    ASSERT_NE(loader.m_windTailParticle.get(), nullptr);
    EXPECT_TRUE(loader.m_windTailParticle->gameObject()->activeSelf());
    EXPECT_EQ(fx.boostParticles().particles[0]->blend, engine::ParticleBlend::Additive) << "the look was read";

    // A Ref reads null once its object is destroyed. It is taken before the second load because
    // that load puts a new burst in the same field.
    const engine::Ref<engine::ParticleSystem> first = fx.collisionParticles;
    loader.load(kart, &fx, true);
    // The frame gives a destruction that waits for the frame's end time to happen before the
    // handle is read.
    frames(1);
    EXPECT_EQ(first.get(), nullptr) << "the last set was destroyed (instantiated)";
    // Still 12 and not 24, so the count covers the present set rather than adding up over loads.
    EXPECT_EQ(loader.loadedEffectCount(), 12);
    const engine::Ref<engine::ParticleSystem> second = fx.collisionParticles;
    EXPECT_NE(second.get(), nullptr);
    // The effects component goes with the car: only the handle taken before is read after.
    engine::destroy(car->gameObject());
    frames(1);
    EXPECT_EQ(second.get(), nullptr) << "gone with the car";
}

// Several mismatches in one load must end in a single error that names the car and each problem,
// while the parts that fit are still wired.
TEST_F(CarEffectLoaderTest, NoExhaustHoldersLeaveNoExhaustsAndAMismatchLoadsWhatFitsWithOneError) {
    RacingCar* car = makeRaceCar();
    frames(1);
    CarEffectLoader& loader = *car->effectLoader();
    KartEffects& fx = *car->kartEffects();
    Kart& kart = *car->kart();
    // The car's first load had filled the exhaust list, so finding it empty later also shows that
    // old entries are dropped.
    loader.m_exhausts.clear();
    // A fifth wheel smoke, a wheel without a maker, a wind trail without a particle system.
    loader.m_wheelSmokes.push_back(loader.m_wheelSmokes.front());
    DrovaneKartPhysics::ITireMarkMaker* saved = kart.wheels[1]->tireMarkMaker;
    kart.wheels[1]->tireMarkMaker = nullptr;
    // Cleared so that a smoke found here after the load can only come from that load, and wheel
    // 1's missing maker did not stop wheel 0.
    maker(kart.wheels[0])->smokeParticle = nullptr;
    engine::Templates::add(carEffectPath(eResource::CarWindTailParticle), [](engine::Transform* p) {
        engine::GameObject* go = engine::GameObject::create("Empty", p);
        go->addComponent<KorvaneHelper::PoolObject>();
        return go;
    });
    clearLogs();
    loader.load(kart, &fx, true);
    EXPECT_TRUE(fx.exhaustParticles.empty());
    EXPECT_NE(maker(kart.wheels[0])->smokeParticle.get(), nullptr);
    EXPECT_EQ(loader.m_windTailParticle.get(), nullptr);
    // The count is asserted before errors[0] is read, as indexing an empty vector is undefined.
    const auto errors = logsOf(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(car->gameObject()->name()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("wheel smoke 4 has no wheel"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("wheel 1 has no tyre-mark maker"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("wind-trail"), std::string::npos) << errors[0];
    kart.wheels[1]->tireMarkMaker = saved;
}

TEST_F(CarEffectLoaderTest, AnInstantiatedSpinOutIsShownForItsTimeThenDestroyedAtTheEndOfItsHide) {
    RacingCar* car = makeRaceCar();
    frames(1);
    Kart& kart = *car->kart();
    // A force of maxSpeed: three spins, 1.8 s.
    kart.spinOut(kart.maxSpeed);
    ASSERT_NE(kart.m_spinOutParent, nullptr);
    ASSERT_EQ(kart.m_spinOutParent->transform()->childCount(), 1);
    const engine::Ref<EffSpinOut> eff(kart.m_spinOutParent->transform()->getChild(0)->gameObject()->getComponent<EffSpinOut>());
    ASSERT_NE(eff.get(), nullptr);
    EXPECT_TRUE(eff->m_isInstantiated) << "no pool service";
    // At 1.7 s the 1.8 s spin still has 0.1 s to go. The next check, at 2.3 s, leaves 0.5 s for
    // the hide to finish.
    seconds(1.7f);
    EXPECT_NE(eff.get(), nullptr);
    seconds(0.6f);
    EXPECT_EQ(eff.get(), nullptr) << "hidden and destroyed at the hide's end";
    // Below maxSpeed / maxSpinCount: no spin, no effect.
    kart.spinOut(kart.maxSpeed / 4.0f);
    // Zero children means both that the weak hit added nothing and that the first effect's object
    // has left the parent.
    EXPECT_EQ(kart.m_spinOutParent->transform()->childCount(), 0);
}

}  // namespace
}  // namespace racing_car_tests
