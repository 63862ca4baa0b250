#pragma once
// The analytics events the request shortcuts of the game server log; the platform services
// sit above the server, so the app sets the real one. The default writes each event to the log.

#include <cstdint>

class ServerAnalytics {
public:
    virtual ~ServerAnalytics() = default;

    // The purchase of `buyCount` of a shop good; `shopItemIndex` is the good's place on its tab.
    virtual void logBuyShopItem(int32_t shopId, int32_t shopItemIndex, int32_t buyCount) = 0;
    virtual void logLevelUpCarEvent(int32_t carId, int32_t carGrade) = 0;
};

class LoggingServerAnalytics final : public ServerAnalytics {
public:
    void logBuyShopItem(int32_t shopId, int32_t shopItemIndex, int32_t buyCount) override;
    void logLevelUpCarEvent(int32_t carId, int32_t carGrade) override;
};
