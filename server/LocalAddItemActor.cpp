/*
 * Expands one item request into a tree of grants, flattens it, tests it against the player's data
 * and then writes it. run() opens the requested item, while add() handles everything found inside
 * and calls itself through packages and random draws. Both fill m_localAddItems, from which
 * collect() builds m_collectAddItems, the flat list that check() and apply() walk in the same
 * order. The two lists share the same grant objects, so what apply() stores in a grant shows in
 * both. apply() uses rows and databases without testing them again and so depends on check()
 * having passed.
 */
#include "server/LocalAddItemActor.h"

#include "server/GameProtocol.h"

#include "data/CarExpTable.h"
#include "data/CarTable.h"
#include "data/ItemBundlePackageTable.h"
#include "data/ItemCarTokenTable.h"
#include "data/ItemCardPackTable.h"
#include "data/ItemRandTable.h"
#include "data/ItemRandomRewardTable.h"

#include "game/Define.h"

#include "foundation/Logx.h"

#include <map>
#include <set>

using KorvaneHelper::ItemDurability;
using KorvaneHelper::ItemGrade;
using KorvaneHelper::ItemLevel;
using KorvaneHelper::LocalItem;
using KorvaneHelper::Logx;

namespace {

// Tests for the row before fetching it, so an id of zero or below, an unknown id or a missing
// table gives null.
const ItemRow* itemRowOf(int32_t itemId) {
    const ItemTable* items = GameProtocol::getTable<ItemTable>(eTable::Item);
    return items && itemId > 0 && items->existRow(itemId) ? items->getRow(itemId) : nullptr;
}

const CarRow* carRowOfCard(int32_t cardItemId) {
    const CarTable* cars = GameProtocol::getTable<CarTable>(eTable::Car);
    if (!cars) return nullptr;
    // The finder asserts on a miss; a card without a car is answered as a missing row.
    const CarRow* row = cars->findRowLinq([&](const CarRow& r) { return r.carCardId() == cardItemId; });
    return row ? cars->getRowByCard(cardItemId) : nullptr;
}

// Null when the table or the row is missing. check() requires the row as soon as one card grant
// would become tokens, which lets apply() use it untested.
const ItemRow* tokenRow() {
    const ItemTable* items = GameProtocol::getTable<ItemTable>(eTable::Item);
    return items ? items->findRow(Define::tokenType) : nullptr;
}

bool isPackage(eItem type) { return type == eItem::NormalPackage || type == eItem::LinkPackage; }

// Whether `heldCards` (besides the car's grade) leave nothing to collect for the car.
bool isSurplusCards(const CarRow& carRow, const LocalCar* ownedCar, int32_t ownedGrade, int64_t heldCards) {
    // A car at its top grade needs no more cards, whatever number is held.
    if (ownedCar && ownedCar->isMaxGrade()) return true;
    const CarExpTable* exps = GameProtocol::getTable<CarExpTable>(eTable::CarExp);
    // With ownedGrade 0 for a car not owned, the need is counted from the bottom. Without the exp
    // table the need is 0, so any held count is already enough.
    const int32_t stillNeeded = exps ? exps->findLastExpUntilMaxGrade(carRow.carExpGroupId(), carRow.maxGrade(), ownedGrade) : 0;
    // heldCards leaves out the cards being granted now, so a grant is kept whole or converted
    // whole and never split. With 10 needed and 8 held, a grant of 5 is kept and brings the stack
    // to 13; the next grant becomes tokens.
    return heldCards >= stillNeeded;
}

LocalAddItem::Ptr makeGrant(int32_t itemId, int32_t itemCount, const ItemType& type, int32_t grade) {
    auto made = std::make_shared<LocalAddItem>();
    made->itemId = itemId;
    made->itemCount = itemCount;
    made->itemType = type;
    made->itemGrade = grade;
    return made;
}

}  // namespace

