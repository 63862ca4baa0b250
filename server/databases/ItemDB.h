#pragma once
// The inventory: currencies, car cards, parts, materials, card packs and packages.

#include "server/framework/LocalDB.h"
#include "server/framework/LocalItem.h"
#include "server/framework/LocalItems.h"

#include "data/eCurrency.h"

#include "foundation/Fields.h"

#include <string>

class ItemDB : public KorvaneHelper::LocalDB {
public:
    using Items = KorvaneHelper::LocalItems<KorvaneHelper::LocalItem>;

    const Items& items() const { return m_items; }
    Items& items() { return m_items; }

    // The advertised and the free card pack at their shop limits, then the default gold,
    // cash and parts item of game-setting row 1. A missing row skips its step (logged).
    void initialize(const std::string& name) override;
    // The currency's inventory item, or none.
    Items::Item findCurrency(eCurrency currencyType) const;

    KH_FIELDS_WITH_BASE(ItemDB, KorvaneHelper::LocalDB, m_items)

private:
    void addCardPack(int32_t cardPackSubType);
    void addItem(int32_t itemId, int64_t count);

    Items m_items;
};
