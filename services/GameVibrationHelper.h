#pragma once
// The game's vibration service on the first scene's services object; it adds nothing to the
// library's.

#include "foundation/VibrationHelper.h"

class GameVibrationHelper : public KorvaneHelper::VibrationHelper {};
