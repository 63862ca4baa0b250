#pragma once
// The game rules that the on-device server and the screens share: the shop price, the item
// status of a car card, the maximum of a car's stat, and the small mappings between the game's
// enumerations.
//
//   const int32_t price = GameHelper::calcShopPrice(row.m_currencyValue, sale, purchaseCount, row.m_priceUp);
//
// A missing table row is logged and gives false, 0, None or the empty text.

#include "game/eItemStatus.h"

#include "data/CarEnums.h"
#include "data/CarTable.h"
#include "data/RaceEnums.h"
#include "data/eDay.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

class GameHelper {
public:
    GameHelper() = delete;

    // Speed 1 .. Nitro 4 pair with Engine 1 .. Nitro 4: 2, 3 and 4 keep their number; anything
    // else gives 1.
    static eParts statToPartsType(eStat statType);
    static eStat partsToStatType(eParts partsType);

    // Gold, Material and CarCard races.
    static bool isDailyRace(eRaceType raceType);
    // The tab's car type when the tab is 1 to 4, else Classic (2).
    static eCar carTabToCarType(int32_t tab);
    // A day of the week counted Sunday 0 .. Saturday 6, counted Monday 1 .. Sunday 7; None for
    // anything else.
    static eDay toDay(int32_t dayOfWeek);
    // The item's row has main type Currency.
    static bool isCurrencyItem(int32_t itemId);

    // The squared distance on the ground plane (x and z); no square root is taken.
    static float sqrtDistanceNoHeight(const glm::vec3& a, const glm::vec3& b);
    // The same between two objects' world positions; 0 (logged) when one is missing.
    static float sqrtDistanceNoHeight(const engine::GameObject* a, const engine::GameObject* b);

    // The car's default stat, plus its upgrade maximum, plus every special-part slot of its
    // equip row filled with the slot's grade of the stat's part type (value × slot count).
    static float getMaxStat(int32_t carId, eStat statType);

    // Whether `itemCount` cards take a car of `localCarGrade` (0: not assembled yet) a grade
    // up (or assemble it): never at the row's maximum grade; otherwise the cards reach the
    // grade's experience row and the grade is below its limit.
    static bool isEnableLevelUp(int64_t itemCount, int32_t localCarGrade, const CarRow* carRow);

    // The status flags of a car card: with `carGrade` 0 (no car) EnableAssemble when the cards
    // assemble the car, else nothing more; with a car EnableLevelUp when the cards take it a
    // grade up, EnableUpgrade and EnableEquipSpecialParts from the car's own two checks.
    static eItemStatus getItemStatus(int64_t cardCount, int32_t carGrade, const CarRow* carRow,
                                     bool isEnableUpgrade, bool isEnableEquipSpecialParts);

    // The card counter of a car: "common_max" and false at the maximum grade; otherwise
    // "car_card_cur_max" with the count and the cards the grade needs, and whether they suffice.
    static void getCarCardCurMaxNumString(int64_t itemCount, int32_t carGrade, const CarRow* carRow,
                                          const std::function<void(const std::string& text, bool isEnable)>& callback);

    // The price of a shop good after `purchaseNumber` earlier purchases, each raising it by
    // `priceUpPercent` of the base, less `salePercent`: single-precision rise, then 7
    // significant digits as a decimal, a decimal sale, truncated toward zero. The rise is
    // formed in 64 bits, and the price is held to 0 .. 2,147,483,647 (a sale above 100 % costs
    // 0, never a payout).
    static int32_t calcShopPrice(int32_t currencyValue, int32_t salePercent, int32_t purchaseNumber,
                                 int32_t priceUpPercent);
};
