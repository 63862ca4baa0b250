#pragma once
// The car cards: the tile that stands for one car in the garage, the race's car selection,
// the shop, card-pack drops and rewards. It shows the car's icon, name, type, grade stars, the
// cards held against what the next grade needs, an amount to buy or win, a level lock and an
// arrow for what can be done next; a click opens the assemble or level-up window, or the car's
// information. UICarData is the garage and selection card, UICarCardData the shop and reward
// card; both are made by the card builders (GameItemCardBuilders.h).
//
// A card whose item, car or experience row is missing is logged and keeps its template's
// look with the switched parts hidden and status None; its click does nothing.

#include "ui/kit/UIComponent.h"

#include "server/databases/ItemDB.h"
#include "server/records/LocalCar.h"

#include "game/eItemStatus.h"

#include "data/CarTable.h"
#include "data/ItemTable.h"

#include "foundation/MinMax.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A scene object with its text (the buy count, the lock, the rank).
struct UITextObject {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Text> text;

    void setActive(bool isActive) const;
    void setText(const std::string& value) const;
    bool isActive() const;
    std::string getText() const;
};

// The small arrow of what can be done next.
class UIItemStatusArrow : public engine::Component {
public:
    engine::Ref<engine::Image> m_arrow;

    // None or anything with EnableAssemble hides it; otherwise the level-up, upgrade or equip
    // arrow, first flag first, at native size.
    void setStatus(eItemStatus status);
};

// "3/10" or "MAX".
class UICarCardNumber : public engine::Component {
public:
    engine::Ref<engine::Text> m_number;

    void set(const KorvaneHelper::LocalItem* localItem, int32_t carGrade, const CarRow* carRow);
    void set(int64_t itemCount, int32_t carGrade, const CarRow* carRow);
    void set(int64_t curItemCount, int64_t maxItemCount, int32_t curCarGrade, int32_t maxCarGrade);
    std::string text() const;
};

// The grade stars; the next star blinks while the car can level up.
class UICarGrade : public engine::Component {
public:
    struct Star {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Image> icon;  // lit when shown active
    };
    static constexpr float kBlinkSeconds = 0.5f;

    std::vector<Star> m_stars;

    int32_t grade() const { return m_grade; }
    bool isEnableLevelUp() const { return m_isEnableLevelUp; }
    bool isBlinking() const { return m_coEnableLevelUp.isRunning(); }
    // Stars below maxGrade shown, those below grade lit; the blink stops.
    void initialize(int32_t grade, int32_t maxGrade);
    // With a next star: the blink starts (and restarts whenever the object is switched on).
    void setEnableLevelUp();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine coEnableLevelUp();
    void stopBlink();

    int32_t m_grade = 0;
    bool m_isEnableLevelUp = false;
    engine::RoutineHandle m_coEnableLevelUp;
};

class UICarDataBase : public KorvaneHelper::UIComponent {
public:
    struct BaseActive {
        virtual ~BaseActive() = default;
        bool isBuyCount = true;
        bool isGrade = true;
        bool isMaxGrade = false;  // the stars show the car's maximum grade
        bool isCarCardNumber = true;
        bool isLock = true;
    };
    struct BaseData {
        virtual ~BaseData() = default;
        std::shared_ptr<BaseActive> active = std::make_shared<BaseActive>();
        std::shared_ptr<ItemDB::Items> localItems;
        std::shared_ptr<KorvaneHelper::LocalItem> localItem;
        std::shared_ptr<LocalCar> localCar;
        int32_t userLevel = 0;
        KorvaneHelper::iMinMax buyCounts;
        int32_t windowId = 0;
        bool isBuyAnimation = false;
        std::shared_ptr<KorvaneHelper::LocalItem> changedTokenItem;
        int32_t changedTokenCount = 0;
    };

    static constexpr float kBuyAnimationSpeed = 5.0f;
    static constexpr float kBuyAnimationEndWait = 0.3f;

    engine::Ref<engine::Image> m_bg;
    engine::Ref<engine::Image> m_carIcon;
    engine::Ref<engine::Text> m_carName;
    engine::Ref<engine::Image> m_carType;
    engine::Ref<UICarGrade> m_carGrade;
    engine::Ref<UICarCardNumber> m_carCardNumber;
    engine::Ref<UIItemStatusArrow> m_itemStatusArrow;
    UITextObject m_buyCountObject;
    UITextObject m_lock;

