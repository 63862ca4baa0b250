// The particle system's simulation: emission by rate and bursts, stop letting live particles
// finish, the play time the pooled effects read, world-space trails, the buffer cap, seeded
// streams, looks read from JSON, and what the null driver records.
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderDriver.h"
#include "engine/render/RenderSystem.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace particle_tests {

using engine::GameObject;
using engine::LogType;
using engine::ParticleSystem;
using engine::Vector3;

// The tests advance time in frames of 0.125 s (two frames make 0.25 s), a step that floats hold
// exactly, so the particle counts can be worked out by hand and compared for equality. Each test
// makes its systems, emits through play() or emit(), runs frames and reads the particles back.
class ParticleTest : public testing_support::EngineTest {
protected:
    // A fixed lifetime of 1 s and no speed make particles stay put and die at a known time; tests
    // override what they examine.
    ParticleSystem* make(const char* name = "Fx") {
        auto* ps = GameObject::create(name)->addComponent<ParticleSystem>();
        ps->startLifetime = 1.0f;
        ps->startSpeed = 0.0f;
        return ps;
    }
};

// The 10 s lifetime and duration keep particles from dying and the cycle from restarting, which
// would set the burst at 0 off again. The counts run 5, then 5 + 20 × 0.25 = 10, then 10 + 5 + 7 =
// 22.
TEST_F(ParticleTest, RateEmitsPerSecondAndBurstsAddTheirCountAtTheirTime) {
    auto* ps = make();
    ps->rateOverTime = 20.0f;
    ps->startLifetime = 10.0f;
    ps->duration = 10.0f;
    ps->bursts = {{0.0f, 5}, {0.5f, 7}};
    ps->play();
    EXPECT_EQ(ps->particleCount(), 5) << "a burst at 0 goes off on play";
    EXPECT_TRUE(ps->isEmitting());
    frames(2);  // 0.25 s: 5 from the rate
    EXPECT_EQ(ps->particleCount(), 10);
    frames(2);  // 0.5 s: 5 more and the second burst
    EXPECT_EQ(ps->particleCount(), 22);
    ps->setEmissionEnabled(false);
    EXPECT_FALSE(ps->isEmitting());
    // Half a second at this rate would add 10 particles, so an unchanged 22 shows that the switch
    // stops the rate.
    frames(4);
    EXPECT_EQ(ps->particleCount(), 22) << "the emission switch is off";
}

