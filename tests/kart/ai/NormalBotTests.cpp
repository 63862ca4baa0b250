// The traffic car and its goal: set-up from the record and from the league JSON, the smash with
// its bonuses (a table over the player's car and a rival and the three reward kinds), what does
// not smash it, the explosion's throw, the disposal back to the pool, the steering and the lane
// changes.
#include "tests/kart/ai/AITestFixture.h"

#include "kart/ai/CarAINormalBotGoal.h"
#include "kart/car/CarMeshCollider.h"
#include "kart/car/NormalBot.h"
#include "kart/car/NormalBotTemplates.h"
#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarTemplates.h"
#include "kart/input/NormalBotInput.h"
#include "race/track/GameRoadHelper.h"
#include "race/track/GameRoadPathNode.h"
#include "data/CarTable.h"
#include "game/FormulaHelper.h"
#include "data/GameTableHelper.h"
#include "data/RaceSettingTable.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSoundHelper.h"
#include "foundation/JsonHelper.h"
#include "foundation/PoolHelper.h"
#include "ui/kit/UIHelper.h"
#include "engine/core/Random.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <any>

namespace ai_tests {
namespace {

// Listens in on the clip lookup: each id asked for is appended to played, so a test checks sounds
// by counting ids in that list rather than by listening to an audio source.
class RecordingSounds : public GameSoundHelper {
public:
    std::string getClipPath(int32_t soundId) const override {
        played.push_back(soundId);
        return {};
    }
    // Mutable because getClipPath is const and still has to note the id.
    mutable std::vector<int32_t> played;
};

// Stands in for the currency effect so that a smash leaves a list of resource ids to compare.
// NormalBot holds it through a static pointer, which SetUp sets and TearDown clears.
struct RecordingCurrencyEffect final : INormalBotCurrencyEffect {
    std::vector<int32_t> played;
    void playCurrencyEffect(int32_t resourceId) override { played.push_back(resourceId); }
};

// A roster that notes the traffic cars it was told to forget.
struct TrafficRoster final : IRaceRoster {
    // Null until racingCar(true) fills it in; a rival never goes here.
    Car* player = nullptr;
    std::vector<int32_t> removed;
    Car* playerCar() const override { return player; }
    void removeNormalBot(int32_t suid) override { removed.push_back(suid); }
};

// One UI message 25, unpacked. The value is kept as decimal text, so a fraction such as 12.7 is
// compared exactly and not through a float.
struct Alarm {
    eAINormalDestroyType type;
    std::string value;
};

// Shared stage for the traffic car tests: a straight road of 40 nodes, the pool and templates that
// bot() loads through, and recorders for sounds, UI messages, currency effects and roster
// removals. A test usually loads a bot, builds a racing car, calls hit() and then reads the
// recorders.
class NormalBotTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        // The smash reports the destroyed car to the current roster, so this one must be in place
        // before any hit() for removed to see it.
        IRaceRoster::setCurrent(&traffic);
        engine::GameObject::create("GamePoolHelper")->addComponent<GamePoolHelper>();
        registerNormalBotTemplates();
        registerRacingCarTemplates();
        // Created inactive so that the shared source and the single sources are wired up before
        // the object is switched on and its components start with it.
        engine::GameObject* soundObject = engine::GameObject::create("Sounds", false);
        auto* share = soundObject->addComponent<engine::AudioSource>();
        sounds = soundObject->addComponent<RecordingSounds>();
        sounds->m_shareSfx = share;
        for (int i = 0; i < 4; ++i) sounds->m_singleSfxes.push_back(soundObject->addComponent<engine::AudioSource>());
        soundObject->setActive(true);
        ui = engine::GameObject::create("UIHelper")->addComponent<KorvaneHelper::UIHelper>();
        // The handler runs when the smash sends its message. It insists on exactly two values, and
        // any_cast throws unless the stored types match exactly, so a changed payload type fails
        // the test instead of being converted.
        ui->registMessage(25, [this](const KorvaneHelper::Args* datas) {
            ASSERT_TRUE(datas && datas->size() == 2);
            alarms.push_back({std::any_cast<eAINormalDestroyType>((*datas)[0]),
                              std::any_cast<KorvaneHelper::Decimal>((*datas)[1]).toString()});
        });
        NormalBot::setCurrencyEffect(&currency);
        // Lane points inside the node grid's cells (the grid lists the cells the nodes stand in).
        road = loadRoad(straight(40, 105.0f), 1, 40);
        frame(dt());
    }
    // The currency effect and the roster are members of this fixture but are reached through
    // static pointers. Both are cleared before the fixture dies, or the next user would follow a
    // dangling pointer.
    void TearDown() override {
        NormalBot::setCurrencyEffect(nullptr);
        IRaceRoster::setCurrent(nullptr);
        AITest::TearDown();
    }

