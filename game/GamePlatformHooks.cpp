/*
 * Passes a non-empty link to the one opener the process shares, or to a trace line while none is
 * set.
 */
#include "game/GamePlatformHooks.h"

#include "foundation/Logx.h"

void GameLinks::open(const std::string& url) {
    if (url.empty()) {
        KorvaneHelper::Logx::error("open URL: the link is empty");
        return;
    }
    if (s_opener) {
        s_opener(url);
        return;
    }
    KorvaneHelper::Logx::trace("open URL {0}", url);
}

void GameLinks::set(Opener opener) { s_opener = std::move(opener); }
