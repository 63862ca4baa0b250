#pragma once
// The item catalogue (key Item): every item of the game under its item id, with its kind,
// grade, sprites and the user level from which draws can give it.

#include "data/ItemEnums.h"
#include "data/Table.h"

#include <cstdint>
#include <vector>

// The kind of an item: its main type (an eItem value) and its sub type, compared as a pair.
struct ItemType {
    int32_t main = 0;
    int32_t sub = 0;

    ItemType() = default;
    ItemType(int32_t mainValue, int32_t subValue) : main(mainValue), sub(subValue) {}
    ItemType(eItem mainValue, int32_t subValue) : main(static_cast<int32_t>(mainValue)), sub(subValue) {}
    bool operator==(const ItemType&) const = default;

    KH_FIELDS(ItemType, main, sub)
};

class ItemRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_nameId = toInt(cells, i);
        m_mainType = static_cast<eItem>(toInt(cells, i));
        m_subType = toInt(cells, i);
        m_isStack = toBool(cells, i);
        m_grade = toInt(cells, i);
        m_spriteId = toInt(cells, i);
        m_bigSpriteId = toInt(cells, i);
        m_cardPackUnlockUserLevel = toInt(cells, i);
    }

    int32_t nameId() const { return m_nameId; }
    eItem mainType() const { return m_mainType; }
    int32_t subType() const { return m_subType; }
    bool isStack() const { return m_isStack; }
    int32_t grade() const { return m_grade; }
    int32_t spriteId() const { return m_spriteId; }
    // The large sprite; the icon sprite when the row has none (0).
    int32_t bigSpriteId() const { return m_bigSpriteId != 0 ? m_bigSpriteId : m_spriteId; }
    int32_t cardPackUnlockUserLevel() const { return m_cardPackUnlockUserLevel; }
    ItemType getType() const { return ItemType(m_mainType, m_subType); }

    int32_t m_nameId = 0;
    eItem m_mainType{};
    int32_t m_subType = 0;
    bool m_isStack = false;
    int32_t m_grade = 0;  // eCarGrade values for cars and car cards, ePartsGrade values for parts
    int32_t m_spriteId = 0;
    int32_t m_bigSpriteId = 0;
    int32_t m_cardPackUnlockUserLevel = 0;

    KH_FIELDS_WITH_BASE(ItemRow, TableRow, m_nameId, m_mainType, m_subType, m_isStack, m_grade, m_spriteId,
                        m_bigSpriteId, m_cardPackUnlockUserLevel)
};

class ItemTable : public Table<ItemRow> {
public:
    // The first item of that type (main and sub); none when none.
    const ItemRow* findRow(const ItemType& type) const {
        return findRowLinq([&](const ItemRow& row) { return row.getType() == type; });
    }
    // The first item of that type and grade; none when none.
    const ItemRow* findRow(const ItemType& type, int32_t itemGrade) const {
        return findRowLinq([&](const ItemRow& row) { return row.getType() == type && row.m_grade == itemGrade; });
    }
    // The first item of that main type and grade, whatever its sub type; none when none.
    const ItemRow* findRow(eItem itemType, int32_t itemGrade) const {
        return findRowLinq([&](const ItemRow& row) { return row.m_mainType == itemType && row.m_grade == itemGrade; });
    }
    // The items of that main type that draws start to give at exactly `userLevel`, in file
    // order.
    std::vector<const ItemRow*> findItemIdsByUserLevel(eItem itemType, int32_t userLevel) const {
        return findRowsLinq([&](const ItemRow& row) {
            return row.m_mainType == itemType && row.m_cardPackUnlockUserLevel == userLevel;
        });
    }
};
