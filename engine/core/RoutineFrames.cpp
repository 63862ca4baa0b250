/*
 * Hands out and takes back memory blocks for coroutine frames through singly linked free lists,
 * one per size class, with the link stored inside the idle block itself. allocate and release both
 * derive the class from the size, so release has to get the same size that allocate was given.
 * Nothing is locked, since each thread works on its own lists.
 */
#include "engine/core/RoutineFrames.h"

#include <new>

namespace engine::routine_frames {
namespace {

constexpr std::size_t kClasses = kMaxRecycledSize / kClassSize;

struct FreeFrame {
    FreeFrame* next;
};

struct Lists {
    FreeFrame* heads[kClasses] = {};
    std::size_t counts[kClasses] = {};
    ~Lists() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeFrame* f = heads[c]) {
                heads[c] = f->next;
                ::operator delete(f);
            }
        }
    }
};

Lists& lists() {
    thread_local Lists l;
    return l;
}

// The class of a size (0 for 1..64), or kClasses for a frame too large to keep.
std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kClassSize; }

}  // namespace

void* allocate(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c >= kClasses) return ::operator new(size);
    Lists& l = lists();
    if (FreeFrame* f = l.heads[c]) {
        l.heads[c] = f->next;
        --l.counts[c];
        return f;
    }
    // Rounded up to the full class size, so a recycled block fits any later request of its class:
    // 100 bytes is class 1 and takes 128.
    return ::operator new((c + 1) * kClassSize);
}

void release(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    const std::size_t c = classOf(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    Lists& l = lists();
    if (l.counts[c] >= kMaxKeptPerClass) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = l.heads[c];
    l.heads[c] = f;
    ++l.counts[c];
}

std::size_t keptCount() {
    std::size_t n = 0;
    for (std::size_t c : lists().counts) n += c;
    return n;
}

}  // namespace engine::routine_frames
