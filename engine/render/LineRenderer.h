#pragma once
// Draws a line through points as a strip facing the camera, its width and colour running from
// the start values to the end values.
//
//   auto* line = go->addComponent<engine::LineRenderer>();
//   line->setPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
//   line->loop = true;            // the last point joins the first
//   line->useWorldSpace = false;  // points are in the object's space

#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

class LineRenderer : public Renderer {
public:
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;

    int32_t positionCount() const { return static_cast<int32_t>(m_positions.size()); }
    // Grows with points at the origin, or cuts.
    void setPositionCount(int32_t count);
    void setPositions(std::vector<Vector3> positions) { m_positions = std::move(positions); }
    const std::vector<Vector3>& positions() const { return m_positions; }
    // Points outside 0 .. positionCount() - 1 are ignored (an error).
    void setPosition(int32_t index, const Vector3& position);
    Vector3 getPosition(int32_t index) const;

protected:
    const Shader* defaultShader() const override { return Shader::find("Line"); }

private:
    std::vector<Vector3> m_positions;
};

}  // namespace engine