    // Builds the spawn record that bot() loads and the initBot test turns into JSON. The node is
    // looked up on the current road, so the road must be loaded first and nodeId must exist on it.
    NormalBotData record(int32_t rowId, int32_t nodeId, int32_t lane, Dir dir = Dir::Forward) const {
        const AINormalRow* row = GameTableHelper::instance()->getRow<AINormalRow>(eTable::AINormal, rowId);
        NormalBotData data;
        data.id = rowId;
        // Derived from the node: node 10 gives 60 and node 14 gives 64. Bots on different nodes
        // are thus told apart in the roster, while two bots on one node would share an id.
        data.suid = 50 + nodeId;
        data.entityType = eEntity::NormalBot;
        data.roadDrivingDirection = dir;
        data.resourceId = row ? row->modelId() : 30401;
        data.nodeId = nodeId;
        data.lane = lane;
        data.lanePosition = GameRoadHelper::getLanePosition(lane, *road->findNode(nodeId), dir);
        // Fixed stats that the set-up test follows into the kart: speed and acceleration arrive
        // unchanged, corner and nitro go through FormulaHelper.
        data.speed = 40.0f;
        data.acceleration = 25.0f;
        data.corner = 24.0f;
        data.nitro = 10.0f;
        return data;
    }
    // Loads through GameResourceHelper rather than straight from the template, which is what lets
    // the explosion test find the car's pool by its resource path and watch it return there.
    NormalBot* bot(int32_t rowId = 1, int32_t nodeId = 10, int32_t lane = 1, Dir dir = Dir::Forward) {
        return GameResourceHelper::loadEntity<NormalBot>(nullptr, record(rowId, nodeId, lane, dir));
    }
    // Builds the car directly from its template. The suid is 1 for the player and 2 for the rival,
    // clear of the bots' ids, which start above 50; a second car of the same kind in one test
    // would repeat its suid.
    RacingCar* racingCar(bool player) {
        CarRow row;
        row.m_id = 101;
        row.m_maxGrade = 3;
        row.m_defaultStat = {140, 100, 60, 50};
        std::shared_ptr<LocalCar> local = LocalCar::create(row, 1);
        local->carType(player ? eLocalCar::Player : eLocalCar::Rival);
        RacingCarData data;
        data.id = 101;
        data.entityType = eEntity::RacingCar;
        data.scene = static_cast<int32_t>(eScene::Race);
        data.suid = player ? 1 : 2;
        data.aiBattleDifficultyId = 1;
        data.uuid = player ? "player" : "rival";
        data.localCar = local;
        auto* car = buildRacingCar()->getComponent<RacingCar>();
        car->initialize(data);
        // Makes playerCar() on the roster return this car. Without it the roster would still
        // answer null after the player's car is built.
        if (player) traffic.player = car;
        return car;
    }
    // The smash as the physics reports it to the traffic car: a contact with the racing car's
    // kart box (its body the car's root).
    static void hit(NormalBot* bot, Car* by, Vector3 point) {
        // The collider info, the point and the contact all live on this stack frame, and the
        // contact refers to them by pointer and span. They are valid just for the duration of the
        // onContactBegin call below.
        engine::ColliderInfo info;
        info.collider = by->kartBoxCollider()->getComponent<engine::BoxCollider>();
        info.body = by->kart()->rb;
        info.tag = by->gameObject()->tag();
        engine::ContactPoint p;
        p.point = point;
        engine::Contact contact;
        contact.other = &info;
        contact.points = std::span<const engine::ContactPoint>(&p, 1);
        bot->onContactBegin(contact);
    }
    int soundsOf(int32_t id) const { return static_cast<int>(std::count(sounds->played.begin(), sounds->played.end(), id)); }
    // The boost a Gold or Cash smash gives, read from the race settings so that the expectation
    // follows the table. A Booster smash uses its own row value instead.
    static float destroyNitro() {
        return GameTableHelper::instance()->getRow<RaceSettingRow>(eTable::RaceSetting, 1)->raceNormalBotDestroyNitro();
    }

