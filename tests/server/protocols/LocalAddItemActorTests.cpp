// The reward granter on the repository's tables with a few rows of its own: expansion of
// packages, random boxes and card packs, flattening, cards turning into tokens, mission
// counters, and all-or-nothing grants.
#include "server/LocalAddItemActor.h"
#include "server/GameProtocol.h"

#include "tests/server/protocols/ProtocolTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace protocol_tests {
namespace {

// Packages: 8001 = 5011 x2 and gold x100; 8002 = random box 10001 x2 (one-item group: 5031)
// and package 8003; 8003 = cash x7; 8004 = 5021 x1 and car 101.
const std::map<std::string, std::string> kGrantRows{
    {"Item_BundlePackageTable", "1\t8001\t5011\t2\n2\t8001\t1\t100\n3\t8002\t10001\t2\n4\t8002\t8003\t1\n"
                                "5\t8003\t2\t7\n6\t8004\t5021\t1\n7\t8004\t101\t1\n"},
    {"Item_RandTable", "1\t4\t5031\t1\t1\t1\t1\n2\t1\t201\t1\t1\t1\t1\n"},
    {"MissionTable", "13\t13\t100\n14\t14\t100\n"},
    {"AchievementsTable", "1\t13\t100\t0\t8\t0\n2\t14\t100\t0\t8\t0\n"},
};

// Holds the helpers shared by the tests that start on the grant rows. Each test builds its own
// actor and reads the effect back through the item, car and mission databases of the running
// server.
class LocalAddItemActorTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        begin({});
    }
    // Starts on the grant rows with these replaced.
    void begin(const std::map<std::string, std::string>& replaced) {
        // The copy is needed because kGrantRows is const and shared by two fixtures. A replaced
        // stem swaps the whole text of its table, so the grant rows of that table are gone and not
        // merged with the new ones.
        std::map<std::string, std::string> rows = kGrantRows;
        for (const auto& [stem, text] : replaced) rows[stem] = text;
        start(rows);
        // Has to follow start, since the mission database belongs to the server. Without these
        // missions missionValue has nothing to find.
        db<MissionDB>(eDB::Mission)->createAchievementMissions();
        stored();
    }
    float missionValue(eMission type) {
        auto mission = db<MissionDB>(eDB::Mission)->achievement().find(type);
        // Answers -1 for a type with no mission, so a missing mission cannot pass for one that
        // stands at 0.
        return mission ? mission->getCurrentValue(0) : -1.0f;
    }
    // Keeps order and repeats, so comparing the result with a list also checks the order of the
    // grants.
    static std::vector<int32_t> ids(const LocalAddItemActor::AddItems& items) {
        std::vector<int32_t> out;
        for (const auto& item : items) out.push_back(item->itemId);
        return out;
    }
    GameProtocol protocol;
};

TEST_F(LocalAddItemActorTest, APackageOfTwoRowsGrantedTwiceGivesFourTopLevelGrantsInTableOrder) {
    LocalAddItemActor actor;
    // Each of the two rounds walks both rows of 8001, which gives 5011 x2, gold x100, 5011 x2,
    // gold x100 as four entries.
    ASSERT_EQ(actor.action(protocol, 8001, 2, false), eProtocolError::None);
    EXPECT_EQ(ids(actor.getAddItemEnumerator()), (std::vector<int32_t>{5011, 1, 5011, 1}));
    EXPECT_EQ(ids(actor.getCollectItemEnumerator()), (std::vector<int32_t>{5011, 1, 5011, 1}));
    EXPECT_EQ(itemCount(5011), 10 + 4) << "the first start holds 10";
    EXPECT_EQ(itemCount(1), 3000 + 200);
    // The distinct view adds entries of one item together, 2 + 2 of item 5011 and 100 + 100 of
    // gold, in the order in which the items first appear.
    const auto distinct = actor.getDistinctCollectItems();
    ASSERT_EQ(ids(distinct), (std::vector<int32_t>{5011, 1}));
    EXPECT_EQ(distinct[0]->itemCount, 4);
    EXPECT_EQ(distinct[1]->itemCount, 200);
}

