// The racing car's presentation: what its kart's contacts, landings and boosts do (camera shake,
// car sound, acceleration ramp, sparks, wind trail, motion blur), the boost look of its
// materials, its brake light, the effects of the shipped pick-ups and boost pads, and the HUD
// holder's tags, with fakes for the services the car reaches through its interfaces.
#include "tests/kart/car/RacingCarFixture.h"
#include "tests/kart/car/RacingCarFakes.h"
#include "tests/support/Repository.h"

#include "kart/car/CarHudImplementor.h"
#include "kart/car/RacingCarLookTemplates.h"
#include "data/GameTableHelper.h"
#include "data/RaceObjectTable.h"
#include "game/FormulaHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GameResourceHelper.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UITemplates.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/Crypto.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Templates.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace racing_car_tests {
namespace {

using engine::Material;
using engine::MeshRenderer;

// A file that cannot be opened gives an empty string and no error, so a missing table first shows
// up where its rows are asserted.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts lines, not occurrences: a line holding the part twice counts once.
int logsContaining(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

// Adds the oval, the message helper and a race scene to the base fixture. The camera, sound and
// trail fakes are members because cars are handed their addresses, and members outlive TearDown.
class PresentationTest : public RacingCarTest {
protected:
    void SetUp() override {
        RacingCarTest::SetUp();
        // Has to follow the base SetUp, which clears the current road.
        loadOval();
        GameObject::create("Msgs")->addComponent<GameMsgHelper>();
        scene = GameObject::create("RaceScene")->addComponent<FakeRaceScene>();
    }

    // A racing car of the role with the fakes: the player's car also gets the camera.
    RacingCar* car(eLocalCar role, bool withCamera = false) {
        RacingCar* c = makeRaceCar(role);
        // Every car built here shares one sound and one trail. A test with two cars must give one
        // of them its own, or it cannot tell whose call it sees.
        c->sfx(&sound);
        c->windTrail(&trail);
        if (withCamera) c->kartCamera(&camera);
        // The car is returned after two steps, so anything it logs in them is already in the fakes
        // when the test starts.
        frames(2);
        return c;
    }
    // A static box tagged `tag` with its collider.
    engine::Collider* box(const char* tag) {
        // The tag is also the object's name. The tests pass this collider as the other side of
        // contacts that they raise themselves, so where the box stands does not matter.
        GameObject* go = GameObject::create(tag);
        go->setTag(tag);
        return go->addComponent<engine::BoxCollider>();
    }
    // The point is fixed and arbitrary; the normal is what decides the expected shake.
    static engine::ContactPoint contact(engine::Collider* other, Vector3 normal) {
        engine::ContactPoint c;
        c.point = {1.0f, 0.5f, 2.0f};
        c.normal = normal;
        c.otherCollider = other;
        return c;
    }

    FakeCamera camera;
    FakeSound sound;
    FakeWindTrail trail;
    FakeRaceScene* scene = nullptr;
};

// ---- contacts, landing

TEST_F(PresentationTest, AContactShakesSoundsAndRestartsTheRampOnlyOnThePlayersCarWithACamera) {
    struct Case {
        const char* name;
        eLocalCar role;
        bool withCamera;
        const char* tag;
        Vector3 normal;
        float shake;      // -1: none
        bool sound;
        bool rampRestart;
    };
    // The expected shake is the size of the dot product of the forward direction (0, 0, 1) and the
    // normal. The normal (-0.6, 0, -0.8) gives 0.8, and the traffic car's (0, 0, 1) gives 1
    // because the sign is dropped. A wall from the side gives 0, which is still a call to the
    // camera and so differs from the -1 rows, where no call may come.
    const Case cases[] = {
        {"player, wall head-on", eLocalCar::Player, true, "Wall", {0.0f, 0.0f, -1.0f}, 1.0f, true, true},
        {"player, wall at an angle", eLocalCar::Player, true, "Wall", {-0.6f, 0.0f, -0.8f}, 0.8f, true, true},
        {"player, wall from the side", eLocalCar::Player, true, "Wall", {1.0f, 0.0f, 0.0f}, 0.0f, true, true},
        {"player, traffic car", eLocalCar::Player, true, "NormalBot", {0.0f, 0.0f, 1.0f}, 1.0f, true, false},
        {"player without camera", eLocalCar::Player, false, "Wall", {0.0f, 0.0f, -1.0f}, -1.0f, false, false},
        {"rival", eLocalCar::Rival, false, "Wall", {0.0f, 0.0f, -1.0f}, -1.0f, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Cleared before the car is built, so a shake during its first two steps would fail the
        // row as well.
        camera.shakes.clear();
        sound.calls.clear();
        RacingCar* c = car(k.role, k.withCamera);
        Kart& kart = *c->kart();
        kart.forwardDir = {0.0f, 0.0f, 1.0f};
        kart.rb->setVelocity(kart.forwardDir * (kart.maxSpeed * 0.5f));
        // Without this, a ramp already running would pass for a restart below.
        ASSERT_FALSE(c->accelerationSimulator().isRunning());
        engine::Collider* other = box(k.tag);
        // One collision raises two events, one with a point and one with the full contact. The
        // collision count of 1 below shows that the car does not count both.
        kart.collisionEnterEvent.Invoke(Vector3(0.0f), Vector3(0.0f, 0.0f, 5.0f));
        kart.contactPointCollisionEnterEvent.Invoke(contact(other, k.normal), Vector3(0.0f, 0.0f, 5.0f));
        EXPECT_EQ(c->raceRecord().record().collisionCount, 1) << "every racing car counts its collisions";
        if (k.shake < 0.0f) {
            EXPECT_TRUE(camera.shakes.empty());
        } else {
            ASSERT_EQ(camera.shakes.size(), 1u);
            EXPECT_NEAR(camera.shakes[0], k.shake, 1e-6f);
        }
        EXPECT_EQ(sound.count("enter " + std::string(k.tag)), k.sound ? 1 : 0);
        EXPECT_EQ(c->accelerationSimulator().isRunning(), k.rampRestart);
        // The fixture's ramp is linear with a maximum of 3, so at half the top speed the time left
        // is 3 × (1 - 0.5) = 1.5.
        if (k.rampRestart) {
            EXPECT_FLOAT_EQ(c->accelerationSimulator().timeToMaxAcceleration(), 1.5f) << "3 s at half speed";
        }
        // The car and box go, and a frame passes, before the next row, so that the next car has
        // the shared fakes to itself.
        engine::destroy(c->gameObject());
        engine::destroy(other->gameObject());
        frames(1);
    }
}

TEST_F(PresentationTest, StayingContactsScrapeAndSparkAlongTheRelativeVelocity) {
    RacingCar* c = car(eLocalCar::Player, true);
    Kart& kart = *c->kart();
    KartEffects& effects = *c->kartEffects();
    engine::Collider* wall = box("Wall");
    // Two different points show that the sparks move with each contact and do not stay at the
    // first one.
    const Vector3 points[] = {{1.0f, 0.5f, 2.0f}, {1.2f, 0.4f, 2.5f}};
    const Vector3 relative{-3.0f, 0.0f, 7.0f};
    for (const Vector3& p : points) {
        engine::ContactPoint cp = contact(wall, {-1.0f, 0.0f, 0.0f});
        cp.point = p;
        // As with entering, a staying contact raises two events. Two contacts must end in two
        // particles and two scrapes, so neither effect may answer to both events.
        kart.collisionStayEvent.Invoke(p, relative);
        kart.contactPointCollisionStayEvent.Invoke(cp, relative);
        EXPECT_EQ(effects.lastCollisionParticlePoint(), p);
        EXPECT_EQ(effects.lastCollisionParticleDirection(), relative);
    }
    EXPECT_EQ(effects.collisionParticleCount(), 2);
    EXPECT_EQ(sound.count("stay Wall"), 2);
    EXPECT_TRUE(camera.shakes.empty()) << "a persisting contact does not shake";
    // Collisions are counted on entering, so a long scrape does not raise the count.
    EXPECT_EQ(c->raceRecord().record().collisionCount, 0);
}

TEST_F(PresentationTest, ALandingIsHeardOnlyAbove20) {
    RacingCar* c = car(eLocalCar::Player, true);
    Kart& kart = *c->kart();
    // 20.5 and 19.5 close in on the threshold from both sides; a speed of exactly 20 is not
    // covered.
    for (const auto& [speed, heard] : {std::pair{25.0f, 1}, {20.5f, 1}, {19.5f, 0}, {12.0f, 0}}) {
        sound.calls.clear();
        kart.rb->setVelocity(kart.forwardDir * speed);
        // The speed is read back through the kart, since a row would prove nothing if the kart saw
        // another speed than the one set on the body.
        ASSERT_NEAR(kart.getSpeed(), speed, 1e-3f);
        kart.landEvent.Invoke();
        EXPECT_EQ(sound.count("land"), heard) << speed;
    }
    c->sfx(nullptr);
    kart.landEvent.Invoke();  // no sound: nothing, no fault
}

// ---- boost look and effects

TEST_F(PresentationTest, BoostingSwitchesTheLookOnEveryCarAndTheEffectsOnlyOnThePlayers) {
    RacingCar* player = car(eLocalCar::Player, true);
    RacingCar* rival = car(eLocalCar::Rival);
    // Only the test reports boosting here.
    for (RacingCar* c : {player, rival}) c->kart()->setEnabled(false);
    FakeSound rivalSound;
    FakeWindTrail rivalTrail;
    // Replaces the player's fakes that car() gave the rival, so that silence from the rival can be
    // told from calls by the player.
    rival->sfx(&rivalSound);
    rival->windTrail(&rivalTrail);
    for (RacingCar* c : {player, rival}) c->boostingCallback(true);
    // Longer than the 0.2 s tween of the look, so the weights have reached their end values.
    seconds(0.3f);
    for (RacingCar* c : {player, rival}) {
        const auto& materials = c->shaderGraph().boostMaterials();
        ASSERT_EQ(materials.size(), 2u);
        for (const auto& m : materials) {
            EXPECT_EQ(m->getFloat("_IsActiveBoost"), 1.0f);
            EXPECT_EQ(m->getVector("_BoostColorWeight"), engine::Vector4(1.0f, 1.0f, 1.0f, 0.0f));
        }
    }
    EXPECT_EQ(sound.count("boost"), 1);
    EXPECT_EQ(trail.states, (std::vector<bool>{true}));
    // One entry although two cars boost: the rival leaves the scene's blur alone.
    EXPECT_EQ(scene->blur, (std::vector<bool>{true}));
    EXPECT_TRUE(rivalSound.calls.empty());
    EXPECT_TRUE(rivalTrail.states.empty());
    // Reported again while on: nothing new.
    player->boostingCallback(true);
    EXPECT_EQ(sound.count("boost"), 1);

    // Both cars stop, but the single stopBoost and the trail and blur lists below are the
    // player's.
    for (RacingCar* c : {player, rival}) c->boostingCallback(false);
    seconds(0.3f);
    for (RacingCar* c : {player, rival}) {
        for (const auto& m : c->shaderGraph().boostMaterials()) {
            EXPECT_EQ(m->getFloat("_IsActiveBoost"), 0.0f);
            EXPECT_EQ(m->getVector("_BoostColorWeight").x, 0.0f);
        }
    }
    EXPECT_EQ(sound.count("stopBoost"), 1);
    EXPECT_EQ(trail.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(scene->blur, (std::vector<bool>{true, false}));

    // The finish stops the effects on every car, the rival's included.
    rival->setFinish();
    // Exactly one stop: the earlier boostingCallback(false) sent the rival's sound nothing, while
    // the finish sends the stop without asking whether the effects were ever started.
    EXPECT_EQ(rivalSound.count("stopBoost"), 1);
    EXPECT_EQ(rivalTrail.states, (std::vector<bool>{false}));
    // Just the last entry is compared, since the finish may add a further false to the scene's
    // list.
    EXPECT_EQ(scene->blur.back(), false);
}

TEST_F(PresentationTest, WithoutAGivenTrailTheEffectLoadersTrailIsSwitched) {
    RacingCar* player = car(eLocalCar::Player, true);
    // Null is a valid setting here: the car then switches the trail of its effect loader.
    player->windTrail(nullptr);
    player->boostingCallback(true);
    EXPECT_TRUE(player->effectLoader()->isWindTrailActive());
    player->boostingCallback(false);
    EXPECT_FALSE(player->effectLoader()->isWindTrailActive());
}

// ---- shader graph

class ShaderGraphTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        c = car(eLocalCar::Rival);
    }
    // An empty optional leaves the property unset, which is not the same as setting it to 0: the
    // lists depend on whether a property exists.
    static std::shared_ptr<Material> material(const char* name, std::optional<float> isActive, std::optional<float> isBlue) {
        auto m = std::make_shared<Material>();
        m->setName(name);
        if (isActive) m->setFloat("_IsActiveBoost", *isActive);
        if (isBlue) m->setFloat("_IsBlue", *isBlue);
        return m;
    }
    // The materials are shared, not cloned, so the test can compare the lists with the very
    // objects it made.
    MeshRenderer* renderer(std::vector<std::shared_ptr<Material>> materials) {
        auto* r = GameObject::create("Renderer", c->transform())->addComponent<MeshRenderer>();
        r->setSharedMaterials(std::move(materials));
        return r;
    }
    static float weight(const Material& m) { return m.getVector("_BoostColorWeight").x; }
    RacingCar* c = nullptr;
};

TEST_F(ShaderGraphTest, TheListsTakeTheMaterialsByTheirPropertiesAndANullRendererIsLogged) {
    auto both = material("both", 0.0f, 1.0f);
    auto boostOnly = material("boost", 0.0f, std::nullopt);
    auto notBlue = material("notBlue", 0.0f, 0.0f);
    auto blueOnly = material("blueOnly", std::nullopt, 2.0f);
    auto plain = material("plain", std::nullopt, std::nullopt);
    // The null renderer stands between two good ones, so the test also shows that the renderers
    // after it are still read.
    std::vector<engine::Ref<MeshRenderer>> renderers{renderer({both, boostOnly}), engine::Ref<MeshRenderer>(), renderer({notBlue, blueOnly, plain})};
    clearLogs();
    c->shaderGraph().setBoostMaterials(renderers);
    EXPECT_EQ(logsContaining(logsOf(engine::LogType::Error), "BoostShaderGraphRender is null, Kart"), 1);
    using List = RacingCarShaderGraph::MaterialList;
    // Having _IsActiveBoost is enough for this list, whatever its value: all three hold 0. The
    // order follows the renderers.
    EXPECT_EQ(c->shaderGraph().boostMaterials(), (List{both, boostOnly, notBlue}));
    // This list goes by the value of _IsBlue: 1 and 2 are taken, 0 and unset are not. blueOnly
    // shows that _IsActiveBoost is not needed.
    EXPECT_EQ(c->shaderGraph().itemBoostMaterials(), (List{both, blueOnly}));
}

TEST_F(ShaderGraphTest, TheLookTweensOverATenthsAndTwoTenthsAndOffClearsTheSwitchAtTheEnd) {
    Material& m = *c->shaderGraph().boostMaterials().front();
    const float dt = 0.02f;
    c->shaderGraph().setActiveBoost(true);
    EXPECT_EQ(m.getFloat("_IsActiveBoost"), 1.0f);
    // The tween takes 0.2 s and makes its first step inside the call, so the weight is already
    // 0.02 / 0.2 = 0.1.
    EXPECT_NEAR(weight(m), dt / 0.2f, 1e-5f) << "the first step comes at once, one frame along";
    // With the step made inside the call, four more frames make five steps: 5 × 0.02 = 0.1 s, half
    // of the tween.
    for (int i = 0; i < 4; ++i) frame(dt);
    EXPECT_NEAR(weight(m), 0.5f, 1e-5f) << "at 0.1 s";
    for (int i = 0; i < 5; ++i) frame(dt);
    EXPECT_NEAR(weight(m), 1.0f, 1e-5f) << "at 0.2 s";
    EXPECT_EQ(m.getVector("_BoostColorWeight").w, 0.0f);

    c->shaderGraph().setActiveBoost(false);
    // Fading out also steps once at the call, so four frames again land on the half.
    for (int i = 0; i < 4; ++i) frame(dt);
    EXPECT_NEAR(weight(m), 0.5f, 1e-5f);
    EXPECT_EQ(m.getFloat("_IsActiveBoost"), 1.0f) << "still on while fading";
    // That makes 12 steps, or 0.24 s, a little past the 0.2 s, so the end of the fade, which
    // clears the switch, has run as well.
    for (int i = 0; i < 7; ++i) frame(dt);
    EXPECT_EQ(weight(m), 0.0f);
    EXPECT_EQ(m.getFloat("_IsActiveBoost"), 0.0f);
}

TEST_F(ShaderGraphTest, AQuickOnAfterOffIsNotUndoneByTheEndOfTheFade) {
    Material& m = *c->shaderGraph().boostMaterials().front();
    c->shaderGraph().setActiveBoost(true);
    frames(12);
    c->shaderGraph().setActiveBoost(false);
    // Leaves the fade-out unfinished, so its closing step is still pending when the boost comes
    // back on.
    frames(2);
    c->shaderGraph().setActiveBoost(true);
    // Runs beyond the moment the old fade would have ended; if it were still alive, it would clear
    // the switch within these frames.
    frames(20);
    EXPECT_EQ(m.getFloat("_IsActiveBoost"), 1.0f);
    EXPECT_NEAR(weight(m), 1.0f, 1e-5f);
}

TEST_F(ShaderGraphTest, AnInactiveCarOrAnEmptyListChangesNothing) {
    Material& m = *c->shaderGraph().boostMaterials().front();
    // These tests take an unchanged version as the sign that nothing has written to the material.
    const uint64_t version = m.version();
    c->gameObject()->setActive(false);
    c->shaderGraph().setActiveBoost(true);
    EXPECT_EQ(m.version(), version);
    c->gameObject()->setActive(true);
    // One call fills both lists, so an empty vector empties both, and the two switches below have
    // no materials to work on.
    c->shaderGraph().setBoostMaterials({});
    c->shaderGraph().setActiveBoost(true);
    c->shaderGraph().setActiveItemBoost(true);
    frames(3);
    EXPECT_EQ(m.version(), version);
    EXPECT_EQ(m.getFloat("_IsActiveBoost"), 0.0f);
}

TEST_F(ShaderGraphTest, TheItemLookWaitsWhileTheCarBoostsAndDisposeZeroesBothLists) {
    Material& item = *c->shaderGraph().itemBoostMaterials().front();
    Material& own = *c->shaderGraph().boostMaterials().front();
    // The checks below need two separate materials: one in both lists would mix the item look with
    // the car's own.
    ASSERT_NE(&item, &own);
    // A reserve above zero makes the car count as boosting. No frame runs until it is set back, so
    // the kart cannot use it up in between.
    c->kart()->boostReserve = 1.0f;
    ASSERT_TRUE(c->isBoosting());
    const uint64_t version = item.version();
    c->shaderGraph().setActiveItemBoost(true);
    c->shaderGraph().setActiveItemBoost(false);
    EXPECT_EQ(item.version(), version) << "on and off both do nothing during the car's boost";
    c->kart()->boostReserve = 0.0f;
    c->shaderGraph().setActiveItemBoost(true);
    // Starts the car's own look as well, so that dispose finds work in both lists.
    c->shaderGraph().setActiveBoost(true);
    // Three frames leave the tween under way, which is what dispose has to cut short.
    frames(3);
    EXPECT_EQ(item.getFloat("_IsActiveBoost"), 1.0f);
    EXPECT_GT(weight(own), 0.0f);
    c->shaderGraph().dispose();
    for (Material* m : {&item, &own}) {
        EXPECT_EQ(m->getFloat("_IsActiveBoost"), 0.0f);
        EXPECT_EQ(m->getVector("_BoostColorWeight"), engine::Vector4(0.0f));
    }
    // A tween that survived dispose would raise the weight again during these frames.
    frames(10);
    EXPECT_EQ(weight(own), 0.0f) << "no tween goes on after dispose";
}

// ---- brake light

TEST_F(PresentationTest, TheBrakeLightFollowsDriftBrakeAndBoostSwitchingOnlyOnAChange) {
    RacingCar* c = car(eLocalCar::Rival);
    Kart& kart = *c->kart();
    MeshRenderer* light = c->brakeLight();
    ASSERT_NE(light, nullptr);
    Material& m = *light->material();
    struct Case {
        const char* name;
        bool drifting;
        float brake;
        float boostReserve;
        bool lit;
    };
    // An unlit row follows drifting and braking, so each of the three causes is seen to light the
    // lamp from dark. The last row goes from lit to lit and must not go dark.
    const Case cases[] = {
        {"drifting", true, 0.0f, 0.0f, true},   {"none", false, 0.0f, 0.0f, false}, {"braking", false, 0.5f, 0.0f, true},
        {"none again", false, 0.0f, 0.0f, false}, {"boosting", false, 0.0f, 1.0f, true}, {"all three", true, 1.0f, 1.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->driftingCallback(k.drifting);
        kart.SetBrake(k.brake);
        kart.boostReserve = k.boostReserve;
        // Called directly and not through a frame, so the kart does not step and change the brake
        // or the reserve just set.
        c->carUpdate();
        EXPECT_EQ(c->isBrakeLighting(), k.lit);
        EXPECT_EQ(m.isKeywordEnabled("_EMISSION"), k.lit);
        // Taken after the switch itself; the two further updates have the same inputs and must not
        // write to the material.
        const uint64_t version = m.version();
        c->carUpdate();
        c->carUpdate();
        EXPECT_EQ(m.version(), version) << "no switch without a change";
    }
}

// ---- item effects

class ItemEffectTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The repository's table is copied into the temporary asset root before the table helper
        // is initialised, so the tests run on the shipped rows.
        testing_support::writeAsset(m_root, "Table/Race_ObjectTable.txt",
                                    readFile(testing_support::repositoryRoot() / "assets/tables/Race_ObjectTable.tsv"));
        GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
        // Stops here if the boost pad's row did not load, since the later failures would not point
        // to the table.
        ASSERT_NE(GameTableHelper::instance()->getRow<RaceObjectRow>(eTable::RaceObject, 3), nullptr);
        c = car(eLocalCar::Player, true);
        // Drops what building the car logged, so that the log counts belong to the test.
        clearLogs();
    }
    // A car that pushes nothing itself: its kart stops stepping, so only the item push moves it
    // forward (gravity pulls down).
    void quietKart() {
        c->kart()->setEnabled(false);
        // Lifted far above the oval's ground: at 9.81 m/s² the longest of these tests, 2.3 s,
        // falls about 26 units, so no landing disturbs the speed.
        c->kart()->tr->setPosition(c->kart()->tr->position() + Vector3(0.0f, 200.0f, 0.0f));
        // Starting from rest, the forward speed read later is the sum of the item pushes.
        c->kart()->rb->setVelocity(Vector3(0.0f));
        c->kart()->forwardDir = {0.0f, 0.0f, 1.0f};
    }
    // Holds as the forward speed once quietKart has turned the kart's forward direction to z.
    float forwardSpeed() const { return c->kart()->rb->velocity().z; }
    const Material& itemLook() const { return *c->shaderGraph().itemBoostMaterials().front(); }
    RacingCar* c = nullptr;
};

TEST_F(ItemEffectTest, NitroFillsTheMeterUpToItsLimitAndCountsEachPickUp) {
    Kart& kart = *c->kart();
    kart.boostAmount = 0.0f;
    EXPECT_TRUE(c->applyItemEffect(2));
    EXPECT_FLOAT_EQ(kart.boostAmount, 10.0f) << "20 into a meter of 10";
    // The meter is already full, yet the pick-up still reports success and is counted below; the
    // count follows pick-ups, not the amount gained.
    EXPECT_TRUE(c->applyItemEffect(2));
    EXPECT_FLOAT_EQ(kart.boostAmount, 10.0f);
    EXPECT_EQ(c->raceRecord().record().getNitroCount, 2);
    EXPECT_EQ(c->raceRecord().record().useBoostPanCount, 0);
}

TEST_F(ItemEffectTest, TheBoostPadPushesFallingToZeroOverItsTimeWithTheItemLookMeanwhile) {
    quietKart();
    const float boostSpeed = FormulaHelper::calcPowerBoostSpeedAdd(c->nitro(), 0.0f);
    ASSERT_GT(boostSpeed, 0.0f);
    EXPECT_TRUE(c->applyItemEffect(3));
    EXPECT_EQ(c->raceRecord().record().useBoostPanCount, 1);
    EXPECT_EQ(logsContaining(logsOf(engine::LogType::Info), "coApplyStartBoost, boostTime 1.5"), 1);
    EXPECT_EQ(itemLook().getFloat("_IsActiveBoost"), 1.0f);
    // Half of the pad's 1.5 s. The push falls in a straight line, so by now the speed gained is
    // boostSpeed × (0.75 - 0.75² / 3) = boostSpeed × 0.5625, against 0.75 for the whole.
    seconds(0.75f);
    const float half = forwardSpeed();
    // Ends at 1.75 s, which is 0.25 s after the push, so the 0.2 s fade of the look has also
    // finished and its switch is clear.
    seconds(1.0f);
    const float total = forwardSpeed();
    EXPECT_NEAR(total, boostSpeed * 0.75f, boostSpeed * 0.02f) << "the push integrates to boost speed × time ÷ 2";
    EXPECT_NEAR(half, boostSpeed * 0.5625f, boostSpeed * 0.02f) << "three quarters of it in the first half";
    EXPECT_EQ(itemLook().getFloat("_IsActiveBoost"), 0.0f);
    frames(5);
    EXPECT_FLOAT_EQ(forwardSpeed(), total) << "nothing after the end";
}

TEST_F(ItemEffectTest, ABoosterOfTimeZeroSwitchesTheLookOnAndOffAtTheFirstStepAndPushesNothing) {
    quietKart();
    c->itemEffectApplyer().setBooster(0.0f, 0.0f, *c);
    EXPECT_EQ(itemLook().getFloat("_IsActiveBoost"), 1.0f);
    frames(1);
    // The switch stays on while the look fades, so these frames are needed before it can read 0.
    frames(12);
    EXPECT_EQ(itemLook().getFloat("_IsActiveBoost"), 0.0f);
    EXPECT_FLOAT_EQ(forwardSpeed(), 0.0f);
}

TEST_F(ItemEffectTest, TwoPadsSideBySideAddTheirPushesAndTheFirstEndTurnsTheLookOff) {
    quietKart();
    const float boostSpeed = FormulaHelper::calcPowerBoostSpeedAdd(c->nitro(), 0.0f);
    // Each pad adds boost speed × time ÷ 2: 0.5 for the first and 1.0 for the second. They run
    // together, and neither replaces the other.
    c->itemEffectApplyer().setBooster(1.0f, 0.0f, *c);
    c->itemEffectApplyer().setBooster(2.0f, 0.0f, *c);
    // The first pad ends at 1.0 s and its fade at about 1.2 s, while the second pushes until 2.0
    // s. The look does not count pads, so the first end decides.
    seconds(1.3f);
    EXPECT_EQ(itemLook().getFloat("_IsActiveBoost"), 0.0f) << "the look is off though the second still pushes";
    seconds(1.0f);
    EXPECT_NEAR(forwardSpeed(), boostSpeed * (0.5f + 1.0f), boostSpeed * 0.04f);
}

TEST_F(ItemEffectTest, AddTimeAndAnUnknownIdApplyAndCountNothing) {
    Kart& kart = *c->kart();
    // A value between empty and the limit of 10 shows both a filling and a reset.
    kart.boostAmount = 2.0f;
    quietKart();
    EXPECT_FALSE(c->applyItemEffect(4)) << "AddTime";
    // A known item without an effect on the car is refused quietly, while the unknown id below
    // logs an error.
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
    EXPECT_FALSE(c->applyItemEffect(99));
    EXPECT_EQ(logsContaining(logsOf(engine::LogType::Error), "no race object 99"), 1);
    frames(5);
    EXPECT_FLOAT_EQ(kart.boostAmount, 2.0f);
    EXPECT_FLOAT_EQ(forwardSpeed(), 0.0f);
    EXPECT_EQ(c->raceRecord().record().getNitroCount + c->raceRecord().record().useBoostPanCount, 0);
}

// ---- the HUD holder

inline constexpr const char* kHudTables[][2] = {
    {"ResourceTable",
     "id\tm_filename\tm_pathId\tm_poolId\n1052\tUIRacingCarRankHud\t3\t0\n1053\tUIRacingCarInfoHud\t3\t0\n"
     "20004\tCarHudImplementor\t5\t0\n20007\tRacingCarRank3DHud\t5\t0\n20009\tRacingCarRivalIndicator\t5\t0\n"
     "20010\tRacingCarMultiName3DHud\t5\t0\n"},
    {"PathTable", "id\tm_path\n3\tUI/Prefab/Race\n5\tPrefab/Race\n"},
};

// Sets up tables, resource helper and canvas so that a car can build its HUD holder by resource
// id, with FakeTag behind each tag's path.
class HudTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The tables have to be on disk before the table helper is initialised on the next line.
        for (const auto& [stem, text] : kHudTables) testing_support::writeAsset(m_root, std::string("Table/") + stem + ".txt", text);
        GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
        GameObject::create("Resources")->addComponent<GameResourceHelper>();
        GameObject::create("UIHelper")->addComponent<KorvaneHelper::UIHelper>();
        KorvaneHelper::UISceneTemplate().camera(false).build();
        // The UI root has to exist before a car makes its 2D tags, since these are placed under
        // the safe area.
        KorvaneHelper::UIHelper::instance()->initCanvas();
        registerCarHudTemplate();
        FakeTag::registerTemplates(log);
        clearLogs();
    }
    void TearDown() override {
        // Cut off first, so tags that go during the base TearDown write nothing and the static
        // pointer does not outlast the log.
        FakeTag::s_log = nullptr;
        PresentationTest::TearDown();
    }
    engine::GameObject* safeArea() const { return KorvaneHelper::UIHelper::instance()->getMainSafeArea(1); }
    std::vector<std::string> log;
};

