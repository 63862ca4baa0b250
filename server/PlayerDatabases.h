#pragma once
// The nine player databases, each saved under its eDB name. Their saved fields come with the
// player records; until then each holds only the base fields.

#include "server/framework/LocalDB.h"

class UserDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(UserDB, KorvaneHelper::LocalDB)
};

class CarDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(CarDB, KorvaneHelper::LocalDB)
};

class CampaignDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(CampaignDB, KorvaneHelper::LocalDB)
};

class ItemDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(ItemDB, KorvaneHelper::LocalDB)
};

class RaceDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(RaceDB, KorvaneHelper::LocalDB)
};

class ShopDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(ShopDB, KorvaneHelper::LocalDB)
};

class CoolTimeDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(CoolTimeDB, KorvaneHelper::LocalDB)
};

class MissionDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(MissionDB, KorvaneHelper::LocalDB)
};

class DailyRaceDB : public KorvaneHelper::LocalDB {
public:
    KH_FIELDS_WITH_BASE(DailyRaceDB, KorvaneHelper::LocalDB)
};
