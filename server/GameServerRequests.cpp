// The request shortcuts of the game server: typed requests and what their answers show.
#include "server/GameServer.h"

#include "server/LocalAddItemActor.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/RaceProtocols.h"
#include "server/protocols/RaceQueryProtocols.h"
#include "server/protocols/ShopProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "server/framework/MultiPacketRequester.h"

#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/RaceEnums.h"
#include "data/RaceSettingTable.h"
#include "data/StringHelper.h"

#include "game/GameHelper.h"

#include "foundation/Logx.h"

using KorvaneHelper::C2S;
using KorvaneHelper::LocalItem;
using KorvaneHelper::Logx;
using KorvaneHelper::S2C;

namespace {

// A required callback that is empty is logged as an assertion; the request still goes, and
// the answer calls nothing back.
template <class F>
void checkRequired(const F& callback, const char* operation) {
    // Only reports the problem, so callers still have to test the callback before using it. It
    // must run before the callback is moved into the answer handler, because the parameter may be
    // empty afterwards.
    if (!callback) Logx::assert_(false, "{0}: callback is null", operation);
}

// Ids of 0 or below are turned away before the table is asked; a missing table or row gives null
// as well.
const ItemRow* itemRowOf(int32_t itemId) {
    const ItemTable* items = GameTableHelper::instance()->getTable<ItemTable>(eTable::Item);
    return items && itemId > 0 && items->existRow(itemId) ? items->getRow(itemId) : nullptr;
}

}  // namespace

// A null is ignored, so m_shortcutUi can be used without a test. Answer handlers read the member
// when they run, so a request already under way uses the new object.
void GameServer::setShortcutUi(std::unique_ptr<ShortcutUi> shortcutUi) {
    if (shortcutUi) m_shortcutUi = std::move(shortcutUi);
}

// Follows the same rule as setShortcutUi: the present object stays when a null is given.
void GameServer::setAnalytics(std::unique_ptr<ServerAnalytics> analytics) {
    if (analytics) m_analytics = std::move(analytics);
}

// Sends both the uuid and the item id and leaves the choice between them to the handler. The car
// is passed on untested, so the callback must check it for null itself.
void GameServer::requestGetCar(const std::string& carUuid, int32_t itemId, std::function<void(std::shared_ptr<LocalCar>)> callback) {
    checkRequired(callback, "requestGetCar");
    auto c2s = std::make_shared<C2S_GetCar>();
    c2s->m_carUuid = carUuid;
    c2s->m_itemId = itemId;
    request<S2C_GetCar>(c2s, [callback = std::move(callback)](std::shared_ptr<S2C_GetCar> s2c) {
        if (s2c->isSuccess() && callback) callback(s2c->m_localCar);
    });
}

// The callback runs only on success, so a caller must not hold back other work until a count
// arrives.
void GameServer::requestGetItemCount(int32_t itemId, std::function<void(int64_t)> callback) {
    checkRequired(callback, "requestGetItemCount");
    request<S2C_GetItemCount>(std::make_shared<C2S_GetItemCount>(itemId), [callback = std::move(callback)](std::shared_ptr<S2C_GetItemCount> s2c) {
        if (s2c->isSuccess() && callback) callback(s2c->m_itemCount);
    });
}

// The callback receives the answer's shared pointers, not copies of the lists, and may keep them
// beyond the call.
void GameServer::requestGetAllItems(std::function<void(std::shared_ptr<ItemDB::Items>, std::shared_ptr<CarDB::Cars>)> callback) {
    checkRequired(callback, "requestGetAllItems");
    request<S2C_GetAllItems>(std::make_shared<C2S_GetAllItems>(), [callback = std::move(callback)](std::shared_ptr<S2C_GetAllItems> s2c) {
        if (s2c->isSuccess() && callback) callback(s2c->m_items, s2c->m_cars);
    });
}

