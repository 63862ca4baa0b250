/*
 * Gates the enemy's StartRpm goal on its settings flag, without arguments.
 */
#include "kart/ai/EnemyCarAI.h"
#include "data/GameSettings.h"

void EnemyCarAI::beginCountDown(Car& car) {
    if (GameSettings::instance().carAI().active.enemy.isStartRpm) addGoal(eCarAIGoal::StartRpm, &car);
}