// Merging keeps one entry per item id inside a bundle: a nested package of 5 pieces granted 3
// times ends as one entry of 15. Type and grade stay those of the first addition.
LocalAddItem::Ptr LocalAddItem::addBundleItem(int32_t bundleItemId, int32_t bundleItemCount, const ItemType& type,
                                              int32_t grade) {
    for (const Ptr& item : bundleItems) {
        if (item->itemId == bundleItemId) {
            item->itemCount += bundleItemCount;
            return item;
        }
    }
    bundleItems.push_back(makeGrant(bundleItemId, bundleItemCount, type, grade));
    return bundleItems.back();
}

void LocalAddItem::createLocalItem(const ItemRow& itemRow, int32_t count, int32_t grade) {
    localItem = LocalItem::create<LocalItem>(itemRow.id(), itemRow.getType(), count, ItemLevel(0), ItemDurability(0),
                                             ItemGrade(grade));
}

eProtocolError LocalAddItemActor::action(GameProtocol& protocol, int32_t itemId, int32_t itemCount, bool isOpenCardPack) {
    const eProtocolError error = prepare(protocol, itemId, itemCount, isOpenCardPack);
    if (error == eProtocolError::None) apply();
    return error;
}

eProtocolError LocalAddItemActor::prepare(GameProtocol& protocol, int32_t itemId, int32_t itemCount, bool isOpenCardPack) {
    // Random contents must be drawn once, so a second call, even for another item, expands nothing
    // and answers the first call's result.
    if (m_isPrepared) {
        Logx::error("Failed prepare, the actor already serves item {0}", itemId);
        return m_error;
    }
    m_isPrepared = true;
    m_protocol = &protocol;
    auto userDB = GameProtocol::getDB<UserDB>(eDB::User);
    // Must be set before run(), since addDraws() passes the level to the rand table.
    m_userLevel = userDB ? userDB->levelExp().level : 0;
    run(itemId, itemCount, isOpenCardPack);
    collect(m_localAddItems);
    // The check is skipped after a failed expansion, so the expansion's error is the one answered.
    if (m_error == eProtocolError::None) m_error = check();
    return m_error;
}

// Keeps the first error. Expansion goes on past a failed row, and later failures must not replace
// the original cause.
void LocalAddItemActor::fail(eProtocolError error) {
    if (m_error == eProtocolError::None) m_error = error;
}

const ItemRow* LocalAddItemActor::requireItemRow(int32_t itemId) {
    const ItemRow* row = itemRowOf(itemId);
    if (!row) {
        Logx::error("Failed add item, no item row {0}", itemId);
        fail(eProtocolError::FailedFindRow);
    }
    return row;
}

// Opens the requested item without making an entry for it: its contents get a null parent and
// stand at the top level. Packages and boxes found deeper go through add(), which does record
// them.
void LocalAddItemActor::run(int32_t itemId, int32_t itemCount, bool isOpenCardPack) {
    const ItemRow* row = requireItemRow(itemId);
    if (!row) return;
    if (isPackage(row->mainType())) {
        const auto* bundles = GameProtocol::getTable<ItemBundlePackageTable>(eTable::ItemBundlePackage);
        const auto rows = bundles ? bundles->getRowsByBundleId(itemId) : std::vector<const ItemBundlePackageRow*>{};
        // A package without bundle rows is granted as an item itself.
        if (rows.empty()) {
            addItem(nullptr, itemId, itemCount);
            return;
        }
        // Contents are added once per package, not multiplied, so boxes inside are drawn anew each
        // time. Two packages of 5 pieces give two grants of 5, and two packages holding the same
        // car give that car twice, which check() refuses.
        for (int32_t n = 0; n < itemCount; ++n) {
            for (const ItemBundlePackageRow* bundle : rows) add(nullptr, bundle->itemId(), bundle->itemCount());
        }
        return;
    }
    // Card packs are opened here alone; add() has no such branch, so a pack inside a package or a
    // draw stays an unopened item.
    if (row->mainType() == eItem::CardPack && isOpenCardPack) {
        const auto* packs = GameProtocol::getTable<ItemCardPackTable>(eTable::ItemCardPack);
        const ItemCardPackRow* pack = packs ? packs->getRowByCardPack(static_cast<eCardPack>(row->subType())) : nullptr;
        if (!pack) {
            Logx::error("Failed open card pack {0}, no card-pack row", itemId);
            fail(eProtocolError::FailedFindRow);
            return;
        }
        // The whole count goes into a single draw call together with the pack's guarantee grade,
        // unlike random boxes, which make one call per box.
        addDraws(nullptr, pack->itemRandGroupId(), itemCount, pack->guaranteeGrade());
        return;
    }
    if (row->mainType() == eItem::Random) {
        addRandomBoxDraws(nullptr, itemId, itemCount);
        return;
    }
    addItem(nullptr, itemId, itemCount);
}