void GameServer::requestLevelUpCar(const std::string& carUuid, std::function<void(std::shared_ptr<S2C_LevelUpCar>)> callback) {
    checkRequired(callback, "requestLevelUpCar");
    auto c2s = std::make_shared<C2S_LevelUpCar>();
    c2s->m_carUuid = carUuid;
    // The handler captures this for the analytics, so the server must still exist when the answer
    // arrives.
    request<S2C_LevelUpCar>(c2s, [this, callback = std::move(callback)](std::shared_ptr<S2C_LevelUpCar> s2c) {
        if (!s2c->isSuccess()) return;
        // The level-up is logged before the caller hears of it. A success without a car logs
        // nothing but still reaches the callback.
        if (s2c->m_localCar) m_analytics->logLevelUpCarEvent(s2c->m_localCar->id(), s2c->m_localCar->grade());
        if (callback) callback(s2c);
    });
}

// No check for an empty callback here, since it is optional; the answer is then simply dropped.
void GameServer::requestGetUserInfo(std::function<void(std::shared_ptr<KorvaneHelper::LevelExp>)> callback) {
    request<S2C_GetUserInfo>(std::make_shared<C2S_GetUserInfo>(), [callback = std::move(callback)](std::shared_ptr<S2C_GetUserInfo> s2c) {
        if (s2c->isSuccess() && callback) callback(s2c->m_levelExp);
    });
}

void GameServer::requestGetCoolTime(const std::string& coolTimeUuid, std::function<void(int64_t)> callback) {
    checkRequired(callback, "requestGetCoolTime");
    if (coolTimeUuid.empty()) {
        // This call happens before requestGetCoolTime returns, unlike one made from an answer
        // handler, so the caller must have its own state ready beforehand.
        if (callback) callback(0);
        return;
    }
    request<S2C_GetCoolTime>(std::make_shared<C2S_GetCoolTime>(coolTimeUuid), [callback = std::move(callback)](std::shared_ptr<S2C_GetCoolTime> s2c) {
        if (s2c->isSuccess() && callback) callback(s2c->m_coolTime);
    });
}

// Only the item id is sent; the part it belongs to is not an argument, so the handler has to find
// it.
void GameServer::requestGetPartsItemStatus(int32_t itemId, std::function<void(eItemStatus)> callback) {
    checkRequired(callback, "requestGetPartsItemStatus");
    auto c2s = std::make_shared<C2S_GetPartsItemStatus>();
    c2s->m_itemId = itemId;
    request<S2C_GetPartsItemStatus>(c2s, [callback = std::move(callback)](std::shared_ptr<S2C_GetPartsItemStatus> s2c) {
        if (s2c->isSuccess() && callback) callback(s2c->m_itemStatus);
    });
}

void GameServer::requestIsEnableUpgradeCar(const std::string& carUuid, std::function<void(bool, eParts)> callback) {
    checkRequired(callback, "requestIsEnableUpgradeCar");
    auto c2s = std::make_shared<C2S_IsEnableUpgradeCar>();
    c2s->m_carUuid = carUuid;
    request<S2C_IsEnableUpgradeCar>(c2s, [callback = std::move(callback)](std::shared_ptr<S2C_IsEnableUpgradeCar> s2c) {
        // The part is handed over even when the flag is false, so the callback should look at the
        // flag first.
        if (s2c->isSuccess() && callback) callback(s2c->m_isEnable, s2c->m_partsType);
    });
}

// The arguments are copied into the handler because it can run after this function has returned.
// For currencyIcon only the pointer is copied, so the object must still exist when the answer is
// shown.
void GameServer::requestBuyShopItem(int32_t shopId, int32_t buyCount, bool isFree, bool isCardPack, engine::GameObject* currencyIcon,
                                    int32_t shopItemIndex, std::function<void(std::shared_ptr<S2C_BuyShopItem>)> callback) {
    request<S2C_BuyShopItem>(std::make_shared<C2S_BuyShopItem>(shopId, buyCount, isFree),
                             [=, this, callback = std::move(callback)](std::shared_ptr<S2C_BuyShopItem> s2c) {
                                 if (!s2c->isSuccess()) return;
                                 // The presentation comes before the callback, so the caller can
                                 // rely on the refresh messages having been sent.
                                 presentBuyShopItem(*s2c, shopId, buyCount, isCardPack, currencyIcon, shopItemIndex);
                                 if (callback) callback(s2c);
                             });
}

