#pragma once
// The game's badges: the kit's badge over eNotification, the registry on the first scene's
// "UIGameNotificationHelper" object, and one badge class per thing the player can do. Each
// badge asks the on-device server on its refresh and shows or hides its icon from the answers
// (which come at once), so its icon is final when refresh returns.
//
//   UIGameNotificationHelper::getInstance()->refresh(eNotification::Mission, {});
//
// A failed answer leaves the icon as the refresh left it before asking: hidden for the badges
// that hide first (the missions, daily race and campaign badges), unchanged for the others.

#include "ui/common/items/UICarCards.h"
#include "ui/kit/UINotification.h"

#include "server/ShortcutUi.h"
#include "server/databases/CarDB.h"
#include "server/databases/ItemDB.h"

#include "data/CarEnums.h"
#include "data/RaceEnums.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CarRow;
class LocalCar;

using UIGameNotification = KorvaneHelper::UINotification<eNotification>;

class UIGameNotificationHelper : public KorvaneHelper::UINotificationHelper<eNotification> {
public:
    // The registered helper; none (silently) without one.
    static UIGameNotificationHelper* getInstance() {
        return isNullInstance() ? nullptr : MonoSingleton::getInstance<UIGameNotificationHelper>();
    }
};

// The status flags of a car card for the player's items and the owned car (none: not assembled);
// the upgrade and special-parts checks run only when `isFull`.
eItemStatus gameCarItemStatus(const CarRow* carRow, const LocalCar* localCar, const ItemDB::Items* items, bool isFull);

class UIMissionNotification : public UIGameNotification {
public:
    // GetDailyMissions (48); nothing when the icon already shows.
    void requestGetDailyMission();
    // GetAchievementMissions (49); nothing when the icon already shows.
    void requestGetAchievementMissions();
};

class UIDailyMissionNotification : public UIMissionNotification {
public:
    void refresh(const KorvaneHelper::Args& args) override;
};

class UIAchievementMissionNotification : public UIMissionNotification {
public:
    void refresh(const KorvaneHelper::Args& args) override;
};

class UIAllMissionNotification : public UIMissionNotification {
public:
    void refresh(const KorvaneHelper::Args& args) override;
};

// A card pack of the shop, offered at the player's level, not paid with ads, not cooling down,
// and owned.
class UIShopNotification : public UIGameNotification {
public:
    void refresh(const KorvaneHelper::Args& args) override;
};

class UICarInfoNotification : public UIGameNotification {
public:
    void refresh(const KorvaneHelper::Args& args) override;
};

class UICarNotification : public UIGameNotification {
public:
    // The current car's card count levels it up (false without a current car or its row).
    void isEnableLevelUp(std::function<void(bool)> callback);
    // One batch of GetCurrentCar and GetAllItems; the car may be none.
    void getCurrentCarAndAllItems(std::function<void(std::shared_ptr<LocalCar>, std::shared_ptr<ItemDB::Items>)> callback);
};

class UICarLevelUpNotification : public UICarNotification {
public:
    void refresh(const KorvaneHelper::Args& args) override;
};

class UICarUpgradeNotification : public UICarNotification {
public:
    engine::Ref<UIItemStatusArrow> m_arrow;

    void refresh(const KorvaneHelper::Args& args) override;
    eItemStatus shownStatus() const { return m_status; }

private:
    eItemStatus m_status = eItemStatus::None;
};

class UIGarageNotification : public UIGameNotification {
public:
    void refresh(const KorvaneHelper::Args& args) override;
};

class UIGarageCarTypeNotification : public UIGameNotification {
public:
    eCar m_carType = eCar::Casual;

    void refresh(const KorvaneHelper::Args& args) override;
};

class UIDailyRaceNotification : public UIGameNotification {
public:
    std::vector<eRaceType> m_raceTypes;

    void setRaceTypes(std::vector<eRaceType> raceTypes) { m_raceTypes = std::move(raceTypes); }
    void refresh(const KorvaneHelper::Args& args) override;
};

class UICampaignNotification : public UIGameNotification {
public:
    int32_t chapterId() const { return m_chapterId; }
    void chapterId(int32_t value) { m_chapterId = value; }
    void refresh(const KorvaneHelper::Args& args) override;

    int32_t m_chapterId = 0;
};
