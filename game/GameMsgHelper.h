#pragma once
// The game's message service, on an object of the first scene.

#include "foundation/MsgHelper.h"

class GameMsgHelper : public KorvaneHelper::MsgHelper<GameMsgHelper> {};