    const BaseActive& active() const { return *m_active; }
    const std::string& carUuid() const { return m_carUuid; }
    int32_t carId() const { return m_carId; }
    eItemStatus itemStatus() const { return m_itemStatus; }
    const BaseData* data() const { return m_data.get(); }
    bool isBuyAnimating() const { return m_coBuyAnimation.isRunning(); }

    void initialize(std::shared_ptr<BaseData> baseData);
    virtual void initialize(const BaseData& baseData, const ItemRow* itemRow, const CarRow* carRow);
    virtual void setItemStatus(eItemStatus itemStatus);
    virtual void setActive(std::shared_ptr<BaseActive> baseActive);
    void setEnableItemStatus(eItemStatus itemStatus, bool isEnable);
    eItemStatus getItemStatus(const KorvaneHelper::LocalItem* localItem, const LocalCar* localCar, const CarRow* carRow,
                              const ItemDB::Items* localItems) const;

    void onClick();
    bool isNotGet() const { return m_carUuid.empty() && m_itemStatus == eItemStatus::None; }
    void refreshEnableUpgradeCarCallback(const KorvaneHelper::Args* datas);
    void refreshEnableLevelUpCar();
    void playBuyAnimation();

    void setCardName(int32_t nameId, int32_t carId);
    void setCarType(eCar carType);
    void setCarGrade(int32_t grade, int32_t maxGrade);
    void setCarIcon(int32_t spriteId);
    void setBuyCounts(const KorvaneHelper::iMinMax& buyCounts);
    void setLock(int32_t userLevel, int32_t unlockLevel);
    void setCarCardNumber(const KorvaneHelper::LocalItem* localItem, int32_t carGrade, const CarRow* carRow);
    void setCarCardNumber(int64_t itemCount, int32_t carGrade, const CarRow* carRow);
    void setBg(int32_t spriteId);

protected:
    void awake() override;
    // The card's item row and car row; none (logged) when missing.
    const ItemRow* itemRow() const;
    const CarRow* carRow() const;
    // The count before the purchase: the count less the smallest amount bought, never below 0.
    int64_t countBeforeBuy() const;

    std::shared_ptr<BaseActive> m_active = std::make_shared<BaseActive>();
    std::string m_carUuid;
    int32_t m_carId = 0;
    std::shared_ptr<BaseData> m_data;
    eItemStatus m_itemStatus = eItemStatus::None;
    bool m_isMissingRow = false;

private:
    engine::Routine coBuyAnimation();
    engine::RoutineHandle m_coBuyAnimation;
};

// The shop and reward card, with its "new" mark.
class UICarCardData : public UICarDataBase {
public:
    struct Active : BaseActive {
        bool isNew = true;
    };
    struct Data : BaseData {
        bool isNew = false;
    };

    engine::Ref<engine::GameObject> m_new;

    void initialize(const BaseData& baseData, const ItemRow* itemRow, const CarRow* carRow) override;
    void setActive(std::shared_ptr<BaseActive> baseActive) override;
    void setNew(bool isNew);
    using UICarDataBase::initialize;
};

// The garage and car-selection card, with its rank and marks.
class UICarData : public UICarDataBase {
public:
    struct Active : BaseActive {
        bool isOil = true;  // not read
        bool isRank = true;
        bool isEmpty = true;
    };
    using Data = BaseData;

    static constexpr int32_t kShopCarBg = 567;
    static constexpr int32_t kShopCarOpenBg = 568;

    UITextObject m_rank;
    engine::Ref<engine::GameObject> m_oil;
    engine::Ref<engine::GameObject> m_readyToOpen;
    engine::Ref<engine::GameObject> m_readyToLevelUp;
    engine::Ref<engine::GameObject> m_empty;

    void initialize(const BaseData& baseData, const ItemRow* itemRow, const CarRow* carRow) override;
    void setActive(std::shared_ptr<BaseActive> baseActive) override;
    void setItemStatus(eItemStatus itemStatus) override;
    void setRank(const LocalCar* localCar, const CarRow* carRow);
    using UICarDataBase::initialize;

protected:
    void awake() override;
};
