/*
 * Keeps a map of live counters by currency and then by id, and moves them to a new total when a
 * currency changes. SetCurrencyItemMsg checks its item and calls startEvent, which walks the
 * counters of that currency and picks a jump, a plain change or a flight of icons for each.
 * Counters are held as weak handles, so one that disappears without unregistering is passed over.
 * A flight hands its amount to the counter before it starts and shows it on landing, with a serial
 * to tell whether a newer amount has come in between.
 */
#include "ui/common/items/CurrencyValueBroadcaster.h"

#include "ui/common/UIGameGetThrowItemEvent.h"
#include "ui/common/items/ItemRows.h"
#include "ui/common/items/UIItemCards.h"

#include "server/framework/LocalItem.h"

#include "data/GameSettings.h"
#include "data/ItemEnums.h"

#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using KorvaneHelper::Logx;

namespace {

// Compares slot and generation rather than pointers, so a new counter that reuses an old one's
// slot is not taken for it.
bool isSame(const engine::Ref<UICurrencyValue>& ref, const UICurrencyValue* value) {
    return value && ref.slot() == value->handleSlot() && ref.generation() == value->handleGeneration();
}

// Destroyed, or to be destroyed at the end of this frame (its object or one above it).
bool isGoing(const UICurrencyValue* value) {
    if (!value) return true;
    // The pending mark is looked for on every ancestor too, since a counter also goes when a
    // screen above it is destroyed.
    for (const engine::Transform* t = value->transform(); t; t = t->parent()) {
        if (t->gameObject()->isDestroyPending()) return true;
    }
    return false;
}

}  // namespace

// The match is exact, including upper and lower case. "lobbyMain" gives None, and regist refuses a
// counter with that id.
eCurrencyValueId toCurrencyValueId(std::string_view name) {
    if (name == "LobbyMain") return eCurrencyValueId::LobbyMain;
    if (name == "ShopCardPackResultNoticeWindow") return eCurrencyValueId::ShopCardPackResultNoticeWindow;
    if (name == "ShopWindow") return eCurrencyValueId::ShopWindow;
    return eCurrencyValueId::None;
}

// ---------------------------------------------------------------- records

void CurrencyValueBroadcaster::regist(UICurrencyValue* value) {
    if (!value) {
        Logx::assert_(false, "value is null");
        return;
    }
    // The id and currency are the map keys, so both must be set before the counter registers and
    // stay unchanged until it unregisters.
    if (value->id() == eCurrencyValueId::None) {
        Logx::assert_(false, "Invalid currency value id {0}", static_cast<int32_t>(value->id()));
        return;
    }
    auto& values = m_currencies[value->currencyType()].values;
    auto it = values.find(value->id());
    if (it != values.end() && !isGoing(it->second.get())) {
        // Registering the same counter twice is harmless and silent; the warning is for a second
        // live counter under the same id.
        if (!isSame(it->second, value) && Logx::isActive()) {
            Logx::warn("Already exist currency value id {0}", static_cast<int32_t>(value->id()));
        }
        return;
    }
    // A counter destroyed, or waiting for its deferred destroy while the new scene's counter
    // wakes, gives its place to the live one.
    values[value->id()] = engine::Ref<UICurrencyValue>(value);
}

void CurrencyValueBroadcaster::unregist(UICurrencyValue* value) {
    if (!value) return;
    if (value->id() == eCurrencyValueId::None) {
        Logx::assert_(false, "Invalid currency value id {0}", static_cast<int32_t>(value->id()));
        return;
    }
    auto currency = m_currencies.find(value->currencyType());
    if (currency == m_currencies.end()) {
        if (Logx::isActive()) Logx::warn("Not exist currency type {0}", static_cast<int32_t>(value->currencyType()));
        return;
    }
    auto& values = currency->second.values;
    auto it = values.find(value->id());
    // Only the registered counter leaves: a rejected duplicate going away keeps the live one.
    if (it == values.end() || !isSame(it->second, value)) {
        if (Logx::isActive()) Logx::warn("Not exist currency value id {0}", static_cast<int32_t>(value->id()));
        return;
    }
    // The currency's own entry stays even when its last counter leaves, so a later startEvent
    // finds an empty map and sets nothing, without the "Not exist currency type" warning.
    values.erase(it);
}

