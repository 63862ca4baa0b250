// Cars of the garage, cars shown but not owned and computer cars; the part upgrade check in
// its order, the first upgradable part, the special-part slots, the grade step and clones.
#include "server/records/LocalCar.h"

#include "tests/server/records/RecordsTest.h"

#include "game/Define.h"

#include <gtest/gtest.h>

#include <limits>

namespace records_tests {
namespace {

using KorvaneHelper::Decimal;
using KorvaneHelper::ItemGrade;
using KorvaneHelper::LocalItem;
using Items = KorvaneHelper::LocalItems<LocalItem>;

// Checks how cars are built from table rows, and how upgrade and equip questions are answered from
// three things together: the car's grade, the level of a part and the items held. m_items plays
// the player's inventory, which give() fills and the car's queries read. Tests set grades, levels
// and equipped counts directly on a new car to reach a case without paying for it. The later tests
// cover slot limits, the grade step, oil and the independence of clones.
class LocalCarTest : public RecordsTest {
protected:
    // The same id is looked up in two tables: the Car row supplies the car's data and the Item row
    // its name id, so an id needs both.
    std::shared_ptr<LocalCar> playerCar(int32_t carId = 101) {
        return LocalCar::create(*row<CarRow>(eTable::Car, carId), row<ItemRow>(eTable::Item, carId)->nameId());
    }
    // The type is taken from the item row, so the id must have one. A count of 0 is passed too, by
    // the upgrade cases that hold none of a material.
    void give(int32_t itemId, int64_t count) {
        bool isNew = false;
        const auto* itemRow = row<ItemRow>(eTable::Item, itemId);
        m_items.add(itemId, itemRow->getType(), count, ItemGrade(0), true, isNew);
    }

