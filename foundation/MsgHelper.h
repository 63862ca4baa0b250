#pragma once
// The message service: performs a message at once, or after a delay in game time from a
// routine on the service's own object (a delayed message is lost if that object is
// deactivated or destroyed first). The game derives its service from it:
//
//   class GameMsgHelper : public KorvaneHelper::MsgHelper<GameMsgHelper> {};
//   GameMsgHelper::instance()->add(std::make_unique<SetLobbyStateMsg>(state), 0.0f);

#include "foundation/Logx.h"
#include "foundation/MonoSingleton.h"
#include "foundation/Msg.h"

#include <memory>

namespace KorvaneHelper {

template <class T>
class MsgHelper : public MonoSingleton<T> {
public:
    // delay <= 0: performs the message before returning; otherwise after `delay` seconds of game
    // time (standing still at time scale 0). A missing message is reported and not performed.
    void add(std::unique_ptr<Msg> msg, float delay) {
        if (Logx::isActive()) {
            Logx::assert_(msg != nullptr, "msg is null");
            if (msg) Logx::trace("<color=yellow>Msg -> {0}</color>", *msg);
        }
        if (!msg) return;
        if (delay > 0.0f) {
            this->startRoutine(detail::coPerformMsg(std::move(msg), delay));
            return;
        }
        msg->action();
    }

protected:
    MsgHelper() = default;
};

}  // namespace KorvaneHelper