void LocalAddItemActor::addDraws(const LocalAddItem::Ptr& parent, int32_t randGroupId, int32_t drawCount,
                                 int32_t guaranteeGrade) {
    const ItemRandTable* rands = GameProtocol::getTable<ItemRandTable>(eTable::ItemRand);
    if (!rands) {
        fail(eProtocolError::FailedFindRow);
        return;
    }
    // Each drawn item goes back through add(), so a drawn package or box is opened in turn.
    for (const KorvaneHelper::IdCount& drawn : rands->draw(m_userLevel, randGroupId, drawCount, guaranteeGrade)) {
        add(parent, drawn.id, drawn.count);
    }
}

void LocalAddItemActor::addRandomBoxDraws(const LocalAddItem::Ptr& parent, int32_t boxItemId, int32_t itemCount) {
    const auto* boxes = GameProtocol::getTable<ItemRandomRewardTable>(eTable::ItemRandomReward);
    const ItemRandomRewardRow* box = boxes && boxes->existRow(boxItemId) ? boxes->getRow(boxItemId) : nullptr;
    if (!box) {
        Logx::error("Failed open random box {0}, no random-reward row", boxItemId);
        fail(eProtocolError::FailedFindRow);
        return;
    }
    for (int32_t n = 0; n < itemCount; ++n) addDraws(parent, box->itemRandGroupId(), 1, -1);
}

// Bundles stay one level deep: a package or box gets its own top-level entry even when a parent is
// given, and the parent receives plain items alone. A package P holding item A and box B gives the
// entries P with A, and B with its draws. The recursion ends at plain items, so the tables must
// not make a package contain itself.
void LocalAddItemActor::add(const LocalAddItem::Ptr& parent, int32_t itemId, int32_t itemCount) {
    const ItemRow* row = requireItemRow(itemId);
    if (!row) return;
    if (isPackage(row->mainType())) {
        // Held by value because the nested calls may append to m_localAddItems and move its
        // elements.
        LocalAddItem::Ptr grant = addItem(nullptr, itemId, itemCount);
        grant->createLocalItem(*row, itemCount, row->grade());
        const auto* bundles = GameProtocol::getTable<ItemBundlePackageTable>(eTable::ItemBundlePackage);
        const auto rows = bundles ? bundles->getRowsByBundleId(itemId) : std::vector<const ItemBundlePackageRow*>{};
        for (int32_t n = 0; n < itemCount; ++n) {
            for (const ItemBundlePackageRow* bundle : rows) add(grant, bundle->itemId(), bundle->itemCount());
        }
        return;
    }
    if (row->mainType() == eItem::Random) {
        LocalAddItem::Ptr grant = addItem(nullptr, itemId, itemCount);
        grant->createLocalItem(*row, itemCount, row->grade());
        addRandomBoxDraws(grant, itemId, itemCount);
        return;
    }
    addItem(parent, itemId, itemCount);
}

// Top-level grants are appended without merging, so one id may occur several times in
// m_localAddItems; merging happens under a parent.
LocalAddItem::Ptr LocalAddItemActor::addItem(const LocalAddItem::Ptr& parent, int32_t itemId, int32_t itemCount) {
    const ItemRow* row = itemRowOf(itemId);
    const ItemType type = row ? row->getType() : ItemType();
    const int32_t grade = row ? row->grade() : 0;
    if (parent) return parent->addBundleItem(itemId, itemCount, type, grade);
    m_localAddItems.push_back(makeGrant(itemId, itemCount, type, grade));
    return m_localAddItems.back();
}

