/*
 * Produces a repeatable sequence of 32-bit draws and shapes them into integers and floats. A float
 * takes one draw, while an integer range takes none when empty and sometimes several, so changing
 * one call can shift all later results. The Random functions forward to one shared stream, where a
 * draw by one caller moves the sequence on for the others.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {

// xoshiro128** seeded through splitmix64.
RandomStream g_stream;

// Advances x in place, which is why two calls in a row give seed() different words.
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void RandomStream::seed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = splitmix64(x);
    const uint64_t b = splitmix64(x);
    m_state.s[0] = static_cast<uint32_t>(a);
    m_state.s[1] = static_cast<uint32_t>(a >> 32);
    m_state.s[2] = static_cast<uint32_t>(b);
    m_state.s[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero through the xors, shifts and rotation of next(), giving 0
    // forever.
    if ((m_state.s[0] | m_state.s[1] | m_state.s[2] | m_state.s[3]) == 0) m_state.s[0] = 1;
}

uint32_t RandomStream::next() {
    uint32_t* s = m_state.s;
    const uint32_t result = rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 11);
    return result;
}

int32_t RandomStream::range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Unsigned subtraction holds spans too wide for int32_t; -3 to 3 gives 6.
    const uint32_t span = static_cast<uint32_t>(maxExclusive) - static_cast<uint32_t>(minInclusive);
    // Lemire's multiply-and-reject: unbiased over the span.
    uint64_t m = static_cast<uint64_t>(next()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span, 4 for a span of 6; draws whose low word is below it are redrawn.
        // Since it is less than span, the division can wait until low < span.
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(next()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    // The high word lies in 0 to span - 1. The unsigned sum wraps back correctly for negative
    // minimums: -3 plus 5 gives 2.
    return static_cast<int32_t>(static_cast<uint32_t>(minInclusive) + static_cast<uint32_t>(m >> 32));
}

float RandomStream::value() { return Random::unitFromBits(next()); }

float RandomStream::range(float minInclusive, float maxInclusive) {
    const float t = value();
    // Returns the upper end exactly, where the formula below could miss it by rounding.
    if (t >= 1.0f) return maxInclusive;
    return minInclusive + (maxInclusive - minInclusive) * t;
}

void Random::seed(uint64_t seed) { g_stream.seed(seed); }
uint32_t Random::next() { return g_stream.next(); }
int32_t Random::range(int32_t minInclusive, int32_t maxExclusive) { return g_stream.range(minInclusive, maxExclusive); }
float Random::value() { return g_stream.value(); }
float Random::range(float minInclusive, float maxInclusive) { return g_stream.range(minInclusive, maxInclusive); }
Random::State Random::state() { return g_stream.state(); }
void Random::setState(const State& state) { g_stream.setState(state); }

}  // namespace engine
