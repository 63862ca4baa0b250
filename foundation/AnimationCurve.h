#pragma once
// A value by time, drawn through keys: each key has a time, a value and the slopes of the
// curve as it comes into the key and as it leaves it.
//
//   AnimationCurve ramp({{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
//   float a = ramp.evaluate(0.25f);   // cubic Hermite between the two keys
//   ramp.evaluate(-1.0f);             // 0: the first value before the first key
//   ramp.evaluate(9.0f);              // 1: the last value after the last key
//
// Between two keys the curve is the cubic Hermite spline of their values, the out-tangent
// of the earlier key and the in-tangent of the later one (slopes in value per unit of time).
// An empty curve is 0 everywhere; a curve of one key is that key's value everywhere.
// Keys are kept in time order (a stable sort, so keys at the same time keep their order).
// Evaluation allocates nothing.
//
// In JSON a curve is the array of its keys, each {"time", "value", "inTangent",
// "outTangent"}; an absent member of a key is 0.

#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"

#include <vector>

namespace KorvaneHelper {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    friend bool operator==(const Keyframe&, const Keyframe&) = default;

    KH_FIELDS(Keyframe, time, value, inTangent, outTangent)
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    const std::vector<Keyframe>& keys() const { return m_keys; }
    size_t length() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.empty(); }

    // The curve's value at `time`. A NaN time gives the first key's value.
    float evaluate(float time) const;

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> m_keys;
};

template <>
struct JsonCodec<AnimationCurve> {
    static void write(Json& out, const AnimationCurve& curve) { JsonHelper::write(out, curve.keys()); }
    static bool read(const Json& in, AnimationCurve& curve) {
        std::vector<Keyframe> keys;
        if (!JsonHelper::read(in, keys)) return false;
        curve = AnimationCurve(std::move(keys));
        return true;
    }
};

}  // namespace KorvaneHelper