// An entry with contents is replaced by those contents, while a package or box that yielded
// nothing is collected itself and granted as an item. The pointers are shared, not copied.
void LocalAddItemActor::collect(const AddItems& items) {
    for (const LocalAddItem::Ptr& item : items) {
        if (item->isExistBundleItem()) {
            collect(item->bundleItems);
        } else {
            m_collectAddItems.push_back(item);
        }
    }
}

// Plays the grants through in the order apply() will write them, keeping the effect of earlier
// grants in newCars and addedCards, so that both reach the same decision about surplus cards.
eProtocolError LocalAddItemActor::check() const {
    auto itemDB = GameProtocol::getDB<ItemDB>(eDB::Item);
    auto carDB = GameProtocol::getDB<CarDB>(eDB::Car);
    if (!itemDB || !carDB) return eProtocolError::FailedFindRow;
    std::set<int32_t> newCars;
    std::map<int32_t, int64_t> addedCards;  // card item id -> cards this grant adds
    for (const LocalAddItem::Ptr& grant : m_collectAddItems) {
        const ItemRow* row = itemRowOf(grant->itemId);
        if (!row) return eProtocolError::FailedFindRow;
        const eItem type = static_cast<eItem>(grant->itemType.main);
        if (type == eItem::Car) {
            if (!GameProtocol::getRow<CarRow>(eTable::Car, grant->itemId)) return eProtocolError::FailedFindRow;
            // insert() reports false when an earlier grant in this list already brings the car,
            // which the garage cannot show yet.
            if (carDB->cars().find(grant->itemId) || !newCars.insert(grant->itemId).second) {
                Logx::error("Failed add car {0}, already owned", grant->itemId);
                return eProtocolError::AlreadyExistCar;
            }
        } else if (type == eItem::CarCard) {
            const CarRow* carRow = carRowOfCard(grant->itemId);
            if (!carRow) return eProtocolError::FailedFindRow;
            const auto owned = carDB->cars().find(carRow->id());
            // A car arriving earlier in this same grant is not in the garage yet, so it counts as
            // grade 1; a car the player will not have counts as 0.
            const int32_t grade = owned ? owned->grade() : (newCars.count(carRow->id()) ? 1 : 0);
            // Cards from earlier grants count as held. With 10 needed, 4 in the inventory and two
            // grants of 6, the first sees 4 and is kept, the second sees 10 and becomes tokens.
            const int64_t held = itemDB->items().getCount(grant->itemId) + addedCards[grant->itemId];
            if (isSurplusCards(*carRow, owned.get(), grade, held)) {
                if (!tokenRow()) return eProtocolError::FailedFindRow;
            } else {
                // Cards that become tokens never enter the inventory, so they are left out of the
                // running count.
                addedCards[grant->itemId] += grant->itemCount;
            }
        }
    }
    return eProtocolError::None;
}