TEST_F(HudTest, EachRoleGetsItsTagsAndOnlyALeagueExtraCarItsNameTag) {
    struct Case {
        eLocalCar role;
        bool league;
        std::vector<std::string> made;
    };
    // An empty list means more than no tags: the car then has no holder at all. The info tag logs
    // 0 although createHud is given 7, so that number reaches the rank tags but not the info tag.
    const Case cases[] = {
        {eLocalCar::Rival, false, {"rank init 7", "rank3D init 7"}},
        {eLocalCar::Rival, true, {"rank init 7", "rank3D init 7"}},
        {eLocalCar::Player, false, {"info init 0"}},
        {eLocalCar::Player, true, {"info init 0"}},
        {eLocalCar::Extra, false, {}},
        {eLocalCar::Extra, true, {"name init Rin"}},
        {eLocalCar::None, true, {}},
    };
    for (const Case& k : cases) {
        // Role and league share one number: a role of value 2 in a league shows as 21.
        SCOPED_TRACE(static_cast<int>(k.role) * 10 + k.league);
        log.clear();
        RacingCarData data = record(savedCar(k.role));
        data.isMultiPlay = k.league;
        data.userName = "Rin";
        RacingCar* c = makeCar(data);
        c->userName("Rin");
        c->createHud(7);
        EXPECT_EQ(log, k.made);
        EXPECT_EQ(c->hudImplementor() != nullptr, !k.made.empty());
        if (CarHudImplementor* hud = c->hudImplementor()) {
            EXPECT_EQ(hud->transform()->parent(), c->transform()) << "the holder is under the car";
            if (IUIRacingCarHud* tag = hud->rankHud()) {
                auto* go = dynamic_cast<engine::Component*>(tag)->gameObject();
                // 2D tags live under the UI's safe area and not under the car, so the holder has
                // to remove them itself; being its child would not do it.
                EXPECT_EQ(go->transform()->parent(), safeArea()->transform());
                EXPECT_FALSE(go->activeSelf()) << "a 2D tag starts off";
            }
            if (IRacingCarRank3DHud* tag = hud->rank3DHud()) {
                auto* go = dynamic_cast<engine::Component*>(tag)->gameObject();
                EXPECT_EQ(go->transform()->parent(), hud->rank3DPosition()->transform());
                EXPECT_FALSE(go->activeSelf());
            }
            if (IRacingCarMultiName3DHud* tag = hud->multiName3DHud()) {
                EXPECT_TRUE(dynamic_cast<engine::Component*>(tag)->gameObject()->activeSelf()) << "the name tag stays on";
            }
        }
        // Destroyed with a frame in between, so that nothing from this row can write into the next
        // row's log.
        engine::destroy(c->gameObject());
        frames(1);
    }
}

