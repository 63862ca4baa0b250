/*
 * Solves projectile motion in closed form: launch speed, launch angle, flight times, range and a
 * sampled path. The solvers split the motion into a horizontal distance and a height difference
 * and keep no state. Only the path sampler writes shared state, a static list that it refills and
 * returns by reference.
 */
#include "foundation/HelperTrajectory.h"

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

#include <cmath>

namespace KorvaneHelper {

namespace {

// A magnitude, so the formulas carry the downward sign themselves. It is read on each call, so a
// change of gravity applies to the next one.
float gravityLength() { return glm::length(engine::Physics::gravity()); }

float horizontalDistance(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

engine::Vector3 HelperTrajectory::GetVelocityWithAngleAndTarget(const engine::Transform& initialTransform,
                                                                const engine::Vector3& destinationPos, float angle) {
    const float g = gravityLength();
    const engine::Vector3 start = initialTransform.position();
    const float x = horizontalDistance(start, destinationPos);
    const float y = destinationPos.y - start.y;
    const float tanTheta = std::tan(glm::radians(angle));
    // With g = 10, x = 10, y = 0 and 45 degrees: 100 * 5 * 2 / 10 = 100, so v = 10.
    const float v = std::sqrt(x * x * (g / 2.0f) * (tanTheta * tanTheta + 1.0f) / (x * tanTheta - y));
    // The angle sets only the speed; the direction is the transform's forward, which must already
    // be pitched to that angle.
    return initialTransform.forward() * v;
}

float HelperTrajectory::GetAngle(const engine::Vector3& initialVelocity, const engine::Vector3& initialPosition,
                                 const engine::Vector3& targetPosition, bool useHighAngle) {
    const float g = gravityLength();
    const float v = glm::length(initialVelocity);
    const float x = horizontalDistance(initialPosition, targetPosition);
    const float y = targetPosition.y - initialPosition.y;
    const float v2 = v * v;
    // With g = 10, v = 10, x = 6 and y = 0 the root is 80, giving about 71.6 degrees high and 18.4
    // low.
    const float root = std::sqrt(v2 * v2 - g * (g * x * x + 2.0f * y * v2));
    // atan2 takes x = 0 without dividing: the high arc is then 90 degrees.
    return glm::degrees(std::atan2(useHighAngle ? v2 + root : v2 - root, g * x));
}

float HelperTrajectory::TimeToReachApex(const engine::Vector3& initialVelocity, float initialAngle) {
    return std::sin(glm::radians(initialAngle)) * glm::length(initialVelocity) / gravityLength();
}

float HelperTrajectory::TimeToReachTarget(const engine::Vector3& initialVelocity, float launchAngle,
                                          float startingYHeight, float targetYHeight) {
    const float g = gravityLength();
    const float u = std::sin(glm::radians(launchAngle)) * glm::length(initialVelocity);
    // The plus sign picks the later crossing of the target height, on the way down. With g = 10, u
    // = 10 and a 15 drop: (10 + 20) / 10 = 3.
    return (u + std::sqrt(u * u + 2.0f * g * (startingYHeight - targetYHeight))) / g;
}

float HelperTrajectory::GetMaxRange(const engine::Vector3& initialVelocity, float initialAngle, float startYPos,
                                    float targetYPos) {
    const float g = gravityLength();
    const float speed = glm::length(initialVelocity);
    const float u = std::sin(glm::radians(initialAngle)) * speed;
    const float w = std::cos(glm::radians(initialAngle)) * speed;
    // Horizontal speed times the flight time of TimeToReachTarget.
    return (w / g) * (u + std::sqrt(u * u + 2.0f * g * (startYPos - targetYPos)));
}

const std::vector<engine::Vector3>& HelperTrajectory::GetTrajectoryPath(const engine::Vector3& initialVelocity,
                                                                        const engine::Vector3& startPos,
                                                                        int32_t numOfPoints, float totalTime) {
    // References returned earlier see the new points too; copy the list to keep a path.
    pathPointsList = std::vector<engine::Vector3>();
    if (numOfPoints <= 0) return pathPointsList;
    if (numOfPoints == 1) {
        // One point has no step between points: it is the start.
        pathPointsList.push_back(startPos);
        return pathPointsList;
    }
    // Signed, unlike gravityLength(), so the term below is added.
    const float gy = engine::Physics::gravity().y;
    pathPointsList.reserve(static_cast<size_t>(numOfPoints));
    for (int32_t i = 0; i < numOfPoints; ++i) {
        // Dividing by numOfPoints - 1 puts the last point exactly at totalTime: 5 points over 2
        // give 0, 0.5, 1, 1.5, 2.
        const float t = static_cast<float>(i) / static_cast<float>(numOfPoints - 1) * totalTime;
        pathPointsList.emplace_back(startPos.x + initialVelocity.x * t,
                                    startPos.y + initialVelocity.y * t + 0.5f * gy * t * t,
                                    startPos.z + initialVelocity.z * t);
    }
    return pathPointsList;
}

}  // namespace KorvaneHelper
