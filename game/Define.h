#pragma once
// The game's constants and the item types of the currencies.

#include "data/ItemTable.h"
#include "data/eCurrency.h"

#include <cstdint>

struct Define {
    Define() = delete;

    static constexpr int32_t MAX_GRADE = 6;
    static constexpr int32_t MAX_LANE = 4;

    // The currencies as items: main type Currency (6) and the currency as sub type.
    static inline const ItemType goldType{eItem::Currency, 1};
    static inline const ItemType cashType{eItem::Currency, 2};
    static inline const ItemType tokenType{eItem::Currency, 7};
    static inline const ItemType pointType{eItem::Currency, 8};  // league points

    // The item type of a currency: Gold, Cash, Token and LeaguePoint; the empty type (0, 0)
    // for any other price kind.
    static ItemType getCurrencyType(eCurrency currency) {
        switch (currency) {
            case eCurrency::Gold:
                return goldType;
            case eCurrency::Cash:
                return cashType;
            case eCurrency::Token:
                return tokenType;
            case eCurrency::LeaguePoint:
                return pointType;
            default:
                return {};
        }
    }
};
