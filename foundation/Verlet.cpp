/*
 * Steps a particle simulation in which velocity is not stored but read from the gap between a
 * particle's current and previous position. ForceUpdate first moves every particle freely, then
 * lets the constraints correct the positions pass by pass. A correction changes pos and leaves
 * lastPos alone, so it also feeds the next step's velocity.
 */
#include "foundation/Verlet.h"

#include "foundation/Logx.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <limits>

namespace KorvaneHelper {

DistanceConstraint::DistanceConstraint(VerletParticlePtr a, VerletParticlePtr b, float stiffness)
    : stiffness(stiffness) {
    // Two null pointers compare equal too and leave by the same way, with a rest length of 0.
    if (a == b) {
        engine::Log::info("Can't constrain a particle to itself!");
        return;
    }
    this->a = std::move(a);
    this->b = std::move(b);
    // Needs the members: the parameters of the same names have just been moved from and are null.
    if (this->a && this->b) distance = glm::length(this->a->pos - this->b->pos);
}

DistanceConstraint::DistanceConstraint(VerletParticlePtr a, VerletParticlePtr b, float stiffness, float distance)
    : a(std::move(a)), b(std::move(b)), stiffness(stiffness), distance(distance) {}

void DistanceConstraint::Relax(float deltaTime, float stepCoef) {
    if (!a || !b) return;
    const engine::Vector3 d = a->pos - b->pos;
    const float m = glm::dot(d, d);
    // Coincident particles give no direction to push along (and the factor divides by m).
    if (!(m >= std::numeric_limits<float>::min())) return;
    // Positive k pushes the two apart, negative k pulls them together, and at the rest length it
    // is 0. With rest length 1 and particles 2 apart, m is 4 and the fraction is (1 - 4) / 4 =
    // -0.75. Working from squared lengths avoids a square root.
    const float k = stiffness * ((distance * distance - m) / m) * stepCoef * deltaTime;
    a->pos += d * k;
    b->pos -= d * k;
}

PinConstraint::PinConstraint(VerletParticlePtr a, const engine::Vector3& pos) : a(std::move(a)), pos(pos) {
    if (this->a) this->a->pos = pos;
}

PinConstraint::PinConstraint(VerletParticlePtr a) : a(std::move(a)) {
    if (this->a) pos = this->a->pos;
}

void PinConstraint::Relax(float deltaTime, float stepCoef) {
    (void)deltaTime;
    (void)stepCoef;
    if (a) a->pos = pos;
}

void Verlet::removeConstraint(const std::shared_ptr<Constraint>& constraint) {
    auto it = std::find(m_constraints.begin(), m_constraints.end(), constraint);
    if (it != m_constraints.end()) m_constraints.erase(it);
}

engine::Vector3 Verlet::getLastParticlePosition() const {
    if (m_particles.empty()) {
        Logx::error("The simulation has no particles");
        return engine::Vector3(0.0f);
    }
    return m_particles.back()->pos;
}

void Verlet::SetStiffness(float stiffness) {
    for (const auto& c : m_constraints) {
        if (auto* distance = dynamic_cast<DistanceConstraint*>(c.get())) distance->stiffness = stiffness;
    }
}

void Verlet::ForceUpdate(float deltaTime) {
    for (const VerletParticlePtr& p : m_particles) {
        const engine::Vector3 v = (p->pos - p->lastPos) * m_friction * deltaTime;
        // Must come after v is computed and before pos moves, or the step's velocity would be
        // lost.
        p->lastPos = p->pos;
        p->pos = p->pos + m_gravity * deltaTime + v;
    }
    const int32_t n = m_relaxStepCount;
    // Without passes the step is free motion only, and even the pins do not hold. This also keeps
    // the division below away from 0.
    if (n < 1) return;
    const float stepCoef = 1.0f / static_cast<float>(n);
    for (int32_t pass = 0; pass < n; ++pass) {
        for (const auto& c : m_constraints) {
            if (auto* distance = dynamic_cast<DistanceConstraint*>(c.get())) distance->Relax(deltaTime, stepCoef);
        }
        // Pins go last in each pass: a distance constraint moves both its ends, pinned ones
        // included, and this puts them back. A constraint of any other type is stored but not
        // relaxed.
        for (const auto& c : m_constraints) {
            if (auto* pin = dynamic_cast<PinConstraint*>(c.get())) pin->Relax(deltaTime, stepCoef);
        }
    }
}

void Verlet::Dispose() {
    m_particles.clear();
    m_constraints.clear();
}

}  // namespace KorvaneHelper
