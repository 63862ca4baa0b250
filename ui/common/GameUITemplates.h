#pragma once
// The game's common UI templates, registered under the resource table's path of their ids
// once the tables are loaded:
//   1012 the game box: the kit's box with a more-games button (hidden);
//   1050 the toast: a strip at the top with its text; its controller opens, and closes when the
//        bool "Close" is set, ending with the event onEndAnimationEvent;
//   1017 the full-screen fade cover (clear until run);
//   1089, 1090, 1091 the rpm, steer and drift tips;
//   1011 the fly-to-counter icon (UIGetThrowItemEventObject);
//   the item cards and notices (items/ItemCardTemplates.h);
//   the level-up, option, device-information, cloud-data and restart windows
//   (windows/GameWindowTemplates.h).
// An id without a path is logged and skipped.

#include "engine/ui/Animator.h"

#include <memory>

namespace GameUIArt {
inline constexpr const char* Toast = "UI/Art/Toast";
}

// The toast's controller: "Open" (the default) and "Close", entered when "Close" is true.
std::shared_ptr<engine::AnimatorController> makeToastController(float openSeconds, float closeSeconds);

void registerGameUITemplates();
