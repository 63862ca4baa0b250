#pragma once
// The server's analytics hooks logged as the game's events (GameFirebaseHelper); install()
// also routes the daily missions' "became clear" hook there.
//
//   server->setAnalytics(std::make_unique<GameServerAnalytics>());
//   GameServerAnalytics::installMissionHook();

#include "server/ServerAnalytics.h"

class GameServerAnalytics final : public ServerAnalytics {
public:
    void logBuyShopItem(int32_t shopId, int32_t shopItemIndex, int32_t buyCount) override;
    void logLevelUpCarEvent(int32_t carId, int32_t carGrade) override;

    static void installMissionHook();
};
