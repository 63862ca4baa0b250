#pragma once
// The one process-wide random generator. Seeded, it gives the same sequence on every run.
// RandomStream is the same algorithm as an instance of its own, for draws that must not touch
// the process-wide sequence (a camera's shake must not change a race).

#include <cstdint>

namespace engine {

class RandomStream {
public:
    struct State {
        uint32_t s[4];
    };

    RandomStream() = default;
    explicit RandomStream(uint64_t seedValue) { seed(seedValue); }

    void seed(uint64_t seed);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int32_t range(int32_t minInclusive, int32_t maxExclusive);
    // A float in [minInclusive, maxInclusive], both ends included.
    float range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends included.
    float value();
    uint32_t next();

    const State& state() const { return m_state; }
    void setState(const State& state) { m_state = state; }

private:
    State m_state{{0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu}};
};

class Random {
public:
    using State = RandomStream::State;

    static void seed(uint64_t seed);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int32_t range(int32_t minInclusive, int32_t maxExclusive);
    // A float in [minInclusive, maxInclusive], both ends included.
    static float range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends included.
    static float value();
    // The float of value() for one raw draw: its top 24 bits over 2^24 - 1, so 0 and 1 are
    // both reachable.
    static float unitFromBits(uint32_t raw) { return static_cast<float>(raw >> 8) / 16777215.0f; }
    // The next raw 32-bit draw.
    static uint32_t next();

    static State state();
    static void setState(const State& state);
};

}  // namespace engine
