/*
 * Finds paths and sprites by resource id and maps game values to sprite ids. The maps only choose
 * an id; the getSprite overloads then turn it into a path through the tables and ask the base
 * service for the sprite. A map answers an unknown value either with none, which ends quietly as a
 * null sprite, or with id 0, which is logged when it is looked up.
 */
#include "game/GameResourceHelper.h"

#include "data/GameTableHelper.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using KorvaneHelper::Logx;

namespace {

// Wraps a number without checking that eResource names it. id(0) is therefore a present value,
// unlike kNone: it passes the optional test in getSprite and reaches the assert in
// getResourcePath.
GameResourceHelper::SpriteId id(int32_t value) { return static_cast<eResource>(value); }

constexpr GameResourceHelper::SpriteId kNone = std::nullopt;

}  // namespace

std::string GameResourceHelper::getResourcePath(int32_t resourceId) {
    if (resourceId <= 0) {
        Logx::assert_(false, "Invalid resource id {0}", resourceId);
        return {};
    }
    return GameTableHelper::instance()->getResourcePath(resourceId);
}

GameResourceHelper::SpritePtr GameResourceHelper::loadSprite(int32_t resourceId) {
    const std::string path = getResourcePath(resourceId);
    return path.empty() ? nullptr : ResourceHelper::loadSprite(path);
}

GameResourceHelper::SpritePtr GameResourceHelper::getSprite(int32_t spriteId) {
    const std::string path = getResourcePath(spriteId);
    return path.empty() ? nullptr : ResourceHelper::getSprite(path);
}

void GameResourceHelper::setSprite(engine::Image* image, SpriteId spriteId, bool isSetNativeSize) {
    if (!image) {
        if (Logx::isActive()) Logx::error("image is null");
        return;
    }
    const SpritePtr sprite = getSprite(spriteId);
    // A sprite that is not found gives the empty path, so the image is cleared and does not keep
    // its former picture.
    image->setSprite(sprite ? sprite->path() : std::string());
    if (!sprite || !isSetNativeSize) return;
    // The size is in the sprite's own units: a sprite of 128 by 64 gives a size delta of (128,
    // 64). An image without a RectTransform keeps its size.
    if (auto* rect = image->gameObject()->getComponent<engine::RectTransform>()) {
        rect->setSizeDelta(engine::Vector2(static_cast<float>(sprite->rect().width), static_cast<float>(sprite->rect().height)));
    }
}

// ---- sprite maps ----

GameResourceHelper::SpriteId GameResourceHelper::getCarTypeSpriteId(eCar carType) {
    // There is no default case: a number cast to eCar that matches no case, as getItemSpriteId may
    // pass, leaves the switch and gets id 0.
    switch (carType) {
        case eCar::Casual:
            return eResource::IconCasualCar;
        case eCar::Classic:
            return eResource::IconClassicCar;
        case eCar::Muscle:
            return eResource::IconMuscleCar;
        case eCar::Sports:
            return eResource::IconSportsCar;
    }
    return id(0);
}

GameResourceHelper::SpriteId GameResourceHelper::getCarGradeBgId(int32_t grade) {
    // Relies on four consecutive ids in grade order: grade 3 gives 563 and grade 6 gives 566.
    // Renumbering those resources breaks the map without a compile error.
    return grade >= 3 && grade <= 6 ? id(560 + grade) : eResource::CarCardBg_D;
}

GameResourceHelper::SpriteId GameResourceHelper::getCurrencyBgId(eCurrency currencyType) {
    return currencyType == eCurrency::Gold ? eResource::Bg_ShopGoods_yellow : eResource::Bg_ShopGoods_blue;
}

GameResourceHelper::SpriteId GameResourceHelper::getCurrencySpriteId(eCurrency currencyType, bool isBig) {
    switch (currencyType) {
        case eCurrency::Gold:
            return isBig ? eResource::IconGoldBig : eResource::IconGold;
        case eCurrency::Cash:
            return isBig ? eResource::IconCashBig : eResource::IconCash;
        case eCurrency::Token:
            return isBig ? eResource::IconTokenBig : eResource::IconToken;
        default:
            return id(0);
    }
}

