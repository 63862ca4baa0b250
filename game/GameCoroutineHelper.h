#pragma once
// The game's routine host: the foundation's, on an object of the first scene. The game starts
// its value changes and timers through it.

#include "foundation/CoroutineHelper.h"

class GameCoroutineHelper : public KorvaneHelper::CoroutineHelper {
public:
    // The registered routine host when it is the game's; nullptr otherwise.
    static GameCoroutineHelper* getInstance() { return CoroutineHelper::getInstance<GameCoroutineHelper>(); }
};
