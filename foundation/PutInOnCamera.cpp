/*
 * Turns a rig object so that a target stays within a set share of the camera's view. start() works
 * out the two limit angles once, and update() compares them each time with the target's angle from
 * the rig's forward direction, sideways and up or down separately. Only the part beyond a limit is
 * turned away, so a target inside both limits leaves the rig still.
 */
#include "foundation/PutInOnCamera.h"

#include "foundation/GraphicHelper.h"
#include "foundation/Logx.h"
#include "foundation/MathHelper.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

namespace {

// The angle in degrees between two vectors; 0 when either has no length.
float angleBetween(const engine::Vector3& a, const engine::Vector3& b) {
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would give NaN, hence the clamp.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

bool has(PutInOnCamera::eType type, PutInOnCamera::eType flag) {
    return (static_cast<int32_t>(type) & static_cast<int32_t>(flag)) != 0;
}

}  // namespace

void PutInOnCamera::start() {
    engine::Camera* camera = m_onCamera.get();
    Logx::assert_(camera != nullptr, "camera is null");
    if (!camera) return;
    // Half the field of view, since angles are measured from the centre: 60 degrees with a bound
    // of 0.5 gives 15.
    m_boundVerticalFov = camera->fieldOfView * 0.5f * m_fovScrollBound;
    m_boundHorizontalFov = GraphicHelper::getHorizontalFov(camera) * 0.5f * m_fovScrollBound;
}

float PutInOnCamera::turnBeyond(float angle, float bound) const {
    // At most the whole excess in one frame: a slow frame cannot swing the rig past the target.
    const float gain = std::min(engine::Time::smoothDeltaTime() * m_moveAccel, 1.0f);
    // With angle 20, bound 15 and gain 0.1 the turn is 0.5 degrees; at gain 1 it is the full 5.
    return (angle - bound) * gain;
}

void PutInOnCamera::update() {
    engine::GameObject* target = m_target.get();
    engine::GameObject* rig = m_rotationObject.get();
    if (!target || !rig) return;
    engine::Transform* t = rig->transform();
    const engine::Vector3 f = t->forward();
    const engine::Vector3 d = MathHelper::getDir(t->position(), target->transform()->position());
    engine::Vector3 e = t->localEulerAngles();
    if (has(m_type, eType::Width)) {
        // Dropping y leaves the sideways angle alone; a target straight above has no length here
        // and gives 0.
        const float a = angleBetween({f.x, 0.0f, f.z}, {d.x, 0.0f, d.z});
        if (a > m_boundHorizontalFov) {
            const float turn = turnBeyond(a, m_boundHorizontalFov);
            // The sign of the cross product picks the side: forward (0, 0, 1) and target direction
            // (1, 0, 0) give -1, so e.y grows.
            e.y += f.x * d.z - f.z * d.x > 0.0f ? -turn : turn;
        }
    }
    if (has(m_type, eType::Height)) {
        const float a = angleBetween({0.0f, f.y, f.z}, {0.0f, d.y, d.z});
        if (a > m_boundVerticalFov) {
            const float turn = turnBeyond(a, m_boundVerticalFov);
            e.x += f.z * d.y - f.y * d.z > 0.0f ? -turn : turn;
        }
    }
    t->setLocalEulerAngles(e);
}

}  // namespace KorvaneHelper