TEST_F(HudTest, BeginRacingStartsTheTagsInOrderWithTheirAnchorsAndEndRacingKeepsTheNameTag) {
    RacingCar* c = makeCar(record(savedCar(eLocalCar::Rival)));
    c->createHud(3);
    CarHudImplementor& hud = *c->hudImplementor();
    // Every kind at once, to see the order.
    hud.createInfoHud(*c);
    hud.createMultiName3DHud("Rin");
    log.clear();
    hud.beginRacing();
    // The rank tag comes first, and the 3D rank tag is then started with it, hence "begin with
    // rank"; the two 2D tags are given anchor objects.
    EXPECT_EQ(log, (std::vector<std::string>{"rank begin UIRankPosition", "info begin InfoPosition", "rank3D begin with rank",
                                             "name begin"}));
    log.clear();
    c->rank(2);
    // A change of rank is passed to the name tag and to none of the other three.
    EXPECT_EQ(log, (std::vector<std::string>{"name rank 2"}));
    EXPECT_EQ(c->rank(), 2);
    c->endRacing();
    // The ended tags are counted after a frame, once their removal has gone through.
    frames(1);
    EXPECT_EQ(hud.rankHud(), nullptr);
    EXPECT_EQ(hud.infoHud(), nullptr);
    EXPECT_EQ(hud.rank3DHud(), nullptr);
    ASSERT_NE(hud.multiName3DHud(), nullptr);
    EXPECT_EQ(FakeTag::alive(), 1);
    // Starting and ending again must cope with the three null tags and must not remove the name
    // tag.
    hud.beginRacing();
    hud.endRacing();  // a second time: nothing left but the name tag
    c->rank(1);
    EXPECT_EQ(FakeTag::alive(), 1);

    engine::destroy(c->gameObject());
    frames(1);
    EXPECT_EQ(FakeTag::alive(), 0) << "the car's dispose takes the holder and its name tag";
}

