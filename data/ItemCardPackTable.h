#pragma once
// The card packs (key ItemCardPack): the row id is the pack's item id; a pack draws from its
// draw group, with an optional guaranteed grade.

#include "data/Table.h"

#include <cstdint>
#include <optional>
#include <string>

// Kinds of card packs.
enum class eCardPack : int32_t { Free = 1, Ads = 2, Premium_1 = 3, Premium_8 = 4, Material_1 = 5, Material_8 = 6 };

class ItemCardPackRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_subType = static_cast<eCardPack>(toInt(cells, i));
        m_openLimitNum = toInt(cells, i);
        m_itemRandGroupId = toInt(cells, i);
        m_guaranteeGrade = toInt(cells, i);
    }

    eCardPack subType() const { return m_subType; }
    int32_t openLimitNum() const { return m_openLimitNum; }
    int32_t itemRandGroupId() const { return m_itemRandGroupId; }
    int32_t guaranteeGrade() const { return m_guaranteeGrade; }

    // The caption of the pack's guarantee: "common_confirmation" with the parts-grade name of
    // the guarantee for the material packs, "common_car_confirmation" with its car-grade name
    // for the others; none when the guarantee is below 0.
    std::optional<std::string> getGradeName() const;

    eCardPack m_subType{};
    int32_t m_openLimitNum = 0;
    int32_t m_itemRandGroupId = 0;  // the draw group
    int32_t m_guaranteeGrade = 0;   // 0 or less for none

    KH_FIELDS_WITH_BASE(ItemCardPackRow, TableRow, m_subType, m_openLimitNum, m_itemRandGroupId, m_guaranteeGrade)
};

class ItemCardPackTable : public Table<ItemCardPackRow> {
public:
    // The first row of that pack kind; none when none.
    const ItemCardPackRow* getRowByCardPack(eCardPack cardPackType) const {
        return findRowLinq([&](const ItemCardPackRow& row) { return row.m_subType == cardPackType; });
    }
};
