/*
 * Computes directions, rotations and smoothed motion so that degenerate input still gives a usable
 * result: vector lengths are tested before a division, and blend factors are clamped first. The
 * functions keep no state of their own; smoothing has its only memory in the caller's velocity,
 * which goes back in on the next step. The three smoothDamp overloads share one template and
 * differ only in the dot product and length they pass to it.
 */
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kNormalizeEpsilon = 0.00001f;
}

float Clamp01(float x) {
    // Comparisons with NaN are false, so the negated form sends NaN to 0 where x <= 0 would let it
    // through.
    if (!(x > 0.0f)) return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

float sgn(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

float Sign(float x) {
    if (x > 0.0f) return 1.0f;
    if (x < 0.0f) return -1.0f;
    return 0.0f;
}

Vector3 safeNormalize(const Vector3& v) {
    const float len = glm::length(v);
    if (!(len > kNormalizeEpsilon)) return Vector3(0.0f);
    return v / len;
}

bool tryFacing(const Vector3& forward, const Vector3& up, Quaternion& out) {
    const Vector3 f = safeNormalize(forward);
    if (f == Vector3(0.0f)) return false;
    // The order of the operands sets the handedness: up (0,1,0) crossed with forward (0,0,1) gives
    // (1,0,0), which is +X. Swapping them would mirror the basis, and it would no longer be a
    // rotation.
    const Vector3 right = safeNormalize(glm::cross(up, f));
    if (right == Vector3(0.0f)) return false;
    // The given up need not be at right angles to forward. This rebuilds it from two perpendicular
    // unit vectors, so it already has length 1.
    const Vector3 u = glm::cross(f, right);
    glm::mat3 m;
    m[0] = right;
    m[1] = u;
    m[2] = f;
    out = glm::normalize(glm::quat_cast(m));
    return true;
}

Quaternion Facing(const Vector3& forward, const Vector3& up, const Quaternion& fallback) {
    Quaternion q = fallback;
    tryFacing(forward, up, q);
    return q;
}

Quaternion nlerp(const Quaternion& from, const Quaternion& to, float t) {
    t = Clamp01(t);
    Quaternion target = to;
    // q and -q are the same rotation. A negative dot product means the blend would take the longer
    // arc, so one end is negated.
    if (glm::dot(from, to) < 0.0f) target = -to;
    const Quaternion r = from * (1.0f - t) + target * t;
    const float len = glm::length(r);
    if (!(len > kNormalizeEpsilon)) return from;
    return r / len;
}

Quaternion slerp(const Quaternion& from, const Quaternion& to, float t) {
    t = Clamp01(t);
    Quaternion target = to;
    if (glm::dot(from, to) < 0.0f) target = -to;
    return glm::normalize(glm::slerp(from, target, t));
}

Vector3 slerp(const Vector3& from, const Vector3& to, float t) {
    t = Clamp01(t);
    const float la = glm::length(from);
    const float lb = glm::length(to);
    if (!(la > kNormalizeEpsilon) || !(lb > kNormalizeEpsilon)) return from + (to - from) * t;
    const Vector3 a = from / la;
    const Vector3 b = to / lb;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN.
    const float d = glm::clamp(glm::dot(a, b), -1.0f, 1.0f);
    const float angle = std::acos(d);
    const float len = la + (lb - la) * t;
    // Nearly parallel directions have a cross product too short to serve as an axis, so they are
    // blended straight and scaled to the interpolated length.
    if (angle < 1e-6f) return safeNormalize(a + (b - a) * t) * len;
    Vector3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: turn about any axis at right angles to them.
        axis = glm::cross(a, Vector3(1, 0, 0));
        // The cross product with X vanishes when a itself lies along X; Y is then certain to be at
        // an angle to it.
        if (glm::length(axis) < 1e-3f) axis = glm::cross(a, Vector3(0, 1, 0));
    }
    axis = glm::normalize(axis);
    return (glm::angleAxis(angle * t, axis) * a) * len;
}

namespace {

// The shared step for any vector type: the damped spring of a critically damped system,
// integrated with the usual polynomial approximation of exp(-omega * dt).
template <class V, class Dot, class Length>
V dampStep(const V& current, const V& target, V& velocity, float smoothTime, float deltaTime, float maxSpeed, Dot dot,
           Length length) {
    if (!(smoothTime > 0.0f)) {
        velocity = V(0.0f);
        return target;
    }
    if (!(deltaTime > 0.0f)) return current;
    // With smoothTime 1 and deltaTime 0.5, omega is 2, x is 1 and decay is 1 / 2.715, about 0.368,
    // close to exp(-1).
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    V change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float distance = length(change);
    // Speed is limited by shortening the gap the spring sees: maxSpeed 10 and smoothTime 0.5 allow
    // a gap of 5. An infinite maxSpeed never enters this branch.
    if (distance > maxChange && distance > 0.0f) change = change * (maxChange / distance);
    const V limitedTarget = current - change;
    const V temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    V out = limitedTarget + (change + temp) * decay;
    // Never past the target: stop on it.
    if (dot(target - current, out - target) > 0.0f) {
        // Measured against the real target, not the limited one. Going from 0 to 10, a step to 11
        // gives 10 * 1 > 0 and ends here, while a step to 9 gives a negative product. Clearing the
        // velocity stops the next step from carrying on past.
        out = target;
        velocity = V(0.0f);
    }
    return out;
}

}  // namespace

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    return dampStep(current, target, velocity, smoothTime, deltaTime, maxSpeed, [](float a, float b) { return a * b; },
                    [](float a) { return std::fabs(a); });
}

Vector2 smoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    return dampStep(current, target, velocity, smoothTime, deltaTime, maxSpeed,
                    [](const Vector2& a, const Vector2& b) { return glm::dot(a, b); },
                    [](const Vector2& a) { return glm::length(a); });
}

Vector3 smoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    return dampStep(current, target, velocity, smoothTime, deltaTime, maxSpeed,
                    [](const Vector3& a, const Vector3& b) { return glm::dot(a, b); },
                    [](const Vector3& a) { return glm::length(a); });
}

}  // namespace engine

namespace engine {

Quaternion angleAxis(float degrees, const Vector3& axis) {
    const float len = glm::length(axis);
    if (!(len > 0.00001f) || !std::isfinite(degrees) || !std::isfinite(len)) return Quaternion(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

bool sameRotation(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal, and the cap keeps acos within its domain.
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 0.999999f || std::acos(d) * 2.0f == 0.0f;
}

}  // namespace engine
