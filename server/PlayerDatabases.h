#pragma once
// The nine player databases, each saved under its eDB name (server/databases/).

#include "server/databases/CampaignDB.h"
#include "server/databases/CarDB.h"
#include "server/databases/CoolTimeDB.h"
#include "server/databases/DailyRaceDB.h"
#include "server/databases/ItemDB.h"
#include "server/databases/MissionDB.h"
#include "server/databases/RaceDB.h"
#include "server/databases/ShopDB.h"
#include "server/databases/UserDB.h"
