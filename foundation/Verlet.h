#pragma once
// A small position-based (Verlet) simulation: particles that remember where they were one step
// ago, joined by distance constraints and held by pins.
//
//   Verlet rope;
//   auto a = std::make_shared<VerletParticle>(Vector3(0, 0, 0));
//   auto b = std::make_shared<VerletParticle>(Vector3(1, 0, 0));
//   rope.addParticle(a); rope.addParticle(b);
//   rope.addConstraint(std::make_shared<PinConstraint>(a));
//   rope.addConstraint(std::make_shared<DistanceConstraint>(a, b, 1.0f));
//   rope.ForceUpdate(1.0f / 60.0f);
//
// Particles and constraints are shared: a constraint names the particles of its simulation.

#include "engine/core/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KorvaneHelper {

struct VerletParticle {
    explicit VerletParticle(const engine::Vector3& position) : pos(position), lastPos(position) {}
    engine::Vector3 pos;
    // One step earlier: the velocity is the difference.
    engine::Vector3 lastPos;
};

using VerletParticlePtr = std::shared_ptr<VerletParticle>;

class Constraint {
public:
    virtual ~Constraint() = default;
    virtual void Relax(float deltaTime, float stepCoef) = 0;
};

class DistanceConstraint : public Constraint {
public:
    // The rest length is the particles' current distance. The same particle twice is reported
    // on the console and leaves the constraint empty.
    DistanceConstraint(VerletParticlePtr a, VerletParticlePtr b, float stiffness);
    DistanceConstraint(VerletParticlePtr a, VerletParticlePtr b, float stiffness, float distance);

    // Moves the two apart when closer than the rest length, together when farther. An empty
    // constraint, or one whose particles lie at the same place, moves nothing.
    void Relax(float deltaTime, float stepCoef) override;

    VerletParticlePtr a;
    VerletParticlePtr b;
    float stiffness = 0.0f;
    float distance = 0.0f;
};

class PinConstraint : public Constraint {
public:
    // Holds the particle at `pos` and moves it there now (its previous position stays, so it
    // starts with the velocity of the jump).
    PinConstraint(VerletParticlePtr a, const engine::Vector3& pos);
    // Holds the particle where it is.
    explicit PinConstraint(VerletParticlePtr a);

    void Relax(float deltaTime, float stepCoef) override;

    VerletParticlePtr a;
    engine::Vector3 pos{0.0f};
};

class Verlet {
public:
    void addParticle(VerletParticlePtr particle) { m_particles.push_back(std::move(particle)); }
    void addConstraint(std::shared_ptr<Constraint> constraint) { m_constraints.push_back(std::move(constraint)); }
    // Removes the first occurrence.
    void removeConstraint(const std::shared_ptr<Constraint>& constraint);

    int32_t particleCount() const { return static_cast<int32_t>(m_particles.size()); }
    const std::vector<VerletParticlePtr>& getParticleEnumerator() const { return m_particles; }
    const std::vector<std::shared_ptr<Constraint>>& constraints() const { return m_constraints; }
    // The last particle's position; the zero vector (an error) when there is none.
    engine::Vector3 getLastParticlePosition() const;

    // Every distance constraint takes this stiffness.
    void SetStiffness(float stiffness);
    // One step: free motion of every particle (velocity × friction × dt, plus gravity × dt),
    // then m_relaxStepCount passes over the distance constraints and then the pins.
    void ForceUpdate(float deltaTime);
    // Empties both lists; the particles and constraints themselves are left as they are.
    void Dispose();

    const engine::Vector3& Gravity() const { return m_gravity; }
    void setGravity(const engine::Vector3& gravity) { m_gravity = gravity; }
    float Friction() const { return m_friction; }
    void setFriction(float friction) { m_friction = friction; }

    int32_t m_relaxStepCount = 60;

private:
    std::vector<VerletParticlePtr> m_particles;
    std::vector<std::shared_ptr<Constraint>> m_constraints;
    engine::Vector3 m_gravity{0.0f, 0.2f, 0.0f};
    float m_friction = 0.99f;
};

}  // namespace KorvaneHelper
