#pragma once
// The game's resource service: the foundation's, with resources addressed by the ids of the
// resource table (eResource); an id's path is the path row's folder joined with the resource's
// file name (GameTableHelper::getResourcePath).
//
//   auto* window = GameResourceHelper::getInstance()->instantiate<UIShopWindow>(eResource::UIShopWindow);
//   GameResourceHelper::getInstance()->setSprite(icon, GameResourceHelper::getCarGradeBgId(grade), false);
//
// The sprite maps name the sprite of a game value; each comes as the id (none where the map has
// no sprite) and as the looked-up sprite. Sprite 0 is no resource: looking it up logs "Invalid
// resource id 0" and gives no sprite.

#include "data/CarEnums.h"
#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/ItemCardPackTable.h"
#include "data/ItemEnums.h"
#include "data/eCurrency.h"
#include "data/eRaceResultReward.h"
#include "data/eResource.h"

#include "game/GamePoolHelper.h"

#include "foundation/Logx.h"
#include "foundation/ResourceHelper.h"

#include "engine/core/Transform.h"

#include "engine/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Image;
class Transform;
}

class GameResourceHelper : public KorvaneHelper::ResourceHelper {
public:
    using SpritePtr = std::shared_ptr<engine::Sprite>;
    using SpriteId = std::optional<eResource>;  // none: the map has no sprite for the value

    // The registered resource service when it is the game's; nullptr otherwise.
    static GameResourceHelper* getInstance() { return ResourceHelper::getInstance<GameResourceHelper>(); }

    // The path of a resource id; the empty text (logged) for an id without a row or below 1.
    static std::string getResourcePath(int32_t resourceId);

    // The template at the id's path, instantiated; none when it or its T is missing.
    template <class T>
    T* instantiate(eResource resourceId, engine::Transform* parent = nullptr) {
        const std::string path = getResourcePath(static_cast<int32_t>(resourceId));
        if (path.empty()) return nullptr;
        std::shared_ptr<engine::ObjectTemplate> tpl = load<engine::ObjectTemplate>(path);
        return tpl ? tpl->instantiate<T>(parent) : nullptr;
    }
    using ResourceHelper::instantiate;

    // ---- entities ----
    // An entity T popped from the pool of the record's resourceId, under `parent` with its
    // local position, rotation and scale reset, then initialised with the record. None when
    // the pool gives none.
    template <class T, class EntityDataT>
    static T* loadEntity(engine::Transform* parent, const EntityDataT& entityData) {
        GamePoolHelper* pools = GamePoolHelper::getInstance();
        if (!pools) {
            KorvaneHelper::Logx::error("loadEntity: no pool service");
            return nullptr;
        }
        T* entity = pools->pop<T>(entityData.resourceId);
        if (!entity) return nullptr;
        engine::Transform* tr = entity->transform();
        tr->setParent(parent, false);
        tr->setLocalPosition(engine::Vector3(0.0f));
        tr->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        tr->setLocalScale(engine::Vector3(1.0f));
        entity->initialize(entityData);
        return entity;
    }
    // The record's resourceId becomes the model of its car row (the record's id), then
    // loadEntity. None (logged) for a car id without a row.
    template <class T, class EntityDataT>
    static T* loadRacingCar(engine::Transform* parent, EntityDataT& entityData) {
        const GameTableHelper* tables = GameTableHelper::instance();
        const CarRow* row = tables ? tables->getRow<CarRow>(eTable::Car, entityData.id) : nullptr;
        if (!row) {
            KorvaneHelper::Logx::error("loadRacingCar: no car row {0}", entityData.id);
            return nullptr;
        }
        entityData.resourceId = row->modelId();
        return loadEntity<T>(parent, entityData);
    }

