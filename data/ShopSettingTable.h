#pragma once
// The shop-wide settings (key ShopSetting; the shop reads row 1).

#include "data/Table.h"

#include "foundation/Decimal.h"
#include "foundation/Logx.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ShopSettingRow : public TableRow {
public:
    static constexpr int32_t LobbyShopFreeBgCount = 4;

    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_shopPriceUp = toDecimal(cells, i);
        m_shopRefreshCount = toInt(cells, i);
        m_shopRefreshCoolTime = toInt(cells, i);
        m_shopRefreshCashPrice = toInt(cells, i);
        m_lobbyShopFreeBgIds.clear();
        for (int32_t k = 0; k < LobbyShopFreeBgCount; ++k) m_lobbyShopFreeBgIds.push_back(toInt(cells, i));
    }

    float shopPriceUp() const { return m_shopPriceUp.toFloat(); }
    int32_t shopRefreshCount() const { return m_shopRefreshCount; }
    int32_t shopRefreshCoolTime() const { return m_shopRefreshCoolTime; }
    int32_t shopRefreshCashPrice() const { return m_shopRefreshCashPrice; }

    // The background of the lobby's free-goods item at `index` (0 or more), the four
    // backgrounds repeating. A negative index logs and gives 0.
    int32_t getLobbyShopFreeBgId(int32_t index) const {
        if (index < 0 || m_lobbyShopFreeBgIds.empty()) {
            KorvaneHelper::Logx::error("Invalid lobby shop free bg index {0}", index);
            return 0;
        }
        return m_lobbyShopFreeBgIds[static_cast<size_t>(index) % m_lobbyShopFreeBgIds.size()];
    }

    KorvaneHelper::Decimal m_shopPriceUp;     // read by nothing
    int32_t m_shopRefreshCount = 0;           // refreshes per refresh period
    int32_t m_shopRefreshCoolTime = 0;        // seconds of the refresh period
    int32_t m_shopRefreshCashPrice = 0;       // cash price of one more refresh
    std::vector<int32_t> m_lobbyShopFreeBgIds;  // four resource ids, a 0 kept

    KH_FIELDS_WITH_BASE(ShopSettingRow, TableRow, m_shopPriceUp, m_shopRefreshCount, m_shopRefreshCoolTime,
                        m_shopRefreshCashPrice, m_lobbyShopFreeBgIds)
};

class ShopSettingTable : public Table<ShopSettingRow> {};