TEST_F(LocalAddItemActorTest, ABoxAndAPackageInsideAPackageAreTheirOwnTopLevelGrants) {
    LocalAddItemActor actor;
    ASSERT_EQ(actor.action(protocol, 8002, 1, false), eProtocolError::None);
    const auto& top = actor.getAddItemEnumerator();
    ASSERT_EQ(ids(top), (std::vector<int32_t>{10001, 8003}));
    // The box's two draws of the one item merged into one bundle item.
    ASSERT_EQ(top[0]->bundleItems.size(), 1u);
    EXPECT_EQ(top[0]->bundleItems[0]->itemId, 5031);
    ASSERT_NE(top[0]->localItem, nullptr);
    EXPECT_EQ(top[0]->localItem->id(), 10001);
    EXPECT_EQ(ids(top[1]->bundleItems), (std::vector<int32_t>{2}));
    // Only the contents are applied; the boxes and packages are not.
    EXPECT_EQ(ids(actor.getCollectItemEnumerator()), (std::vector<int32_t>{5031, 2}));
    // The drawn amount is compared with the bundle item instead of a fixed number; two draws of at
    // least one piece each give 2 as the lower bound.
    EXPECT_EQ(itemCount(5031), top[0]->bundleItems[0]->itemCount);
    EXPECT_GE(itemCount(5031), 2);
    EXPECT_EQ(itemCount(2), 50 + 7);
    EXPECT_EQ(itemCount(10001), 0);
    EXPECT_EQ(itemCount(8003), 0);
}

TEST_F(LocalAddItemActorTest, ACardPackLandsClosedOrIsOpenedIntoItsCards) {
    LocalAddItemActor closed;
    ASSERT_EQ(closed.action(protocol, 7001, 1, false), eProtocolError::None);
    EXPECT_EQ(ids(closed.getCollectItemEnumerator()), (std::vector<int32_t>{7001}));
    // Read after the closed grant, so the later comparison also covers the pack that grant added.
    const int64_t packs = itemCount(7001);

    LocalAddItemActor opened;
    // With the last argument true, three packs give three separate entries of card 201 and not one
    // entry with a count of three.
    ASSERT_EQ(opened.action(protocol, 7001, 3, true), eProtocolError::None);
    EXPECT_EQ(ids(opened.getCollectItemEnumerator()), (std::vector<int32_t>{201, 201, 201}));
    EXPECT_EQ(itemCount(7001), packs) << "the opened pack is not granted";
    EXPECT_EQ(itemCount(201), 3);
    // The counter rises by one for a collected entry, whatever its count: three entries of one
    // card make 3 here, while one grant of six cards makes 1 in the next test.
    EXPECT_FLOAT_EQ(missionValue(eMission::GetCarCard), 3.0f);
}

TEST_F(LocalAddItemActorTest, CardsOfACarAtItsMaximumGradeAllBecomeTokens) {
    auto car = addCar(101);
    // At the maximum grade no further cards are needed, so all six granted cards turn into tokens
    // and the four already held stay as they are.
    car->grade(car->maxGrade());
    setItem(201, 4);
    LocalAddItemActor actor;
    ASSERT_EQ(actor.action(protocol, 201, 6, false), eProtocolError::None);
    const auto grant = actor.getFirstAddItem();
    EXPECT_EQ(grant->changedTokenCount, 6) << "car 101's maximum grade 3 gives one token a card";
    EXPECT_EQ(itemCount(201), 4);
    EXPECT_EQ(itemCount(3), 6);
    EXPECT_EQ(grant->changedTokenItem->id(), 3);
    EXPECT_TRUE(grant->isNew) << "the token item is new";
    EXPECT_EQ(grant->localItem->id(), 201);
    EXPECT_EQ(grant->localCar, car);
    EXPECT_FLOAT_EQ(missionValue(eMission::GetCarCard), 1.0f);
}

TEST_F(LocalAddItemActorTest, CardsReachingTheNumberStillNeededBecomeTokens) {
    addCar(101);  // grade 1 of 3: 15 + 25 cards still needed
    // One card below the 40 still needed. The first grant lands exactly on 40 and is kept as a
    // card; with 40 held, both cards of the next grant become tokens.
    setItem(201, 39);
    LocalAddItemActor below;
    ASSERT_EQ(below.action(protocol, 201, 1, false), eProtocolError::None);
    EXPECT_EQ(itemCount(201), 40);
    EXPECT_FALSE(below.getFirstAddItem()->isNew) << "cards of an owned car are never new";
    LocalAddItemActor reached;
    ASSERT_EQ(reached.action(protocol, 201, 2, false), eProtocolError::None);
    EXPECT_EQ(itemCount(201), 40);
    EXPECT_EQ(reached.getFirstAddItem()->changedTokenCount, 2);
}

