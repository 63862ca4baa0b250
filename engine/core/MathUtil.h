#pragma once
// Small math helpers in the engine's frame: left-handed, Y up, Z forward, X right.

#include "engine/core/Types.h"

#include <limits>

namespace engine {

// Clamps to 0..1 (NaN gives 0).
float Clamp01(float x);
// 1 when x >= 0, else -1.
float sgn(float x);
// -1, 0 or 1 (0 only for 0).
float Sign(float x);

// The vector scaled to length 1; the zero vector when its length is 0.00001 or less.
Vector3 safeNormalize(const Vector3& v);

// The rotation whose forward (+Z) axis is `forward` and whose up (+Y) axis is as close to `up`
// as possible. Returns false (and leaves `out` alone) when forward is zero or parallel to up.
bool tryFacing(const Vector3& forward, const Vector3& up, Quaternion& out);
// The same; gives `fallback` when forward is zero or parallel to up.
Quaternion Facing(const Vector3& forward, const Vector3& up, const Quaternion& fallback = Quaternion(1, 0, 0, 0));

// Normalised linear interpolation of rotations along the shorter arc, t clamped to 0..1.
Quaternion nlerp(const Quaternion& from, const Quaternion& to, float t);
// Spherical interpolation of rotations along the shorter arc, t clamped to 0..1.
Quaternion slerp(const Quaternion& from, const Quaternion& to, float t);
// Spherical interpolation of vectors: the direction turns along the great arc and the length
// is interpolated linearly; t clamped to 0..1. Falls back to the straight lerp when either
// vector is zero.
Vector3 slerp(const Vector3& from, const Vector3& to, float t);

// The rotation of `degrees` about `axis` (any length); no rotation when the axis is zero or
// shorter than 0.00001, or when the angle is not a finite number.
Quaternion angleAxis(float degrees, const Vector3& axis);
// True when two rotations turn the same way: the absolute value of their dot product (capped
// at 1) is above 0.999999, or the angle between them is 0.
bool sameRotation(const Quaternion& a, const Quaternion& b);

// Critically damped smoothing toward `target`: moves `current` so that it settles in about
// `smoothTime` seconds without overshooting, over a step of `deltaTime` seconds. The caller
// keeps `velocity` between steps (start it at 0). `maxSpeed` limits the speed (units per
// second). A smooth time of 0 or less lands on the target with velocity 0; a step of 0 or less
// leaves everything as it is. A step that would pass the target stops on it.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());
Vector2 smoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = std::numeric_limits<float>::infinity());
Vector3 smoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = std::numeric_limits<float>::infinity());

}  // namespace engine
