#pragma once
// The templates of the item cards and notices, registered under the resource table's path of
// their ids once the tables are loaded:
//   1037 UICarData, 1059 UICarCardData, 1087 UIRaceMultiCarCardData (the car cards),
//   1038 UIPartsData, 1061 UICurrencyData, 1076 UINormalData, 1060 UITokenData,
//   1043 the single notice panel, 1044 the multi notice window and its list's item
//   (kMultiNoticeScrollItem);
// with their controllers: the parts card's drop-in (650), the new mark's pulse, the notice
// item's Idle, Show and Disappear (Show ends with onShowEndEvent, Disappear with
// onDisappearEndEvent). Windows and panels open and close with the kit's motions.
//
// The currency counter is a part that screens place themselves (buildCurrencyValue).

#include "ui/common/items/CurrencyValueBroadcaster.h"

#include "data/eCurrency.h"

#include "engine/core/Types.h"
#include "engine/ui/Animator.h"

#include <memory>

namespace engine {
class GameObject;
class Transform;
}
class UICurrencyValue;

namespace ItemCardPaths {
inline constexpr const char* MultiNoticeScrollItem = "UI/Panel/UIItemMultiNoticeScrollItem";
inline constexpr const char* NewMark = "UI/Panel/UINewMark";
}

// Idle (the default), Show and Disappear by the integer "motion" (1, 2, 3).
std::shared_ptr<engine::AnimatorController> makeNoticeItemController(float showSeconds, float disappearSeconds);

// A counter of `currencyType` registered as `id`: an icon at the left, the number at the right.
UICurrencyValue* buildCurrencyValue(engine::Transform* parent, eCurrency currencyType, eCurrencyValueId id, const engine::Vector2& size);

void registerItemCardTemplates();
