/*
 * Adds the player's StartRpm goal, handing over whichever panel is installed at that moment.
 */
#include "kart/ai/PlayerCarAI.h"
#include "kart/ai/IStartRpmPanel.h"
#include "data/GameSettings.h"

#include <any>

void PlayerCarAI::beginCountDown(Car& car) {
    if (!GameSettings::instance().carAI().active.player.isStartRpm) return;
    if (IStartRpmPanel* panel = IStartRpmPanel::current()) {
        addGoal(eCarAIGoal::StartRpm, &car, KorvaneHelper::Args{std::any(panel)});
    } else {
        // The argument list stays empty rather than holding a null panel pointer.
        addGoal(eCarAIGoal::StartRpm, &car);
    }
}
