// The garage protocols on a small car fixture: each protocol's checks in order as a table of
// failing cases (the nine stored values byte-identical across the request and a save
// point), then the successes the rules single out.
#include "server/protocols/CarProtocols.h"

#include "tests/server/protocols/ProtocolTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace protocol_tests {
namespace {

// Car 101: max grade 5, card 201, exp group 1, special-part slots C x2 and B x1 per part.
// Parts upgrade for every part p (max car grade 5): level 1 needs grade 1, 5011 x2, gold 100;
// level 2 needs grade 1, unlocks slot 1, 5011 x3 and the special part 4012 x1, gold 200; level 3 needs grade
// 3, unlocks slot 2, gold 300; level 4 needs grade 3, gold 400. Special part C of p is item
// 4000 + 10p + 2 (stat 4, gold 400). Car exp: 10 cards a grade, 20 user exp, +2 speed.
// Customs: 1 body, 2 wheel, 3 paint (the car's own three), 4 paint (cash 5), 5 paint (ads, so
// free), 6 paint (gold 50).
std::string partsUpgradeRows() {
    std::string rows;
    for (int p = 1; p <= 4; ++p) {
        // Row ids are the part number times 100 with the level appended, so part 1 has 1001 to
        // 1004. The head holds the columns shared by the four levels of a part.
        const std::string head = "\t30" + std::to_string(p) + "\t5\t" + std::to_string(p) + "\t";
        const std::string id = std::to_string(p * 100);
        rows += id + "1" + head + "1\t1\t0\t5011\t2\t0\t0\t0\t0\t0\t0\t0.1\t1\t100\t0\n";
        // All four parts ask for 4012 here, although it is the special part of part 1 alone. A
        // row's materials and price are taken when its level is left, while its ratio counts once
        // the level is reached: going from 1 to 2 costs 5011 x2 and 100 gold and gives the 0.2 of
        // this row.
        rows += id + "2" + head + "1\t2\t1\t5011\t3\t4012\t1\t0\t0\t0\t0\t0.2\t1\t200\t0\n";
        rows += id + "3" + head + "3\t3\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0.3\t1\t300\t0\n";
        rows += id + "4" + head + "3\t4\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0.4\t1\t400\t0\n";
    }
    return rows;
}
std::string specialPartsRows() {
    std::string rows;
    for (int p = 1; p <= 4; ++p) {
        // Part 1 gets 4012 for grade C and 4013 for grade B. No other grade has a row.
        rows += std::to_string(4000 + 10 * p + 2) + "\t" + std::to_string(p) + "\t2\t4\t1\t400\n";
        rows += std::to_string(4000 + 10 * p + 3) + "\t" + std::to_string(p) + "\t3\t6\t1\t600\n";
    }
    return rows;
}
std::string carExpRows() {
    std::string rows;
    // Grades 0 to 4 have a row and the maximum, 5, has none. The rows ask for the same 10 cards
    // and give the same 20 experience, so an assembly and a level-up cost the same in these tests.
    for (int g = 0; g <= 4; ++g) rows += std::to_string(g + 1) + "\t1\t5\t" + std::to_string(g) + "\t10\t20\t1\t2\n";
    return rows;
}
const std::map<std::string, std::string> kCarRows{
    {"CarTable", "101\t1\t5\t201\t1\t5\t1\t1\t1\t3\t120\t60\t70\t50\t30\t20\t20\t20\t1\t2\t3\t30101\t30301\t1\n"},
    {"Parts_UpgradeTable", partsUpgradeRows()},
    {"Special_Parts_EquipTable", "1\t1\t2\t1\t0\t0\n"},
    {"Special_PartsTable", specialPartsRows()},
    {"Car_ExpTable", carExpRows()},
    {"CustomTable", "1\t1\t1\t#FFFFFF\t0\t1\t0\n2\t2\t1\t#FFFFFF\t0\t1\t0\n3\t3\t1\t#FFFFFF\t0\t1\t50\n"
                    "4\t3\t1\t#FFFFFF\t0\t2\t5\n5\t3\t1\t#FFFFFF\t0\t3\t9\n6\t3\t1\t#FFFFFF\t0\t1\t50\n"},
};

class CarProtocolsTest : public ProtocolTest {
protected:
    // The tables are loaded before the car is added, because car 101 is one of their rows. Item
    // 5011 is set to a count of 0, while the card 201 is not set at all, so tests can tell an
    // empty item from one that was never given.
    void SetUp() override {
        ProtocolTest::SetUp();
        start(kCarRows);
        car = addCar(101);
        setItem(5011, 0);
        stored();
    }
    // Dereferences without a check, so it may only be used while the car has its engine part, as
    // car 101 does.
    LocalCarParts& engine() { return *car->findParts(eParts::Engine); }
    // Points at the stored car itself and not at a copy: changes made through it are seen by the
    // protocols, and answers can be compared with it by pointer.
    std::shared_ptr<LocalCar> car;
};

// Declared ahead because the two types need each other: ErrorCase takes the fixture by reference
// in its functions, and the fixture has ErrorCase as its parameter type.
class CarErrorTest;

// One failing check: what the case changes, the request, the code.
struct ErrorCase {
    // Becomes the last part of the test's name, so it must be letters and digits and unique within
    // its INSTANTIATE block.
    const char* name;
    // May be null when the state left by SetUp is already the one to test.
    std::function<void(CarErrorTest&)> setup;
    std::function<int32_t(CarErrorTest&)> send;  // the answer's code
    eProtocolError error;
};

// Runs each ErrorCase on a fresh fixture. Its members are public because the helpers and lambdas
// of the cases are not part of the class, and theCar() gives them the protected car.
class CarErrorTest : public CarProtocolsTest, public ::testing::WithParamInterface<ErrorCase> {
public:
    // Sends a request filled in by the caller and reduces the answer to its error code. An absent
    // answer is recorded as a failure and gives -1, so the case goes on without dereferencing
    // null.
    template <class C, class S>
    int32_t code(const std::function<void(C&)>& fill) {
        auto answer = sendWith<C, S>(fill);
        EXPECT_NE(answer, nullptr);
        return answer ? answer->m_error : -1;
    }
    std::shared_ptr<LocalCar> theCar() { return car; }
};

TEST_P(CarErrorTest, AnErrorAnswerChangesNoStoredDatabase) {
    const ErrorCase& c = GetParam();
    if (c.setup) c.setup(*this);
    // Taken after the setup, so the comparison sees only what the request changed. Taken earlier,
    // it would count the setup's own edits as differences.
    const Stored before = stored();
    EXPECT_EQ(c.send(*this), static_cast<int32_t>(c.error));
    EXPECT_EQ(stored(), before);
}

using T = CarErrorTest;
const std::string kUnknown = "no-such-car";

// The request helpers pass their values on unchecked, which lets the cases send part types, grades
// and slots outside the valid range.
int32_t upgrade(T& t, const std::string& uuid, eParts type) {
    return t.code<C2S_UpgradeParts, S2C_UpgradeParts>([&](C2S_UpgradeParts& c) {
        c.m_carUuid = uuid;
        c.m_partsType = type;
    });
}
int32_t equip(T& t, const std::string& uuid, eParts type, ePartsGrade grade, int32_t slot) {
    return t.code<C2S_EquipSpecialParts, S2C_EquipSpecialParts>([&](C2S_EquipSpecialParts& c) {
        c.m_carUuid = uuid;
        c.m_partsType = type;
        c.m_partsGrade = grade;
        c.m_slotIndex = slot;
    });
}
int32_t levelUp(T& t, const std::string& uuid) {
    return t.code<C2S_LevelUpCar, S2C_LevelUpCar>([&](C2S_LevelUpCar& c) { c.m_carUuid = uuid; });
}
// Takes the item id of the car's card, not a car uuid, since the car does not exist yet.
int32_t assemble(T& t, int32_t itemId) {
    return t.code<C2S_AssembleCar, S2C_AssembleCar>([&](C2S_AssembleCar& c) { c.m_itemId = itemId; });
}
// The ids go out in the order given. Several cases put a good id before a bad one to show that
// nothing is done for the first when the second fails.
int32_t apply(T& t, const std::string& uuid, std::vector<int32_t> ids) {
    return t.code<C2S_ApplyCustom, S2C_ApplyCustom>([&](C2S_ApplyCustom& c) {
        c.m_carUuid = uuid;
        c.m_customRowIds = ids;
    });
}
int32_t buy(T& t, const std::string& uuid, std::vector<int32_t> ids) {
    return t.code<C2S_BuyCustom, S2C_BuyCustom>([&](C2S_BuyCustom& c) {
        c.m_carUuid = uuid;
        c.m_customRowIds = ids;
    });
}
int32_t getParts(T& t, const std::string& uuid, eParts type) {
    return t.code<C2S_GetParts, S2C_GetParts>([&](C2S_GetParts& c) {
        c.m_carUuid = uuid;
        c.m_partsType = type;
    });
}
// Read when the request is sent: the cases are built before any fixture exists, so they cannot
// hold the uuid as a value.
std::string uuidOf(T& t) { return t.theCar()->uuid(); }
// Exactly the cost of leaving level 1: two of 5011 and 100 gold, gold being item 1. Taking away
// one unit of either makes the upgrade fail.
void upgradable(T& t) {
    t.setItem(5011, 2);
    t.setItem(1, 100);
}
// Engine at level 2 (slot 1 open), special part C held and paid for.
void equipable(T& t) {
    // The slot called 1 in the tables has index 0 in the request, so level 2 opens index 0 and
    // index 1 stays locked until level 3.
    t.theCar()->findParts(eParts::Engine)->level(2);
    t.setItem(4012, 1);
    t.setItem(1, 400);
}

// The cases start from a state in which the upgrade would succeed and spoil one thing. Types 0 and
// 5 lie on either side of the valid 1 to 4. In TopLevelForTheGrade the car has grade 1 and level 3
// needs grade 3. The materials for that step are short as well (two of 5011 held, three needed),
// so the answer also shows that the level is checked before the materials.
INSTANTIATE_TEST_SUITE_P(
    UpgradeParts, CarErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownCar", upgradable, [](T& t) { return upgrade(t, kUnknown, eParts::Engine); }, eProtocolError::FailedFindCar},
        ErrorCase{"PartTypeAbove", upgradable, [](T& t) { return upgrade(t, uuidOf(t), static_cast<eParts>(5)); }, eProtocolError::FailedFindRow},
        ErrorCase{"PartTypeZero", upgradable, [](T& t) { return upgrade(t, uuidOf(t), static_cast<eParts>(0)); }, eProtocolError::FailedFindRow},
        ErrorCase{"TopLevelForTheGrade", [](T& t) { upgradable(t); t.theCar()->findParts(eParts::Engine)->level(2); },
                  [](T& t) { return upgrade(t, uuidOf(t), eParts::Engine); }, eProtocolError::CantAnymoreUpgradeParts},
        ErrorCase{"OneMaterialShort", [](T& t) { upgradable(t); t.setItem(5011, 1); },
                  [](T& t) { return upgrade(t, uuidOf(t), eParts::Engine); }, eProtocolError::NotEnoughItem},
        ErrorCase{"GoldShort", [](T& t) { upgradable(t); t.setItem(1, 99); },
                  [](T& t) { return upgrade(t, uuidOf(t), eParts::Engine); }, eProtocolError::NotEnoughGold}),
    [](const auto& info) { return std::string(info.param.name); });

