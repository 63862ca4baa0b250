#pragma once
// The game's analytics events, their names built from the data tables (Race 15, Shop 22,
// Item 1). A row that is missing logs nothing.
//
//   GameFirebaseHelper::instance()->logRaceStartEvent(12);        // "Chapter02_start_stage12"
//   GameFirebaseHelper::instance()->logEvent(eFirebaseAnalytics::Ads_Race_Reward);

#include "foundation/NonMonoSingleton.h"

#include "data/eShopCategory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class eFirebaseAnalytics : int32_t {
    None = 0,
    Tutorial_Loading = 1,
    Tutorial_Move = 2,
    Tutorial_Drift = 3,
    Tutorial_Nitro = 4,
    Tutroial_Race_End = 5,
    Tutorial_Car_New = 6,
    Tutorial_Car_Upgrade = 7,
    Tutorial_End = 8,
    Ads_Race_Reward = 9,
    Ads_Oil_Charge = 10,
    Buy_Car_Oil_Charge = 11,
    Daily_Mission_Complete_Reward = 12,
};

// The value's name as listed; "" for a value outside the list.
const char* toString(eFirebaseAnalytics value);

class GameFirebaseHelper : public KorvaneHelper::NonMonoSingleton<GameFirebaseHelper> {
public:
    void initialize();
    bool isInitialized() const;
    void logEvent(const std::string& eventName);
    void logEvent(const std::string& eventName, int32_t count);
    void logEvent(eFirebaseAnalytics analytics);

    void logRaceStartEvent(int32_t raceId);
    void logRaceCompleteEvent(int32_t raceId);
    void logRaceEvent(int32_t raceId, const std::string& progress);
    void logPlayerLevelEvent(int32_t level);
    void logGetCarEvent(int32_t carId);
    void logLevelUpCarEvent(int32_t carId, int32_t carGrade);
    void logBuyUpgradePartsGrade(int32_t partsGrade);
    void logDailyRaceRefresh(int32_t raceId);
    void logShopRefresh(eShopCategory shopCategory);
    void logBuyShopItem(int32_t shopId, int32_t shopItemIndex, int32_t buyCount);
    void logDailyMissionComplete(int32_t missionId);

    // The names the builders log (none: nothing is logged).
    static std::optional<std::string> raceEventName(int32_t raceId, const std::string& progress);
    static std::optional<std::string> dailyRaceRefreshName(int32_t raceId);
    static std::optional<std::string> shopRefreshName(eShopCategory shopCategory);
    static std::optional<std::string> buyShopItemName(int32_t shopId, int32_t shopItemIndex);

private:
    friend class KorvaneHelper::NonMonoSingleton<GameFirebaseHelper>;
    GameFirebaseHelper() = default;
};
