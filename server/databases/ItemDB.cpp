/*
 * Fills the starting inventory from the data tables. initialize works out ids and counts from the
 * shop and setting rows, and each grant ends in addItem, which takes the type, grade and stacking
 * flag from the item row. A failed lookup gives up only that grant, except that without the
 * setting row the currencies and parts are all left out.
 */
#include "server/databases/ItemDB.h"

#include "server/databases/DatabaseTables.h"

#include "data/ItemCardPackTable.h"
#include "data/ItemTable.h"
#include "data/ShopTable.h"
#include "game/Define.h"

#include "foundation/Logx.h"

using KorvaneHelper::ItemGrade;
using KorvaneHelper::Logx;

void ItemDB::initialize(const std::string& name) {
    LocalDB::initialize(name);
    // The packs don't need the setting row, so they are granted before the check that can end this
    // method.
    addCardPack(static_cast<int32_t>(eCardPack::Ads));
    addCardPack(static_cast<int32_t>(eCardPack::Free));
    const GameSettingRow* setting = db_tables::gameSetting();
    if (!setting) return;
    const ItemTable* itemTable = record_tables::table<ItemTable>(eTable::Item);
    const auto addCurrency = [&](const ItemType& type, int32_t count) {
        // A default of 0 is a valid setting: nothing is added or logged.
        if (count == 0) return;
        // The setting row gives only an amount for gold and cash, so the item id is found through
        // the type.
        const ItemRow* row = itemTable ? itemTable->findRow(type) : nullptr;
        if (!row) {
            Logx::error("Failed find currency item of type {0}", type.sub);
            return;
        }
        addItem(row->id(), count);
    };
    addCurrency(Define::goldType, setting->m_defaultGold);
    addCurrency(Define::cashType, setting->m_defaultCash);
    const KorvaneHelper::IdCount& parts = setting->m_defaultPartsItem;
    // The parts default names its own item id, so no type lookup is needed; a zero id or count
    // means no parts.
    if (parts.id != 0 && parts.count != 0) addItem(parts.id, parts.count);
}

void ItemDB::addCardPack(int32_t cardPackSubType) {
    const ItemTable* itemTable = record_tables::table<ItemTable>(eTable::Item);
    const ShopTable* shopTable = record_tables::table<ShopTable>(eTable::Shop);
    const ItemRow* itemRow = itemTable ? itemTable->findRow(ItemType(eItem::CardPack, cardPackSubType)) : nullptr;
    if (!itemRow) {
        Logx::error("Failed find card pack item {0}", cardPackSubType);
        return;
    }
    const ShopRow* shopRow = shopTable ? shopTable->findRowByItemId(eShopCategory::CardPack, itemRow->id()) : nullptr;
    if (!shopRow) {
        Logx::error("Failed find shop row of card pack item {0}", itemRow->id());
        return;
    }
    // The shop's limit serves as the starting count: a limit of 3 puts 3 packs in the inventory.
    addItem(itemRow->id(), shopRow->m_limitCount);
}

void ItemDB::addItem(int32_t itemId, int64_t count) {
    const ItemRow* row = record_tables::rowIfAny<ItemTable>(eTable::Item, itemId);
    if (!row) {
        Logx::error("Failed find item {0}", itemId);
        return;
    }
    bool isNew = false;
    m_items.add(row->id(), row->getType(), count, ItemGrade(row->m_grade), row->m_isStack, isNew);
}

ItemDB::Items::Item ItemDB::findCurrency(eCurrency currencyType) const {
    return m_items.find(Define::getCurrencyType(currencyType));
}
