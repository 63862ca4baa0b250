#pragma once
// Grants an item to the player: packages and random boxes (and card packs, when opened) are
// expanded into what they hold, the result is flattened into plain grants, and each grant is
// written into the garage or the inventory, surplus car cards becoming tokens.
//
// Granting is all or nothing, in two steps. prepare() expands (drawing random contents once),
// flattens and checks every grant without writing anything: a car already owned, or the same
// car twice, gives AlreadyExistCar; a missing item, car, card or token row gives
// FailedFindRow. apply() then writes the grants and cannot fail. A handler runs prepare()
// with its other checks, before its first change, and apply() after them:
//
//   auto actor = std::make_shared<LocalAddItemActor>();
//   if (auto error = actor->prepare(*this, itemId, count, true); error != eProtocolError::None) return answerError(error);
//   ... take the price ...
//   actor->apply();
//
// action() does both. An actor serves one grant; its lists are kept for the answer.

#include "server/ServerEnums.h"
#include "server/framework/LocalItem.h"
#include "server/records/LocalCar.h"

#include "data/ItemTable.h"

#include "game/eItemStatus.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <memory>
#include <vector>

class GameProtocol;

// One grant (or one package or box with its contents as bundle items).
class LocalAddItem {
public:
    using Ptr = std::shared_ptr<LocalAddItem>;

    int32_t itemId = 0;
    int32_t itemCount = 0;
    ItemType itemType;
    int32_t itemGrade = 0;
    bool isNew = false;
    // After applying: the inventory item that received the grant; for a package or box, a
    // description of it; for cards turned into tokens, the card item.
    std::shared_ptr<KorvaneHelper::LocalItem> localItem;
    // The car created, or the owned car a car card belongs to.
    std::shared_ptr<LocalCar> localCar;
    std::shared_ptr<KorvaneHelper::LocalItem> changedTokenItem;
    int32_t changedTokenCount = 0;
    eItemStatus partsItemStatus = eItemStatus::None;
    std::vector<Ptr> bundleItems;

    bool isExistBundleItem() const { return !bundleItems.empty(); }
    // Adds the count to the bundle item of that id, or appends a new one; answers it.
    Ptr addBundleItem(int32_t bundleItemId, int32_t bundleItemCount, const ItemType& type, int32_t grade);
    // localItem becomes a free-standing item (not in the inventory) of the row.
    void createLocalItem(const ItemRow& itemRow, int32_t count, int32_t grade);

    KH_FIELDS(LocalAddItem, itemId, itemCount, itemType, itemGrade, isNew, localItem, localCar, changedTokenItem,
              changedTokenCount, partsItemStatus, bundleItems)
};

class LocalAddItemActor {
public:
    using AddItems = std::vector<LocalAddItem::Ptr>;

    // prepare() and, when it passed, apply(); the prepare result.
    eProtocolError action(GameProtocol& protocol, int32_t itemId, int32_t itemCount, bool isOpenCardPack);
    // Expands, flattens and checks; writes nothing. None, AlreadyExistCar or FailedFindRow.
    eProtocolError prepare(GameProtocol& protocol, int32_t itemId, int32_t itemCount, bool isOpenCardPack);
    // Writes the prepared grants; does nothing unless prepare() passed (and only once).
    void apply();

    const AddItems& getAddItemEnumerator() const { return m_localAddItems; }
    const AddItems& getCollectItemEnumerator() const { return m_collectAddItems; }
    int32_t collectAddItemCount() const { return static_cast<int32_t>(m_collectAddItems.size()); }
    LocalAddItem::Ptr getFirstAddItem() const { return m_collectAddItems.empty() ? nullptr : m_collectAddItems.front(); }
    // One copy per item id of the flattened grants, in order of first appearance, counts summed.
    AddItems getDistinctCollectItems() const;

private:
    void run(int32_t itemId, int32_t itemCount, bool isOpenCardPack);
    void add(const LocalAddItem::Ptr& parent, int32_t itemId, int32_t itemCount);
    LocalAddItem::Ptr addItem(const LocalAddItem::Ptr& parent, int32_t itemId, int32_t itemCount);
    void addDraws(const LocalAddItem::Ptr& parent, int32_t randGroupId, int32_t drawCount, int32_t guaranteeGrade);
    void addRandomBoxDraws(const LocalAddItem::Ptr& parent, int32_t boxItemId, int32_t itemCount);
    void collect(const AddItems& items);
    eProtocolError check() const;
    void fail(eProtocolError error);
    // The item's row; a missing one is logged and fails the grant with FailedFindRow.
    const ItemRow* requireItemRow(int32_t itemId);

    AddItems m_localAddItems;
    AddItems m_collectAddItems;
    GameProtocol* m_protocol = nullptr;
    int32_t m_userLevel = 0;
    eProtocolError m_error = eProtocolError::None;
    bool m_isPrepared = false;
    bool m_isApplied = false;
};