TEST_F(HudTest, AMissingTagResourceOrUIRootIsSkippedAndLogged) {
    // The resource row stays and just the template is gone, so the lookup succeeds and building
    // the object is what fails.
    engine::Templates::remove("Prefab/Race/RacingCarRank3DHud");
    RacingCar* c = makeCar(record(savedCar(eLocalCar::Rival)));
    c->createHud(3);
    CarHudImplementor& hud = *c->hudImplementor();
    EXPECT_NE(hud.rankHud(), nullptr);
    EXPECT_EQ(hud.rank3DHud(), nullptr);
    EXPECT_EQ(logsContaining(logsOf(engine::LogType::Error), "resource 20007 gives no HUD tag"), 1);
    log.clear();
    hud.beginRacing();
    hud.endRacing();
    // The rank tag still starts without its 3D partner. No "rank end" follows, so the holder drops
    // the tag without an endRacing call that would log.
    EXPECT_EQ(log, (std::vector<std::string>{"rank begin UIRankPosition"}));

    // Takes the UI root away and runs initCanvas again, so the holder asks for a root that no
    // longer exists.
    engine::destroy(KorvaneHelper::UIHelper::instance()->mainRoot().object.get());
    frames(1);
    KorvaneHelper::UIHelper::instance()->initCanvas();
    clearLogs();
    hud.createRankHud(*c, 3);
    // The earlier tag went with endRacing, so null here shows that no new one was made.
    EXPECT_EQ(hud.rankHud(), nullptr);
    EXPECT_EQ(logsContaining(logsOf(engine::LogType::Error), "no UI root holds the tag of resource 1052"), 1);
}

