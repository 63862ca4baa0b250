#pragma once
// The card builders of the resource service: each makes the card's template by resource id,
// puts it under the parent (not stretched, position, scale and rotation reset; the token card
// stretched) and initialises it. They live beside the cards because the resource service sits
// below the UI. None (logged) when the template is missing.
//
//   auto data = std::make_shared<UICarCardData::Data>();
//   data->localItem = card;
//   GameItemCardBuilders::instantiateCarCardData(slot, data);

#include "ui/common/items/UICarCards.h"
#include "ui/common/items/UIItemCards.h"

#include "data/eResource.h"

#include <cstdint>
#include <memory>

namespace engine {
class GameObject;
}

class GameItemCardBuilders {
public:
    GameItemCardBuilders() = delete;

    static UICarData* instantiateCarData(engine::GameObject* parent, std::shared_ptr<UICarDataBase::BaseData> carData);
    static UICarCardData* instantiateCarCardData(engine::GameObject* parent, std::shared_ptr<UICarDataBase::BaseData> carData);
    static UICarCardData* instantiateMultiCarCardData(engine::GameObject* parent, std::shared_ptr<UICarDataBase::BaseData> carData);
    static UIPartsData* instantiatePartsData(engine::GameObject* parent, const UIPartsData::Data& partsData);
    static UINormalData* instantiateNormalData(engine::GameObject* parent, int32_t itemId, int32_t buyCount);
    static UITokenData* instantiateTokenData(engine::GameObject* parent);
    static UICurrencyData* instantiateCurrencyData(engine::GameObject* parent, const UICurrencyData::Data& currencyData);

    // The card T of the resource's template under the parent; none (logged) when missing.
    template <class T>
    static T* instantiate(eResource resource, engine::GameObject* parent, bool isFullScreen);
};