// Shows the grants in one of three ways: a card pack only refreshes its items, a single grant gets
// its own notice, and any other number gets the combined notice. No branch returns early, so the
// refreshes and the analytics at the end follow in every case.
void GameServer::presentBuyShopItem(const S2C_BuyShopItem& answer, int32_t shopId, int32_t buyCount, bool isCardPack,
                                    engine::GameObject* currencyIcon, int32_t shopItemIndex) {
    ShortcutUi& ui = *m_shortcutUi;
    // An answer without a spent currency leaves the currency display alone.
    if (answer.m_currency) {
        ui.postSetCurrencyItem(ShortcutUi::kLobbyMain, answer.m_currency, nullptr, true, true);
        ui.sendMessage(eUIMessage::RefreshItem, answer.m_currency);
    }
    // Stands in for the list when the answer has no add-item actor. It is static so that the
    // reference below stays valid, and the loops then run over nothing.
    static const LocalAddItemActor::AddItems kNone;
    const LocalAddItemActor::AddItems& grants =
        answer.m_localAddItemActor ? answer.m_localAddItemActor->getCollectItemEnumerator() : kNone;
    // No notice is opened from here for a card pack; each grant only refreshes its item and car.
    if (isCardPack) {
        for (const LocalAddItem::Ptr& grant : grants) ui.sendMessage(eUIMessage::RefreshItem, grant->localItem, grant->localCar);
    } else if (grants.size() == 1) {
        const LocalAddItem& grant = *grants.front();
        // When a grant was changed into tokens, the notice shows those instead of the original
        // item. With itemCount 1 and changedTokenCount 20 it shows the token item and 20; with
        // changedTokenCount 0 it shows the granted item and 1.
        const bool isToken = grant.changedTokenCount >= 1;
        std::shared_ptr<LocalItem> item = isToken ? grant.changedTokenItem : grant.localItem;
        const int64_t count = isToken ? grant.changedTokenCount : grant.itemCount;
        if (item) {
            const ItemRow* row = itemRowOf(item->id());
            // A currency goes to the lobby's currency display with a sound and the icon it starts
            // from. Other items, including one without an item row, only send a refresh.
            if (row && row->mainType() == eItem::Currency) {
                ui.playSfx(eSfx::GetItem, false);
                ui.postSetCurrencyItem(ShortcutUi::kLobbyMain, item, currencyIcon, true, true);
            } else {
                ui.sendMessage(eUIMessage::RefreshItem, item, grant.localCar);
            }
            ui.openItemSingleNotice(item->id(), count, 2.0f);
        } else if (grant.localCar) {
            // A car grant carries the car, not an inventory item: it shows the car.
            ui.sendMessage(eUIMessage::RefreshItem, std::shared_ptr<LocalItem>(), grant.localCar);
            // The car's id is passed where the branch above passes an item id; createLocalCar
            // likewise looks up the car and item rows under one id.
            ui.openItemSingleNotice(grant.localCar->id(), count, 2.0f);
        } else {
            // Only the notice is lost in this case; the steps after the branches still run.
            Logx::error("Failed show the grant of shop id {0}: it has no item", shopId);
        }
    } else {
        // Also reached when the list is empty, and the actor passed on may then be null.
        ui.openItemMultiNotice(shopId, answer.m_localAddItemActor, answer.m_localItems);
    }
    // Sent whichever branch ran, since a purchase can change which cars are ready for an upgrade.
    ui.sendMessage(eUIMessage::RefreshEnableUpgradeCar, {});
    ui.refreshNotification(eNotification::Mission);
    // Runs for each grant in all three branches. With an empty list neither the assembly buffer
    // nor the shop prices are touched.
    for (const LocalAddItem::Ptr& grant : grants) {
        ui.addCanBeAssembledCarBuffer(grant->localItem, grant->localCar, answer.m_localItems);
        ui.sendMessage(eUIMessage::RefreshShopPrice, answer.m_shopId, answer.m_localShopItem, answer.m_localItems);
    }
    // Logs the shop id and count the caller asked for, not values from the answer.
    m_analytics->logBuyShopItem(shopId, shopItemIndex, buyCount);
}