    TrafficRoster traffic;
    RecordingSounds* sounds = nullptr;
    KorvaneHelper::UIHelper* ui = nullptr;
    RecordingCurrencyEffect currency;
    std::vector<Alarm> alarms;
    GameRoadPathTool* road = nullptr;
};

TEST_F(NormalBotTest, InitializePlacesTheCarOnItsNodeAndLaneWithTagsInputGoalAndStats) {
    NormalBot* b = bot(2, 10, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject()->tag(), "NormalBot");
    EXPECT_EQ(b->kartBoxCollider()->tag(), "NormalBot");
    EXPECT_EQ(b->lane(), 2);
    EXPECT_FALSE(b->isExplosion());
    EXPECT_NE(dynamic_cast<NormalBotInput*>(b->input()), nullptr);
    EXPECT_NE(b->ai()->getGoal<CarAINormalBotGoal>(eCarAIGoal::NormalBot), nullptr);
    const GameRoadPathNode* node = road->findNode(10);
    const Vector3 lanePoint = node->getPosition(b->lanePosition(), Dir::Forward);
    // Across and along the road only; the height is left out of the comparison.
    EXPECT_NEAR(b->transform()->position().x, lanePoint.x, 1e-4f);
    EXPECT_NEAR(b->transform()->position().z, lanePoint.z, 1e-4f);
    EXPECT_EQ(b->kart()->maxSpeed, 40.0f);
    EXPECT_EQ(b->kart()->acceleration, 25.0f);
    EXPECT_FLOAT_EQ(b->kart()->maxDriftAngle, FormulaHelper::calcMaxDriftAngle(24.0f));
    EXPECT_FLOAT_EQ(b->kart()->boostSpeedAdd, FormulaHelper::calcNormalBoostSpeedAdd(10.0f));
    EXPECT_GT(b->kart()->otherCollisionKartFriction, 0.0f) << "the kart's traffic impact";
}

// Round trip through JSON: the same record that bot() would use is serialised and read back, but
// the car must take its identity and stats from it and nothing else.
TEST_F(NormalBotTest, InitBotReadsTheLeagueRecordWithoutPlacementInputOrAI) {
    const std::string json = KorvaneHelper::JsonHelper::toJson(record(3, 12, 1));
    auto* b = buildNormalBot()->getComponent<NormalBot>();
    // A spot away from node 12, which the record names, so that any placement by initBot would
    // show in the position check.
    b->transform()->setPosition({7, 20, 7});
    ASSERT_TRUE(b->initBot(json));
    EXPECT_EQ(b->id(), 3);
    EXPECT_EQ(b->lane(), 1);
    EXPECT_EQ(b->gameObject()->tag(), "NormalBot");
    EXPECT_EQ(b->input(), nullptr);
    EXPECT_EQ(b->ai(), nullptr);
    EXPECT_EQ(b->transform()->position(), Vector3(7, 20, 7));
    EXPECT_EQ(b->kart()->maxSpeed, 40.0f);
    EXPECT_FALSE(b->initBot("{not json")) << "a malformed payload is refused";
    // Well-formed JSON is not enough: this payload parses, yet it is refused as well.
    EXPECT_FALSE(b->initBot(R"({"entityType": 9})"));
}

