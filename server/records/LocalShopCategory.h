#pragma once
// The saved record of each shop tab, which decides the goods on offer:
//   LocalShopNormalCategory   card packs, currency: every good always on offer;
//   LocalShopRefreshCategory  parts, cars: a drawn selection renewed when its time runs out and,
//                             a few times, on request;
//   LocalShopPackageCategory  packages: the package of the day with its follow-up chain, and
//                             one-time offers (some for a limited time).
// LocalShopCategories holds the five records, one per eShopCategory value.

#include "server/records/LocalShopItem.h"

#include "data/eShopCategory.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <vector>

class ShopPackageRow;

class LocalShopCategory {
public:
    LocalShopCategory() = default;
    explicit LocalShopCategory(eShopCategory shopCategory) : m_shopCategory(shopCategory) {}
    LocalShopCategory(const LocalShopCategory&) = default;
    LocalShopCategory& operator=(const LocalShopCategory&) = default;
    virtual ~LocalShopCategory() = default;

    eShopCategory shopCategory() const { return m_shopCategory; }

    // Refreshes on request left.
    virtual int32_t refreshCount() const { return 0; }
    // Ticks of the next automatic renewal.
    virtual int64_t coolTime() const { return 0; }
    // Renews the offer.
    virtual void reset(int32_t /*userLevel*/, LocalShopItems& /*localShopItems*/) {}
    // Renews the offer on request; whether it did.
    virtual bool refresh(int32_t /*userLevel*/, LocalShopItems& /*localShopItems*/) { return false; }
    // The saved state of a good of this tab, or none.
    virtual LocalShopItems::Item findOrCreateShopItem(int32_t /*shopId*/, LocalShopItems& /*localShopItems*/) {
        return nullptr;
    }
    // The goods on offer.
    virtual std::vector<int32_t> getShopIdEnumerator() const { return {}; }
    virtual void checkLogin(int32_t /*userLevel*/, LocalShopItems& /*localShopItems*/) {}

    KH_FIELDS(LocalShopCategory, m_shopCategory)

protected:
    eShopCategory m_shopCategory = eShopCategory::None;
};

class LocalShopNormalCategory : public LocalShopCategory {
public:
    LocalShopNormalCategory() = default;
    explicit LocalShopNormalCategory(eShopCategory shopCategory) : LocalShopCategory(shopCategory) {}

    // The saved state of the good, made when missing; the id joins the list the first time.
    LocalShopItems::Item findOrCreateShopItem(int32_t shopId, LocalShopItems& localShopItems) override;
    std::vector<int32_t> getShopIdEnumerator() const override { return m_shopIds; }

    KH_FIELDS_WITH_BASE(LocalShopNormalCategory, LocalShopCategory, m_shopIds)

private:
    std::vector<int32_t> m_shopIds;
};

class LocalShopRefreshCategory : public LocalShopCategory {
public:
    // Draws for one random-type row before a short offer is accepted.
    static constexpr int32_t kMaxDrawCount = 11;

    LocalShopRefreshCategory() = default;
    explicit LocalShopRefreshCategory(eShopCategory shopCategory) : LocalShopCategory(shopCategory) {}

    int32_t refreshCount() const override { return m_refreshCount; }
    int64_t coolTime() const override { return m_coolTime; }
    // Renews the offer when the renewal moment has passed (or was never set). A renewal moment
    // further ahead than the configured span (the device clock was set back) counts as passed.
    void checkLogin(int32_t userLevel, LocalShopItems& localShopItems) override;
    // Restores the refresh count and the renewal moment from shop-setting row 1, then draws a
    // new offer; nothing without that row (logged).
    void reset(int32_t userLevel, LocalShopItems& localShopItems) override;
    // Uses one refresh and draws a new offer; false (nothing changes) with none left.
    bool refresh(int32_t userLevel, LocalShopItems& localShopItems) override;
    // Removes the saved states of the old offer and draws a new one from the random-type rows.
    void setShopItems(int32_t userLevel, LocalShopItems& localShopItems);
    // The saved state of a good; nothing is created.
    LocalShopItems::Item findOrCreateShopItem(int32_t shopId, LocalShopItems& localShopItems) override {
        return localShopItems.find(shopId);
    }
    std::vector<int32_t> getShopIdEnumerator() const override { return m_shopIds; }
    bool isExistShopId(int32_t shopId) const;

    KH_FIELDS_WITH_BASE(LocalShopRefreshCategory, LocalShopCategory, m_shopIds, m_refreshCount, m_coolTime)

private:
    std::vector<int32_t> m_shopIds;
    int32_t m_refreshCount = 0;
    int64_t m_coolTime = 0;
};

