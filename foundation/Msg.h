#pragma once
// A message handed from one part of the game to another through a message service
// (MsgHelper): action() performs it, toString() describes it in the log.

#include "engine/core/Routine.h"

#include <memory>
#include <string>

namespace KorvaneHelper {

class Msg {
public:
    Msg() = default;
    Msg(const Msg&) = default;
    Msg& operator=(const Msg&) = default;
    virtual ~Msg() = default;

    virtual void action() = 0;
    // The class name here; subclasses add their values.
    virtual std::string toString() const;
};

namespace detail {
// Waits `delay` seconds of game time, then performs the message.
engine::Routine coPerformMsg(std::unique_ptr<Msg> msg, float delay);
}  // namespace detail

}  // namespace KorvaneHelper