// One row of the smash table: who hits, which reward row is hit, and how much boost the hitting
// car already has.
struct SmashCase {
    const char* name;
    bool player;
    int32_t rowId;       // 1 Gold 20, 2 Cash 2, 3 Booster 0.3 in the shipped table
    const char* value;   // the row value as a decimal text; empty: the shipped one
    float startBoost;
};

class NormalBotSmash : public NormalBotTest, public ::testing::WithParamInterface<SmashCase> {};

TEST_P(NormalBotSmash, TheSmashGivesBoostBonusesSoundsAndMessagesByCarAndReward) {
    const SmashCase& k = GetParam();
    // The row is edited in place in the loaded table. This happens before the bot is loaded, and
    // value and type are then read from the same row, so the expectations match what the smash
    // sees.
    auto* rows = const_cast<AINormalRow*>(GameTableHelper::instance()->getRow<AINormalRow>(eTable::AINormal, k.rowId));
    ASSERT_NE(rows, nullptr);
    if (*k.value) rows->m_destroyObjectValue = KorvaneHelper::Decimal::parse(k.value);
    const KorvaneHelper::Decimal value = rows->m_destroyObjectValue;
    const eAINormalDestroyType type = rows->m_destroyObjectType;

    RacingCar* car = racingCar(k.player);
    Kart& kart = *car->kart();
    kart.boostAmount = k.startBoost;
    NormalBot* b = bot(k.rowId);
    frame(dt());
    // Drops the lookups made while the cars were set up, so the counts below belong to the smash
    // alone.
    sounds->played.clear();
    hit(b, car, b->transform()->position() + Vector3(0, 0.5f, -1));
    EXPECT_TRUE(b->isExplosion());
    EXPECT_EQ(traffic.removed, std::vector<int32_t>{b->suid()});

    // For a Booster row the row value is the boost itself. Gold and Cash rows pay their value into
    // the race record, and their boost comes from the race settings.
    const float add = type == eAINormalDestroyType::Booster ? value.toFloat() : destroyNitro();
    // Starting at 9.9 with a Booster value of 0.3, the plain sum is 10.2; the expectation takes
    // that or the kart's limit, whichever is lower.
    EXPECT_FLOAT_EQ(kart.boostAmount, std::min(k.startBoost + add, kart.boostAmountLimit)) << "through AddBoost, up to the limit";
    const LocalRaceRecord& r = car->raceRecord().record();
    EXPECT_EQ(soundsOf(NormalBot::kSfxAiExplosion), 1);
    // A rival gets the boost and sets off the explosion sound, but no count, bonus, message or
    // currency effect. The player's checks below would not hold for it, hence the return.
    if (!k.player) {
        EXPECT_EQ(r.normalBotDestroyCount, 0);
        EXPECT_EQ(r.normalBotGoldBonus, 0);
        EXPECT_TRUE(alarms.empty());
        EXPECT_TRUE(currency.played.empty());
        EXPECT_EQ(soundsOf(NormalBot::kSfxGetAlarm), 0);
        return;
    }
    EXPECT_EQ(r.normalBotDestroyCount, 1);
    // The race record keeps whole units, with the fraction cut off: 12.7 counts as 12. The message
    // further down still carries the full 12.7.
    const int32_t whole = static_cast<int32_t>(value.toDouble());
    EXPECT_EQ(r.normalBotGoldDestroyCount, type == eAINormalDestroyType::Gold ? 1 : 0);
    EXPECT_EQ(r.normalBotGoldBonus, type == eAINormalDestroyType::Gold ? whole : 0);
    EXPECT_EQ(r.normalBotCashDestroyCount, type == eAINormalDestroyType::Cash ? 1 : 0);
    EXPECT_EQ(r.normalBotCashBonus, type == eAINormalDestroyType::Cash ? whole : 0);
    EXPECT_EQ(soundsOf(NormalBot::kSfxGetItem), type == eAINormalDestroyType::Booster ? 1 : 0);
    // Gold and Cash share one pick-up sound; Booster has its own, checked just above.
    EXPECT_EQ(soundsOf(NormalBot::kSfxGetCurrency), type == eAINormalDestroyType::Booster ? 0 : 1);
    EXPECT_EQ(soundsOf(NormalBot::kSfxGetAlarm), 1);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].type, type);
    EXPECT_EQ(alarms[0].value, value.toString());
    const std::vector<int32_t> effects = type == eAINormalDestroyType::Gold   ? std::vector<int32_t>{NormalBot::kGoldBonusEffectId}
                                         : type == eAINormalDestroyType::Cash ? std::vector<int32_t>{NormalBot::kCashBonusEffectId}
                                                                              : std::vector<int32_t>{};
    EXPECT_EQ(currency.played, effects);
}