// The car is passed on without a null test, as in requestGetCar.
void GameServer::requestGetCurrentCar(std::function<void(std::shared_ptr<LocalCar>)> callback) {
    checkRequired(callback, "requestGetCurrentCar");
    request<S2C_GetCurrentCar>(std::make_shared<C2S_GetCurrentCar>(), [callback = std::move(callback)](std::shared_ptr<S2C_GetCurrentCar> s2c) {
        if (s2c->isSuccess() && callback) callback(s2c->m_car);
    });
}

void GameServer::requestSetCurrentCar(const std::string& carUuid) {
    auto c2s = std::make_shared<C2S_SetCurrentCar>();
    c2s->m_carUuid = carUuid;
    // Without an answer handler a success shows nothing, so a screen that displays the current car
    // has to refresh itself.
    request<S2C_SetCurrentCar>(c2s, nullptr);
}

void GameServer::requestGetCurrency(std::function<void(std::shared_ptr<S2C_GetCurrency>)> callback) {
    request<S2C_GetCurrency>(std::make_shared<C2S_GetCurrency>(), [callback = std::move(callback)](std::shared_ptr<S2C_GetCurrency> s2c) {
        // Hands over the whole answer instead of one field, so the callback can pick the
        // currencies it needs.
        if (s2c->isSuccess() && callback) callback(s2c);
    });
}

// Combines the owned car, the inventory and the car table into one decision. Both requests travel
// in a batch because the result needs the two answers together.
void GameServer::requestCanBeAssembledCarBufferInfo(int32_t itemId,
                                                    std::function<void(UICarAssembleLevelUpWindowData::eType, std::string)> callback) {
    checkRequired(callback, "requestCanBeAssembledCarBufferInfo");
    auto getCar = std::make_shared<C2S_GetCar>();
    // The uuid keeps its default, so the car is looked up through its card.
    getCar->m_itemId = itemId;
    KorvaneHelper::MultiPacketRequester batch;
    batch.add(getCar).add(std::make_shared<C2S_GetItems>());
    batch.request([itemId, callback = std::move(callback)](const std::vector<std::shared_ptr<S2C>>& answers) {
        std::shared_ptr<S2C_GetCar> car;
        std::shared_ptr<S2C_GetItems> items;
        for (const auto& answer : answers) {
            // Answers are recognised by type and not by position, so the order in which they were
            // added does not matter.
            if (auto a = std::dynamic_pointer_cast<S2C_GetCar>(answer)) car = a;
            if (auto a = std::dynamic_pointer_cast<S2C_GetItems>(answer)) items = a;
        }
        // Without both answers there is nothing to judge, so the callback is not run.
        if (!car || !items) {
            Logx::error("Failed the assembly check of item {0}: an answer is missing", itemId);
            return;
        }
        const std::shared_ptr<LocalCar>& localCar = car->m_localCar;
        const CarTable* cars = GameTableHelper::instance()->getTable<CarTable>(eTable::Car);
        // The row is found by the card id and not through the owned car, so it is also available
        // for a car the player has yet to assemble.
        const CarRow* carRow = cars ? cars->findRowLinq([&](const CarRow& r) { return r.carCardId() == itemId; }) : nullptr;
        // An item the player does not hold counts 0.
        const int64_t cardCount = items->m_items ? items->m_items->getCount(itemId) : 0;
        // Both stay false without an owned car or an item list, because there is then nothing to
        // upgrade or equip.
        bool isEnableUpgrade = false;
        bool isEnableEquip = false;
        if (localCar && items->m_items) {
            // The call requires this argument, but its value is not used afterwards.
            eParts partsType = eParts::Engine;
            isEnableUpgrade = localCar->isEnableUpgrade(*items->m_items, false, partsType);
            isEnableEquip = localCar->isEnableEquipSpecialParts(*items->m_items);
        }
        // A player without the car is passed as grade 0.
        const eItemStatus status =
            GameHelper::getItemStatus(cardCount, localCar ? localCar->grade() : 0, carRow, isEnableUpgrade, isEnableEquip);
        const auto bits = static_cast<int32_t>(status);
        using eType = UICarAssembleLevelUpWindowData::eType;
        // The status is read as a set of bits, so several can be set at once. Assembly is tested
        // first and wins over a level-up; a status with neither bit, such as one that only allows
        // an upgrade, gives None.
        const eType type = (bits & static_cast<int32_t>(eItemStatus::EnableAssemble)) != 0   ? eType::Assemble
                           : (bits & static_cast<int32_t>(eItemStatus::EnableLevelUp)) != 0 ? eType::LevelUp
                                                                                             : eType::None;
        if (callback) callback(type, localCar ? localCar->uuid() : std::string());
    });
}

