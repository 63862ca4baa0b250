#pragma once
// Recycled coroutine frames: a routine's frame comes from a free list of its size class (64-byte
// steps up to kMaxRecycledSize) and goes back to it when the routine is destroyed, so starting
// routines mid-race allocates nothing once the lists are warm. Larger frames, and frames beyond
// a class's cap, come from and go to the heap. The lists are per thread.
#include <cstddef>

namespace engine::routine_frames {

inline constexpr std::size_t kClassSize = 64;
inline constexpr std::size_t kMaxRecycledSize = 4096;
// Frames kept per size class; more go back to the heap.
inline constexpr std::size_t kMaxKeptPerClass = 512;

void* allocate(std::size_t size);
void release(void* frame, std::size_t size) noexcept;
// Frames waiting in the lists of this thread (for tests).
std::size_t keptCount();

}  // namespace engine::routine_frames