GameResourceHelper::SpriteId GameResourceHelper::getPartsSpriteId(eParts partsType) {
    const auto type = static_cast<int32_t>(partsType);
    // The ids follow the type numbers: type 1 gives 506, type 4 gives 509.
    return type >= 1 && type <= 4 ? id(505 + type) : id(0);
}

GameResourceHelper::SpriteId GameResourceHelper::getItemSpriteId(eItem mainType, int32_t subType) {
    switch (mainType) {
        case eItem::Car:
        case eItem::CarCard:
            // The meaning of the sub type depends on the main type, so it is cast only once the
            // main type is known. The cast checks nothing; the called map deals with unknown
            // values.
            return getCarTypeSpriteId(static_cast<eCar>(subType));
        case eItem::Parts:
        case eItem::SpecialParts:
            return getPartsSpriteId(static_cast<eParts>(subType));
        case eItem::Currency:
            // Tests the raw numbers and gives the normal icons, not the big ones that
            // getCurrencySpriteId can choose.
            switch (subType) {
                case 1:
                    return eResource::IconGold;
                case 2:
                    return eResource::IconCash;
                case 7:
                    return eResource::IconToken;
                default:
                    return id(0);
            }
        default:
            return kNone;
    }
}

GameResourceHelper::SpriteId GameResourceHelper::getStatSpriteId(eStat statType) {
    const auto stat = static_cast<int32_t>(statType);
    // Stat 1 gives 517 and stat 4 gives 520, so these ids must stay consecutive too.
    return stat >= 1 && stat <= 4 ? id(516 + stat) : kNone;
}

GameResourceHelper::SpriteId GameResourceHelper::getPartsGradeBgId(int32_t grade) {
    // This range runs backwards: grade 1 gives 799 and grade 5 gives 795.
    return grade >= 1 && grade <= 5 ? id(800 - grade) : kNone;
}

GameResourceHelper::SpriteId GameResourceHelper::getRaceResultRewardSpriteId(eRaceResultReward rewardType) {
    switch (rewardType) {
        case eRaceResultReward::Ranking:
            return eResource::Icon_BonusRank;
        case eRaceResultReward::Start:
            return eResource::Icon_BonusStart;
        case eRaceResultReward::Mission:
            return eResource::Icon_BonusMission;
        case eRaceResultReward::NormalBotDestroyCash:
            return eResource::Icon_BonusCash;
        case eRaceResultReward::NormalBotDestroyGold:
            return eResource::Icon_BonusGold;
    }
    return kNone;
}

GameResourceHelper::SpriteId GameResourceHelper::getCardPackSpriteId(eCardPack cardPackType) {
    switch (cardPackType) {
        case eCardPack::Free:
            return eResource::PackBg_Blue;
        case eCardPack::Ads:
            return eResource::PackBg_Ads;
        // All four packs share one background, so a new pack type needs its own case here or it
        // gets none.
        case eCardPack::Premium_1:
        case eCardPack::Premium_8:
        case eCardPack::Material_1:
        case eCardPack::Material_8:
            return eResource::PackBg_Yellow;
    }
    return kNone;
}

GameResourceHelper::SpriteId GameResourceHelper::getEventCharacterSmallId(int32_t raceId) {
    const GameTableHelper& tables = *GameTableHelper::instance();
    const RaceRow* race = tables.getRow<RaceRow>(eTable::Race, raceId);
    // A race without an event is a normal case, so it returns before a lookup with an id that has
    // no row.
    if (!race || race->m_raceEventId <= 0) return kNone;
    const RaceEventRow* event = tables.getRow<RaceEventRow>(eTable::RaceEvent, race->m_raceEventId);
    if (!event) return kNone;
    // The row's number is passed on unchecked: a 0 there becomes sprite 0, not none.
    return id(event->m_characterSmallId);
}
