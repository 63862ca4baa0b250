/*
 * Builds a rope as a chain of particles, steps it once per update and copies the particle
 * positions into the line renderer. The colour, start-position and pin-moving hooks do nothing
 * here, and the one-argument createVerlet builds nothing until a derived class overrides it.
 * Without a line renderer the rope is still simulated, just not drawn.
 */
#include "foundation/VerletLine.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace KorvaneHelper {

void VerletLine::initialize(const engine::Vector3& startPosition, const engine::Color& color) {
    initLineRenderer(color);
    createVerlet(startPosition);
}

void VerletLine::initLineRenderer(const engine::Color& color) { (void)color; }

std::vector<engine::Vector3> VerletLine::makeParticlePositions(const engine::Vector3& startPosition) {
    (void)startPosition;
    return {};
}

void VerletLine::createVerlet(const engine::Vector3& startPosition) { (void)startPosition; }

void VerletLine::updateStartEnd() {}

void VerletLine::update() {
    // The pins move first so that this step already pulls the rope to their new places; the line
    // is written last so that it shows the result.
    updateStartEnd();
    m_verlet.ForceUpdate(engine::Time::deltaTime());
    updateLinePositions();
}

void VerletLine::createVerlet(const Data& data, const engine::Vector3& startPosition) {
    // Starting from nothing lets a second call replace the rope instead of adding to it. The pins
    // are reset as well, so start() and end() are null if no positions follow.
    m_verlet.Dispose();
    m_verletStartConstraint.reset();
    m_verletEndConstraint.reset();
    const std::vector<engine::Vector3> positions = makeParticlePositions(startPosition);
    if (positions.empty()) {
        Logx::error("VerletLine: no particle positions, the rope stays empty");
        if (engine::LineRenderer* line = m_lineRenderer.get()) line->setPositionCount(0);
        return;
    }
    VerletParticlePtr previous;
    for (const engine::Vector3& position : positions) {
        auto particle = std::make_shared<VerletParticle>(position);
        m_verlet.addParticle(particle);
        if (!previous) {
            m_verletStartConstraint = std::make_shared<PinConstraint>(particle, position);
            m_verlet.addConstraint(m_verletStartConstraint);
        } else {
            // Three positions give two segments, each with its starting distance as rest length.
            m_verlet.addConstraint(std::make_shared<DistanceConstraint>(previous, particle, data.stiffness));
        }
        previous = particle;
    }
    // With a single position both pins hold the same particle, and this one, later in the list,
    // has the last word in each pass.
    m_verletEndConstraint = std::make_shared<PinConstraint>(previous);
    m_verlet.addConstraint(m_verletEndConstraint);
    // Has to follow the loop: SetStiffness reaches only constraints already in the list.
    setData(data);
    if (engine::LineRenderer* line = m_lineRenderer.get()) line->setPositionCount(m_verlet.particleCount());
}

void VerletLine::setData(const Data& data) {
    m_verlet.setGravity(data.gravity);
    m_verlet.setFriction(data.friction);
    m_verlet.SetStiffness(data.stiffness);
}

void VerletLine::updateLinePositions() {
    engine::LineRenderer* line = m_lineRenderer.get();
    if (!line) return;
    const auto& particles = m_verlet.getParticleEnumerator();
    // The smaller count keeps both sides in range if the renderer's point count was changed
    // elsewhere.
    const int32_t count = std::min(m_verlet.particleCount(), line->positionCount());
    for (int32_t i = 0; i < count; ++i) line->setPosition(i, particles[static_cast<size_t>(i)]->pos);
}

// start() and end() still return a removed pin, but moving it no longer affects the rope.
void VerletLine::remove(const std::shared_ptr<Constraint>& constraint) { m_verlet.removeConstraint(constraint); }

void VerletLine::setActiveRenderLine(bool isActive) {
    if (engine::LineRenderer* line = m_lineRenderer.get()) line->gameObject()->setActive(isActive);
}

void VerletLine::Dispose(bool disposing) {
    if (disposing) m_verlet.Dispose();
    Disposable::Dispose(disposing);
}

}  // namespace KorvaneHelper