// Slots 0 and 1 exist for grade C, so -1 and 2 are the nearest values outside. A slot that exists
// but is not open gives NotYetEquipSpecialParts: index 0 at level 1 and index 1 at level 2. Grade
// S is a valid grade with no slot in the table and so answers FailedFindRow. In Full the part and
// the gold are still held, which leaves the count of 2 as the only reason to refuse.
INSTANTIATE_TEST_SUITE_P(
    EquipSpecialParts, CarErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownCar", equipable, [](T& t) { return equip(t, kUnknown, eParts::Engine, ePartsGrade::C, 0); }, eProtocolError::FailedFindCar},
        ErrorCase{"PartType", equipable, [](T& t) { return equip(t, uuidOf(t), static_cast<eParts>(9), ePartsGrade::C, 0); }, eProtocolError::FailedFindRow},
        ErrorCase{"Grade", equipable, [](T& t) { return equip(t, uuidOf(t), eParts::Engine, static_cast<ePartsGrade>(6), 0); }, eProtocolError::FailedFindRow},
        ErrorCase{"SlotBelow", equipable, [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::C, -1); }, eProtocolError::FailedFindRow},
        ErrorCase{"SlotAbove", equipable, [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::C, 2); }, eProtocolError::FailedFindRow},
        ErrorCase{"SlotZeroLocked", [](T& t) { equipable(t); t.theCar()->findParts(eParts::Engine)->level(1); },
                  [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::C, 0); }, eProtocolError::NotYetEquipSpecialParts},
        ErrorCase{"SlotOneLockedAtLevelTwo", equipable, [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::C, 1); },
                  eProtocolError::NotYetEquipSpecialParts},
        ErrorCase{"GradeWithoutSlot", equipable, [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::S, 0); }, eProtocolError::FailedFindRow},
        ErrorCase{"Full", [](T& t) { equipable(t); t.theCar()->findParts(eParts::Engine)->findSpecialParts(ePartsGrade::C)->equip(2); },
                  [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::C, 0); }, eProtocolError::CantAnymoreEquipSpecialParts},
        ErrorCase{"NoSpecialPart", [](T& t) { equipable(t); t.setItem(4012, 0); },
                  [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::C, 0); }, eProtocolError::NotEnoughItem},
        ErrorCase{"GoldShort", [](T& t) { equipable(t); t.setItem(1, 399); },
                  [](T& t) { return equip(t, uuidOf(t), eParts::Engine, ePartsGrade::C, 0); }, eProtocolError::NotEnoughGold}),
    [](const auto& info) { return std::string(info.param.name); });

