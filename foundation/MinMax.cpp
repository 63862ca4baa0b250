/*
 * Draws from, clamps to and blends between the two ends of a range, for floats, integers and world
 * positions. The ends are used in the order given, so a crossed range is neither sorted nor
 * rejected. Random draws go through engine::Random, whose state is shared by the whole process, so
 * each draw affects the later ones. The integer blend computes in 64 bits and cuts every step back
 * to 32 through wrap.
 */
#include "foundation/MinMax.h"

#include "foundation/Logx.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include <cmath>
#include <limits>

namespace KorvaneHelper {

namespace {

// The smaller and the larger of two floats, the first one on a tie.
float smaller(float a, float b) { return a < b ? a : b; }
float larger(float a, float b) { return a > b ? a : b; }

// Truncation toward zero, saturated at the ends of the int32 range (NaN gives 0).
int32_t truncateToInt32(float value) {
    // NaN must be caught first: it fails both comparisons below, and casting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    // The bound is 2^31 because a float cannot hold 2147483647 exactly; every float below it fits
    // the cast.
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// Keeps the low 32 bits, so 2147483648 becomes -2147483648.
int32_t wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

}  // namespace

// ---- fMinMax ----

fMinMax::fMinMax(const std::vector<float>& values) {
    if (values.size() == 1) {
        min = max = values[0];
    } else if (values.size() >= 2) {
        min = values[0];
        max = values[1];
    }
}

float fMinMax::length() const { return std::fabs(max - min); }

float fMinMax::value() const { return engine::Random::range(min, max); }

float fMinMax::clamp(float v) const {
    // The min test comes first, so it wins on crossed ends: (10, 0) clamps 5 to 10.
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

bool fMinMax::isCollision(const fMinMax& other) const {
    // Both directions are needed: (2, 3) holds neither end of (0, 10), yet lies inside it.
    return isIn(other.min) || isIn(other.max) || other.isIn(min) || other.isIn(max);
}

void fMinMax::combine(const fMinMax& other) {
    min = smaller(min, other.min);
    max = larger(max, other.max);
}

float fMinMax::lerp(float t) const {
    const float k = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return min + k * (max - min);
}

void fMinMax::reduce(float v) {
    min += v;
    max -= v;
}

void fMinMax::expand(float v) {
    min -= v;
    max += v;
}

void fMinMax::swap() {
    const float t = min;
    min = max;
    max = t;
}

// ---- iMinMax ----

iMinMax::iMinMax(const std::vector<int32_t>& values) {
    if (values.size() == 1) {
        min = max = values[0];
    } else if (values.size() >= 2) {
        min = values[0];
        max = values[1];
    }
}

int32_t iMinMax::value() const {
    // The integer draw leaves its upper bound out, so (1, 6) draws over [1, 7).
    if (max < std::numeric_limits<int32_t>::max()) return engine::Random::range(min, max + 1);
    // max + 1 does not exist: draw over [min − 1, max) and shift, the same spread.
    if (min > std::numeric_limits<int32_t>::min()) return engine::Random::range(min - 1, max) + 1;
    return static_cast<int32_t>(engine::Random::next());  // the whole int32 range
}

int32_t iMinMax::clamp(int32_t v) const {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

int32_t iMinMax::lerp(float t) const {
    // t counts in whole hundredths: (0, 10).lerp(0.255) takes p = 25, product 250, and gives 2.
    const int32_t p = truncateToInt32(t * 100.0f);
    const int32_t span = wrap(static_cast<int64_t>(max) - min);
    // At t = 1 the product stays within 32 bits for spans up to 21474836; larger ones wrap.
    const int32_t product = wrap(static_cast<int64_t>(span) * p);
    return wrap(static_cast<int64_t>(min) + product / 100);
}

// ---- gMinMax ----

engine::Vector3 gMinMax::position() const {
    const engine::Vector3 a = minPosition();
    const engine::Vector3 b = maxPosition();
    const float x = engine::Random::range(a.x, b.x);
    const float y = engine::Random::range(a.y, b.y);
    const float z = engine::Random::range(a.z, b.z);
    return {x, y, z};
}

// ---- fRange ----

fRange::fRange(const std::vector<float>& values) {
    Logx::assert_(values.size() == 2, "Invalid fRange values count {0}", values.size());
    // Tested apart from the assertion, so the reads stay in bounds whatever it does.
    if (values.size() >= 2) {
        start = values[0];
        end = values[1];
    }
}

float fRange::length() const { return std::fabs(end - start); }

float fRange::clamp(float v) const {
    if (v < start) return start;
    if (v > end) return end;
    return v;
}

bool fRange::isIn(float v, bool isInclusiveStart, bool isInclusiveEnd) const {
    // With start equal to end, the value is inside only if both ends are inclusive.
    const bool afterStart = isInclusiveStart ? v >= start : v > start;
    const bool beforeEnd = isInclusiveEnd ? v <= end : v < end;
    return afterStart && beforeEnd;
}

}  // namespace KorvaneHelper