    Items m_items;
};

TEST_F(LocalCarTest, APlayerCarStartsAtGradeOneWithFourLevelOneParts) {
    const auto car = playerCar();
    EXPECT_EQ(car->id(), 101);
    EXPECT_EQ(car->type(), LocalItem::Type(eItem::Car, 1));
    EXPECT_EQ(car->count(), 1);
    EXPECT_EQ(car->level(), 1);
    EXPECT_EQ(car->grade(), 1);
    EXPECT_EQ(car->maxGrade(), 5);
    EXPECT_EQ(car->curDurability(), 0);
    EXPECT_EQ(car->nameId(), 70);
    EXPECT_EQ(car->oil(), 5);
    EXPECT_EQ(car->maxOil(), 5);
    EXPECT_TRUE(car->isGet());
    EXPECT_TRUE(car->isPlayer());
    EXPECT_EQ(car->custom().bodyId(), 1);
    EXPECT_EQ(car->custom().wheelId(), 2);
    EXPECT_EQ(car->custom().paintId(), 3);
    EXPECT_EQ(car->custom().ownIds(), (std::vector<int32_t>{1, 2, 3}));
    // In the order of eParts from 1 on: Engine, Turbo, Tire, Nitro. The loop relies on it, because
    // it derives the part type from the index.
    const float stats[] = {120, 60, 70, 50};
    ASSERT_EQ(car->parts().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const LocalCarParts& parts = car->parts()[i];
        EXPECT_EQ(parts.type(), static_cast<eParts>(i + 1));
        EXPECT_EQ(parts.level(), 1);
        EXPECT_EQ(parts.defaultStat(), stats[i]);
        EXPECT_EQ(parts.additionalStat(), 0.0f);
        // Part type 1 gives 4000 + 10 + 2 = 4012 for its first slot and 4013 for the second; part
        // type 4 gives 4042 and 4043.
        const int32_t cItem = 4000 + 10 * static_cast<int32_t>(i + 1) + 2;
        ASSERT_EQ(parts.getSpecialPartsEnumerator().size(), 2u);
        EXPECT_EQ(parts.getSpecialParts(0)->itemId(), cItem);
        EXPECT_EQ(parts.getSpecialParts(0)->grade(), ePartsGrade::C);
        EXPECT_EQ(parts.getSpecialParts(0)->maxEquipCount(), 2);
        EXPECT_EQ(parts.getSpecialParts(1)->itemId(), cItem + 1);
        EXPECT_EQ(parts.getSpecialParts(1)->maxEquipCount(), 1);
        // An index outside the two slots, negative ones included, answers nullptr.
        EXPECT_EQ(parts.getSpecialParts(2), nullptr);
        EXPECT_EQ(parts.getSpecialParts(-1), nullptr);
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(LocalCarTest, ADisplayCarIsNotOwnedAtGradeZeroAndNamedAfterItsCard) {
    const auto car = LocalCar::createNotGet(101);
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(car->isGet());
    EXPECT_EQ(car->grade(), 0);
    // The player's car 101 has name id 70; the display car of the same id gets 90 instead.
    EXPECT_EQ(car->nameId(), 90);
    // An id without rows gives no car and logs an error, so callers have to check the pointer.
    EXPECT_EQ(LocalCar::createNotGet(777), nullptr);
    EXPECT_FALSE(errors().empty());
}

TEST_F(LocalCarTest, AComputerCarSumsTheUpgradeStatsOfEveryLevelOfEachPart) {
    // The AIBattle row decides the grade and the part levels, while the car and item rows supply
    // the base stats and the name.
    const auto car = LocalCar::create(*row<AIBattleRow>(eTable::AIBattle, 1), *row<CarRow>(eTable::Car, 101),
                                      *row<ItemRow>(eTable::Item, 101), eLocalCar::Rival);
    EXPECT_EQ(car->grade(), 3);
    EXPECT_EQ(car->carType(), eLocalCar::Rival);
    EXPECT_FALSE(car->isPlayer());
    EXPECT_EQ(car->nameId(), 70);
    struct Expect {
        int32_t level;
        float defaultStat, additionalStat;
    };
    // Engine level 0 with the speed bonus; Turbo level 1: 20 x 0.1; Tire level 3: 20 x (0.1 + 0.2 + 0.3).
    const Expect expected[] = {{0, 122.0f, 0.0f}, {1, 60.0f, 2.0f}, {3, 70.0f, 2.0f + 4.0f + 6.0f}, {0, 50.0f, 0.0f}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(car->parts()[i].level(), expected[i].level);
        // The speed bonus is part of the engine's default stat, 120 + 2 = 122; what the upgrade
        // levels add is kept apart in the additional stat.
        EXPECT_FLOAT_EQ(car->parts()[i].defaultStat(), expected[i].defaultStat);
        // Compared with a tolerance, because factors such as 0.1 have no exact float value.
        EXPECT_FLOAT_EQ(car->parts()[i].additionalStat(), expected[i].additionalStat);
    }
}

TEST_F(LocalCarTest, TheUpgradeCheckAnswersTheFirstRuleThatFails) {
    // The flag logsMissingRow tells a normal refusal, which must log nothing, from the refusal of
    // car 102, which has no upgrade row.
    struct Case {
        const char* name;
        int32_t carId, grade, engineLevel;
        int64_t gold, material1, material2;
        bool isCheckPrice, enabled, logsMissingRow;
    };
    // The engine's step from level 1 costs 100 gold and two of 5011: 99 gold fails, yet passes
    // when the price is not checked. The step from level 2 needs three of 5011 and one of 5012.
    // Grade sets the ceiling: level 2 is the end at grade 1, level 3 may still rise at grade 3,
    // and level 4 is the end even at grade 5.
    const Case cases[] = {
        {"everything held", 101, 1, 1, 100, 2, 0, true, true, false},
        {"grade below the need, everything held", 101, 1, 3, 1000, 10, 10, true, false, false},
        {"at the maximum level for the grade", 101, 1, 2, 1000, 10, 10, true, false, false},
        {"above level 2 at grade 3", 101, 3, 3, 1000, 10, 10, true, true, false},
        {"at the top level at the max grade", 101, 5, 4, 1000, 10, 10, true, false, false},
        {"price short", 101, 1, 1, 99, 2, 0, true, false, false},
        {"price short, price not checked", 101, 1, 1, 99, 2, 0, false, true, false},
        {"both materials of level 2 held", 101, 3, 2, 1000, 3, 1, true, true, false},
        {"second material short", 101, 3, 2, 1000, 3, 0, true, false, false},
        {"first material short", 101, 1, 1, 1000, 1, 0, true, false, false},
        {"no parts upgrade row", 102, 1, 1, 1000, 10, 10, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new inventory for each case, so that leftovers of the previous one cannot pay for this
        // one.
        m_items = Items();
        give(1, c.gold);
        give(5011, c.material1);
        give(5012, c.material2);
        const auto car = playerCar(c.carId);
        car->grade(c.grade);
        LocalCarParts* engine = car->findParts(eParts::Engine);
        engine->level(c.engineLevel);
        // Cleared after the car is built, because building car 102 already logs an error for its
        // missing equip row.
        clearLogs();
        EXPECT_EQ(car->isEnableUpgrade(m_items, *engine, c.isCheckPrice), c.enabled);
        EXPECT_EQ(!errors().empty(), c.logsMissingRow);
    }
}

TEST_F(LocalCarTest, TheFirstUpgradablePartIsReportedInPartOrder) {
    give(1, 1000);
    give(5011, 2);
    const auto car = playerCar();
    car->findParts(eParts::Engine)->level(2);  // at its maximum for grade 1
    // Starts as a part that is not the expected answer, so Turbo can only come from the call.
    eParts found = eParts::Nitro;
    // The engine comes first in part order but is at its ceiling, so the search goes on to Turbo,
    // still at level 1.
    EXPECT_TRUE(car->isEnableUpgrade(m_items, true, found));
    EXPECT_EQ(found, eParts::Turbo);
    // With the engine already at level 2, this puts the remaining parts at the ceiling of grade 1,
    // and the out value must keep what the caller put in.
    for (eParts type : {eParts::Turbo, eParts::Tire, eParts::Nitro}) car->findParts(type)->level(2);
    found = eParts::Tire;
    EXPECT_FALSE(car->isEnableUpgrade(m_items, true, found));
    EXPECT_EQ(found, eParts::Tire);  // untouched
}

TEST_F(LocalCarTest, MaxPartsAtGradeAndMaterialNeeds) {
    const auto car = playerCar();
    // The part is found through its stat: Speed leads to the engine and Acceleration to Turbo.
    EXPECT_FALSE(car->isMaxPartsCarGrade(eStat::Speed));
    car->findParts(eParts::Engine)->level(2);
    EXPECT_TRUE(car->isMaxPartsCarGrade(eStat::Speed));
    car->findParts(eParts::Turbo)->level(3);
    EXPECT_TRUE(car->isMaxPartsCarGrade(eStat::Acceleration));  // grade below the need
    // At level 2 the engine needs one 5012. None is held at first, so it is still needed; after
    // one is given the need is met.
    EXPECT_TRUE(car->isNeedItemForUpgrade(eParts::Engine, 5012, m_items));
    give(5012, 1);
    EXPECT_FALSE(car->isNeedItemForUpgrade(eParts::Engine, 5012, m_items));
    EXPECT_FALSE(car->isNeedItemForUpgrade(eParts::Engine, 1, m_items));  // not a material
    // Asks only whether the item is a material of the part, so the answer is true although no 5011
    // is held.
    EXPECT_TRUE(car->isUpgradeItem(eParts::Engine, 5011));
    EXPECT_FALSE(car->isUpgradeItem(eParts::Turbo, 5011));
    const auto noRows = playerCar(102);
    // Building car 102 logs errors of its own; they are dropped so that the two counted below
    // belong to the two queries.
    clearLogs();
    EXPECT_FALSE(noRows->isMaxPartsCarGrade(eStat::Speed));
    EXPECT_FALSE(noRows->isUpgradeItem(eParts::Engine, 5011));
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(LocalCarTest, ASlotQualifiesWhenNotFullUnlockedAndItsItemIsHeld) {
    struct Case {
        const char* name;
        int32_t level, slot1Equipped;
        int32_t heldItem;
        bool enabled;
    };
    // Slot 1 takes two of item 4012 and opens at part level 2; slot 2 takes item 4013 and opens at
    // level 3. In the last case slot 1 is full, so holding more of its item does not help the open
    // slot 2.
    const Case cases[] = {
        {"slot 1 locked at level 1", 1, 0, 4012, false},
        {"slot 1 open with its item", 2, 0, 4012, true},
        {"slot 1 open without an item", 2, 0, 0, false},
        {"slot 1 full, slot 2 locked", 2, 2, 4013, false},
        {"slot 1 full, slot 2 open with its item", 3, 2, 4013, true},
        {"slot 1 full, only its item held", 3, 2, 4012, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_items = Items();
        // A heldItem of 0 means that the inventory stays empty.
        if (c.heldItem) {
            bool isNew = false;
            m_items.add(c.heldItem, {eItem::SpecialParts, 1}, 1, ItemGrade(2), true, isNew);
        }
        const auto car = playerCar();
        LocalCarParts* engine = car->findParts(eParts::Engine);
        engine->level(c.level);
        engine->getSpecialParts(0)->equip(c.slot1Equipped);
        EXPECT_EQ(car->isEnableEquipSpecialParts(eParts::Engine, m_items), c.enabled);
        // The overload for the whole car must agree with the engine, because the other parts stay
        // at level 1 with their slots locked, as the Turbo check shows.
        EXPECT_EQ(car->isEnableEquipSpecialParts(m_items), c.enabled);
        EXPECT_FALSE(car->isEnableEquipSpecialParts(eParts::Turbo, m_items));
    }
    const auto car = playerCar();
    car->findParts(eParts::Engine)->level(3);
    // An item counts as needed while its slot is open and the item is not held. At level 2 the
    // second slot is locked, so 4013 is no longer needed while 4012 is.
    EXPECT_TRUE(car->isNeedItemForEquipSpecialParts(eParts::Engine, 4013, m_items));
    car->findParts(eParts::Engine)->level(2);
    EXPECT_FALSE(car->isNeedItemForEquipSpecialParts(eParts::Engine, 4013, m_items));
    EXPECT_TRUE(car->isNeedItemForEquipSpecialParts(eParts::Engine, 4012, m_items));
}

TEST_F(LocalCarTest, EquipStopsAtTheSlotMaximumWithoutWrapping) {
    LocalCarSpecialParts slot;
    slot.initialize(4012, ePartsGrade::C, 2);
    slot.equip(1);
    EXPECT_EQ(slot.remainingEquipCount(), 1);
    // One is equipped already, so a plain addition of the largest int32_t would overflow; the
    // count has to be limited to the maximum of 2 without computing that sum.
    slot.equip(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(slot.equipCount(), 2);
    EXPECT_TRUE(slot.isMaxEquip());
    // A negative count must not take parts out of the slot, and the whole test logs a single
    // error.
    slot.equip(-1);
    EXPECT_EQ(slot.equipCount(), 2);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(LocalCarTest, AMissingEquipRowGivesNoSlotsAndIsLogged) {
    const auto car = playerCar(102);
    // The car is still built with its parts; only the slot lists stay empty.
    EXPECT_TRUE(car->parts()[0].getSpecialPartsEnumerator().empty());
    EXPECT_FALSE(errors().empty());
}

TEST_F(LocalCarTest, AGradeStepStopsAtTheTopAndStillAddsTheStat) {
    const auto car = playerCar();
    car->grade(4);
    // Each call raises the grade by one and adds to the stat. The first goes from 4 to 5; the
    // second leaves the grade at 5 but still adds, so the tire ends at 1.5 + 1.5 = 3.
    car->upgrade(eStat::Cornering, Decimal::parse("1.5"));
    EXPECT_EQ(car->grade(), 5);
    EXPECT_TRUE(car->isMaxGrade());
    car->upgrade(eStat::Cornering, Decimal::parse("1.5"));
    EXPECT_EQ(car->grade(), 5);
    EXPECT_FLOAT_EQ(car->findParts(eParts::Tire)->additionalStat(), 3.0f);
    // A stat of None is credited to the engine, whose total becomes 120 + 2 = 122.
    car->upgrade(eStat::None, Decimal::parse("2"));
    EXPECT_FLOAT_EQ(car->findParts(eParts::Engine)->additionalStat(), 2.0f);
    EXPECT_FLOAT_EQ(car->findParts(eStat::Speed)->stat(), 122.0f);
}

TEST_F(LocalCarTest, OilAndDefaultStats) {
    const auto car = playerCar();
    car->oil(2);
    car->oilCoolTime(99);
    EXPECT_EQ(car->usedOil(), 3);
    EXPECT_FALSE(car->isEmptyOil());
    // Resetting fills the tank to its maximum and also ends the oil's cool time, so the two stay
    // consistent.
    car->resetOil();
    EXPECT_EQ(car->oil(), 5);
    EXPECT_EQ(car->oilCoolTime(), 0);
    car->findParts(eParts::Nitro)->defaultStat(1.0f);
    car->findParts(eParts::Nitro)->additionalStat(4.0f);
    car->findParts(eParts::Nitro)->level(3);
    // Overwrites the default stats from the row, here 1 back to 50, and leaves the upgrade gains
    // and the level alone.
    car->setDefaultStats(*row<CarRow>(eTable::Car, 101));
    EXPECT_EQ(car->findParts(eParts::Nitro)->defaultStat(), 50.0f);
    EXPECT_EQ(car->findParts(eParts::Nitro)->additionalStat(), 4.0f);
    EXPECT_EQ(car->findParts(eParts::Nitro)->level(), 3);
}

TEST_F(LocalCarTest, ACloneHasItsOwnCustomisationPartsAndSlots) {
    const auto car = playerCar();
    car->oil(3);
    car->carType(eLocalCar::Extra);
    // The clone is returned as a more general type, so it is cast back to reach the car's own
    // members.
    const auto copy = std::static_pointer_cast<LocalCar>(car->clone());
    // A copy stands for the same car, so it keeps the uuid, while uuid4 differs between the two
    // objects.
    EXPECT_EQ(copy->uuid(), car->uuid());
    EXPECT_NE(copy->uuid4(), car->uuid4());
    EXPECT_EQ(copy->oil(), 3);
    EXPECT_EQ(copy->carType(), eLocalCar::Extra);
    EXPECT_EQ(copy->maxGrade(), 5);
    EXPECT_EQ(copy->nameId(), 70);

    // The copy is changed at each nested level, customisation, part and slot, because one shared
    // pointer or list among them would let the change reach the original.
    copy->custom().setId(eCustom::Paint, 7);
    copy->findParts(eParts::Engine)->level(4);
    copy->findParts(eParts::Engine)->getSpecialParts(0)->equip(2);
    EXPECT_EQ(car->custom().paintId(), 3);
    EXPECT_FALSE(car->custom().isOwn(7));
    EXPECT_EQ(car->findParts(eParts::Engine)->level(), 1);
    EXPECT_EQ(car->findParts(eParts::Engine)->getSpecialParts(0)->equipCount(), 0);

    KorvaneHelper::LocalItems<LocalCar> garage;
    garage.add(car, false);
    // Cloning the collection has to clone the cars in it as well; if it copied only the pointers,
    // the new body id would appear on the original car.
    const auto garageCopy = garage.clone();
    garageCopy.getEnumerator()[0]->custom().setId(eCustom::Body, 9);
    EXPECT_EQ(car->custom().bodyId(), 1);
    EXPECT_EQ(garageCopy.getEnumerator()[0]->uuid(), car->uuid());
}

}  // namespace
}  // namespace records_tests
