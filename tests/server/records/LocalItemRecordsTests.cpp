// Inventory records and their list: where each creation value lands, stacking, counting,
// consumption with counts that would add items or overflow, neighbours and clones.
#include "server/framework/LocalItem.h"
#include "server/framework/LocalItems.h"

#include "tests/server/records/RecordsTest.h"

#include "game/Define.h"

#include <gtest/gtest.h>

#include <limits>

namespace records_tests {
namespace {

using KorvaneHelper::ItemDurability;
using KorvaneHelper::ItemGrade;
using KorvaneHelper::ItemLevel;
using KorvaneHelper::LocalItem;
using Items = KorvaneHelper::LocalItems<LocalItem>;
using Type = LocalItem::Type;

// The saturation test starts five below this limit, so adding 100 would overflow a 64-bit count by
// 95.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
// The two types share eItem::Material and differ only in their second value, so a lookup that
// compared just the first would mix them up and fail the tests that use both.
const Type kMaterial{eItem::Material, 1};
const Type kOtherMaterial{eItem::Material, 2};

// Adds nothing to RecordsTest. The tests rely on its fake clock, which stands at kStartTicks until
// a test moves it, and on errors() and clearLogs() to see what the records logged.
class LocalItemTest : public RecordsTest {};

// The values 7, 30, 2, 40 and 5 all differ, so two arguments swapped on the way through the
// constructor, the list's add or create show up as a wrong field. Durability is the one value that
// fills two fields, current and maximum.
TEST_F(LocalItemTest, EveryCreationPointPutsEachValueInItsOwnField) {
    const LocalItem made(7, kMaterial, 30, ItemLevel(2), ItemDurability(40), ItemGrade(5));
    Items items;
    bool isNew = false;
    const auto added = items.add(7, kMaterial, 30, ItemLevel(2), ItemDurability(40), ItemGrade(5), false, isNew);
    const auto created = LocalItem::create<LocalItem>(7, kMaterial, 30, ItemLevel(2), ItemDurability(40), ItemGrade(5));
    // The loop borrows raw pointers. The records stay alive because made, added and created
    // outlive it.
    for (const LocalItem* item : std::vector<const LocalItem*>{&made, added.get(), created.get()}) {
        EXPECT_EQ(item->id(), 7);
        EXPECT_EQ(item->type(), kMaterial);
        EXPECT_EQ(item->count(), 30);
        EXPECT_EQ(item->level(), 2);
        EXPECT_EQ(item->curDurability(), 40);
        EXPECT_EQ(item->maxDurability(), 40);
        EXPECT_EQ(item->grade(), 5);
        // Zero means no expiry: a record left at 0 answers false to isExpired in the clock test
        // below.
        EXPECT_EQ(item->expireTick(), 0);
        EXPECT_EQ(item->createTick(), kStartTicks);
        // The text form of a UUID has 32 hex digits and 4 hyphens, 36 characters together.
        EXPECT_EQ(item->uuid().size(), 36u);
        EXPECT_EQ(item->uuid4().size(), 4u);
    }
    // Equal creation values still give separate identities, because each record gets its own uuid.
    EXPECT_NE(made.uuid(), added->uuid());
    // The short add gives level 1 and durability 1.
    const auto shortAdd = items.add(8, kMaterial, 1, ItemGrade(4), false, isNew);
    EXPECT_EQ(shortAdd->level(), 1);
    EXPECT_EQ(shortAdd->maxDurability(), 1);
    EXPECT_EQ(shortAdd->grade(), 4);
    EXPECT_TRUE(errors().empty());
}

// The constructor checks its values but corrects none of them, so a bad record still comes into
// being.
TEST_F(LocalItemTest, TheConstructorAssertsEachValueAndGoesOn) {
    const LocalItem item(0, kMaterial, -1, ItemLevel(-2), ItemDurability(-3), ItemGrade(0));
    // Comparing the whole list fixes the order of the messages and also shows that grade 0 is
    // accepted, since there is no fifth entry.
    EXPECT_EQ(errors(), (std::vector<std::string>{"invalid item id 0", "invalid count -1", "invalid level -2",
                                                  "invalid durability -3"}));
    EXPECT_EQ(item.count(), -1);
}

// Each case starts from one record of id 5 with count 2 and adds 3. Stacking onto the same id
// gives 2 + 3 = 5 in one record, even when the type passed is another one. Without stacking, or
// with a new id, a second record holding 3 appears.
TEST_F(LocalItemTest, StackingAddsOntoTheFirstRecordOfTheItemIdWhateverItsType) {
    struct Case {
        const char* name;
        bool isStack;
        int32_t id;
        Type type;
        // isNew turns true only where stacking was asked and no record of the id existed. An add
        // without stacking appends a record and still reports false.
        bool answersExisting, isNew;
        int32_t records;
        int64_t firstCount;
    };
    const Case cases[] = {
        {"stack, same id", true, 5, kMaterial, true, false, 1, 5},
        {"stack, same id other type", true, 5, kOtherMaterial, true, false, 1, 5},
        {"stack, new id", true, 6, kMaterial, false, true, 2, 2},
        {"no stack, same id", false, 5, kMaterial, false, false, 2, 2},
        {"no stack, same id other type", false, 5, kOtherMaterial, false, false, 2, 2},
        {"no stack, new id", false, 6, kMaterial, false, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items items;
        bool isNew = true;
        const auto first = items.add(5, kMaterial, 2, ItemGrade(1), false, isNew);
        // The second add passes level 1, so a stack that overwrote the existing record's level
        // would turn this 4 into 1.
        first->level(4);
        // Starting from the opposite of the expected answer makes the check fail if add leaves the
        // flag untouched.
        isNew = !c.isNew;
        const auto answer = items.add(c.id, c.type, 3, ItemLevel(1), ItemDurability(9), ItemGrade(2), c.isStack, isNew);
        ASSERT_NE(answer, nullptr);
        // This compares pointers: a stacked add must hand back the very record already in the
        // list, not an equal copy.
        EXPECT_EQ(answer == first, c.answersExisting);
        EXPECT_EQ(isNew, c.isNew);
        EXPECT_EQ(items.count(), c.records);
        EXPECT_EQ(first->count(), c.firstCount);
        EXPECT_EQ(first->level(), 4);  // stacking changes only the count
        if (!c.answersExisting) {
            EXPECT_EQ(answer->count(), 3);
        }
    }
}

TEST_F(LocalItemTest, ANegativeAddIsLoggedAndAddsNothing) {
    for (const bool isStack : {true, false}) {
        Items items;
        bool isNew = false;
        const auto first = items.add(5, kMaterial, 2, ItemGrade(1), false, isNew);
        // Drops whatever was logged so far, so the count of two errors below belongs to the two
        // refused adds.
        clearLogs();
        // Set to true beforehand, so the false expected below has to come from the refused adds.
        isNew = true;
        EXPECT_EQ(items.add(5, kMaterial, -3, ItemGrade(1), isStack, isNew), nullptr);
        // Id 6 has no record, which covers the path where a negative count would otherwise create
        // one.
        EXPECT_EQ(items.add(6, kMaterial, -3, ItemGrade(1), isStack, isNew), nullptr);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(items.count(), 1);
        EXPECT_EQ(first->count(), 2);
        EXPECT_EQ(errors().size(), 2u);
    }
}

// Saturation is needed in two places, when a count grows inside one record and when the counts of
// several records are summed.
TEST_F(LocalItemTest, CountsSaturateAtTheLimitInsteadOfWrapping) {
    Items items;
    bool isNew = false;
    const auto gold = items.add(1, Define::goldType, kInt64Max - 5, ItemGrade(0), true, isNew);
    items.add(1, Define::goldType, 100, ItemGrade(0), true, isNew);
    EXPECT_EQ(gold->count(), kInt64Max);
    // Without stacking the 7 goes into its own record. getCount still reads the first record,
    // already at the limit, while getAllCount has to add limit + 7 and stay at the limit.
    items.add(1, Define::goldType, 7, ItemGrade(0), false, isNew);  // a second record of the type
    EXPECT_EQ(items.getCount(Define::goldType), kInt64Max);
    EXPECT_EQ(items.getAllCount(Define::goldType), kInt64Max);
}

// The two records of kMaterial hold 2 and 3. getCount stops at the first and answers 2,
// getAllCount gives 2 + 3 = 5, and a type without records gives 0 in both.
TEST_F(LocalItemTest, CountAnswersTheFirstRecordAndAllCountSumsTheType) {
    Items items;
    bool isNew = false;
    items.add(5, kMaterial, 2, ItemGrade(1), false, isNew);
    items.add(5, kMaterial, 3, ItemGrade(1), false, isNew);
    items.add(6, kOtherMaterial, 4, ItemGrade(1), false, isNew);
    EXPECT_EQ(items.getCount(kMaterial), 2);
    EXPECT_EQ(items.getCount(5), 2);
    EXPECT_EQ(items.getAllCount(kMaterial), 5);
    EXPECT_EQ(items.getCount(Define::cashType), 0);
    EXPECT_EQ(items.getAllCount(Define::cashType), 0);
    EXPECT_EQ(items.finds(kMaterial).count(), 2);
    // A count can be asked by type, by id or by uuid. The uuid names one exact record, here the
    // one of id 6.
    EXPECT_EQ(items.getCount(items.find(6)->uuid()), 4);
}

TEST_F(LocalItemTest, UseTryUseAndIsEnoughOverEnoughShortZeroNegativeAndNoRecord) {
    struct Case {
        const char* name;
        int32_t itemId;
        int64_t amount;
        // foundByTry is separate from used because tryUse hands out the record it found even when
        // the amount is short or negative and nothing is consumed. It stays null only where the id
        // has no record.
        bool used, enough, foundByTry;
        int64_t left;
        // The errors logged by one consuming call on the list. The loop makes three such calls:
        // use by id, tryUse and use by type.
        size_t errorsPerCall;
    };
    const Case cases[] = {
        {"enough", 5, 9, true, true, true, 0, 0},
        {"short", 5, 10, false, false, true, 9, 0},
        {"zero", 5, 0, true, true, true, 9, 1},  // useCount 0 is asserted, and succeeds
        {"negative", 5, -4, false, false, true, 9, 1},
        {"no record", 6, 1, false, false, false, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items items;
        bool isNew = false;
        const auto record = items.add(5, kMaterial, 9, ItemGrade(1), false, isNew);
        clearLogs();
        EXPECT_EQ(items.use(c.itemId, c.amount) != nullptr, c.used);
        EXPECT_EQ(record->count(), c.left);
        // Puts the count back to 9 after a call that may have consumed some, so that the next call
        // meets the same start.
        record->count(9);
        Items::Item found;
        EXPECT_EQ(items.tryUse(c.itemId, c.amount, found), c.used);
        EXPECT_EQ(found != nullptr, c.foundByTry);
        record->count(9);
        // Id 6 is mapped to kOtherMaterial, which has no record either, so the lookup by type
        // follows the same row of the table.
        EXPECT_EQ(items.use(c.itemId == 5 ? kMaterial : kOtherMaterial, c.amount) != nullptr, c.used);
        record->count(9);
        const bool enoughById = items.isEnough(c.itemId, c.amount);
        EXPECT_EQ(enoughById, c.enough && c.amount >= 0);
        // The record is called directly here, so the item id of the row plays no part: the "no
        // record" row asks for 1 and succeeds against 9. That is why the expectation is worked out
        // from the amount instead of being read from the table.
        EXPECT_EQ(record->use(c.amount), c.amount >= 0 && c.amount <= 9);
        record->count(9);
        EXPECT_EQ(record->isEnough(c.amount), c.amount >= 0 && c.amount <= 9);
        EXPECT_EQ(record->count(), 9);
        // The three consuming calls on the list give errorsPerCall each, and the two isEnough
        // calls and the record's own use add three more for a negative amount. The zero row thus
        // ends at 3 errors and the negative row at 6.
        EXPECT_EQ(errors().size(), c.errorsPerCall * 3 + (c.amount < 0 ? 3u : 0u));
    }
}

TEST_F(LocalItemTest, LookupsAndNeighboursAtBothEndsAndOnAnEmptyList) {
    Items empty;
    EXPECT_FALSE(empty.isFirst("x"));
    EXPECT_FALSE(empty.isLast("x"));
    EXPECT_EQ(empty.getNext("x"), nullptr);
    EXPECT_EQ(empty.getPrev("x"), nullptr);

    Items items;
    bool isNew = false;
    // The ids go in as 3, 1, 2, so list order and id order differ and sortById has something to
    // change.
    const auto a = items.add(3, kMaterial, 1, ItemGrade(1), false, isNew);
    const auto b = items.add(1, kMaterial, 1, ItemGrade(1), false, isNew);
    const auto c = items.add(2, kOtherMaterial, 1, ItemGrade(1), false, isNew);
    EXPECT_EQ(items.find(""), nullptr);
    // find has several overloads, and the cast picks the one that takes text. Null text finds
    // nothing, as empty text does.
    EXPECT_EQ(items.find(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(items.find(b->uuid()), b);
    EXPECT_EQ(items.find(kOtherMaterial), c);
    // Both b and c have an id below 3. The answer is b because it comes first in the list.
    EXPECT_EQ(items.find([](const LocalItem& item) { return item.id() < 3; }), b);
    EXPECT_TRUE(items.isFirst(a->uuid()));
    EXPECT_TRUE(items.isLast(c->uuid()));
    EXPECT_FALSE(items.isLast(a->uuid()));
    // The valid positions are 0 to 2, so -1 and 3 test just outside both ends.
    EXPECT_FALSE(items.isEqual(a->uuid(), -1));
    EXPECT_FALSE(items.isEqual(a->uuid(), 3));
    // Neighbours follow the order of the list, not of the ids: after a with id 3 comes b with id
    // 1.
    EXPECT_EQ(items.getNext(a->uuid()), b);
    EXPECT_EQ(items.getNext(c->uuid()), nullptr);
    EXPECT_EQ(items.getPrev(a->uuid()), nullptr);
    EXPECT_EQ(items.getPrev(c->uuid()), b);
    EXPECT_EQ(items.getNext("unknown"), nullptr);
    EXPECT_EQ(items.getPrev("unknown"), nullptr);

    // Sorting reorders the list itself, which then decides what the removals below meet first.
    items.sortById();
    EXPECT_EQ(items.getEnumerator(), (Items::List{b, c, a}));
    // remove drops the first record of the type, which is b after the sort, and leaves a although
    // it has the same type. removeAll then takes a as well.
    items.remove(kMaterial);
    EXPECT_EQ(items.getEnumerator(), (Items::List{c, a}));
    items.removeAll(kMaterial);
    EXPECT_EQ(items.getEnumerator(), (Items::List{c}));
}

// Adding a finished record behaves unlike the add that takes single values: without stacking a
// repeated id is refused and logged, where the other one appends.
TEST_F(LocalItemTest, AnAddOfARecordRefusesASecondOfTheIdUnlessStacking) {
    Items items;
    items.add(std::make_shared<LocalItem>(5, kMaterial, 1, ItemLevel(1), ItemDurability(1), ItemGrade(1)), false);
    items.add(std::make_shared<LocalItem>(5, kMaterial, 1, ItemLevel(1), ItemDurability(1), ItemGrade(1)), false);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed add item, Already exist item (5, 1)"});
    // With the flag set the record is appended as it is. The counts are not merged, so the list
    // ends with two records of id 5.
    items.add(std::make_shared<LocalItem>(5, kMaterial, 1, ItemLevel(1), ItemDurability(1), ItemGrade(1)), true);
    EXPECT_EQ(items.count(), 2);
}

TEST_F(LocalItemTest, RepairAddsDurabilityWithoutWrappingOrAppendsARecord) {
    struct Case {
        int32_t current, durability, expected;
    };
    // A current durability of -1 counts as 0, so repairing by 3 gives 3 and not 2. The last case
    // starts one below the 32-bit limit, where adding 5 would wrap, and stops at the limit.
    for (const Case& c : {Case{-1, 3, 3}, Case{2, 3, 5}, Case{std::numeric_limits<int32_t>::max() - 1, 5,
                                                             std::numeric_limits<int32_t>::max()}}) {
        Items items;
        bool isNew = false;
        const auto record = items.add(5, kMaterial, 1, ItemLevel(1), ItemDurability(10), ItemGrade(1), false, isNew);
        // The setter stores -1 as given. If it kept the old value, the first repair would start
        // from 10 and end at 13.
        record->curDurability(c.current);
        EXPECT_EQ(items.repair(5, kMaterial, ItemLevel(1), ItemDurability(c.durability), ItemGrade(1)), record);
        EXPECT_EQ(record->curDurability(), c.expected);
        // The maximum neither grows nor caps the repair, so the current durability may end above
        // it, as in the last case.
        EXPECT_EQ(record->maxDurability(), 10);
    }
    Items items;
    // The list is empty, so repair appends a record with count 1 that takes the durability and
    // grade passed in.
    const auto made = items.repair(9, kMaterial, ItemLevel(2), ItemDurability(7), ItemGrade(3));
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(made->count(), 1);
    EXPECT_EQ(made->curDurability(), 7);
    EXPECT_EQ(made->grade(), 3);
}

TEST_F(LocalItemTest, DurabilityPercentAndExpiryOnTheFakeClock) {
    LocalItem item(5, kMaterial, 1, ItemLevel(1), ItemDurability(0), ItemGrade(1));
    // A maximum of 0 must give 0 percent and not the result of dividing 0 by 0, which would be NaN
    // and equal to nothing.
    EXPECT_EQ(item.getDurabilityPercent(), 0.0f);
    EXPECT_FALSE(item.isExpired());
    // The expiry lies ten seconds ahead of the fake clock, so moving the clock by eleven puts it
    // in the past.
    item.expireTick(kStartTicks + 10 * engine::kTicksPerSecond);
    EXPECT_FALSE(item.isExpired());
    m_clock->advanceSeconds(11);
    EXPECT_TRUE(item.isExpired());
    const LocalItem worn(5, kMaterial, 1, ItemLevel(1), ItemDurability(4), ItemGrade(1));
    LocalItem half = worn;
    half.curDurability(1);
    EXPECT_FLOAT_EQ(half.getDurabilityPercent(), 25.0f);
    half.curDurability(-1);
    // The list holds this one message, so creating a record with durability 0 logged nothing: zero
    // is allowed, negative is not.
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid cur durability -1"});
    // Repairing without an amount sets the current durability back to the maximum of 4, even from
    // the -1 stored above.
    half.repair();
    EXPECT_EQ(half.curDurability(), 4);
}

TEST_F(LocalItemTest, AClonedRecordKeepsItsIdentityWithANewShortId) {
    LocalItem item(5, kMaterial, 8, ItemLevel(2), ItemDurability(6), ItemGrade(3));
    item.curDurability(4);
    item.expireTick(77);
    // A minute passes before cloning, so a copy that took its creation time from the clock would
    // differ from kStartTicks.
    m_clock->advanceSeconds(60);
    const auto copy = item.clone();
    EXPECT_EQ(copy->uuid(), item.uuid());
    EXPECT_NE(copy->uuid4(), item.uuid4());
    EXPECT_EQ(copy->createTick(), kStartTicks);
    auto original = KorvaneHelper::JsonHelper::toNode(item);
    auto cloned = KorvaneHelper::JsonHelper::toNode(*copy);
    // m_uuid4 is the one field that may differ, so it is taken out of both sides. Comparing the
    // rest as JSON also covers fields the test does not name, and a newly saved field joins the
    // check without a change here.
    original.erase("m_uuid4");
    cloned.erase("m_uuid4");
    EXPECT_EQ(cloned, original);
}

TEST_F(LocalItemTest, AListCloneCopiesEveryRecordAlsoTwoOfOneId) {
    Items items;
    bool isNew = false;
    const auto first = items.add(5, kMaterial, 1, ItemGrade(1), false, isNew);
    // The second record shares id 5. A clone built through the add that refuses repeated ids would
    // lose it and log an error, which the last check would notice.
    const auto second = items.add(5, kMaterial, 2, ItemGrade(1), false, isNew);
    const Items copy = items.clone();
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.getEnumerator()[0]->uuid(), first->uuid());
    EXPECT_EQ(copy.getEnumerator()[1]->uuid(), second->uuid());
    // Changing the copy must leave the source at 1, which shows that the records themselves were
    // copied and not just the pointers to them.
    copy.getEnumerator()[0]->count(50);
    EXPECT_EQ(first->count(), 1);
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace records_tests
