#pragma once
// Ranges of numbers and of world positions, with random draws from the engine's process-wide
// generator (engine::Random):
//
//   fMinMax wait(5, 10);
//   float seconds = wait.value();          // uniform in [5, 10], both ends included
//   iMinMax count(1, 6);
//   int32_t n = count.value();             // 1 to 6, each equally likely
//   fRange perfect(0.4f, 0.6f);
//   perfect.isIn(0.6f, true, false);       // false: the end is open here
//
// They are plain values: assigning copies them. Nothing keeps `min` at or below `max`; the
// operations take the two ends as they are. fMinMax, iMinMax and fRange are saved records
// ("min" and "max", "start" and "end").

#include "foundation/Fields.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <vector>

namespace KorvaneHelper {

// A float range.
struct fMinMax {
    float min = 0.0f;
    float max = 0.0f;

    fMinMax() = default;
    fMinMax(float minValue, float maxValue) : min(minValue), max(maxValue) {}
    // An empty list gives (0, 0), one item (item, item), more items (item 0, item 1).
    explicit fMinMax(const std::vector<float>& values);

    // |max − min|.
    float length() const;
    // (min + max) × 0.5.
    float center() const { return (min + max) * 0.5f; }
    // A fresh draw in [min, max], both ends included.
    float value() const;
    fMinMax copy() const { return *this; }

    // min when v < min, else max when v > max, else v.
    float clamp(float v) const;
    // min ≤ v ≤ max.
    bool isIn(float v) const { return min <= v && v <= max; }
    // Whether either end of one range lies in the other, ends included: for ordered ranges,
    // whether they overlap or touch.
    bool isCollision(const fMinMax& other) const;
    // Grows this range to take in `other`: the smaller min, the larger max.
    void combine(const fMinMax& other);
    // min + clamp(t, 0, 1) × (max − min).
    float lerp(float t) const;
    // min += v, max −= v (the ends may cross).
    void reduce(float v);
    // min −= v, max += v.
    void expand(float v);
    // Exchanges min and max.
    void swap();

    KH_FIELDS(fMinMax, min, max)
};

// An integer range, both ends inside it.
struct iMinMax {
    int32_t min = 0;
    int32_t max = 0;

    iMinMax() = default;
    iMinMax(int32_t minValue, int32_t maxValue) : min(minValue), max(maxValue) {}
    // (minMax, minMax).
    explicit iMinMax(int32_t minMax) : min(minMax), max(minMax) {}
    // An empty list gives (0, 0), one item (item, item), more items (item 0, item 1).
    explicit iMinMax(const std::vector<int32_t>& values);

    // A fresh draw from min to max, both included, each value equally likely (a draw over
    // [min, max + 1)). A range with max below min gives min.
    int32_t value() const;
    // min ≤ v ≤ max.
    bool isIn(int32_t v) const { return min <= v && v <= max; }
    // min when v < min, else max when v > max, else v.
    int32_t clamp(int32_t v) const;
    // min + ((max − min) × p) / 100 in 32-bit integer arithmetic (wrapping, the division
    // truncating toward zero), p being t × 100 in single precision truncated toward zero.
    // t is not clamped: (0, 10).lerp(1.5) is 15.
    int32_t lerp(float t) const;
    // min = max.
    bool isSingle() const { return min == max; }

    KH_FIELDS(iMinMax, min, max)
};

// The corners of a box in the world, given by two placed scene objects (not owned).
struct gMinMax {
    engine::Ref<engine::GameObject> min;
    engine::Ref<engine::GameObject> max;

    gMinMax() = default;
    gMinMax(engine::Ref<engine::GameObject> minObject, engine::Ref<engine::GameObject> maxObject)
        : min(minObject), max(maxObject) {}

    // A point whose x, y and z are each a fresh draw between the same coordinate of the two
    // objects' world positions (both ends included, in either order), drawn x first.
    // Through a destroyed or empty reference it throws engine::MissingReferenceError.
    engine::Vector3 position() const;
    engine::Vector3 minPosition() const { return min->transform()->position(); }
    engine::Vector3 maxPosition() const { return max->transform()->position(); }
};

// A float interval whose ends can be taken as open or closed.
struct fRange {
    float start = 0.0f;
    float end = 0.0f;

    fRange() = default;
    fRange(float startValue, float endValue) : start(startValue), end(endValue) {}
    // Asserts "Invalid fRange values count {0}" unless the list has exactly two items; takes
    // items 0 and 1 when there are at least two, and stays (0, 0) otherwise.
    explicit fRange(const std::vector<float>& values);

    // |end − start|.
    float length() const;
    // start when v < start, else end when v > end, else v.
    float clamp(float v) const;
    // v above start (or equal, when isInclusiveStart) and below end (or equal, when
    // isInclusiveEnd).
    bool isIn(float v, bool isInclusiveStart = true, bool isInclusiveEnd = true) const;

    KH_FIELDS(fRange, start, end)
};

}  // namespace KorvaneHelper
