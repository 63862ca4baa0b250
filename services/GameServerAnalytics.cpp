/*
 * Passes the server's purchase and car level-up reports, and daily mission completions, on to
 * GameFirebaseHelper, which builds the event names.
 */
#include "services/GameServerAnalytics.h"

#include "services/GameFirebaseHelper.h"

#include "server/records/LocalMission.h"

void GameServerAnalytics::logBuyShopItem(int32_t shopId, int32_t shopItemIndex, int32_t buyCount) {
    GameFirebaseHelper::instance()->logBuyShopItem(shopId, shopItemIndex, buyCount);
}

void GameServerAnalytics::logLevelUpCarEvent(int32_t carId, int32_t carGrade) {
    GameFirebaseHelper::instance()->logLevelUpCarEvent(carId, carGrade);
}

void GameServerAnalytics::installMissionHook() {
    // The lambda captures nothing, so the hook works without any GameServerAnalytics object.
    LocalMission::setDailyMissionCompleteHook([](int32_t missionId) { GameFirebaseHelper::instance()->logDailyMissionComplete(missionId); });
}
