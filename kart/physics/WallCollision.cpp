/*
 * Decides whether one contact point counts as touching a wall. The factory turns a collision type
 * into a test object, which then judges each contact from the props it is handed. Only the tag
 * test keeps state between calls.
 */
#include "kart/physics/WallCollision.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "kart/physics/F.h"
#include "kart/physics/Kart.h"
#include "kart/physics/Wall.h"

#include <cmath>

namespace DrovaneKartPhysics {

std::unique_ptr<WallCollision> WallCollision::CreateFromType(CollisionType type) {
    switch (type) {
        case CollisionType::Layer: return std::make_unique<LayerWallCollision>();
        case CollisionType::Tag: return std::make_unique<TagWallCollision>();
        case CollisionType::Component: return std::make_unique<ComponentWallCollision>();
        // Normal leaves the switch, and so does a value outside the enum: both get the normal
        // test, so the result is never null.
        case CollisionType::Normal: break;
    }
    return std::make_unique<NormalWallCollision>();
}

bool NormalWallCollision::WallTest(const WallCollisionProps& props) {
    // The absolute value treats floors and ceilings alike: with up (0,1,0), a normal of (0,-1,0)
    // gives 1, which a limit of 0.5 rejects as a wall.
    return std::fabs(glm::dot(props.contact.normal, props.upDir)) < props.dotLimit;
}

bool LayerWallCollision::WallTest(const WallCollisionProps& props) {
    const engine::Collider* other = props.contact.otherCollider.get();
    // A contact without a live collider is not a wall.
    return other && F::Contains(props.mask, other->gameObject()->layer());
}

bool TagWallCollision::WallTest(const WallCollisionProps& props) {
    if (props.tag.empty()) {
        if (!m_warned) {
            m_warned = true;
            engine::Log::warning(kEmptyTagWarning);
        }
        return false;
    }
    const engine::Collider* other = props.contact.otherCollider.get();
    return other && other->compareTag(props.tag);
}

bool ComponentWallCollision::WallTest(const WallCollisionProps& props) {
    return F::IsWall(props.contact.otherCollider.get());
}

bool F::IsKart(const engine::Component* component) { return Is<Kart>(component); }
bool F::IsWall(const engine::Component* component) { return Is<Wall>(component); }

}  // namespace DrovaneKartPhysics
