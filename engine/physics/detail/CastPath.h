#pragma once

namespace engine::detail {

// Casts walk the world's own trees (the default) or, when set, Bullet's broadphase: the two
// give the same hits, which the tests compare.
void useBroadphaseCasts(bool on);
bool usingBroadphaseCasts();

}  // namespace engine::detail

namespace engine::detail {

// Boxes meet static triangle meshes through the world's own box-versus-triangle test (the
// default) or, when set, through Bullet's general convex test: for comparing the two. Counts
// from the next world made.
void useBulletBoxTriangle(bool on);
bool usingBulletBoxTriangle();

}  // namespace engine::detail