// The answer has no handler, so a success has no visible effect here.
void GameServer::requestClickPackageOnceItem(int32_t shopId) {
    request<S2C_ClickPackageOnceItem>(std::make_shared<C2S_ClickPackageOnceItem>(shopId), nullptr);
}

void GameServer::requestEnterRace(int32_t raceId, int32_t carId) {
    auto c2s = std::make_shared<C2S_EnterRace>();
    c2s->m_raceId = raceId;
    c2s->m_carId = carId;
    request<S2C_EnterRace>(c2s, [this, raceId](std::shared_ptr<S2C_EnterRace> s2c) {
        // The scene loads only once the server has accepted the entry; after an error the player
        // stays where they are. The race id is the one requested, kept in the capture.
        if (s2c->isSuccess()) m_shortcutUi->loadRaceScene(raceId);
    });
}

void GameServer::isShowRaceTip(std::function<void(bool)> callback) {
    checkRequired(callback, "isShowRaceTip");
    // Tests the tutorial first, which saves the request, and calls back before this function
    // returns.
    if (!m_shortcutUi->isTutorialInactive()) {
        if (callback) callback(false);
        return;
    }
    auto c2s = std::make_shared<C2S_GetRacePlayCount>();
    // Only campaign races count towards the tip; other race types do not use it up.
    c2s->m_raceType = eRaceType::Campaign;
    request<S2C_GetRacePlayCount>(c2s, [callback = std::move(callback)](std::shared_ptr<S2C_GetRacePlayCount> s2c) {
        const RaceSettingTable* settings = GameTableHelper::instance()->getTable<RaceSettingTable>(eTable::RaceSetting);
        // The limit is read from row 1 of the settings; without that row the answer is false.
        const RaceSettingRow* setting = settings && settings->existRow(1) ? settings->getRow(1) : nullptr;
        // The limit itself still counts: with a tip count of 3 the tip shows after 0 to 3 races
        // and no longer after 4. A failed request gives false instead of silence, so a caller with
        // a callback hears back either way.
        if (callback) callback(s2c->isSuccess() && setting && setting->m_raceCountShowTip >= s2c->m_count);
    });
}

// The parent pointer is kept until the answer arrives, so the object must still exist by then.
void GameServer::loadRaceTip(engine::GameObject* parent, int32_t resourceId) {
    isShowRaceTip([this, parent, resourceId](bool isShow) {
        if (isShow) m_shortcutUi->loadRaceTip(parent, resourceId);
    });
}

void GameServer::checkReviewPopup() {
    request<S2C_IsShowReviewPopup>(std::make_shared<C2S_IsShowReviewPopup>(), [this](std::shared_ptr<S2C_IsShowReviewPopup> s2c) {
        // An error and a prompt that is not due both end here without a box.
        if (!s2c->isSuccess() || !s2c->m_isShow) return;
        m_ui->openOkCancelMsgBox(
            StringHelper::get("system_review_title"), StringHelper::get("system_review_body"),
            [this] {
                // Confirming first tells the server that the prompt was opened and then opens the
                // market. The cancel button has no action, so declining sends nothing.
                request<S2C_SetOpenedReviewPopup>(std::make_shared<C2S_SetOpenedReviewPopup>(), nullptr);
                m_shortcutUi->openMarket();
            },
            nullptr);
    });
}
