/*
 * Schedules the game's reminders on top of the base helper's. One has a fixed delay; the other
 * takes its delay from the cooldown the server reports, so it is scheduled only when that reply
 * arrives.
 */
#include "services/GameNotificationHelper.h"

#include "server/GameServer.h"
#include "server/protocols/ShopProtocols.h"
#include "server/records/LocalShopItem.h"

#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "data/StringHelper.h"

#include "foundation/TimeHelper.h"

#include <memory>

void GameNotificationHelper::sendNotifications() {
    NotificationHelper::sendNotifications();
    // The base call has already run by now, so without tables only the game's own reminders are
    // left out.
    if (GameTableHelper::isNullInstance()) return;
    setOfflineNotification();
    setFreeCardCoolTimeNotification();
}

void GameNotificationHelper::sendNotification(const std::string& stringCode, int64_t delay) {
    NotificationHelper::sendNotification(StringHelper::get("app_title"), StringHelper::get(stringCode), delay, false);
}

void GameNotificationHelper::setOfflineNotification() { sendNotification("msg_push", KorvaneHelper::TimeHelper::hourToSecond(24)); }

void GameNotificationHelper::setFreeCardCoolTimeNotification() {
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    auto c2s = std::make_shared<C2S_GetShopItem>();
    c2s->m_shopId = GameSettings::instance().notification().freeCardPackShopItemId;
    server->request<S2C_GetShopItem>(c2s, [this](std::shared_ptr<S2C_GetShopItem> s2c) {
        if (!s2c || !s2c->isSuccess() || !s2c->m_localShopItem) return;
        const int64_t remain = KorvaneHelper::TimeHelper::getRemainSecond(s2c->m_localShopItem->coolTime());
        // No time left means the pack can already be taken, so there is nothing to announce later;
        // otherwise the remaining seconds become the delay.
        if (remain <= 0) return;
        sendNotification("msg_push_free_pack", remain);
    });
}
