#pragma once
// Vector comparisons with a tolerance for the foundation tests.

#include "engine/core/Types.h"

#include <gtest/gtest.h>

namespace foundation_tests {

inline void expectNear(const engine::Vector3& a, const engine::Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace foundation_tests
