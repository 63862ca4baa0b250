/*
 * Builds a random 12-character id by giving each of the 62 allowed characters a random key,
 * sorting by key and keeping the first 12. The generator behind it is seeded on first use and
 * shared by all later calls.
 */
#include "foundation/UUID.h"

#include <algorithm>
#include <array>
#include <random>
#include <utility>

namespace KorvaneHelper {

namespace {

// Ids must not repeat across runs, so they come from the operating system's entropy and not
// from the engine's seedable generator.
std::mt19937_64& idGenerator() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        // Eight draws, because a single 32-bit seed would allow only 2^32 different starting
        // states.
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return generator;
}

}  // namespace

std::string UUID::generateString() {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Leaves out the literal's terminating zero, which would otherwise count as a 63rd character.
    constexpr size_t kCount = sizeof(kCharacters) - 1;
    constexpr size_t kLength = 12;

    struct Keyed {
        unsigned __int128 key;
        char c;
    };
    std::array<Keyed, kCount> keyed{};
    auto& generator = idGenerator();
    for (size_t i = 0; i < kCount; ++i) {
        // Widened to 128 bits before the shift below: shifting a 64-bit value by 64 is undefined.
        const unsigned __int128 high = generator();
        keyed[i] = {(high << 64) | generator(), kCharacters[i]};
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::string out;
    out.reserve(kLength);
    for (size_t i = 0; i < kLength; ++i) out.push_back(keyed[i].c);
    return out;
}

}  // namespace KorvaneHelper