void LocalAddItemActor::apply() {
    if (!m_isPrepared || m_isApplied || m_error != eProtocolError::None) {
        Logx::error("Failed apply, the grant is not prepared or already applied");
        return;
    }
    // Set before the first write, so a repeated call is refused and cannot grant twice.
    m_isApplied = true;
    auto itemDB = GameProtocol::getDB<ItemDB>(eDB::Item);
    auto carDB = GameProtocol::getDB<CarDB>(eDB::Car);
    const CarTable* cars = GameProtocol::getTable<CarTable>(eTable::Car);
    const ItemCarTokenTable* tokens = GameProtocol::getTable<ItemCarTokenTable>(eTable::ItemCarToken);
    for (const LocalAddItem::Ptr& grant : m_collectAddItems) {
        const ItemRow* row = itemRowOf(grant->itemId);
        const eItem type = static_cast<eItem>(grant->itemType.main);
        if (type == eItem::Car) {
            grant->isNew = true;
            grant->localCar = GameProtocol::createLocalCar(*carDB, grant->itemId);
            continue;
        }
        std::shared_ptr<LocalCar> ownedCar;
        if (type == eItem::CarCard) {
            const CarRow* carRow = cars ? carRowOfCard(grant->itemId) : nullptr;
            ownedCar = carDB->cars().find(carRow->id());
            // Stays null when the player does not own the car the card belongs to.
            grant->localCar = ownedCar;
            // Read before this grant's cards are added, as in check(); earlier grants of the same
            // card are already in the inventory by now.
            const int64_t held = itemDB->items().getCount(grant->itemId);
            if (isSurplusCards(*carRow, ownedCar.get(), ownedCar ? ownedCar->grade() : 0, held)) {
                grant->localItem = itemDB->items().find(grant->itemId);
                // The player may hold no stack of this card, for instance with the car at its top
                // grade. The answer still needs a card item, so one with count 0 is made outside
                // the inventory.
                if (!grant->localItem) {
                    grant->localItem = LocalItem::create<LocalItem>(grant->itemId, grant->itemType, 0, ItemLevel(0),
                                                                    ItemDurability(0), ItemGrade(grant->itemGrade));
                }
                grant->changedTokenCount =
                    tokens ? tokens->calcTokenCount(static_cast<eCarGrade>(carRow->maxGrade()), grant->itemCount) : 0;
                const ItemRow* token = tokenRow();
                bool isNew = false;
                grant->changedTokenItem = itemDB->items().add(token->id(), token->getType(), grant->changedTokenCount,
                                                              ItemGrade(token->grade()), token->isStack(), isNew);
                grant->isNew = isNew;
                // The mission is given 1 per grant, not per card: a grant of 20 cards passes 1.
                GameProtocol::addDailyAchivementMissionValue(nullptr, eMission::GetCarCard, 1.0f);
                continue;
            }
        }
        bool isNew = false;
        grant->localItem = itemDB->items().add(grant->itemId, grant->itemType, grant->itemCount, ItemGrade(row->grade()),
                                               row->isStack(), isNew);
        // The first cards of a car the player already owns are not shown as new, even when they
        // start a new inventory stack.
        grant->isNew = isNew && !(type == eItem::CarCard && ownedCar);
        switch (type) {
            case eItem::CarCard:
                GameProtocol::addDailyAchivementMissionValue(nullptr, eMission::GetCarCard, 1.0f);
                break;
            case eItem::SpecialParts:
                GameProtocol::addDailyAchivementMissionValue(nullptr, eMission::GetSpecialParts, 1.0f);
                break;
            case eItem::Material:
                // Asked after the add above, so the inventory passed in already includes this
                // grant.
                grant->partsItemStatus = GameProtocol::getPartsItemStatus(static_cast<eParts>(grant->itemType.sub),
                                                                          grant->itemId, *itemDB, *carDB);
                GameProtocol::addDailyAchivementMissionValue(nullptr, eMission::GetMaterial, 1.0f);
                break;
            default: break;
        }
    }
}

LocalAddItemActor::AddItems LocalAddItemActor::getDistinctCollectItems() const {
    AddItems distinct;
    for (const LocalAddItem::Ptr& grant : m_collectAddItems) {
        auto same = std::find_if(distinct.begin(), distinct.end(),
                                 [&](const LocalAddItem::Ptr& d) { return d->itemId == grant->itemId; });
        if (same != distinct.end()) {
            (*same)->itemCount += grant->itemCount;
            continue;
        }
        // Summing works on a copy so the real grants keep their own counts: grants of 3 and 2 give
        // a copy of 5 and stay 3 and 2. The other fields are those of the first grant, and
        // localItem and localCar still point to the same objects.
        auto copy = std::make_shared<LocalAddItem>(*grant);
        copy->bundleItems.clear();
        distinct.push_back(copy);
    }
    return distinct;
}
