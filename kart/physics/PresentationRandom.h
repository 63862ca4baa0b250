#pragma once
// The presentation generator: the engine's random algorithm in a sequence of its own, for the
// draws that only change what is shown (camera shakes and later presentation effects). The
// physics and the AI draw on the engine's generator, so a race comes out the same with or
// without a camera. Seeded once per run (the race set-up, kartsim, tests).

#include "engine/core/Random.h"

#include <cstdint>

class PresentationRandom {
public:
    PresentationRandom() = delete;
    static engine::RandomStream& stream();
    static void seed(uint64_t seed) { stream().seed(seed); }
    // A float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive) { return stream().range(minInclusive, maxInclusive); }
};