// The 12.7 rows replace the table value to show the cut to 12. The nearly full rows start at 9.9,
// so the sum is held against the boost limit for both a player and a rival.
INSTANTIATE_TEST_SUITE_P(
    Smashes, NormalBotSmash,
    ::testing::Values(SmashCase{"PlayerGold12_7", true, 1, "12.7", 0.0f}, SmashCase{"PlayerCash", true, 2, "", 0.0f},
                      SmashCase{"PlayerBooster", true, 3, "", 0.0f}, SmashCase{"PlayerNearlyFull", true, 1, "", 9.9f},
                      SmashCase{"RivalGold12_7", false, 1, "12.7", 0.0f}, SmashCase{"RivalCash", false, 2, "", 0.0f},
                      SmashCase{"RivalBooster", false, 3, "", 0.0f}, SmashCase{"RivalNearlyFull", false, 3, "", 9.9f}),
    [](const ::testing::TestParamInfo<SmashCase>& info) { return std::string(info.param.name); });

// Each smash is worth 2000000000 after the fraction is cut. Two would make 4000000000, past the
// 2147483647 an int32_t can hold, so the bonus must stop at the maximum instead of wrapping. The
// destroy count still goes up for both.
TEST_F(NormalBotTest, TheGoldBonusHoldsInsideItsFieldsRange) {
    auto* row = const_cast<AINormalRow*>(GameTableHelper::instance()->getRow<AINormalRow>(eTable::AINormal, 1));
    row->m_destroyObjectValue = KorvaneHelper::Decimal::parse("2000000000.9");
    RacingCar* car = racingCar(true);
    // Two separate cars are needed, because a second hit on an exploded one gives no bonus.
    for (int32_t node : {10, 14}) {
        NormalBot* b = bot(1, node);
        hit(b, car, b->transform()->position());
    }
    EXPECT_EQ(car->raceRecord().record().normalBotGoldBonus, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(car->raceRecord().record().normalBotGoldDestroyCount, 2);
}

TEST_F(NormalBotTest, TheExplosionThrowsTheCarUpAndTheCarIsBackInItsPoolTwoSecondsLater) {
    RacingCar* car = racingCar(true);
    NormalBot* b = bot(1);
    b->beginRacing();
    for (int i = 0; i < 10; ++i) frame(dt());
    // The car is already moving after its ten frames, so the throw is measured as the change in
    // vertical speed and not as the speed itself.
    const float before = b->kart()->rb->velocity().y;
    hit(b, car, b->transform()->position() + Vector3(0, 0.5f, 0));
    ASSERT_NE(b->explosionEffect(), nullptr);
    EXPECT_EQ(b->explosionEffect()->transform()->parent(), b->transform());
    frame(dt());  // the explosion's step
    const float up = b->kart()->rb->velocity().y - before;
    EXPECT_GE(up, 5.0f);
    EXPECT_LE(up, 10.0f);
    KorvaneHelper::Pool* pool = GamePoolHelper::getInstance()->getPool(GameResourceHelper::getResourcePath(30401));
    ASSERT_NE(pool, nullptr);
    // The number of cars out of the pool with this one among them. Comparing against it, rather
    // than against a fixed number, shows the car's own return as a drop of one.
    const int32_t popped = pool->popCount();
    for (int i = 0; i < 95; ++i) frame(dt());
    EXPECT_EQ(pool->popCount(), popped) << "still out at 1.9 s";
    for (int i = 0; i < 10; ++i) frame(dt());
    EXPECT_EQ(pool->popCount(), popped - 1) << "back in its pool after 2 s";
    EXPECT_FALSE(b->gameObject()->activeSelf());
    KorvaneHelper::Pool* effects = GamePoolHelper::getInstance()->getPool(GameResourceHelper::getResourcePath(20600));
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->popCount(), 0) << "the explosion effect went back with it";
}