class LocalShopPackageCategory : public LocalShopCategory {
public:
    struct OnceItem {
        int32_t shopId = 0;
        bool isClicked = false;
        KH_FIELDS(OnceItem, shopId, isClicked)
    };
    struct DayItem {
        int32_t shopId = 0;     // 0 until the first package of the day is set
        int32_t dayOfWeek = 1;  // Sunday 0 .. Saturday 6
        KH_FIELDS(DayItem, shopId, dayOfWeek)
    };

    LocalShopPackageCategory() = default;
    explicit LocalShopPackageCategory(eShopCategory shopCategory) : LocalShopCategory(shopCategory) {}

    void checkLogin(int32_t userLevel, LocalShopItems& localShopItems) override;

    // One-time offers. Adding one that exists warns and changes nothing; an offer with a time
    // limit ends m_remainMinute minutes after it was added.
    void addOnceItem(LocalShopItems& localShopItems, const ShopPackageRow& packageRow);
    // After an offer was bought: its saved state goes, and the offer is remembered as bought.
    void removeOnceItem(LocalShopItems& localShopItems, int32_t shopId);
    const OnceItem* findOnceItem(int32_t shopId) const;
    void setClickedOnceItem(int32_t shopId);
    // False for an offer without a time limit (or whose package row is missing, logged).
    bool isExpiredOnceItem(int32_t shopId, const LocalShopItems& localShopItems) const;
    const std::vector<OnceItem>& getOnceItemEnumerator() const { return m_onceItems; }
    int32_t onceItemCount() const { return static_cast<int32_t>(m_onceItems.size()); }
    const std::vector<int32_t>& removedOnceShopIds() const { return m_removedOnceShopIds; }
    // Offers every package not tied to a race that is neither bought nor already offered.
    void checkOnceItemAtEmptyRaceId(LocalShopItems& localShopItems);
    void checkExpiredOnceItems(const LocalShopItems& localShopItems);

    // The package of the day. checkDay sets today's default package when the weekday changed,
    // and leaves a package that waits for its day (tomorrow's, after a chain was bought out).
    void checkDay(LocalShopItems& localShopItems);
    void setTodayShopItem(int32_t dayOfWeek, LocalShopItems& localShopItems);
    // After the package of the day was bought: the chain's next package, or tomorrow's default
    // package waiting for midnight.
    void setNextShopItem(LocalShopItems& localShopItems);
    bool isDayItem(int32_t shopId) const { return m_dayItem.shopId == shopId; }
    int32_t dayShopId() const { return m_dayItem.shopId; }
    int32_t dayOfWeek() const { return m_dayItem.dayOfWeek; }

    // The package tab hands out no states through this operation.
    LocalShopItems::Item findOrCreateShopItem(int32_t /*shopId*/, LocalShopItems& /*localShopItems*/) override {
        return nullptr;
    }

    KH_FIELDS_WITH_BASE(LocalShopPackageCategory, LocalShopCategory, m_onceItems, m_removedOnceShopIds, m_dayItem)

private:
    bool isRemovedOnceShopId(int32_t shopId) const;

    std::vector<OnceItem> m_onceItems;
    std::vector<int32_t> m_removedOnceShopIds;
    DayItem m_dayItem;
};

class LocalShopCategories {
public:
    // The record of Package, CardPack, Currency, Parts or Car; none for any other value.
    LocalShopCategory* getCategory(eShopCategory shopCategory);
    const LocalShopCategory* getCategory(eShopCategory shopCategory) const;

    LocalShopPackageCategory& packageCategory() { return m_packageCategory; }
    LocalShopNormalCategory& cardPackCategory() { return m_cardPackCategory; }
    LocalShopNormalCategory& currencyCategory() { return m_currencyCategory; }
    LocalShopRefreshCategory& partsCategory() { return m_partsCategory; }
    LocalShopRefreshCategory& carCategory() { return m_carCategory; }
    const LocalShopPackageCategory& packageCategory() const { return m_packageCategory; }
    const LocalShopNormalCategory& cardPackCategory() const { return m_cardPackCategory; }
    const LocalShopNormalCategory& currencyCategory() const { return m_currencyCategory; }
    const LocalShopRefreshCategory& partsCategory() const { return m_partsCategory; }
    const LocalShopRefreshCategory& carCategory() const { return m_carCategory; }

    KH_FIELDS(LocalShopCategories, m_packageCategory, m_cardPackCategory, m_currencyCategory, m_partsCategory,
              m_carCategory)

private:
    LocalShopPackageCategory m_packageCategory{eShopCategory::Package};
    LocalShopNormalCategory m_cardPackCategory{eShopCategory::CardPack};
    LocalShopNormalCategory m_currencyCategory{eShopCategory::Currency};
    LocalShopRefreshCategory m_partsCategory{eShopCategory::Parts};
    LocalShopRefreshCategory m_carCategory{eShopCategory::Car};
};