TEST_F(HudTest, ThePlayersRivalIndicatorStartsAndEndsWithTheRace) {
    RacingCar* player = makeCar(record(savedCar(eLocalCar::Player)));
    RacingCar* rival = makeCar(record(savedCar(eLocalCar::Rival)));
    // The request is refused by the role of the car it is made on; the other car's role does not
    // matter.
    rival->createRivalIndicator(*player);
    EXPECT_EQ(rival->rivalIndicator(), nullptr) << "only the player's car has one";
    player->createRivalIndicator(*rival);
    ASSERT_NE(player->rivalIndicator(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"indicator init"}));
    auto* go = dynamic_cast<engine::Component*>(player->rivalIndicator())->gameObject();
    EXPECT_EQ(go->transform()->parent()->gameObject()->name(), "RivalIndicatorParent");
    log.clear();
    player->beginRacing(eStartRpmResult::Good);
    frames(12);
    player->endRacing();
    // One start and one end, both called on the player's car, show that the indicator is told of
    // the end, unlike the rank tag.
    EXPECT_EQ(log, (std::vector<std::string>{"indicator begin", "indicator end"}));
    engine::destroy(player->gameObject());
    frames(1);
    // The indicator goes with the player's car while the rival it pointed to still exists.
    EXPECT_EQ(FakeTag::alive(), 0);
}