UICurrencyValue* CurrencyValueBroadcaster::find(eCurrency currencyType, eCurrencyValueId valueId) const {
    auto currency = m_currencies.find(currencyType);
    if (currency == m_currencies.end()) return nullptr;
    auto it = currency->second.values.find(valueId);
    return it == currency->second.values.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- events

void CurrencyValueBroadcaster::startEvent(eCurrency currencyType, eCurrencyValueId valueId,
                                          const std::shared_ptr<KorvaneHelper::LocalItem>& item, engine::GameObject* eventStartObject,
                                          bool isPlaySfx, bool isAnimation) {
    if (!item) {
        if (Logx::isActive()) Logx::warn("Failed set currency {0}: no item", static_cast<int32_t>(currencyType));
        return;
    }
    auto currency = m_currencies.find(currencyType);
    if (currency == m_currencies.end()) {
        if (Logx::isActive()) Logx::warn("Not exist currency type {0}", static_cast<int32_t>(currencyType));
        return;
    }
    if (isPlaySfx) playEventSfx();
    // The count is the new total, not the change. If the counters show 100 and the count is 150,
    // the named counter plays a gain and the others jump to 150; with a count of 80 the named one
    // takes the plain change.
    const int64_t count = item->count();
    // The setters below run no callback that could register a counter, so the map holds still.
    for (auto& [id, ref] : currency->second.values) {
        UICurrencyValue* counter = ref.get();
        if (!counter) continue;
        // Only the counter named by valueId is animated. When none is registered under that id,
        // every counter simply jumps.
        if (id != valueId) {
            counter->setAmount(count, false);
        } else if (count < counter->value()) {
            // isAnimation matters for a drop alone. An equal or higher count goes to
            // runGetItemEvent, which does not take it.
            counter->setAmount(count, isAnimation);
        } else {
            runGetItemEvent(eventStartObject, counter, item->id(), count);
        }
    }
}

void CurrencyValueBroadcaster::runGetItemEvent(engine::GameObject* eventStartObject, UICurrencyValue* counter, int32_t itemId,
                                               int64_t itemCount) {
    if (!counter) return;
    engine::Image* icon = counter->icon();
    // Flights need both ends. Without a start object or an icon the amount is still set, so the
    // number is right even when nothing flies.
    if (!eventStartObject || !icon) {
        counter->setAmount(itemCount, true);
        return;
    }
    const ItemRow* row = item_rows::item(itemId);
    // A missing row costs only the picture: the flight goes on with sprite id 0 and the amount
    // still lands.
    if (!row && Logx::isActive()) Logx::warn("Failed find the icon of item {0}", itemId);
    // The amount is the counter's from now on; the first landing shows it unless a newer one
    // has been given meanwhile.
    const uint64_t serial = counter->giveAmount(itemCount);
    // The callback keeps a handle instead of the raw pointer, because the counter may be destroyed
    // while icons are in the air.
    const engine::Ref<UICurrencyValue> target(counter);
    // Shared, so that all copies of the callback see the same flag. With five icons each landing
    // pulses the icon, but only the first calls landAmount.
    auto isFirst = std::make_shared<bool>(true);
    runRadialThrowItemEvent(eventStartObject, icon->gameObject(), row ? row->spriteId() : 0,
                            GameSettings::instance().radialGainItemEvent().eventCount,
                            [target, serial, itemCount, isFirst](int32_t) {
                                UICurrencyValue* landed = target.get();
                                if (!landed) return;
                                landed->setIconScaleEffect();
                                if (!*isFirst) return;
                                *isFirst = false;
                                // The serial from giveAmount goes back with the amount. If 150 was
                                // in flight and a purchase has since given 120, the serial is out
                                // of date and 150 is not shown.
                                landed->landAmount(serial, itemCount);
                            });
}

void CurrencyValueBroadcaster::runRadialThrowItemEvent(engine::GameObject* eventStartObject, engine::GameObject* eventDestObject,
                                                       int32_t iconId, int32_t throwItemCount, std::function<void(int32_t)> endCallback) {
    auto event = std::make_shared<UIGameGetRadialThrowItemEvent>();
    fillRadialThrowItemEvent(*event, GameSettings::instance().radialGainItemEvent(), eventStartObject, eventDestObject, iconId);
    // Set after the shared settings are filled in, so the caller's count is the last one given.
    // The end callback also has to be in place before run starts the flight.
    event->setEventCount(throwItemCount);
    event->setOneEventEndCallback(std::move(endCallback));
    event->run();
}

// ---------------------------------------------------------------- message

SetCurrencyItemMsg::SetCurrencyItemMsg(eCurrencyValueId valueId, std::shared_ptr<KorvaneHelper::LocalItem> item,
                                       engine::GameObject* eventStartObject, bool isPlaySfx, bool isAnimation)
    : m_valueId(valueId), m_item(std::move(item)), m_eventStartObject(eventStartObject), m_isPlaySfx(isPlaySfx), m_isAnimation(isAnimation) {}

void SetCurrencyItemMsg::action() {
    // The purchase answer has no currency for a price kind without one, and screens post
    // answer items as they come: neither may touch a counter.
    if (!m_item) {
        if (Logx::isActive()) Logx::warn("SetCurrencyItemMsg without item: no counter changes");
        return;
    }
    // The sub type is read as an eCurrency below, which makes sense only for items whose main type
    // is Currency.
    if (m_item->type().main != static_cast<int32_t>(eItem::Currency)) {
        if (Logx::isActive()) Logx::warn("SetCurrencyItemMsg with item {0} of type {1}, not a currency: no counter changes", m_item->id(),
                                         m_item->type().main);
        return;
    }
    // The start object is held as a handle from posting until now. If it has gone in the meantime,
    // get() gives null and the gain is shown without flying icons.
    CurrencyValueBroadcaster::instance()->startEvent(static_cast<eCurrency>(m_item->type().sub), m_valueId, m_item,
                                                     m_eventStartObject.get(), m_isPlaySfx, m_isAnimation);
}

std::string SetCurrencyItemMsg::toString() const {
    return "SetCurrencyItemMsg : value id " + std::to_string(static_cast<int32_t>(m_valueId));
}
