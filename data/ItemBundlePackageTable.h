#pragma once
// The contents of the bundles (key ItemBundlePackage): a bundle is every row of its bundle id.

#include "data/Table.h"

#include <cstdint>
#include <vector>

class ItemBundlePackageRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_bundleId = toInt(cells, i);
        m_itemId = toInt(cells, i);
        m_itemCount = toInt(cells, i);
    }

    int32_t bundleId() const { return m_bundleId; }
    int32_t itemId() const { return m_itemId; }
    int32_t itemCount() const { return m_itemCount; }

    int32_t m_bundleId = 0;
    int32_t m_itemId = 0;
    int32_t m_itemCount = 0;

    KH_FIELDS_WITH_BASE(ItemBundlePackageRow, TableRow, m_bundleId, m_itemId, m_itemCount)
};

class ItemBundlePackageTable : public Table<ItemBundlePackageRow> {
public:
    // Every row of the bundle, in file order.
    std::vector<const ItemBundlePackageRow*> getRowsByBundleId(int32_t bundleId) const {
        return findRowsLinq([&](const ItemBundlePackageRow& row) { return row.m_bundleId == bundleId; });
    }
};
