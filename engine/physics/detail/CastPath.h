#pragma once

namespace engine::detail {

// Casts walk the world's own trees (the default) or, when set, Bullet's broadphase: the two
// give the same hits, which the tests compare.
void useBroadphaseCasts(bool on);
bool usingBroadphaseCasts();

}  // namespace engine::detail