// The first two contacts must leave the car whole, so that the real hit afterwards proves it could
// still explode; the repeat of that hit then proves it explodes once.
TEST_F(NormalBotTest, ASecondCollisionAWallAndAnotherTrafficCarDoNothing) {
    RacingCar* car = racingCar(true);
    NormalBot* b = bot(1);
    NormalBot* other = bot(2, 14);
    frame(dt());
    // A wall: a static collider without a body; another traffic car's box.
    engine::GameObject* wall = engine::GameObject::create("Wall");
    auto* wallBox = wall->addComponent<engine::BoxCollider>();
    for (engine::Collider* c : {static_cast<engine::Collider*>(wallBox), static_cast<engine::Collider*>(other->kartBoxCollider()->getComponent<engine::BoxCollider>())}) {
        engine::ColliderInfo info;
        info.collider = c;
        // Null for the wall, which has no body anywhere above it, and the other bot's body for its
        // box. Both kinds of contact have to be ignored.
        engine::RigidBody* body = c->gameObject()->getComponentInParent<engine::RigidBody>();
        info.body = body;
        engine::Contact contact;
        contact.other = &info;
        b->onContactBegin(contact);
    }
    EXPECT_FALSE(b->isExplosion());
    EXPECT_TRUE(traffic.removed.empty());
    hit(b, car, b->transform()->position());
    hit(b, car, b->transform()->position());
    EXPECT_EQ(car->raceRecord().record().normalBotDestroyCount, 1) << "one bonus";
    EXPECT_EQ(traffic.removed.size(), 1u);
    EXPECT_EQ(soundsOf(NormalBot::kSfxAiExplosion), 1);
}

// Goes through the order a race uses: a frozen car is released by beginRacing, and stop freezes it
// again and takes its AI away.
TEST_F(NormalBotTest, StopRemovesTheAIAndFreezesAndBeginRacingReleases) {
    NormalBot* b = bot(1);
    b->setFreeze(true);
    b->beginRacing();
    EXPECT_FALSE(b->isFreeze());
    EXPECT_TRUE(b->reset().isRacing());
    b->stop();
    EXPECT_TRUE(b->isFreeze());
    EXPECT_EQ(b->ai(), nullptr);
}

// The reset's hooks are not called by hand here: switching the object must reach them through the
// car. The car has to be racing first, since a car that is not racing gets no watchdogs when
// enabled.
TEST_F(NormalBotTest, SwitchingTheCarOffAndOnStopsAndRestartsItsWatchdogs) {
    NormalBot* b = bot(1);
    b->beginRacing();
    EXPECT_TRUE(static_cast<bool>(b->reset().coCheckSpeed()));
    b->gameObject()->setActive(false);
    EXPECT_FALSE(static_cast<bool>(b->reset().coCheckSpeed()));
    b->gameObject()->setActive(true);
    EXPECT_TRUE(static_cast<bool>(b->reset().coCheckSpeed()));
}

