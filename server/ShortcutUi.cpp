/*
 * Turns the requests of the game server's shortcuts, and the two analytics events, into trace
 * lines. The methods keep no state and start nothing, so they can be called in any order; enum
 * values are logged as their numbers.
 */
#include "server/ShortcutUi.h"

#include "server/ServerAnalytics.h"

#include "server/framework/LocalItem.h"

#include "foundation/Logx.h"

using KorvaneHelper::Logx;

void LoggingShortcutUi::postSetCurrencyItem(std::string_view valueId, std::shared_ptr<KorvaneHelper::LocalItem> item,
                                            engine::GameObject* eventStartObject, bool isPlaySfx, bool isAnimation) {
    // A null item is logged as id 0 with count 0 instead of being dereferenced, and the start
    // object only as present or not.
    Logx::trace("Shortcut UI: currency {0} of {1} to {2} (from an object {3}, sound {4}, animation {5})",
                item ? item->id() : 0, valueId, item ? item->count() : 0, eventStartObject != nullptr, isPlaySfx,
                isAnimation);
}

void LoggingShortcutUi::loadRaceScene(int32_t raceId) { Logx::trace("Shortcut UI: load the race scene of race {0}", raceId); }

// The three data are left out of the log, since a std::any can hold any copyable type and has no
// general text form.
void LoggingShortcutUi::sendMessage(eUIMessage message, std::any, std::any, std::any) {
    Logx::trace("Shortcut UI: UI message {0}", static_cast<int32_t>(message));
}

void LoggingShortcutUi::openItemSingleNotice(int32_t itemId, int64_t itemCount, float showTime) {
    Logx::trace("Shortcut UI: item notice {0} x{1} for {2} s", itemId, itemCount, showTime);
}

// Only the shop id reaches the log; the granter and the item list are neither read nor kept.
void LoggingShortcutUi::openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor>, std::shared_ptr<ItemDB::Items>) {
    Logx::trace("Shortcut UI: items notice of shop id {0}", shopId);
}

void LoggingShortcutUi::addCanBeAssembledCarBuffer(std::shared_ptr<KorvaneHelper::LocalItem> localItem,
                                                   std::shared_ptr<LocalCar>, std::shared_ptr<ItemDB::Items>) {
    // The item may be null and then shows as 0. The car and the items are ignored, so no assembly
    // check takes place here.
    Logx::trace("Shortcut UI: assembly check of item {0}", localItem ? localItem->id() : 0);
}

void LoggingShortcutUi::loadRaceTip(engine::GameObject* parent, int32_t resourceId) {
    Logx::trace("Shortcut UI: race tip {0} (under an object {1})", resourceId, parent != nullptr);
}

void LoggingShortcutUi::refreshNotification(eNotification notification) {
    Logx::trace("Shortcut UI: refresh badges {0}", static_cast<int32_t>(notification));
}

void LoggingShortcutUi::playSfx(eSfx sfx, bool isForce) {
    Logx::trace("Shortcut UI: sound {0} (forced {1})", static_cast<int32_t>(sfx), isForce);
}

void LoggingShortcutUi::openMarket() { Logx::trace("Shortcut UI: open the store page"); }

void LoggingServerAnalytics::logBuyShopItem(int32_t shopId, int32_t shopItemIndex, int32_t buyCount) {
    Logx::trace("Analytics: bought shop id {0} (index {1}) x{2}", shopId, shopItemIndex, buyCount);
}

void LoggingServerAnalytics::logLevelUpCarEvent(int32_t carId, int32_t carGrade) {
    Logx::trace("Analytics: car {0} up to grade {1}", carId, carGrade);
}
