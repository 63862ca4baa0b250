/*
 * Names a message by its dynamic class, and performs a delayed one from a routine that owns it.
 */
#include "foundation/Msg.h"

#include "foundation/TypeName.h"

namespace KorvaneHelper {

std::string Msg::toString() const { return typeName(typeid(*this)); }

namespace detail {

engine::Routine coPerformMsg(std::unique_ptr<Msg> msg, float delay) {
    co_await engine::wait::seconds(delay);
    msg->action();
}

}  // namespace detail

}  // namespace KorvaneHelper