// At 8 per second one particle is born each frame, so their ages are staggered and they die one
// after another once emission ends.
TEST_F(ParticleTest, StopEndsEmissionButLiveParticlesFinishTheirLives) {
    auto* ps = make();
    ps->rateOverTime = 8.0f;
    ps->startLifetime = 1.0f;
    ps->play();
    frames(8);  // 1 s
    const int32_t live = ps->particleCount();
    EXPECT_GT(live, 0);
    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    frame();
    EXPECT_GT(ps->particleCount(), 0) << "they live on";
    EXPECT_LT(ps->particleCount(), live);
    // Eight more frames are a full lifetime, so even the youngest particle has died.
    frames(8);
    EXPECT_EQ(ps->particleCount(), 0);

    ps->play();
    frames(4);
    EXPECT_GT(ps->particleCount(), 0);
    // Unlike stop(), clear() removes the live particles at once, without a frame in between.
    ps->clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

// Emission and playing end at different times. 16 per second over 0.5 s gives 8 particles;
// emission then stops, while isPlaying() stays true through 0.875 s and turns false at 1 s.
TEST_F(ParticleTest, ANonLoopingSystemEmitsForItsDurationAndPlaysUntilTheLastParticleDied) {
    auto* ps = make();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->startLifetime = 0.5f;
    ps->rateOverTime = 16.0f;
    ps->play();
    frames(4);  // 0.5 s
    EXPECT_EQ(ps->particleCount(), 8);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    frames(3);
    EXPECT_TRUE(ps->isPlaying());
    frame();  // 1 s = duration + startLifetime, as the pooled effects count it
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayWhereTheyWereEmittedLocalOnesMoveWithTheEmitter) {
    auto* world = make("World");
    world->simulationSpace = engine::ParticleSpace::World;
    auto* local = make("Local");
    // The particles are emitted before the emitter moves and have no speed, so any change in their
    // position could come only from the move.
    for (ParticleSystem* ps : {world, local}) {
        ps->startLifetime = 10.0f;
        ps->play();
        ps->emit(1);
        ps->transform()->setPosition(Vector3(10.0f, 0.0f, 0.0f));
    }
    frame();
    // Both stored positions read 0, but in different spaces: the world one stayed at the origin,
    // while the local one has moved to x = 10 with its emitter.
    EXPECT_NEAR(world->particles()[0].position.x, 0.0f, 1e-5f) << "a trail left behind";
    EXPECT_NEAR(local->particles()[0].position.x, 0.0f, 1e-5f) << "local: relative to the emitter";

    // Gravity pulls in world space either way.
    auto* falling = make("Falling");
    falling->gravity = Vector3(0.0f, -10.0f, 0.0f);
    falling->startLifetime = 10.0f;
    // Turned by 90° so that the emitter's own down axis points sideways in the world. Gravity
    // applied in local space would show up as a shift in x.
    falling->transform()->setRotation(engine::eulerToQuaternion(Vector3(0.0f, 0.0f, 90.0f)));
    // emit() works without play(): the particle is simulated although the system was never
    // started.
    falling->emit(1);
    frames(8);  // 1 s
    // The stored position is relative to the turned emitter, so it is converted before comparing
    // with world axes.
    const Vector3 worldPos = falling->transform()->transformPoint(falling->particles()[0].position);
    // The limit depends on the order of the step. Advancing velocity before position gives -5.625
    // over eight steps of 0.125 s; the other order would give -4.375 and fail, and the exact fall
    // is -5.
    EXPECT_LT(worldPos.y, -5.0f);
    EXPECT_NEAR(worldPos.x, 0.0f, 1e-3f);
}

// The rate asks for about 500 particles in 0.5 s and the long lifetime frees no places, so the cap
// alone decides the count. Emitting into a full buffer adds nothing, and lowering the cap drops
// particles that are already alive.
TEST_F(ParticleTest, TheBufferCapsTheLiveParticles) {
    auto* ps = make();
    ps->setMaxParticles(16);
    ps->startLifetime = 100.0f;
    ps->rateOverTime = 1000.0f;
    ps->play();
    frames(4);
    EXPECT_EQ(ps->particleCount(), 16);
    ps->emit(5);
    EXPECT_EQ(ps->particleCount(), 16);
    ps->setMaxParticles(4);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    // A start value together with its Max gives a random range, so the seed has something to
    // decide: speed from 1 to 4 and size from 0.5 to 2.
    auto make3 = [&](uint64_t seed) {
        auto* ps = make();
        ps->shape = engine::ParticleShape::Sphere;
        ps->radius = 1.0f;
        ps->startSpeed = 1.0f;
        ps->startSpeedMax = 4.0f;
        ps->startSize = 0.5f;
        ps->startSizeMax = 2.0f;
        // Set before emit(), because the random values are drawn when a particle is born.
        ps->setSeed(seed);
        ps->emit(10);
        return ps;
    };
    auto* a = make3(7);
    auto* b = make3(7);
    auto* c = make3(8);
    bool differs = false;
    for (int i = 0; i < 10; ++i) {
        // Compared exactly, since the same seed must repeat the same stream and not merely a
        // similar one.
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
        EXPECT_EQ(a->particles()[i].size, b->particles()[i].size);
        EXPECT_GE(a->particles()[i].size, 0.5f);
        EXPECT_LE(a->particles()[i].size, 2.0f);
        EXPECT_LE(glm::length(a->particles()[i].position), 1.0f + 1e-5f);
        // One differing velocity is enough; single particles from two seeds might happen to agree.
        differs = differs || a->particles()[i].velocity != c->particles()[i].velocity;
    }
    EXPECT_TRUE(differs);
}

// The shape is left alone, so this also pins the cone as the default shape.
TEST_F(ParticleTest, ConeParticlesLeaveWithinTheConeAlongTheForwardAxis) {
    auto* ps = make();
    ps->coneAngle = 20.0f;
    ps->startSpeed = 2.0f;
    ps->emit(200);
    for (int i = 0; i < 200; ++i) {
        const Vector3 v = ps->particles()[i].velocity;
        EXPECT_NEAR(glm::length(v), 2.0f, 1e-4f);
        // v.z divided by the speed is the cosine of the angle to the forward axis. At least cos
        // 20° ≈ 0.94 means at most 20° off the axis, so coneAngle is measured from the axis and is
        // not the full opening.
        EXPECT_GE(v.z / 2.0f, std::cos(glm::radians(20.0f)) - 1e-4f);
    }
}

TEST_F(ParticleTest, ALookIsReadFromJsonAndABadOneKeepsTheDefaultsNamingTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("ps-look-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // Each unnamed stream closes at the end of its statement, so the files are complete before
        // loadLook reads them.
        std::ofstream(dir / "good.json") << R"({"duration": 2, "startLifetime": 0.4, "startColor": [1, 0.5, 0, 1], "blend": "additive",
            "space": "world", "shape": "sphere", "rateOverTime": 30, "maxParticles": 50, "bursts": [{"time": 0.1, "count": 3}]})";
        // The duration is valid and comes before the unknown blend, which makes this the case that
        // catches a look applied halfway.
        std::ofstream(dir / "bad.json") << R"({"duration": 2, "blend": "glow"})";
        std::ofstream(dir / "broken.json") << R"({"duration": )";
    }
    auto* ps = make();
    ASSERT_TRUE(ps->loadLook(dir / "good.json"));
    EXPECT_EQ(ps->duration, 2.0f);
    EXPECT_EQ(ps->startColor, engine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(ps->blend, engine::ParticleBlend::Additive);
    EXPECT_EQ(ps->simulationSpace, engine::ParticleSpace::World);
    EXPECT_EQ(ps->maxParticles(), 50);
    ASSERT_EQ(ps->bursts.size(), 1u);

    for (const char* name : {"bad.json", "broken.json", "missing.json"}) {
        auto* d = make();
        // Drops the messages of the previous round, so that the count below belongs to this load.
        clearLogs();
        EXPECT_FALSE(d->loadLook(dir / name));
        // Still the default 5 and not the 2 in bad.json: a look is taken over as a whole or not at
        // all.
        EXPECT_EQ(d->duration, 5.0f) << name;
        EXPECT_EQ(d->blend, engine::ParticleBlend::Alpha) << name;
        const auto errors = logsOf(LogType::Error);
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_NE(errors[0].find(name), std::string::npos) << errors[0];
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ParticleTest, TheNullDriverRecordsTheLiveCountsAndTheBlendOfEachSystem) {
    auto* cam = GameObject::create("Cam")->addComponent<engine::Camera>();
    // Moved back along -Z, so the particles at the origin lie 10 units in front of the camera.
    cam->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* smoke = make("Smoke");
    smoke->startLifetime = 10.0f;
    smoke->emit(3);
    auto* fire = make("Fire");
    fire->blend = engine::ParticleBlend::Additive;
    fire->startLifetime = 10.0f;
    fire->emit(5);
    make("Empty");
    frame();
    // Casting to a reference throws if another driver is active, so the test cannot go on with the
    // wrong kind of record.
    auto& driver = dynamic_cast<engine::NullRenderDriver&>(engine::RenderSystem::instance().driver());
    int draws = 0;
    for (const engine::DrawItem& d : driver.record().draws()) {
        if (d.kind != engine::DrawKind::Particles) continue;
        ++draws;
        // Each particle is a quad of two triangles, so six vertices: 18 for the smoke and 30 for
        // the fire.
        EXPECT_EQ(d.vertexCount, d.particleCount * 6);
        // The blend tells the two systems apart, so the check does not depend on the order in
        // which they were drawn.
        EXPECT_EQ(d.particleCount, d.additive ? 5u : 3u);
        EXPECT_TRUE(d.transparent);
    }
    // The checks inside the loop would pass with no particle draws at all, so the number of draws
    // is checked as well.
    EXPECT_EQ(draws, 2) << "a system without live particles draws nothing";
    (void)cam;
}

}  // namespace particle_tests
