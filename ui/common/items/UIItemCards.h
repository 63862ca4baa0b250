#pragma once
// The other item tiles beside the car cards: the parts card (with its status arrow and drop-in),
// the currency card, the plain item card, the token card with its shine, the reward item line,
// the car name and type label, and the on-screen currency counter.
//
// Buy counts are ranges ("X 3", "X 1~3"); these cards hide theirs when both ends are 0.
// A card whose item row is missing is logged and keeps its template's look, parts hidden.

#include "ui/common/items/CurrencyValueBroadcaster.h"
#include "ui/common/items/UICarCards.h"

#include "ui/kit/UIComponent.h"
#include "ui/kit/UIValue.h"

#include "server/framework/LocalItem.h"
#include "server/records/LocalCar.h"

#include "data/CarTable.h"
#include "data/ItemRewardTable.h"
#include "data/eCurrency.h"

#include "foundation/MinMax.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class ParticleSystem;
}

// Shows "X {0}" / "X {0}~{1}" when either end is above 0, else hides the object.
void setItemCardBuyCounts(const UITextObject& buyCount, const KorvaneHelper::iMinMax& buyCounts);

class UIPartsData : public KorvaneHelper::UIComponent {
public:
    struct Data {
        std::shared_ptr<KorvaneHelper::LocalItem> localItem;
        KorvaneHelper::iMinMax buyCounts;
        bool isNew = false;
        bool isActiveUpgrade = true;
        bool isPlayDropMotion = false;
    };

    engine::Ref<engine::Image> m_bg;
    engine::Ref<engine::Image> m_partsIcon;
    engine::Ref<engine::Image> m_partsType;
    engine::Ref<engine::Text> m_partsName;
    UITextObject m_buyCount;
    engine::Ref<UIItemStatusArrow> m_itemStatusArrow;
    engine::Ref<engine::GameObject> m_new;

    int32_t itemId() const { return m_itemId; }
    eItemStatus shownStatus() const { return m_status; }

    void initialize(const Data& data);
    void setPartsItemStatusCallback(const KorvaneHelper::Args* datas);
    void setUpgrade(bool isActive);
    void loadDropAnimator();
    void setNew(bool isNew);
    void setPartsName(int32_t itemId, int32_t nameId);
    void setPartsType(int32_t partsType);
    void setPartsIcon(int32_t iconId);
    void setBuyCounts(const KorvaneHelper::iMinMax& buyCounts) { setItemCardBuyCounts(m_buyCount, buyCounts); }

protected:
    void awake() override;

private:
    void showStatus(eItemStatus status);

    int32_t m_itemId = 0;
    eItemStatus m_status = eItemStatus::None;
};

class UICurrencyData : public KorvaneHelper::UIComponent {
public:
    struct Data {
        std::shared_ptr<KorvaneHelper::LocalItem> localItem;
        KorvaneHelper::iMinMax buyCounts;
    };

    engine::Ref<engine::Text> m_itemName;
    engine::Ref<engine::Image> m_itemIcon;
    UITextObject m_buyCount;

    engine::GameObject* itemIcon() const;
    void initialize(const Data& data);
};

class UINormalData : public KorvaneHelper::UIComponent {
public:
    struct Data {
        int32_t itemId = 0;
        KorvaneHelper::iMinMax buyCounts;
    };

    engine::Ref<engine::Image> m_icon;
    engine::Ref<engine::Text> m_name;
    UITextObject m_buyCount;

    int32_t itemId() const { return m_itemId; }
    void initialize(const Data& data);

private:
    int32_t m_itemId = 0;
};

// The token card: uncovered from left to right in 1 s with a shine sweeping across, then the
// shine's particles fade out in 0.3 s.
class UITokenData : public engine::Component {
public:
    static constexpr float kRevealSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.3f;

    engine::Ref<engine::RectMask> m_mask;
    engine::Ref<engine::GameObject> m_effect;
    engine::Ref<engine::ParticleSystem> m_effectParticle;
    engine::Ref<engine::Text> m_itemCount;

    void initialize(int32_t itemCount, bool isShowTip);
    bool isShining() const { return m_coShine.isRunning(); }

private:
    engine::Routine coShine();
    engine::RoutineHandle m_coShine;
};

// A reward line: icon, name, and optionally the count and the type icon.
class UIItemData : public engine::Component {
public:
    engine::Ref<engine::Image> m_icon;
    engine::Ref<engine::Text> m_name;
    engine::Ref<engine::Text> m_countText;  // optional
    engine::Ref<engine::Image> m_type;      // optional

    int64_t count() const { return m_count; }
    void initializeReward(int32_t itemRewardId);
    void setItem(const ItemRewardRow& itemRewardRow);
    void setItem(int32_t itemId, int64_t itemCount);
    std::string getName() const;

private:
    int64_t m_count = 0;
};

class UICarInfo : public engine::Component {
public:
    engine::Ref<engine::Text> m_carName;
    engine::Ref<engine::Image> m_carType;

    void initialize(const LocalCar& car, const CarRow& carRow);
};

// The counter of one currency (m_currencyType) at one place (m_id); the broadcaster sets it.
class UICurrencyValue : public KorvaneHelper::UIValue {
public:
    eCurrency m_currencyType = eCurrency::Gold;
    eCurrencyValueId m_id = eCurrencyValueId::None;

    eCurrency currencyType() const { return m_currencyType; }
    eCurrencyValueId id() const { return m_id; }
    // The newest amount given, shown from now (animated or not).
    void setAmount(int64_t value, bool isAnimation);
    // A new amount shown later (at a burst's first landing); its serial for landAmount.
    uint64_t giveAmount(int64_t value);
    // Shows the amount of that serial unless a newer one was given since.
    void landAmount(uint64_t serial, int64_t value);
    uint64_t amountSerial() const { return m_amountSerial; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    uint64_t m_amountSerial = 0;
};
