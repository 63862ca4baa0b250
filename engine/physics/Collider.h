#pragma once
// Colliders: the shapes of the physics world. A collider belongs to the rigid body on its
// object or on its nearest ancestor; the colliders of one body move with it as one compound,
// each posed by its own node. A collider without a body is static: moving its node moves it.
//
//   auto* box = go->addComponent<engine::BoxCollider>();
//   box->setSize({2, 1, 4});
//   box->setTrigger(true);   // reports overlaps, pushes nothing

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <vector>

namespace engine {

class RigidBody;

namespace detail {
struct ColliderState;
}

// How the friction (or bounciness) of two touching colliders is combined. When the two differ,
// the later one in this list wins.
enum class CombineMode : int32_t { Average = 0, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;
    CombineMode frictionCombine = CombineMode::Average;
    CombineMode bounceCombine = CombineMode::Average;
};

enum class ColliderKind : int32_t { Box = 0, Sphere, Capsule, Mesh };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderKind kind() const { return m_kind; }

    // A trigger reports overlaps (enter, stay, exit) and takes no part in the contact response.
    // Switching it while running ends the pairs it is in.
    bool isTrigger() const { return m_isTrigger; }
    void setTrigger(bool trigger);

    // The shape's centre in the node's axes.
    const Vector3& center() const { return m_center; }
    void setCenter(const Vector3& center);

    const PhysicsMaterial& material() const { return m_material; }
    void setMaterial(const PhysicsMaterial& material);

    // The body this collider moves with, or nullptr for a static collider.
    RigidBody* attachedRigidBody() const;

    // ---- used by the physics world ----
    detail::ColliderState* state() const { return m_state; }
    void setState(detail::ColliderState* state) { m_state = state; }

protected:
    explicit Collider(ColliderKind kind) : m_kind(kind) {}

    void onEnable() override;
    void onDisable() override;
    // The shape changed: the world rebuilds it before its next use.
    void shapeChanged();

private:
    ColliderKind m_kind;
    bool m_isTrigger = false;
    Vector3 m_center{0.0f};
    PhysicsMaterial m_material;
    detail::ColliderState* m_state = nullptr;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderKind::Box) {}
    // Full edge lengths in the node's axes (scaled by the node's world scale).
    const Vector3& size() const { return m_size; }
    void setSize(const Vector3& size);

private:
    Vector3 m_size{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}
    float radius() const { return m_radius; }
    void setRadius(float radius);

private:
    float m_radius = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}
    float radius() const { return m_radius; }
    void setRadius(float radius);
    // The full height, caps included; at least twice the radius.
    float height() const { return m_height; }
    void setHeight(float height);
    // The axis the capsule lies along: 0 X, 1 Y, 2 Z.
    int32_t direction() const { return m_direction; }
    void setDirection(int32_t axis);

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int32_t m_direction = 1;
};

// A mesh in the node's axes. Convex: the hull of the vertices, for bodies. Not convex: a triangle
// mesh (three indices per triangle), for static colliders only (roads, walls).
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderKind::Mesh) {}
    bool convex() const { return m_convex; }
    void setConvex(bool convex);
    void setMesh(std::vector<Vector3> vertices, std::vector<int32_t> indices);
    const std::vector<Vector3>& vertices() const { return m_vertices; }
    const std::vector<int32_t>& indices() const { return m_indices; }

private:
    bool m_convex = false;
    std::vector<Vector3> m_vertices;
    std::vector<int32_t> m_indices;
};

}  // namespace engine
