#pragma once
// The game's message service, on an object of the first scene; the game posts every message
// through it.

#include "foundation/MsgHelper.h"

class GameMsgHelper : public KorvaneHelper::MsgHelper<GameMsgHelper> {
public:
    static GameMsgHelper* getInstance() { return instance(); }
};
