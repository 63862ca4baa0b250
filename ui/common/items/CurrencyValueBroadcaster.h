#pragma once
// The on-screen currency counters and what brings them to a new amount. A counter
// (UICurrencyValue) registers itself under its currency and its id; a server answer that
// changes a currency posts SetCurrencyItemMsg, and the broadcaster sets every counter of that
// currency: the counter named by the message shows a gain with icons flying into it (its number
// moves at the first landing), every other one jumps to the new amount.
//
//   GameMsgHelper::getInstance()->add(std::make_unique<SetCurrencyItemMsg>(eCurrencyValueId::LobbyMain, gold,
//                                                                          rewardIcon, true), 0.0f);
//
// The flights outlive their screen: a landing on a counter that is gone does nothing. A
// counter keeps the newest amount it was given: a burst whose amount has been overtaken since
// (a purchase during a reward's flight) only pulses the icon when it lands.

#include "data/eCurrency.h"

#include "foundation/Msg.h"
#include "foundation/NonMonoSingleton.h"

#include "engine/core/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}
namespace KorvaneHelper {
class LocalItem;
}
class UICurrencyValue;

enum class eCurrencyValueId : int32_t {
    None = 0,
    LobbyMain = 1,
    ShopCardPackResultNoticeWindow = 2,
    ShopWindow = 3,
};

// The member of that name; None for any other text.
eCurrencyValueId toCurrencyValueId(std::string_view name);

class CurrencyValueBroadcaster : public KorvaneHelper::NonMonoSingleton<CurrencyValueBroadcaster> {
public:
    struct CurrencyValues {
        std::map<eCurrencyValueId, engine::Ref<UICurrencyValue>> values;
    };

    // Adds the counter under its currency and id. A live counter already there is kept (warned
    // "Already exist currency value id {0}"); one that has been destroyed is replaced.
    void regist(UICurrencyValue* value);
    // Removes the counter when it is the one registered under its id; warns otherwise.
    void unregist(UICurrencyValue* value);

    // Brings the live counters of the currency to the item's count (see the header).
    void startEvent(eCurrency currencyType, eCurrencyValueId valueId, const std::shared_ptr<KorvaneHelper::LocalItem>& item,
                    engine::GameObject* eventStartObject, bool isPlaySfx, bool isAnimation);

    // The gain of one counter: with a start object, icons fly from it to the counter's icon.
    void runGetItemEvent(engine::GameObject* eventStartObject, UICurrencyValue* counter, int32_t itemId, int64_t itemCount);
    void runRadialThrowItemEvent(engine::GameObject* eventStartObject, engine::GameObject* eventDestObject, int32_t iconId,
                                 int32_t throwItemCount, std::function<void(int32_t)> endCallback);

    // The registered live counter; none when there is none.
    UICurrencyValue* find(eCurrency currencyType, eCurrencyValueId valueId) const;
    const std::map<eCurrency, CurrencyValues>& currencies() const { return m_currencies; }

protected:
    virtual void playEventSfx() {}

private:
    friend class KorvaneHelper::NonMonoSingleton<CurrencyValueBroadcaster>;
    CurrencyValueBroadcaster() = default;

    std::map<eCurrency, CurrencyValues> m_currencies;
};

// Sets the counters of the item's currency (the sub type of a currency item) to its count.
// No item, or an item that is not a currency, is warned and changes nothing.
class SetCurrencyItemMsg : public KorvaneHelper::Msg {
public:
    SetCurrencyItemMsg(eCurrencyValueId valueId, std::shared_ptr<KorvaneHelper::LocalItem> item, engine::GameObject* eventStartObject,
                       bool isPlaySfx, bool isAnimation = true);
    void action() override;
    std::string toString() const override;

    eCurrencyValueId m_valueId = eCurrencyValueId::None;
    std::shared_ptr<KorvaneHelper::LocalItem> m_item;
    engine::Ref<engine::GameObject> m_eventStartObject;
    bool m_isPlaySfx = false;
    bool m_isAnimation = true;
};
