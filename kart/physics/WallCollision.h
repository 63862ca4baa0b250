#pragma once
// The four wall tests of a kart's contacts and the record they read.

#include "engine/core/Layers.h"
#include "engine/core/Types.h"
#include "engine/physics/PhysicsEvents.h"
#include "kart/physics/KartEnums.h"

#include <string_view>

namespace DrovaneKartPhysics {

// One contact point to test, with the kart's up axis and its wall detection settings. The tag
// is a view of the kart's own setting (no copy per contact).
struct WallCollisionProps {
    WallCollisionProps(const engine::ContactPoint& contact, const engine::Vector3& upDir, float dotLimit,
                       engine::LayerMask mask, std::string_view tag)
        : contact(contact), upDir(upDir), dotLimit(dotLimit), mask(mask), tag(tag) {}

    const engine::ContactPoint& contact;
    engine::Vector3 upDir;
    float dotLimit;
    engine::LayerMask mask;
    std::string_view tag;
};

// A steep surface: |dot(contact normal, up)| < dotLimit.
class NormalWallCollision final : public WallCollision {
public:
    bool WallTest(const WallCollisionProps& props) override;
    CollisionType type() const override { return CollisionType::Normal; }
};

// The other collider's object is on a layer of the mask.
class LayerWallCollision final : public WallCollision {
public:
    bool WallTest(const WallCollisionProps& props) override;
    CollisionType type() const override { return CollisionType::Layer; }
};

// The other collider has the tag. An empty tag matches nothing; its warning is logged once
// per test, that is once per kart, not for every contact of every step.
class TagWallCollision final : public WallCollision {
public:
    static constexpr std::string_view kEmptyTagWarning = "Wall tag is null or empty.";
    bool WallTest(const WallCollisionProps& props) override;
    CollisionType type() const override { return CollisionType::Tag; }

private:
    bool m_warned = false;
};

// The other collider, or an ancestor of its node, has a Wall.
class ComponentWallCollision final : public WallCollision {
public:
    bool WallTest(const WallCollisionProps& props) override;
    CollisionType type() const override { return CollisionType::Component; }
};

}  // namespace DrovaneKartPhysics