// ---- the goal ----

TEST_F(NormalBotTest, TheGoalSteersTowardsItsLanePointAndAtFullLockForAPointBehind) {
    NormalBot* b = bot(1, 10, 1);
    // Racing and one frame let the input find its current node, which the goal needs for picking
    // the point to steer at.
    b->beginRacing();
    frame(dt());
    ASSERT_EQ(b->input()->currentNodeId(), 10);
    auto* goal = b->ai()->getGoal<CarAINormalBotGoal>(eCarAIGoal::NormalBot);
    ASSERT_NE(goal, nullptr);
    const float force = GameSettings::instance().carAI().goal.normalBot.steerForce;
    struct Case {
        const char* name;
        float dx;      // the car's offset across the road from its lane point
        Vector3 face;  // the car's heading
        float expect;  // NaN: side × force with the sign given by `sign`
        // Read only when expect is NaN; the full-lock rows leave it at zero.
        float sign;
    };
    // The first two rows face up the road and check the direction, with a strength below the steer
    // force. The last two face back down the road and expect exactly -1 or 1, which is full lock
    // and not scaled by the force.
    const Case cases[] = {{"left of its lane: steer right", -2.0f, {0, 0, 1}, NAN, 1.0f},
                          {"right of its lane: steer left", 2.0f, {0, 0, 1}, NAN, -1.0f},
                          {"point behind, on its right", -2.0f, {0, 0, -1}, -1.0f, 0.0f},
                          {"point behind, on its left", 2.0f, {0, 0, -1}, 1.0f, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Vector3 lanePoint = road->findNode(10)->getPosition(b->lanePosition(), Dir::Forward);
        b->transform()->setPosition(lanePoint + Vector3(k.dx, 0.5f, 0.0f));
        b->transform()->setRotation(engine::Facing(k.face, {0, 1, 0}));
        // Clears the turn the kart's rotator may have gained in the earlier frame, so that the
        // heading comes from the row's face alone.
        b->kart()->rotator->setLocalRotation(engine::Quaternion(1, 0, 0, 0));
        // Called directly, with no frame in between, so the car is still exactly where the row put
        // it when the steer is read.
        goal->updateSteer();
        const float steer = b->input()->steer();
        // NaN compares unequal to everything, itself included, so it has to be recognised with
        // isnan.
        if (std::isnan(k.expect)) {
            EXPECT_GT(steer * k.sign, 0.0f);
            EXPECT_LT(std::fabs(steer), force);
            EXPECT_NEAR(steer, goal->targetSteer(), 0.0f);
        } else {
            EXPECT_EQ(steer, k.expect);
        }
    }
}

// Node 40 ends the road, so there is no point to steer at. The value 0.37 is arbitrary and stands
// out from zero and full lock: finding it afterwards shows that updateSteer left the target alone.
TEST_F(NormalBotTest, WithNoNodeAheadTheSteerTargetKeepsItsLastValue) {
    NormalBot* b = bot(1, 40, 1);  // the road's last node
    b->beginRacing();
    frame(dt());
    b->input()->setTargetSteer(0.37f);
    b->ai()->getGoal<CarAINormalBotGoal>(eCarAIGoal::NormalBot)->updateSteer();
    EXPECT_EQ(b->input()->steer(), 0.37f);
}

// The starting lane may lie above maxLane: two rows put the car on lane 3 or 4 of a two-lane node.
struct LaneCase {
    const char* name;
    int32_t maxLane;
    int32_t lane;
    int32_t coin;  // 1 up, 0 down
    int32_t expect;
};

class NormalBotLanes : public NormalBotTest, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(NormalBotLanes, ALaneChangeMovesOneLaneInsideTheNodesLanesAndDrawsANewCoolTime) {
    const LaneCase& k = GetParam();
    // Replaces the fixture's road before the bot is made, because record() works out the lane
    // position from the node's own lanes.
    road = loadRoad(straight(40, 105.0f, k.maxLane), 1, 40);
    NormalBot* b = bot(1, 10, k.lane);
    b->beginRacing();
    frame(dt());
    auto* goal = b->ai()->getGoal<CarAINormalBotGoal>(eCarAIGoal::NormalBot);
    ASSERT_NE(b->input()->currentNode(), nullptr);
    // Find a seed whose first coin is the case's.
    uint64_t seed = 1;
    // Tries seeds 1, 2, 3 and so on until the first draw is the wanted coin. The draw uses up that
    // value, so the same seed is set again below and the goal's first draw repeats it.
    for (;; ++seed) {
        engine::Random::seed(seed);
        if (engine::Random::range(0, 2) == k.coin) break;
    }
    engine::Random::seed(seed);
    // With no cool time left, the next update changes lane at once instead of counting down.
    goal->changeLaneCoolTime(0.0f);
    goal->updateChangeLane();
    EXPECT_EQ(b->lane(), k.expect);
    const auto& range = GameSettings::instance().carAI().goal.normalBot.changeLaneCoolTime;
    EXPECT_GE(goal->changeLaneCoolTime(), range.min);
    EXPECT_LE(goal->changeLaneCoolTime(), range.max);
    // While the cool time runs the lane stays, and the time goes down by the step.
    const float coolTime = goal->changeLaneCoolTime();
    goal->updateChangeLane();
    EXPECT_EQ(b->lane(), k.expect);
    // The second update must count down by one step and draw nothing new; a fresh draw here would
    // let the car change lane again at once.
    EXPECT_FLOAT_EQ(goal->changeLaneCoolTime(), coolTime - dt());
}

// Upwards the lane is capped at the node's count: 2 + 1 stays 2 on two lanes, and 3 + 1 comes back
// to 2. Downwards the floor is lane 1 and the cap does not apply: 4 - 1 gives 3 even on a two-lane
// node.
INSTANTIATE_TEST_SUITE_P(
    Lanes, NormalBotLanes,
    ::testing::Values(LaneCase{"UpOnTheLastLaneStays", 2, 2, 1, 2}, LaneCase{"DownOnTheFirstLaneStays", 2, 1, 0, 1},
                      LaneCase{"OneLaneNodeUp", 1, 1, 1, 1}, LaneCase{"OneLaneNodeDown", 1, 1, 0, 1},
                      LaneCase{"UpOnAFourLaneNode", 4, 2, 1, 3}, LaneCase{"Lane3OnATwoLaneNodeUp", 2, 3, 1, 2},
                      LaneCase{"Lane4OnATwoLaneNodeDown", 2, 4, 0, 3}),
    [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

TEST_F(NormalBotTest, SetLaneMovesTheTargetLanePositionWithoutForcingIt) {
    NormalBot* b = bot(1, 10, 1);
    b->beginRacing();
    frame(dt());
    const float lane1 = b->lanePosition();
    // The first change finds no wait running, so lane and lane position move together.
    b->setLane(2);
    EXPECT_EQ(b->lane(), 2);
    EXPECT_EQ(b->lanePosition(), GameRoadHelper::getLanePosition(2, *b->input()->currentNode(), Dir::Forward));
    EXPECT_NE(b->lanePosition(), lane1);
    // Not forced: within the car's lane-change wait the position stays.
    b->setLane(1);
    EXPECT_EQ(b->lane(), 1);
    // The lane number is already 1 again while the position still belongs to lane 2, so the two
    // can disagree until the wait is over.
    EXPECT_NE(b->lanePosition(), lane1);
}

}  // namespace
}  // namespace ai_tests
