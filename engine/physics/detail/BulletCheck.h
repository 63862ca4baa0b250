#pragma once

namespace engine::detail {

// Whether the Bullet headers engine_physics was built with agree with the Bullet library it
// links (scalar precision and object layout). A mismatch corrupts memory silently.
bool bulletMatchesHeaders();

}  // namespace engine::detail
