/*
 * Creates item and car cards from resource templates and places them under a parent object. Each
 * builder goes through the private instantiate template, which finds the path, makes the card and
 * attaches it, and then most of them fill the card with the caller's data. Every builder returns
 * null when the card could not be made, so callers must test the result.
 */
#include "ui/common/items/GameItemCardBuilders.h"

#include "ui/common/GameUIHelper.h"

#include "foundation/Logx.h"

#include "engine/scene/Templates.h"

using KorvaneHelper::Logx;

// The resource must hold a template that carries T. Failure is logged and returned as null, never
// thrown from here.
template <class T>
T* GameItemCardBuilders::instantiate(eResource resource, engine::GameObject* parent, bool isFullScreen) {
    const std::string path = GameUIHelper::getResourcePath(static_cast<int32_t>(resource));
    // The path is tested before it is used, so an unknown resource or an unloaded template ends in
    // the error below.
    T* card = path.empty() || !engine::Templates::contains(path) ? nullptr : engine::instantiate<T>(path);
    if (!card) {
        if (Logx::isActive()) Logx::error("Failed instantiate card, no template at resource {0}", static_cast<int32_t>(resource));
        return nullptr;
    }
    // The card is attached before the builders call initialize, so its data is filled in with the
    // parent already set.
    KorvaneHelper::UIHelper::setParent(parent, card->gameObject(),
                                       isFullScreen ? KorvaneHelper::SetParentOption::fullAndReset()
                                                    : KorvaneHelper::SetParentOption::notFullAndReset());
    return card;
}

UICarData* GameItemCardBuilders::instantiateCarData(engine::GameObject* parent, std::shared_ptr<UICarDataBase::BaseData> carData) {
    UICarData* card = instantiate<UICarData>(eResource::UICarData, parent, false);
    // The data is moved only when there is a card to take it.
    if (card) card->initialize(std::move(carData));
    return card;
}

UICarCardData* GameItemCardBuilders::instantiateCarCardData(engine::GameObject* parent, std::shared_ptr<UICarDataBase::BaseData> carData) {
    UICarCardData* card = instantiate<UICarCardData>(eResource::UICarCardData, parent, false);
    if (card) card->initialize(std::move(carData));
    return card;
}

// Gives the same card class as instantiateCarCardData, but from the UIRaceMultiCarCardData
// template, so the layout differs and the filling does not.
UICarCardData* GameItemCardBuilders::instantiateMultiCarCardData(engine::GameObject* parent,
                                                                 std::shared_ptr<UICarDataBase::BaseData> carData) {
    UICarCardData* card = instantiate<UICarCardData>(eResource::UIRaceMultiCarCardData, parent, false);
    if (card) card->initialize(std::move(carData));
    return card;
}

UIPartsData* GameItemCardBuilders::instantiatePartsData(engine::GameObject* parent, const UIPartsData::Data& partsData) {
    UIPartsData* card = instantiate<UIPartsData>(eResource::UIPartsData, parent, false);
    if (card) card->initialize(partsData);
    return card;
}

UINormalData* GameItemCardBuilders::instantiateNormalData(engine::GameObject* parent, int32_t itemId, int32_t buyCount) {
    UINormalData* card = instantiate<UINormalData>(eResource::UINormalData, parent, false);
    // The single buyCount is wrapped in an iMinMax, the form the card's data takes for amounts.
    if (card) card->initialize({itemId, KorvaneHelper::iMinMax(buyCount)});
    return card;
}

// The one builder that stretches the card over its parent and does not initialize it; filling the
// card is left to the caller.
UITokenData* GameItemCardBuilders::instantiateTokenData(engine::GameObject* parent) {
    return instantiate<UITokenData>(eResource::UITokenData, parent, true);
}

UICurrencyData* GameItemCardBuilders::instantiateCurrencyData(engine::GameObject* parent, const UICurrencyData::Data& currencyData) {
    UICurrencyData* card = instantiate<UICurrencyData>(eResource::UICurrencyData, parent, false);
    if (card) card->initialize(currencyData);
    return card;
}
