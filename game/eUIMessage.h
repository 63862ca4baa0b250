#pragma once
// The ids of the UI bus's messages. Each id carries a fixed list of data items, read by
// position: the comment gives them in order ("none": sent without a list).

#include <cstdint>

enum class eUIMessage : int32_t {
    SelectRaceStage = 1,  // race id (integer)
    SelectRaceCar = 2,  // car id (integer), car uuid (string)
    SelectLobbyCar = 3,  // the car record
    RefreshItem = 4,  // changed item or currency record, car record or none
    SetActiveCarLevelUp = 5,  // level-up possible (bool), car record
    SelectCustomContentScrollItem = 6,  // item index (integer)
    RemoveCustomBasketItem = 7,  // custom type (`eCustom`)
    ApplyCustom = 8,  // the applied custom record
    BuyCustom = 9,  // the bought custom record
    UpgradeParts = 10,  // car record
    BuyUpgradeMaterial = 11,  // the bought item
    EquipSpecialParts = 12,  // special-parts record, parts record, car uuid (string), car record
    SelectLobbyStat = 13,  // stat (`eStat`)
    ExitRacing = 14,  // none
    SetBoostMode = 15,  // boost mode (`eBoostMode`)
    SetShopItemCoolTime = 16,  // shop id (integer), cool time (64-bit integer)
    SetShopCardDropResultNext = 17,  // none
    SetShopCardDropResultAllBack = 18,  // none
    RefreshShopCategory = 19,  // shop category record, shop items, item list, car list
    SetSoldOut = 20,  // shop id (integer), stock left (integer)
    SetPartsItemStatus = 21,  // material item id (integer), item status (`eItemStatus`)
    RefreshEnableUpgradeCar = 22,  // none
    AddUserExp = 23,  // no sender in this system
    RefreshDailyMissionReward = 24,  // last reward id (integer)
    ActiveNormalBotDestroyAlarm = 25,  // destroy type (`eAINormalDestroyType`), bonus value (decimal)
    RacingCarInfoHud = 26,  // no sender in this system
    RefreshRank = 27,  // car record
    RefreshShopCardPackPrice = 28,  // shop id (integer), item list, shop item record
    RefreshShopPrice = 29,  // shop id (integer), shop item record, item list
    SelectDailyRaceStage = 30,  // daily race record
    DailyRaceRewardRefresh = 31,  // daily race record
    CheckAchievementReceiveAll = 32,  // none
    RemoveShopPackageItem = 33,  // shop id (integer)
    InactiveShopPackageItemNotice = 34,  // shop id (integer)
    RefreshProfile = 35,  // none
    RefreshSpeedUnit = 36,  // speed unit (`eSpeedUnit`)
    SnapShopScrollView = 37,  // shop category (`eShopCategory`), index (integer), flag (bool), duration (float)
};
