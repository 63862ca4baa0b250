#pragma once
// The physics world behind the facade. Private to engine_physics: it holds Bullet types.

#include "engine/physics/Physics.h"
#include "engine/physics/detail/CastPath.h"
#include "engine/physics/detail/RayTree.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::detail {

struct BodyState;
struct ColliderState;

std::array<uint32_t, kLayerCount>& layerMatrix();

// What a Bullet collision object stands for: a body (its solid colliders as one compound, or
// its lone collider at its origin as it is) or one collider (static, or a trigger moving with
// its body).
struct ObjectTag {
    BodyState* body = nullptr;
    ColliderState* collider = nullptr;
};

struct ColliderState {
    Collider* owner = nullptr;
    uint32_t serial = 0;  // new on every registration and trigger switch: names the collider's pairs
    BodyState* body = nullptr;
    bool needsResolve = true;
    bool shapeDirty = true;
    bool trigger = false;
    int32_t layer = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::vector<btScalar> meshVertices;
    std::vector<int32_t> meshIndices;
    std::unique_ptr<MeshRayTree> rayTree;  // a static triangle mesh's, for casts
    // A static collider or a body's trigger: its own object.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    // Pose relative to the body (children and body triggers).
    btTransform local = btTransform::getIdentity();
    int32_t childIndex = -1;
    // The node pose last given to a static object.
    Vector3 lastPosition{0.0f};
    Quaternion lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Transform::changeCount() when the node's pose was last taken; 0: take it at the next step.
    uint64_t poseStamp = 0;
};

struct BodyState {
    RigidBody* owner = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;  // the body's shape, unless a lone collider at its origin is
    std::unique_ptr<btSphereShape> placeholder;  // for a body without solid colliders
    std::vector<ColliderState*> children;        // solid colliders, in compound order
    std::vector<ColliderState*> triggers;
    ObjectTag tag;
    bool dirty = true;
    bool kinematic = false;
    uint32_t layerBits = 0;  // layers of the solid children
    float sweepRadius = 0.0f;  // continuous collision: the sphere swept along each step's motion
    std::vector<const btCollisionObject*> sweepIgnore;  // what it touched this step
    // The node pose last written (or read), to see moves made by code.
    Vector3 lastPosition{0.0f};
    Quaternion lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Transform::changeCount() when lastPosition/lastRotation were taken; 0: take them at the next step.
    uint64_t poseStamp = 0;
    // Velocities as the step began, for the contacts' relative velocity.
    btVector3 stepVelocity{0, 0, 0};
    btVector3 stepAngularVelocity{0, 0, 0};
    btVector3 stepCentre{0, 0, 0};
};

class World {
public:
    // The world, made on first use.
    static World& instance();
    static World* existing();
    static void destroy();

    ~World();

    void addBody(RigidBody* body);
    void removeBody(RigidBody* body);
    void bodyChanged(RigidBody* body);  // kinematic, mass, gravity, constraints, continuous
    void addCollider(Collider* collider);
    void removeCollider(Collider* collider);
    void colliderChanged(Collider* collider, bool newPairs);

    // Resolves owners and builds what changed since the last use.
    void flush();
    void step(float dt);

    Vector3 gravity() const { return m_gravity; }
    void setGravity(const Vector3& g);
    void layerMatrixChanged();

    int32_t rayCast(const btVector3& from, const btVector3& to, float length, std::span<RaycastHit> hits,
                    const CastOptions& options);

    static bool pairAllowed(const ColliderState* a, const ColliderState* b);
    static bool layersCollide(int32_t a, int32_t b);

    btDiscreteDynamicsWorld* dynamics() { return m_dynamics.get(); }

private:
    World();

    struct PairRecord {
        uint64_t key = 0;
        ColliderInfo a;
        ColliderInfo b;
        bool trigger = false;
        bool touching = false;
        bool wasTouching = false;
        uint32_t firstPoint = 0;
        uint32_t pointCount = 0;
        Vector3 relativeVelocity{0.0f};  // a's body minus b's
    };
    struct RawPoint {
        uint32_t record;
        ContactPoint point;  // as seen from the record's a
    };

    ColliderState* resolveBody(ColliderState* cs);
    void detach(ColliderState* cs);
    void buildShape(ColliderState* cs);
    void attach(ColliderState* cs);
    void rebuildBody(BodyState* body);
    void refreshPoses();
    void checkLayers();
    void sweepFastBodies();
    void collectPairs();
    void deliverEvents();
    PairRecord& recordFor(ColliderState* a, ColliderState* b, bool& created);
    void fillInfo(ColliderInfo& info, ColliderState* cs);
    void refreshCastSets();

    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_dynamics;
    std::unique_ptr<btOverlapFilterCallback> m_filter;

    std::vector<std::unique_ptr<BodyState>> m_bodies;          // in order of addition
    std::vector<std::unique_ptr<ColliderState>> m_colliders;   // in order of addition
    uint32_t m_nextSerial = 1;
    bool m_structureDirty = false;
    Vector3 m_gravity{0.0f, -9.81f, 0.0f};
    int32_t m_hook = 0;
    // Steps until the resting colliders have passed into Bullet's still set (two steps after
    // their last move), then the broadphase is rebuilt balanced.
    static constexpr int32_t kSettleSteps = 3;
    int32_t m_stepsToSettle = 0;

    static constexpr size_t kReservedPairs = 256;
    static constexpr size_t kReservedPoints = 1024;
    static constexpr size_t kReservedPairPoints = 64;
    static constexpr size_t kReservedListeners = 16;
    std::vector<PairRecord> m_records;                      // in order of creation
    std::vector<std::pair<uint64_t, uint32_t>> m_recordIndex;  // key → record, sorted by key
    std::vector<RawPoint> m_rawPoints;
    std::vector<ContactPoint> m_points;     // per record, from a's side
    std::vector<ContactPoint> m_flipped;    // one record's points from b's side
    std::vector<std::pair<Ref<Component>, PhysicsListener*>> m_listeners;

    // What casts walk: the colliders of no body in a tree over their bounds (rebuilt when the
    // set changes, refitted when one moves), and the bodies and their triggers with bounds
    // taken from their poses of now (after every step and every change).
    struct CastItem {
        btCollisionObject* object = nullptr;
        ColliderState* collider = nullptr;  // a static collider's state, else null
    };
    RayTree m_staticTree;
    std::vector<CastItem> m_staticItems;  // in the tree's order
    std::vector<Box3> m_staticBoxes;      // in the tree's order after a build
    std::vector<CastItem> m_largeItems;  // static colliders spanning much of the scene
    std::vector<Box3> m_largeBoxes;
    std::vector<CastItem> m_movingItems;
    std::vector<Box3> m_movingBoxes;
    std::vector<CastItem> m_castScratch;
    bool m_staticCastDirty = true;
    bool m_staticCastMoved = false;
    bool m_movingCastDirty = true;
};

}  // namespace engine::detail
