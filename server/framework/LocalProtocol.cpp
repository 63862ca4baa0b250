/*
 * Gives handlers without an override a body that logs and leaves the callback uncalled.
 */
#include "server/framework/LocalProtocol.h"

#include "foundation/Logx.h"

namespace KorvaneHelper {

void LocalProtocol::process(std::shared_ptr<C2S> c2s, Callback callback) {
    (void)c2s;
    (void)callback;
    Logx::error("Need override process");
}

}  // namespace KorvaneHelper
