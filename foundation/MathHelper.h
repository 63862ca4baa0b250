#pragma once
// Small numeric helpers: a quadratic Bézier point, tolerant comparisons, speed, time and
// distance, directions, angle wrapping, a normal density and decimal truncation for display.

#include "engine/core/Types.h"

namespace engine {
class GameObject;
}

namespace KorvaneHelper {

class MathHelper {
public:
    MathHelper() = delete;

    // With t clamped to [0, 1]: a = p0 + (p1 - p0)t, b = p1 + (p2 - p1)t, then a + (b - a)t.
    static engine::Vector3 bezierCurve(float t, const engine::Vector3& p0, const engine::Vector3& p1,
                                       const engine::Vector3& p2);
    // |b - a| <= 0.000001.
    static bool isEqual(float a, float b);
    // |v| <= 0.000001.
    static bool isZero(float v);
    // Speed from time and distance: s / t.
    static float calcV(float t, float s) { return s / t; }
    // Time from speed and distance: s / v.
    static float clacT(float v, float s) { return s / v; }
    // Distance from time and speed: t * v.
    static float calcS(float t, float v) { return t * v; }
    // The unit direction from `start` to `end`; the zero vector when they are 0.00001 or less
    // apart.
    static engine::Vector3 getDir(const engine::Vector3& start, const engine::Vector3& end);
    // The same between two objects' world positions; the zero vector when either is missing.
    static engine::Vector3 getDir(const engine::GameObject* start, const engine::GameObject* end);
    // The remainder of angle / 360 (with the sign of `angle`), less 360 when above 180:
    // angles from 0 up give (-180, 180], negative ones (-360, 0].
    static float wrapAngle(float angle);
    // `angle` when 0 or more; else 360 - (the remainder of -angle / 360), in (0, 360].
    static float unwrapAngle(float angle);
    // exp(-((x - mu) / sigma)^2 / 2) / (sigma * 2.5066283).
    static float getNormalDistribution(float sigma, float x, float mu);
    // For 1, 2 or 3 digits: `value` cut toward zero to that many decimals (scaled in single
    // precision, then multiplied by the single-precision 0.1, 0.01 or 0.001 as a double):
    // 1.29 with 1 digit gives 1.2, -1.29 gives -1.2. Other digit counts give `value` unchanged.
    static double cutOff(float value, int digits);
};

}  // namespace KorvaneHelper
