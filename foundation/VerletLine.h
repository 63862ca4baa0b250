#pragma once
// A rope drawn with a line renderer: a Verlet simulation of particles in a row, the first and
// the last pinned, each joined to the one before by a distance constraint. A concrete rope
// gives the particles' start positions and moves its pins each frame.
//
//   class Leash : public VerletLine {
//   protected:
//       std::vector<Vector3> makeParticlePositions(const Vector3& from) override { ... }
//       void createVerlet(const Vector3& from) override { VerletLine::createVerlet(m_data, from); }
//       void updateStartEnd() override { start()->pos = hand->position(); }
//   };

#include "foundation/Disposable.h"
#include "foundation/Verlet.h"

#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/render/LineRenderer.h"

#include <memory>
#include <vector>

namespace KorvaneHelper {

class VerletLine : public Disposable {
public:
    struct Data {
        float stiffness = 0.0f;
        float friction = 0.0f;
        engine::Vector3 gravity{0.0f};
    };

    using Disposable::Dispose;

    // The line renderer that draws the rope (a setting).
    engine::Ref<engine::LineRenderer> m_lineRenderer;

    // initLineRenderer(color), then createVerlet(startPosition).
    virtual void initialize(const engine::Vector3& startPosition, const engine::Color& color);
    virtual void initLineRenderer(const engine::Color& color);
    // The particles' start positions; none here.
    virtual std::vector<engine::Vector3> makeParticlePositions(const engine::Vector3& startPosition);
    virtual void createVerlet(const engine::Vector3& startPosition);
    // One frame: updateStartEnd(), a simulation step of the frame time, then the line points.
    void update() override;
    virtual void updateStartEnd();

    // Builds the rope from makeParticlePositions(startPosition): the first particle pinned as
    // `start`, each later one joined to the one before at their starting distance, the last
    // pinned as `end`; then setData(data) and one line point per particle. With no positions
    // the rope stays empty (no pins, no line points; an error).
    void createVerlet(const Data& data, const engine::Vector3& startPosition);
    // The simulation's gravity and friction, and every segment's stiffness, from `data`.
    void setData(const Data& data);
    // Line point i takes the position of particle i.
    void updateLinePositions();
    // Takes a pin (for example start() or end()) out of the simulation, so that end hangs free.
    void remove(const std::shared_ptr<Constraint>& constraint);
    void setActiveRenderLine(bool isActive);
    engine::Vector3 getLastParticlePosition() const { return m_verlet.getLastParticlePosition(); }

    const std::shared_ptr<PinConstraint>& start() const { return m_verletStartConstraint; }
    const std::shared_ptr<PinConstraint>& end() const { return m_verletEndConstraint; }
    Verlet& verlet() { return m_verlet; }

protected:
    void Dispose(bool disposing) override;

private:
    Verlet m_verlet;
    std::shared_ptr<PinConstraint> m_verletStartConstraint;
    std::shared_ptr<PinConstraint> m_verletEndConstraint;
};

}  // namespace KorvaneHelper
