/*
 * Drives a traffic car by setting its accelerator from its distance to the player, then tracking
 * its road node.
 */
#include "kart/input/NormalBotInput.h"
#include "kart/IRaceRoster.h"
#include "kart/car/Car.h"
#include "data/GameSettings.h"
#include "engine/core/Transform.h"
#include <glm/geometric.hpp>

void NormalBotInput::initialize(const CarData* data, Car& car) {
    (void)data;
    m_car = &car;
    // Set here because traffic has no beginRacing; the base initialize would leave the type at
    // None.
    m_racingType = eRacingType::Racing;
    targetAccel = GameSettings::instance().race().normalBot.inputAccel;
}

bool NormalBotInput::isAwayFromPlayer() const {
    const IRaceRoster* roster = IRaceRoster::current();
    Car* player = roster ? roster->playerCar() : nullptr;
    if (!player) return false;
    const engine::Vector3 d = transform()->position() - player->transform()->position();
    // Both sides are squared distances: a setting of 10000 means 100 units.
    return glm::dot(d, d) > GameSettings::instance().race().normalBot.sqrtDistanceWhenAwayFromPlayer;
}

void NormalBotInput::updateRacing() {
    const auto& bot = GameSettings::instance().race().normalBot;
    targetAccel = isAwayFromPlayer() ? bot.inputAccelWhenAwayFromPlayer : bot.inputAccel;
    setCurrentNode();
}