// ---- headless: the player's car driven into the oval's wall and into a traffic car's box

class HeadlessContactTest : public PresentationTest {
protected:
    // The player's car racing with the fakes, at full acceleration with its ramp stopped.
    RacingCar* racingPlayer() {
        RacingCar* c = car(eLocalCar::Player, true);
        c->beginRacing(eStartRpmResult::Good);
        frames(12);
        // With the ramp stopped, a ramp found running after the impact can have started only from
        // the impact.
        c->accelerationSimulator().stopUpdate(*c);
        // Set by hand because the stopped ramp no longer raises it, and the car must be fast
        // enough to reach its target in time.
        c->kart()->acceleration = 1.0f;
        return c;
    }
    // Drives with the steer until the camera shakes (true) or the seconds have passed.
    bool driveUntilShake(float steer, float limit) {
        // The shakes are checked before each frame, so driving ends with the frame of the first
        // one. A shake already recorded returns true without driving at all.
        for (int i = 0; i < static_cast<int>(limit / dt()) && camera.shakes.empty(); ++i) {
            DrovaneKartPhysics::InputManager::steerInput = steer;
            frame(dt());
        }
        // The input is static and would otherwise go on steering whatever runs next.
        DrovaneKartPhysics::InputManager::steerInput = 0.0f;
        return !camera.shakes.empty();
    }
};

