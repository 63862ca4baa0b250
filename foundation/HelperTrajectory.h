#pragma once
// Closed-form projectile formulas. g is the length of the physics engine's gravity unless said
// otherwise; a horizontal distance is measured in the x-z plane; angles are in degrees.
//
// A target that cannot be reached at the given speed or angle (a negative value under a root,
// or a zero divisor) gives a result that is not a number: test the target first.

#include "engine/core/Types.h"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}

namespace KorvaneHelper {

class HelperTrajectory {
public:
    HelperTrajectory() = delete;

    // Kept for callers; the formulas do not read it.
    static inline float LaunchTime = 0.0f;
    // The points of the last GetTrajectoryPath.
    static inline std::vector<engine::Vector3> pathPointsList;

    // The transform's forward × the launch speed that reaches `destinationPos` at `angle`:
    // v = √(x²·(g/2)·(tan²θ + 1) / (x·tanθ − y)).
    static engine::Vector3 GetVelocityWithAngleAndTarget(const engine::Transform& initialTransform,
                                                         const engine::Vector3& destinationPos, float angle);
    // The launch angle that reaches the target at the speed of `initialVelocity`, the high or
    // the low arc: atan2(v² ± √(v⁴ − g·(g·x² + 2·y·v²)), g·x).
    static float GetAngle(const engine::Vector3& initialVelocity, const engine::Vector3& initialPosition,
                          const engine::Vector3& targetPosition, bool useHighAngle);
    // sin(θ)·|v| / g.
    static float TimeToReachApex(const engine::Vector3& initialVelocity, float initialAngle);
    // (u + √(u² + 2·g·(start − target))) / g with u = sin(θ)·|v|.
    static float TimeToReachTarget(const engine::Vector3& initialVelocity, float launchAngle, float startingYHeight,
                                   float targetYHeight);
    // (w / g)·(u + √(u² + 2·g·(start − target))) with u = sin(θ)·|v| and w = cos(θ)·|v|.
    static float GetMaxRange(const engine::Vector3& initialVelocity, float initialAngle, float startYPos,
                             float targetYPos);
    // Replaces pathPointsList by `numOfPoints` points evenly spaced in time over `totalTime`
    // under the physics gravity's y, and gives it: none for 0 points or less, the start
    // position alone for one.
    static const std::vector<engine::Vector3>& GetTrajectoryPath(const engine::Vector3& initialVelocity,
                                                                 const engine::Vector3& startPos, int32_t numOfPoints,
                                                                 float totalTime);
};

}  // namespace KorvaneHelper