// At the maximum grade 100 cards are held, so a shortage cannot be the cause. The cards fail at 9
// of 10 and also when the item was never given. The last two cases remove the car first, because
// an owned car would be answered with AlreadyExistCar before the cards are counted.
INSTANTIATE_TEST_SUITE_P(
    LevelUpAndAssemble, CarErrorTest,
    ::testing::Values(
        ErrorCase{"LevelUpUnknownCar", [](T& t) { t.setItem(201, 10); }, [](T& t) { return levelUp(t, kUnknown); }, eProtocolError::FailedFindCar},
        ErrorCase{"LevelUpAtMaxGradeWithCards", [](T& t) { t.setItem(201, 100); t.theCar()->grade(5); },
                  [](T& t) { return levelUp(t, uuidOf(t)); }, eProtocolError::DontAnyMoreLevelUpCar},
        ErrorCase{"LevelUpCardsShort", [](T& t) { t.setItem(201, 9); }, [](T& t) { return levelUp(t, uuidOf(t)); }, eProtocolError::NotEnoughItem},
        ErrorCase{"LevelUpNoCardItem", nullptr, [](T& t) { return levelUp(t, uuidOf(t)); }, eProtocolError::NotEnoughItem},
        ErrorCase{"AssembleCardWithoutCar", [](T& t) { t.setItem(202, 10); }, [](T& t) { return assemble(t, 202); }, eProtocolError::FailedFindRow},
        ErrorCase{"AssembleUnknownItem", nullptr, [](T& t) { return assemble(t, 424242); }, eProtocolError::FailedFindRow},
        ErrorCase{"AssembleOwnedWithCards", [](T& t) { t.setItem(201, 10); }, [](T& t) { return assemble(t, 201); }, eProtocolError::AlreadyExistCar},
        ErrorCase{"AssembleCardNotHeld", [](T& t) { t.cars().cars().removeAll(t.theCar()->type()); t.cars().currentCarUuid(""); },
                  [](T& t) { return assemble(t, 201); }, eProtocolError::NotEnoughItem},
        ErrorCase{"AssembleCardsShort", [](T& t) { t.cars().cars().removeAll(t.theCar()->type()); t.setItem(201, 9); },
                  [](T& t) { return assemble(t, 201); }, eProtocolError::NotEnoughItem}),
    [](const auto& info) { return std::string(info.param.name); });