TEST_F(LocalAddItemActorTest, CardsOfACarNotOwnedAreAddedAndNewOnlyWhenTheItemWas) {
    LocalAddItemActor first;
    ASSERT_EQ(first.action(protocol, 201, 3, false), eProtocolError::None);
    EXPECT_TRUE(first.getFirstAddItem()->isNew);
    EXPECT_EQ(first.getFirstAddItem()->localCar, nullptr);
    LocalAddItemActor second;
    ASSERT_EQ(second.action(protocol, 201, 3, false), eProtocolError::None);
    EXPECT_FALSE(second.getFirstAddItem()->isNew);
    EXPECT_EQ(itemCount(201), 6);
}

TEST_F(LocalAddItemActorTest, ThreeMaterialGrantsRaiseTheMissionByThreeAndTellTheirStatus) {
    addCar(101);  // engine level 1 needs materials of the repository's upgrade table
    // The three grants carry 1 + 5 + 9 = 15 pieces but raise the mission by 3, because it counts
    // grants and not pieces.
    for (int count : {1, 5, 9}) {
        LocalAddItemActor actor;
        ASSERT_EQ(actor.action(protocol, 5011, count, false), eProtocolError::None);
        EXPECT_EQ(actor.getFirstAddItem()->localItem->id(), 5011);
    }
    EXPECT_FLOAT_EQ(missionValue(eMission::GetMaterial), 3.0f);
    EXPECT_EQ(itemCount(5011), 10 + 15);
}

TEST_F(LocalAddItemActorTest, ACarIsCreatedAndMadeCurrentWhenNoneIs) {
    LocalAddItemActor actor;
    ASSERT_EQ(actor.action(protocol, 101, 1, false), eProtocolError::None);
    const auto grant = actor.getFirstAddItem();
    ASSERT_NE(grant->localCar, nullptr);
    EXPECT_TRUE(grant->isNew);
    EXPECT_EQ(cars().currentCarUuid(), grant->localCar->uuid());
}

struct FailCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int32_t itemId;
    std::map<std::string, std::string> rows;  // replaced tables
    bool ownsCar101;
    eProtocolError error;
};

// Derives from ProtocolTest directly because start may run once a test and LocalAddItemActorTest
// already calls it in its SetUp, before the rows of a case could be put in place.
class FailedGrantTest : public ProtocolTest, public ::testing::WithParamInterface<FailCase> {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        std::map<std::string, std::string> rows = kGrantRows;
        for (const auto& [stem, text] : GetParam().rows) rows[stem] = text;
        start(rows);
    }
    GameProtocol protocol;
};

TEST_P(FailedGrantTest, AFailedGrantLeavesEveryStoredDatabaseByteIdentical) {
    const FailCase& c = GetParam();
    if (c.ownsCar101) addCar(101);
    // A known small holding makes a partial grant visible: if the first row of package 8001 were
    // applied before the second failed, this count would read 3 and the stored values would
    // differ.
    setItem(5011, 1);
    // Taken after the car and the item are set, so the comparison covers the grant alone.
    const Stored before = stored();
    LocalAddItemActor actor;
    EXPECT_EQ(actor.action(protocol, c.itemId, 1, false), c.error);
    EXPECT_EQ(stored(), before);
    actor.apply();  // refused after a failed prepare
    EXPECT_EQ(stored(), before);
}

// In SameCarTwiceInOneGrant the player owns no car 101 beforehand, so the second row clashes with
// the first of the same grant. In the package cases a good row comes before the failing one, which
// checks that nothing of the good row is kept.
INSTANTIATE_TEST_SUITE_P(
    Grants, FailedGrantTest,
    ::testing::Values(
        FailCase{"OwnedCarInsideAPackage", 8004, {}, true, eProtocolError::AlreadyExistCar},
        FailCase{"SameCarTwiceInOneGrant", 8001, {{"Item_BundlePackageTable", "1\t8001\t5011\t2\n2\t8001\t101\t1\n3\t8001\t101\t1\n"}},
                 false, eProtocolError::AlreadyExistCar},
        FailCase{"MissingItemRow", 9999, {}, false, eProtocolError::FailedFindRow},
        FailCase{"MissingRowInsideAPackage", 8001, {{"Item_BundlePackageTable", "1\t8001\t5011\t2\n2\t8001\t9999\t1\n"}},
                 false, eProtocolError::FailedFindRow},
        FailCase{"CardWithoutACar", 201, {{"CarTable", "102\t2\t4\t202\t2\t5\t2\t2\t1\t3\t100\t100\t100\t100\t10\t10\t10\t10\t1\t2\t3\t30102\t30302\t1\n"}},
                 false, eProtocolError::FailedFindRow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace protocol_tests
