#pragma once
// The game's reminders while it is in the background: "msg_push" a day after leaving, and
// "msg_push_free_pack" when the shop's free card pack can be taken again (the shop item of
// the notification settings' freeCardPackShopItemId). Nothing of the game's before the tables
// are loaded.

#include "services/NotificationHelper.h"

#include <cstdint>
#include <string>

class GameNotificationHelper : public KorvaneHelper::NotificationHelper {
public:
    static GameNotificationHelper* getInstance() { return NotificationHelper::getInstance<GameNotificationHelper>(); }

    void sendNotifications() override;
    // Title "app_title", text `stringCode`, both localised; not repeating.
    void sendNotification(const std::string& stringCode, int64_t delay);
    void setOfflineNotification();
    void setFreeCardCoolTimeNotification();
};