    // The sprite at the id's path, loaded afresh.
    SpritePtr loadSprite(int32_t resourceId);
    // The cached lookup: atlases, then a load.
    SpritePtr getSprite(int32_t spriteId);
    SpritePtr getSprite(eResource spriteId) { return getSprite(static_cast<int32_t>(spriteId)); }
    SpritePtr getSprite(SpriteId spriteId) { return spriteId ? getSprite(*spriteId) : nullptr; }
    using ResourceHelper::getSprite;
    using ResourceHelper::loadSprite;
    // getSprite(spriteId) into the image (none clears it), then the image's rectangle takes the
    // sprite's size when `isSetNativeSize`.
    void setSprite(engine::Image* image, SpriteId spriteId, bool isSetNativeSize);

    // ---- sprite maps ----

    // Casual IconCasualCar, Classic IconClassicCar, Muscle IconMuscleCar, Sports IconSportsCar;
    // sprite 0 for any other type.
    static SpriteId getCarTypeSpriteId(eCar carType);
    // Grades 3 to 6 CarCardBg_C to CarCardBg_S; CarCardBg_D otherwise.
    static SpriteId getCarGradeBgId(int32_t grade);
    // Gold Bg_ShopGoods_yellow; anything else Bg_ShopGoods_blue.
    static SpriteId getCurrencyBgId(eCurrency currencyType);
    // Gold IconGold, Cash IconCash, Token IconToken (the big ones when `isBig`); sprite 0 else.
    static SpriteId getCurrencySpriteId(eCurrency currencyType, bool isBig);
    // Engine IconEngineParts to Nitro IconNitroParts; sprite 0 for any other type.
    static SpriteId getPartsSpriteId(eParts partsType);
    // Car and CarCard: the car type map of the sub type; Parts and SpecialParts: the parts map
    // of the sub type; Currency: sub type 1 IconGold, 2 IconCash, 7 IconToken, other sprite 0;
    // any other main type: none.
    static SpriteId getItemSpriteId(eItem mainType, int32_t subType);
    // Speed IconSpeed to Nitro IconNitro; none else.
    static SpriteId getStatSpriteId(eStat statType);
    // Grades 1 to 5 IconPartsGradeBg_D to IconPartsGradeBg_S; none else.
    static SpriteId getPartsGradeBgId(int32_t grade);
    // Ranking Icon_BonusRank, Start Icon_BonusStart, Mission Icon_BonusMission,
    // NormalBotDestroyCash Icon_BonusCash, NormalBotDestroyGold Icon_BonusGold; none else.
    static SpriteId getRaceResultRewardSpriteId(eRaceResultReward rewardType);
    // Free PackBg_Blue, Ads PackBg_Ads, the premium and material packs PackBg_Yellow; none else.
    static SpriteId getCardPackSpriteId(eCardPack cardPackType);
    // The small character of the race's story event; none when the race has no event (or no
    // race or event row, logged).
    static SpriteId getEventCharacterSmallId(int32_t raceId);

    SpritePtr getSprite(eCar carType) { return getSprite(getCarTypeSpriteId(carType)); }
    SpritePtr getCarGradeBg(int32_t grade) { return getSprite(getCarGradeBgId(grade)); }
    SpritePtr getCurrencyBg(eCurrency currencyType) { return getSprite(getCurrencyBgId(currencyType)); }
    SpritePtr getSprite(eCurrency currencyType, bool isBig) { return getSprite(getCurrencySpriteId(currencyType, isBig)); }
    SpritePtr getSprite(eParts partsType) { return getSprite(getPartsSpriteId(partsType)); }
    SpritePtr getSprite(eItem mainType, int32_t subType) { return getSprite(getItemSpriteId(mainType, subType)); }
    SpritePtr getSprite(eStat statType) { return getSprite(getStatSpriteId(statType)); }
    SpritePtr getPartsGradeBg(int32_t grade) { return getSprite(getPartsGradeBgId(grade)); }
    SpritePtr getSprite(eRaceResultReward rewardType) { return getSprite(getRaceResultRewardSpriteId(rewardType)); }
    SpritePtr getSprite(eCardPack cardPackType) { return getSprite(getCardPackSpriteId(cardPackType)); }
    SpritePtr getEventCharacterSmall(int32_t raceId) { return getSprite(getEventCharacterSmallId(raceId)); }
};
