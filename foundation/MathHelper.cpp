/*
 * Works on its arguments alone and keeps no state, so calls need no particular order. Angles are
 * in degrees. The object form of getDir only fetches the two positions and leaves the arithmetic
 * to the vector form.
 */
#include "foundation/MathHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

namespace {
constexpr float kEpsilon = 0.000001f;
constexpr float kSqrtTwoPi = 2.5066283f;
}  // namespace

engine::Vector3 MathHelper::bezierCurve(float t, const engine::Vector3& p0, const engine::Vector3& p1,
                                        const engine::Vector3& p2) {
    // Without the clamp the point would run past the ends; t = 0 gives p0 and t = 1 gives p2.
    t = std::clamp(t, 0.0f, 1.0f);
    const engine::Vector3 a = p0 + (p1 - p0) * t;
    const engine::Vector3 b = p1 + (p2 - p1) * t;
    return a + (b - a) * t;
}

// The tolerance is absolute: when both values are 16 or more, neighbouring floats lie further
// apart than it, so only equal ones pass.
bool MathHelper::isEqual(float a, float b) { return std::fabs(b - a) <= kEpsilon; }
bool MathHelper::isZero(float v) { return std::fabs(v) <= kEpsilon; }

engine::Vector3 MathHelper::getDir(const engine::Vector3& start, const engine::Vector3& end) {
    const engine::Vector3 d = end - start;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Also keeps the division below from dividing by zero.
    if (length <= 0.00001f) return engine::Vector3(0.0f);
    return d / length;
}

engine::Vector3 MathHelper::getDir(const engine::GameObject* start, const engine::GameObject* end) {
    if (!start || !end) return engine::Vector3(0.0f);
    return getDir(start->transform()->position(), end->transform()->position());
}

float MathHelper::wrapAngle(float angle) {
    const float r = std::fmod(angle, 360.0f);
    // 270 becomes -90, but -270 stays -270: only the upper side is folded.
    return r > 180.0f ? r - 360.0f : r;
}

float MathHelper::unwrapAngle(float angle) {
    if (angle >= 0.0f) return angle;
    // -90 gives 270, and -360 gives 360 because its remainder is 0.
    return 360.0f - std::fmod(-angle, 360.0f);
}

float MathHelper::getNormalDistribution(float sigma, float x, float mu) {
    // sigma must be above zero, as it divides here and below.
    const float z = (x - mu) / sigma;
    return std::exp(-0.5f * z * z) / (sigma * kSqrtTwoPi);
}

double MathHelper::cutOff(float value, int digits) {
    float scale = 0.0f;
    float step = 0.0f;
    switch (digits) {
        case 1: scale = 10.0f, step = 0.1f; break;
        case 2: scale = 100.0f, step = 0.01f; break;
        case 3: scale = 1000.0f, step = 0.001f; break;
        default: return static_cast<double>(value);
    }
    // 1.29 with 1 digit: about 12.9, cut to 12, then times 0.1f.
    const float scaled = value * scale;  // in single precision
    return std::trunc(static_cast<double>(scaled)) * static_cast<double>(step);
}

}  // namespace KorvaneHelper
