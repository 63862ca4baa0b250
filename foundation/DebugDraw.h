#pragma once
// Debug-marker components. They carry the parameters of a marker (a gizmo, a circle, a
// collider outline, a direction, a label); nothing draws them yet.

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <string>

namespace KorvaneHelper {

class DebugDrawGizmo : public engine::Component {
public:
    const engine::Color& color() const { return m_color; }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    bool m_isShow = true;
    engine::Color m_color = engine::Color::white();
    std::string m_label;
};

class DebugDrawCircle : public DebugDrawGizmo {
public:
    float radius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }

    float m_radius = 1.0f;
    int32_t m_arcCount = 1;
};

class DebugDrawCollider : public DebugDrawGizmo {
public:
    engine::Color m_selectColor = engine::Color::red();
};

class DebugDrawDirection : public DebugDrawGizmo {
public:
    void setDir(const engine::Vector3& dir) { m_dir = dir; }

    float m_length = 1.0f;
    engine::Vector3 m_dir{0.0f, 0.0f, 0.0f};
};

class DebugDrawForward : public DebugDrawDirection {};

class DebugDrawLabel : public DebugDrawGizmo {};

}  // namespace KorvaneHelper