TEST_F(HeadlessContactTest, IntoTheWallTheCarShakesSoundsAndRestartsItsRamp) {
    RacingCar* c = racingPlayer();
    ASSERT_FALSE(c->accelerationSimulator().isRunning());
    // Full steer makes the car leave the road's line, so it meets the wall within the limit.
    ASSERT_TRUE(driveUntilShake(1.0f, 12.0f)) << "the car reaches the wall";
    EXPECT_GE(camera.shakes[0], 0.0f);
    EXPECT_LE(camera.shakes[0], 1.0f);
    EXPECT_EQ(sound.count("enter Untagged"), 1) << "the track's walls carry no tag";
    EXPECT_TRUE(c->accelerationSimulator().isRunning()) << "the ramp starts again";
    EXPECT_GT(c->accelerationSimulator().timeToMaxAcceleration(), 0.0f);
    // 3 is the fixture's full ramp; the car still has speed at the impact, so part of the ramp is
    // already behind it.
    EXPECT_LT(c->accelerationSimulator().timeToMaxAcceleration(), 3.0f) << "shorter than from a standstill";
    EXPECT_EQ(c->raceRecord().record().collisionCount, 1);
}

TEST_F(HeadlessContactTest, IntoATrafficCarsBoxTheCarShakesAndSoundsWithoutRestartingTheRamp) {
    RacingCar* c = racingPlayer();
    const engine::Transform* t = c->kart()->tr;
    GameObject* bot = GameObject::create("Bot");
    bot->setTag("NormalBot");
    // The centre is 6 ahead and 1 up. With a size of 6 × 2 × 1, the near face is 5.5 ahead, the
    // box reaches from the car's own height to 2 above it, and its width of 6 keeps a car driving
    // straight from missing it.
    bot->transform()->setPositionAndRotation(t->position() + c->kart()->forwardDir * 6.0f + Vector3(0.0f, 1.0f, 0.0f), t->rotation());
    bot->addComponent<engine::BoxCollider>()->setSize({6.0f, 2.0f, 1.0f});
    ASSERT_TRUE(driveUntilShake(0.0f, 10.0f)) << "the car reaches the box";
    // The box has the car's rotation, so its face looks straight back along the drive and the dot
    // product comes close to 1.
    EXPECT_GT(camera.shakes[0], 0.9f) << "head-on";
    EXPECT_EQ(sound.count("enter NormalBot"), 1);
    EXPECT_FALSE(c->accelerationSimulator().isRunning()) << "a traffic car does not restart the ramp";
    EXPECT_EQ(c->raceRecord().record().collisionCount, 1);
}

TEST_F(PresentationTest, TheEngineSoundPausesAndResumes) {
    RacingCar* c = car(eLocalCar::Player, true);
    c->setSfxOn(false);
    c->setSfxOn(true);
    // The whole list is compared, so a call made during the car's first two steps would fail the
    // test too.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"pause", "resume"}));
    c->sfx(nullptr);
    c->setSfxOn(false);  // no sound: nothing
}

}  // namespace
}  // namespace racing_car_tests