// BuyGoldShort lacks both currencies (49 of 50 gold, 0 of 5 cash) and lists the cash custom first,
// yet expects the gold error: gold is checked before cash whatever the order of ids. BuyCashShort
// sets only the cash, so it relies on the starting gold covering the 50 for custom 6.
// ApplyOwnedWithoutRow owns 77, which passes the ownership check and then fails for its absent
// row.
INSTANTIATE_TEST_SUITE_P(
    Customs, CarErrorTest,
    ::testing::Values(
        ErrorCase{"ApplyUnknownCar", nullptr, [](T& t) { return apply(t, kUnknown, {1}); }, eProtocolError::FailedFindCar},
        ErrorCase{"ApplyNotOwned", [](T& t) { t.theCar()->custom().addOwn(3); },
                  [](T& t) { return apply(t, uuidOf(t), {3, 4}); }, eProtocolError::NotOwnCustom},
        ErrorCase{"ApplyOwnedWithoutRow", [](T& t) { t.theCar()->custom().addOwn(3); t.theCar()->custom().addOwn(77); },
                  [](T& t) { return apply(t, uuidOf(t), {3, 77}); }, eProtocolError::FailedFindRow},
        ErrorCase{"BuyUnknownCar", nullptr, [](T& t) { return buy(t, kUnknown, {3}); }, eProtocolError::FailedFindCar},
        ErrorCase{"BuyWithoutRow", nullptr, [](T& t) { return buy(t, uuidOf(t), {6, 77}); }, eProtocolError::FailedFindRow},
        ErrorCase{"BuyGoldShort", [](T& t) { t.setItem(1, 49); t.setItem(2, 0); }, [](T& t) { return buy(t, uuidOf(t), {4, 6}); },
                  eProtocolError::NotEnoughGold},
        ErrorCase{"BuyCashShort", [](T& t) { t.setItem(2, 4); }, [](T& t) { return buy(t, uuidOf(t), {6, 4}); }, eProtocolError::NotEnoughCash},
        ErrorCase{"GetPartsUnknownCar", nullptr, [](T& t) { return getParts(t, kUnknown, eParts::Engine); }, eProtocolError::FailedFindCar},
        ErrorCase{"GetPartsType", nullptr, [](T& t) { return getParts(t, uuidOf(t), static_cast<eParts>(7)); }, eProtocolError::FailedFindRow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarProtocolsTest, UpgradePartsTakesMaterialsAndPriceAndRaisesTheLevel) {
    setItem(5011, 2);
    setItem(1, 150);
    auto answer = sendWith<C2S_UpgradeParts, S2C_UpgradeParts>([&](C2S_UpgradeParts& c) {
        c.m_carUuid = car->uuid();
        c.m_partsType = eParts::Engine;
    });
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(engine().level(), 2);
    // The stat uses the ratio of the level reached, 0.2, and not the 0.1 of the level left: 30 x
    // 0.2 = 6.
    EXPECT_FLOAT_EQ(engine().additionalStat(), 30.0f * 0.2f);
    EXPECT_EQ(itemCount(5011), 0);
    // 150 less the 100 of the level 1 row.
    EXPECT_EQ(answer->m_currencyItem->count(), 50);
    EXPECT_EQ(answer->m_localCar, car);
}

TEST_F(CarProtocolsTest, EquipOneBelowTheMaximumReachesItAndTheNextAnswers13) {
    engine().level(2);
    // Enough for three parts at 400 gold each, although only two fit. After two, one part and 400
    // gold remain, so the third request can fail only because the slots are full.
    setItem(4012, 3);
    setItem(1, 1200);
    auto send = [&] {
        return sendWith<C2S_EquipSpecialParts, S2C_EquipSpecialParts>([&](C2S_EquipSpecialParts& c) {
            c.m_carUuid = car->uuid();
            c.m_partsType = eParts::Engine;
            c.m_partsGrade = ePartsGrade::C;
            c.m_slotIndex = 0;
        });
    };
    ASSERT_EQ(send()->m_error, 0);
    auto second = send();
    ASSERT_EQ(second->m_error, 0);
    EXPECT_EQ(second->m_specialParts->equipCount(), 2);
    EXPECT_TRUE(second->m_specialParts->isMaxEquip());
    EXPECT_EQ(second->m_specialPartsItem->count(), 1);
    EXPECT_EQ(second->m_currencyItem->count(), 400);
    // Two parts of stat 4 each. The level was set directly and not by an upgrade request, so no
    // share of the level 2 ratio is included.
    EXPECT_FLOAT_EQ(engine().additionalStat(), 8.0f);
    EXPECT_EQ(send()->m_error, static_cast<int32_t>(eProtocolError::CantAnymoreEquipSpecialParts));
}

TEST_F(CarProtocolsTest, LevelUpAndAssembleUseTheCardsAndGiveUserExperience) {
    setItem(201, 25);
    auto up = sendWith<C2S_LevelUpCar, S2C_LevelUpCar>([&](C2S_LevelUpCar& c) { c.m_carUuid = car->uuid(); });
    ASSERT_EQ(up->m_error, 0);
    EXPECT_EQ(car->grade(), 2);
    // 25 cards less 10. The assembly below takes another 10 and leaves 5.
    EXPECT_EQ(itemCount(201), 15);
    EXPECT_EQ(up->m_getUserExp, 20);
    // The answer carries the level and experience from before the gain, while the user already has
    // the new value. The assembly then reports (1, 20) as its old value.
    EXPECT_EQ(up->m_oldUserLevelExp, KorvaneHelper::LevelExp(1, 0));
    EXPECT_EQ(user().levelExp().exp, 20);

    // Without this the assembly would answer AlreadyExistCar. The current uuid still names the
    // removed car afterwards, which is the stale value checked below.
    cars().cars().removeAll(car->type());
    const std::string current = cars().currentCarUuid();
    auto assembled = sendWith<C2S_AssembleCar, S2C_AssembleCar>([&](C2S_AssembleCar& c) { c.m_itemId = 201; });
    ASSERT_EQ(assembled->m_error, 0);
    EXPECT_EQ(assembled->m_localItem->count(), 5);
    EXPECT_EQ(assembled->m_localCar->id(), 101);
    EXPECT_EQ(cars().currentCarUuid(), current) << "a current uuid is kept, even a stale one";
    EXPECT_EQ(assembled->m_oldUserLevelExp, KorvaneHelper::LevelExp(1, 20));
}

TEST_F(CarProtocolsTest, CustomsBuyOnlyWhatIsNotOwnedAndApplySetsTheCurrentIds) {
    setItem(1, 60);
    setItem(2, 5);
    auto bought = sendWith<C2S_BuyCustom, S2C_BuyCustom>([&](C2S_BuyCustom& c) {
        c.m_carUuid = car->uuid();
        // Custom 6 is listed twice but paid once: 60 - 50 = 10 gold, where two payments would need
        // 100. Custom 4 takes all 5 cash.
        c.m_customRowIds = {6, 4, 5, 6};
    });
    ASSERT_EQ(bought->m_error, 0);
    ASSERT_NE(bought->m_gold, nullptr);
    ASSERT_NE(bought->m_cash, nullptr);
    EXPECT_EQ(bought->m_gold->count(), 10);
    EXPECT_EQ(bought->m_cash->count(), 0);
    EXPECT_TRUE(car->custom().isOwn(5)) << "a price in another currency is free";
    const Stored before = stored();
    auto again = sendWith<C2S_BuyCustom, S2C_BuyCustom>([&](C2S_BuyCustom& c) {
        c.m_carUuid = car->uuid();
        // Custom 3 has a gold price of 50 but already belongs to the car. With 10 gold and no cash
        // left, charging for any of the three would end in an error.
        c.m_customRowIds = {6, 4, 3};
    });
    ASSERT_EQ(again->m_error, 0);
    // Null means that nothing was paid in that currency, so a caller has to test the pointer
    // before reading a count.
    EXPECT_EQ(again->m_gold, nullptr);
    EXPECT_EQ(again->m_cash, nullptr);
    EXPECT_EQ(stored(), before);

    auto applied = sendWith<C2S_ApplyCustom, S2C_ApplyCustom>([&](C2S_ApplyCustom& c) {
        c.m_carUuid = car->uuid();
        c.m_customRowIds = {4};
    });
    ASSERT_EQ(applied->m_error, 0);
    EXPECT_EQ(car->custom().paintId(), 4);
    // Compared by address: the answer hands out the car's own custom object and not a copy.
    EXPECT_EQ(applied->m_custom.get(), &car->custom());
}

TEST_F(CarProtocolsTest, TheQueriesAnswerWithoutErrorsForUnknownIds) {
    auto enable = [&](const std::string& uuid) {
        return sendWith<C2S_IsEnableUpgradeCar, S2C_IsEnableUpgradeCar>([&](C2S_IsEnableUpgradeCar& c) {
            c.m_carUuid = uuid;
            c.m_isCheckPrice = true;
        });
    };
    auto unknown = enable("none");
    EXPECT_EQ(unknown->m_error, 0);
    EXPECT_FALSE(unknown->m_isEnable);
    // Turbo is only what the field holds when no part was found, so m_partsType means something
    // only when m_isEnable is true.
    EXPECT_EQ(unknown->m_partsType, eParts::Turbo);
    EXPECT_FALSE(enable(car->uuid())->m_isEnable) << "no materials";
    setItem(5011, 2);
    setItem(1, 100);
    auto engineUp = enable(car->uuid());
    EXPECT_TRUE(engineUp->m_isEnable);
    // All four parts have the same level 1 cost and could be upgraded here. Engine is the one
    // named.
    EXPECT_EQ(engineUp->m_partsType, eParts::Engine);

    auto status = [&](int32_t itemId) {
        return sendWith<C2S_GetPartsItemStatus, S2C_GetPartsItemStatus>([&](C2S_GetPartsItemStatus& c) { c.m_itemId = itemId; })->m_itemStatus;
    };
    EXPECT_EQ(status(424242), eItemStatus::None);
    setItem(5011, 0);
    // With none held, the item is still wanted for an upgrade, and that is what EnableUpgrade
    // says. It does not mean that the upgrade can be paid.
    EXPECT_EQ(status(5011), eItemStatus::EnableUpgrade);

    auto byCard = sendWith<C2S_GetCar, S2C_GetCar>([&](C2S_GetCar& c) { c.m_itemId = 201; });
    EXPECT_EQ(byCard->m_localCar, car);
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_EQ((sendWith<C2S_GetCar, S2C_GetCar>([&](C2S_GetCar& c) { c.m_itemId = 424242; })->m_localCar), nullptr);

    auto levelUp = [&] {
        return sendWith<C2S_IsEnableLevelUpCar, S2C_IsEnableLevelUpCar>([&](C2S_IsEnableLevelUpCar& c) { c.m_carUuid = car->uuid(); })->m_isEnable;
    };
    EXPECT_FALSE(levelUp()) << "no card item";
    setItem(201, 10);
    EXPECT_TRUE(levelUp());
    // The 10 cards are still held, so the grade alone turns the answer to false.
    car->grade(5);
    EXPECT_FALSE(levelUp());
    // The arguments are the cards held, the cards needed, the grade and the maximum grade. Exactly
    // enough cards will do, and the grade has to be below the maximum: 4 of 5 passes, 5 of 5 does
    // not.
    EXPECT_TRUE(ProtocolIsEnableLevelUpCar::isEnableLevelUp(10, 10, 4, 5));
    EXPECT_FALSE(ProtocolIsEnableLevelUpCar::isEnableLevelUp(9, 10, 4, 5));
    EXPECT_FALSE(ProtocolIsEnableLevelUpCar::isEnableLevelUp(10, 10, 5, 5));

    // Setting the current car accepts a uuid that no car has. The query afterwards then answers
    // with a null car, which callers must expect.
    sendWith<C2S_SetCurrentCar, S2C_SetCurrentCar>([&](C2S_SetCurrentCar& c) { c.m_carUuid = "stale"; });
    EXPECT_EQ(send<S2C_GetCurrentCar>(std::make_shared<C2S_GetCurrentCar>())->m_car, nullptr);
}

TEST_F(CarProtocolsTest, ThePartsItemStatusPrefersTheUpgradeNeedOverAFreeSlot) {
    // At engine level 2, 4012 is a material of the next upgrade and fits the open C slot.
    engine().level(2);
    auto status = [&] {
        return sendWith<C2S_GetPartsItemStatus, S2C_GetPartsItemStatus>([&](C2S_GetPartsItemStatus& c) { c.m_itemId = 4012; })->m_itemStatus;
    };
    // None of 4012 is held and the step from level 2 needs one, so the upgrade comes first
    // although a C slot is open.
    EXPECT_EQ(status(), eItemStatus::EnableUpgrade);
    setItem(4012, 1);
    // Only the item asked about counts: 5011 is still at 0, so the upgrade as a whole is not
    // possible, but its need for 4012 is met.
    EXPECT_EQ(status(), eItemStatus::EnableEquipSpecialParts) << "the upgrade has what it needs";
    engine().findSpecialParts(ePartsGrade::C)->equip(2);
    EXPECT_EQ(status(), eItemStatus::None) << "the slot is full";
}

TEST_F(CarProtocolsTest, TheRecordOnlyProtocolsNeverAnswer) {
    // Listed through the base type so that one loop can send them all. Null means that the
    // callback brought no answer, and the packet's type name tells which request broke the rule.
    for (auto c2s : std::vector<std::shared_ptr<KorvaneHelper::C2S>>{
             std::make_shared<C2S_GetCustomInfo>(), std::make_shared<C2S_GetPartsInfo>(), std::make_shared<C2S_ReduceOilCoolTime>(),
             std::make_shared<C2S_SetOilChargeCoolTime>(), std::make_shared<C2S_CheckOilChargeCoolTime>(),
             std::make_shared<C2S_GetFreeOilChargeCount>(), std::make_shared<C2S_IsOilCoolTime>()}) {
        EXPECT_EQ(send<KorvaneHelper::S2C>(c2s), nullptr) << c2s->packetTypeName();
    }
}

}  // namespace
}  // namespace protocol_tests
