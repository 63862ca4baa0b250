/*
 * Runs the engine's physics on a Bullet world: it turns colliders and bodies into Bullet objects,
 * steps them, writes poses back to the nodes, reports touching pairs and answers ray casts. Most
 * changes to components just set dirty flags, which flush works off at the start of a step or a
 * ray cast. A static collider gets an object of its own, the solid colliders of a body share that
 * body's compound, and a body's triggers are separate objects that follow it. The ObjectTag in an
 * object's user pointer leads callbacks back to these states. A step must run in its order: flush,
 * poses in, simulation, sweep, poses out, pairs, events.
 */
#include "engine/physics/detail/World.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/detail/BoxTriangle.h"
#include "engine/physics/detail/BulletCheck.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace engine::detail {

// Per layer, the layers it collides with.
std::array<uint32_t, kLayerCount>& layerMatrix() {
    // Bit b of entry a tells whether layers a and b collide, and all bits start set. Being local
    // to the function, the array is built on first use, so g_layerMatrix below binds to a finished
    // one whatever the order of static initialisation.
    static std::array<uint32_t, kLayerCount> m = [] {
        std::array<uint32_t, kLayerCount> all{};
        all.fill(0xFFFFFFFFu);
        return all;
    }();
    return m;
}

namespace {

World* g_world = nullptr;
std::array<uint32_t, kLayerCount>& g_layerMatrix = layerMatrix();

// Manifold points closer than this count as touching.
constexpr btScalar kContactOffset = 0.01f;

btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// Quaternion's constructor takes w first, Bullet's takes it last.
Quaternion toGlm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
// Scale is left out, since a btTransform here carries rotation and position; buildShape works the
// scale into the shape instead.
btTransform nodePose(const Transform* t) { return btTransform(toBt(t->rotation()), toBt(t->position())); }

// Exact, without a tolerance: refreshPoses uses it to spare the compound an update when a node was
// touched but its pose relative to the body stayed the same.
bool sameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] && a.getBasis()[1] == b.getBasis()[1] &&
           a.getBasis()[2] == b.getBasis()[2];
}

ObjectTag* tagOf(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

// A collider without a body counts as not dynamic, just like one on a kinematic body.
bool isDynamic(const BodyState* b) { return b && !b->kinematic; }

// A collider on its body's own node with no centre offset: its pose is the body's.
bool atBodyOrigin(const ColliderState* cs, const Transform* node) {
    return cs->owner->transform() == node && cs->owner->center() == Vector3(0.0f);
}

bool finitePose(const Vector3& p, const Quaternion& q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

// A node given a non-finite pose is put back where physics last had it: no NaN reaches Bullet.
bool refuseNonFinitePose(Transform* node, const Vector3& lastPosition, const Quaternion& lastRotation) {
    if (finitePose(node->position(), node->rotation())) return false;
    Log::error("Physics: '" + node->gameObject()->name() + "' was given a non-finite pose; put back");
    node->setPositionAndRotation(lastPosition, lastRotation);
    return true;
}

// The collider of a manifold side: the object's own, or the compound child at `index`. A body
// of one solid collider has it alone, whatever the index (its shape may be the body's own).
ColliderState* colliderOf(const ObjectTag* tag, int index) {
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    if (!tag->body) return nullptr;
    if (tag->body->children.size() == 1) return tag->body->children[0];
    if (index < 0 || index >= static_cast<int>(tag->body->children.size())) return nullptr;
    // rebuildBody adds to children and to the compound in step, so Bullet's child index is also
    // the index here.
    return tag->body->children[static_cast<size_t>(index)];
}

// The collider a shape (or, for a triangle of a mesh, its object) stands for.
ColliderState* colliderOfWrap(const btCollisionObjectWrapper* wrap, int index) {
    if (auto* cs = static_cast<ColliderState*>(wrap->getCollisionShape()->getUserPointer())) return cs;
    return colliderOf(tagOf(wrap->getCollisionObject()), index);
}

// Both arguments are sets of layers, and one colliding pair is enough. With a = layers 0 and 3 and
// b = layer 2, the answer is yes if row 0 or row 3 has bit 2 set. Only the rows of a are read, so
// the matrix has to be symmetric for the argument order not to matter.
bool layerBitsCollide(uint32_t a, uint32_t b) {
    for (int32_t i = 0; i < kLayerCount; ++i) {
        if ((a >> i) & 1u) {
            if (g_layerMatrix[static_cast<size_t>(i)] & b) return true;
        }
    }
    return false;
}

uint32_t layerBitsOf(const ObjectTag* tag) {
    if (tag->collider) return 1u << tag->collider->layer;
    // The union of the layers of the body's solid colliders, gathered in rebuildBody.
    return tag->body->layerBits;
}

// Broadphase: which objects may pair at all.
bool objectsMayPair(const ObjectTag* a, const ObjectTag* b) {
    // A coarse test on whole objects: a compound passes when one of its layers may collide.
    // childPairAllowed and pairAllowed then decide for the single colliders.
    if (!a || !b) return false;
    BodyState* ba = a->collider ? a->collider->body : a->body;
    BodyState* bb = b->collider ? b->collider->body : b->body;
    // Keeps a body's triggers from pairing with the body itself or with each other.
    if (ba && ba == bb) return false;
    // A body without solid colliders has just a placeholder sphere as its shape, which must not
    // touch anything.
    if (!a->collider && a->body->children.empty()) return false;
    if (!b->collider && b->body->children.empty()) return false;
    if (!isDynamic(ba) && !isDynamic(bb)) return false;
    return layerBitsCollide(layerBitsOf(a), layerBitsOf(b));
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return objectsMayPair(tagOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                              tagOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
    }
};

// Narrowphase, per compound child: the layer matrix between two colliders.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    // The user pointer is set on each collider's shape in buildShape. A shape that carries none is
    // let through here.
    auto* a = static_cast<const ColliderState*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderState*>(s1->getUserPointer());
    if (!a || !b) return true;
    return World::layersCollide(a->layer, b->layer);
}

float combine(float a, float b, CombineMode mode) {
    switch (mode) {
        case CombineMode::Average: return (a + b) * 0.5f;
        case CombineMode::Minimum: return std::min(a, b);
        case CombineMode::Multiply: return a * b;
        case CombineMode::Maximum: return std::max(a, b);
    }
    // Reached when the mode holds a value outside the enumeration.
    return (a + b) * 0.5f;
}

bool materialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    ColliderState* a = colliderOfWrap(w0, index0);
    ColliderState* b = colliderOfWrap(w1, index1);
    // Without both colliders the contact keeps the friction and restitution Bullet worked out from
    // the two objects.
    if (!a || !b || !a->owner || !b->owner) return false;
    const PhysicsMaterial& ma = a->owner->material();
    const PhysicsMaterial& mb = b->owner->material();
    // When the two materials ask for different modes, the one with the greater enumerator value
    // wins, so the result does not depend on which collider comes first.
    cp.m_combinedFriction = combine(ma.friction, mb.friction, std::max(ma.frictionCombine, mb.frictionCombine));
    cp.m_combinedRestitution = combine(ma.bounciness, mb.bounciness, std::max(ma.bounceCombine, mb.bounceCombine));
    return true;
}

}  // namespace

bool World::layersCollide(int32_t a, int32_t b) {
    // Checked first because a indexes the matrix and b is a shift count. A layer out of range
    // collides with nothing.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (g_layerMatrix[static_cast<size_t>(a)] >> b) & 1u;
}

// The exact test for two single colliders, by the same rules as objectsMayPair. collectPairs needs
// it because a pair of compounds may be let through for the sake of other children.
bool World::pairAllowed(const ColliderState* a, const ColliderState* b) {
    if (!a || !b || a == b) return false;
    if (a->body && a->body == b->body) return false;
    if (!isDynamic(a->body) && !isDynamic(b->body)) return false;
    return layersCollide(a->layer, b->layer);
}

// ---------------------------------------------------------------------------------------------

World& World::instance() {
    if (!g_world) {
        g_world = new World();
        // The hook outlives the world: it is added once, although the world may be destroyed and
        // made again many times. A reset also sets the layer matrix back, which lives outside the
        // world.
        static bool resetHooked = false;
        if (!resetHooked) {
            resetHooked = true;
            Runtime::instance().addResetHook([] {
                World::destroy();
                g_layerMatrix.fill(0xFFFFFFFFu);
            });
        }
    }
    return *g_world;
}

// Null when there is no world yet, where instance() would make one.
World* World::existing() { return g_world; }

void World::destroy() {
    delete g_world;
    g_world = nullptr;
}

World::World() {
    if (!bulletMatchesHeaders()) {
        Log::error("Physics: the Bullet library does not match its headers (scalar precision); physics is unreliable");
    }
    // The order follows the dependencies: the dispatcher needs the configuration, and the dynamics
    // world needs all the parts made before it.
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    if (!usingBulletBoxTriangle()) registerBoxTriangle(*m_dispatcher);
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_dynamics = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                           m_config.get());
    m_filter = std::make_unique<PairFilter>();
    // With this callback in place Bullet asks it about a pair instead of comparing filter groups
    // and masks, so the filter values passed when objects are added do not decide which of them
    // pair.
    m_dynamics->getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_dynamics->setGravity(toBt(m_gravity));
    // Bullet refreshes the bounds of active objects only: static colliders rest (see attach) and
    // have theirs refreshed when they are moved, instead of every step.
    m_dynamics->setForceUpdateAllAabbs(false);
    // These callbacks are global to Bullet and not tied to one world, so the functions find what
    // they need through the user pointers of shapes and objects.
    gCompoundChildShapePairCallback = &childPairAllowed;
    gCompoundCompoundChildShapePairCallback = &childPairAllowed;
    gContactAddedCallback = &materialCallback;
    // Room for a busy scene's pairs from the start: new pairs in the middle of a run then take
    // no allocation. Past these the buffers double and keep what they reached.
    m_records.reserve(kReservedPairs);
    m_recordIndex.reserve(kReservedPairs);
    m_rawPoints.reserve(kReservedPoints);
    m_points.reserve(kReservedPoints);
    m_flipped.reserve(kReservedPairPoints);
    m_listeners.reserve(kReservedListeners);
    m_hook = Runtime::instance().addPhaseHook(FramePhase::FixedStep, [] {
        if (g_world) g_world->step(Time::fixedDeltaTime());
    });
}

World::~World() {
    // The hook goes first, so that no step can be started on a world being taken down.
    Runtime::instance().removePhaseHook(m_hook);
    // Objects leave Bullet while the dynamics world still exists. Clearing the owners' state
    // pointers makes a later removeCollider or removeBody return at once instead of following a
    // dangling pointer.
    for (auto& cs : m_colliders) {
        if (cs->object) m_dynamics->removeCollisionObject(cs->object.get());
        if (cs->owner) cs->owner->setState(nullptr);
    }
    for (auto& b : m_bodies) {
        if (b->rb) m_dynamics->removeRigidBody(b->rb.get());
        if (b->owner) b->owner->setState(nullptr);
    }
    // The dynamics world goes before the states, which own the objects and shapes it was working
    // with.
    m_dynamics.reset();
    m_colliders.clear();
    m_bodies.clear();
}

void World::setGravity(const Vector3& g) {
    m_gravity = g;
    m_dynamics->setGravity(toBt(g));
    // Each Bullet body holds its own gravity, set when it was built, so existing bodies must be
    // updated one by one. Those that do not use gravity get zero.
    for (auto& b : m_bodies) {
        if (b->rb) b->rb->setGravity(b->owner->useGravity() ? toBt(g) : btVector3(0, 0, 0));
    }
}

// ---- bodies and colliders coming and going ----

void World::addBody(RigidBody* body) {
    // No Bullet body is made here. That is left to rebuildBody in a later flush, when the body's
    // colliders are known.
    auto state = std::make_unique<BodyState>();
    state->owner = body;
    state->tag.body = state.get();
    state->kinematic = body->isKinematic();
    body->setState(state.get());
    m_bodies.push_back(std::move(state));
    // Colliders at and below the body may now belong to it.
    for (Collider* c : body->gameObject()->getComponentsInChildren<Collider>(true)) {
        // A collider that was static, or belonged to a body higher up, looks for its nearest body
        // again in the next flush. Colliders without a state are not in the world.
        if (c->state()) c->state()->needsResolve = true;
    }
    m_structureDirty = true;
}

void World::removeBody(RigidBody* body) {
    BodyState* state = body->state();
    if (!state) return;
    // Cleared before the velocity is handed over, so the owner no longer refers to a state that is
    // about to be erased.
    body->setState(nullptr);
    // Keep what the body was doing for when it comes back.
    if (state->rb && !state->kinematic) {
        body->setVelocity(toGlm(state->rb->getLinearVelocity()));
        body->setAngularVelocity(toGlm(state->rb->getAngularVelocity()));
    }
    // The body's colliders are cut loose before its state is erased, since they point to it. The
    // next flush gives each a body further up or makes it static.
    for (auto& cs : m_colliders) {
        if (cs->body != state) continue;
        if (cs->object) {
            m_dynamics->removeCollisionObject(cs->object.get());
            cs->object.reset();
        }
        cs->body = nullptr;
        cs->needsResolve = true;
    }
    // Bullet must let go of the body before erasing the state destroys it.
    if (state->rb) m_dynamics->removeRigidBody(state->rb.get());
    m_staticCastDirty = true;
    m_movingCastDirty = true;
    auto it = std::find_if(m_bodies.begin(), m_bodies.end(), [&](const auto& b) { return b.get() == state; });
    if (it != m_bodies.end()) m_bodies.erase(it);
    m_structureDirty = true;
}

// Sets flags and nothing more, so that several changes between two steps cost a single rebuild.
void World::bodyChanged(RigidBody* body) {
    if (BodyState* state = body->state()) {
        state->dirty = true;
        m_structureDirty = true;
    }
}

void World::addCollider(Collider* collider) {
    auto state = std::make_unique<ColliderState>();
    state->owner = collider;
    // Serials identify and order the colliders of a pair. A collider taken out and added again
    // gets a new one, so its contacts count as new and begin again.
    state->serial = m_nextSerial++;
    state->tag.collider = state.get();
    collider->setState(state.get());
    m_colliders.push_back(std::move(state));
    m_structureDirty = true;
}

void World::removeCollider(Collider* collider) {
    ColliderState* cs = collider->state();
    if (!cs) return;
    collider->setState(nullptr);
    // Remembered here, because detach clears the collider's body.
    BodyState* body = cs->body;
    detach(cs);
    auto it = std::find_if(m_colliders.begin(), m_colliders.end(), [&](const auto& c) { return c.get() == cs; });
    std::unique_ptr<ColliderState> owned;
    if (it != m_colliders.end()) {
        // Taken out of the list so that rebuildBody does not find the collider again, but kept
        // alive in `owned` until the function ends, because the old compound points to its shape
        // until the rebuild drops it.
        owned = std::move(*it);
        m_colliders.erase(it);
    }
    // The compound must not keep the shape that goes with the collider.
    if (body) rebuildBody(body);
}

void World::colliderChanged(Collider* collider, bool newPairs) {
    ColliderState* cs = collider->state();
    if (!cs) return;
    cs->shapeDirty = true;
    cs->needsResolve = true;
    // Pair records are keyed by serial: under a new one the old pairs end and touching colliders
    // begin contact afresh.
    if (newPairs) cs->serial = m_nextSerial++;
    m_structureDirty = true;
}

// Removes the collider's own object, if it has one, and unties it from its body, which is marked
// dirty so that its compound is made again without this child. The collider's state and shape are
// kept.
void World::detach(ColliderState* cs) {
    m_staticCastDirty = true;
    m_movingCastDirty = true;
    if (cs->object) {
        m_dynamics->removeCollisionObject(cs->object.get());
        cs->object.reset();
    }
    if (cs->body) cs->body->dirty = true;
    cs->body = nullptr;
    cs->childIndex = -1;
}

ColliderState* World::resolveBody(ColliderState* cs) {
    // The nearest body at or above the collider wins. A body without a state is not in the world
    // and is passed over, so the collider may go to one further up.
    for (Transform* t = cs->owner->transform(); t; t = t->parent()) {
        if (auto* rb = t->gameObject()->getComponent<RigidBody>()) {
            if (rb->state()) {
                cs->body = rb->state();
                return cs;
            }
        }
    }
    cs->body = nullptr;
    return cs;
}

void World::buildShape(ColliderState* cs) {
    cs->shape.reset();
    cs->meshArrays.reset();
    cs->rayTree.reset();
    cs->shapeDirty = false;
    Collider* c = cs->owner;
    // The scale is baked into the shape, which is made again when shapeDirty is set or no shape
    // exists. The absolute value keeps sizes positive on a mirrored node.
    const Vector3 s = glm::abs(c->transform()->lossyScale());
    switch (c->kind()) {
        case ColliderKind::Box: {
            // Bullet wants half extents: a size of 2 at scale 3 gives 3. The lower limit keeps a
            // flat box from having no thickness at all.
            const Vector3 half = static_cast<BoxCollider*>(c)->size() * s * 0.5f;
            cs->shape = std::make_unique<btBoxShape>(toBt(glm::max(half, Vector3(1e-4f))));
            break;
        }
        case ColliderKind::Sphere: {
            // A sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale (1,
            // 2, 1) becomes 1.
            const float r = static_cast<SphereCollider*>(c)->radius() * std::max({s.x, s.y, s.z});
            cs->shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
            break;
        }
        case ColliderKind::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(c);
            const int axis = cap->direction();
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = std::max(cap->radius() * across, 1e-4f);
            // Height includes the round ends, while Bullet takes the length between their centres:
            // height 2 with radius 0.5 leaves 1. A height below twice the radius leaves 0, which
            // is a sphere.
            const float cylinder = std::max(cap->height() * along - 2.0f * r, 0.0f);
            if (axis == 0) cs->shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 2) cs->shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else cs->shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        }
        case ColliderKind::Mesh: {
            auto* mesh = static_cast<MeshCollider*>(c);
            const auto& v = mesh->vertices();
            if (v.empty()) {
                Log::error("MeshCollider '" + c->gameObject()->name() + "' has no vertices");
                break;
            }
            if (mesh->convex()) {
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false skips recomputing the bounds at every point; they are worked out
                // once after the loop.
                for (const Vector3& p : v) hull->addPoint(toBt(p * s), false);
                hull->recalcLocalAabb();
                cs->shape = std::move(hull);
                break;
            }
            const auto& idx = mesh->indices();
            if (idx.size() < 3) {
                Log::error("MeshCollider '" + c->gameObject()->name() + "' has no triangles");
                break;
            }
            cs->meshVertices.clear();
            cs->meshVertices.reserve(v.size() * 3);
            for (const Vector3& p : v) {
                cs->meshVertices.push_back(p.x * s.x);
                cs->meshVertices.push_back(p.y * s.y);
                cs->meshVertices.push_back(p.z * s.z);
            }
            cs->meshIndices.clear();
            const size_t triangles = idx.size() / 3;
            for (size_t i = 0; i < triangles * 3; ++i) {
                const int32_t k = idx[i];
                // One bad index rejects the whole mesh: the list is emptied, no shape is made, and
                // attach leaves the collider out.
                if (k < 0 || static_cast<size_t>(k) >= v.size()) {
                    Log::error("MeshCollider '" + c->gameObject()->name() + "' has an index out of range");
                    cs->meshIndices.clear();
                    break;
                }
                cs->meshIndices.push_back(k);
            }
            if (cs->meshIndices.empty()) break;
            // The array refers to meshVertices and meshIndices without copying them, so both must
            // stay unchanged for as long as the shape is in use.
            cs->meshArrays = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(cs->meshIndices.size() / 3), cs->meshIndices.data(), 3 * static_cast<int>(sizeof(int32_t)),
                static_cast<int>(v.size()), cs->meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            // Built once here. Full-precision tree nodes (64 bytes a node against 16 quantized,
            // about 1.3 MB for 10,000 triangles): every cast and every body's query walks the
            // tree without unpacking its bounds first.
            cs->shape = std::make_unique<btBvhTriangleMeshShape>(cs->meshArrays.get(), false);
            // A second tree over the same triangles for rayCast; collisions with bodies go through
            // Bullet's own.
            cs->rayTree = std::make_unique<MeshRayTree>();
            cs->rayTree->build(cs->meshVertices, cs->meshIndices);
            break;
        }
    }
    // Lets childPairAllowed and the material callback get from a shape to its collider.
    if (cs->shape) cs->shape->setUserPointer(cs);
}

// Gives a resolved collider its place: a compound child of its body, a body trigger, or a
// static object of its own.
void World::attach(ColliderState* cs) {
    if (!cs->shape) return;
    if (cs->body && !cs->shape->isConvex()) {
        Log::error("MeshCollider '" + cs->owner->gameObject()->name() +
                   "': a triangle mesh cannot move with a body; make it convex");
        cs->body = nullptr;
        cs->childIndex = -2;  // takes no part
        return;
    }
    if (cs->body) {
        // A solid collider is done at this point, while a trigger goes on to get an object of its
        // own. The body is dirty in both cases, because rebuildBody also collects its triggers.
        cs->body->dirty = true;
        if (!cs->trigger) return;  // the body's rebuild adds it to the compound
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(cs->shape.get());
    object->setUserPointer(&cs->tag);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Contacts are still found, which trigger events rely on, but the solver does not push
    // anything apart.
    if (cs->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setFriction(cs->owner->material().friction);
    object->setRestitution(cs->owner->material().bounciness);
    Transform* t = cs->owner->transform();
    // No earlier pose is known at this point, so a non-finite one falls back to the origin without
    // rotation.
    refuseNonFinitePose(t, Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    cs->lastPosition = t->position();
    cs->lastRotation = t->rotation();
    cs->poseStamp = 0;
    if (cs->body) {
        // Placed by the body's current Bullet pose when there is one, otherwise by its own node.
        // The rebuild that follows recomputes `local` and places the trigger again.
        object->setWorldTransform(cs->body->rb ? cs->body->rb->getWorldTransform() * cs->local
                                               : btTransform(toBt(t->rotation()), toBt(t->transformPoint(cs->owner->center()))));
    } else {
        object->setWorldTransform(btTransform(toBt(cs->lastRotation), toBt(t->transformPoint(cs->owner->center()))));
    }
    m_dynamics->addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // A collider of no body rests: Bullet leaves its bounds alone and refreshPoses refreshes them
    // when its node moves. A body's trigger stays active, its bounds following the body each step.
    // Bodies never sleep, so a resting collider still meets them.
    if (!cs->body) {
        object->forceActivationState(ISLAND_SLEEPING);
        // Starts the countdown to the rebalancing at the end of step again, as a newly placed
        // object has to settle first.
        m_stepsToSettle = kSettleSteps;
    }
    cs->object = std::move(object);
    m_staticCastDirty = true;
    m_movingCastDirty = true;
}

// Makes the Bullet body and its compound anew from the owner's settings and the colliders resolved
// to it, so their shapes must exist by now. Pose and velocity are carried over from the body being
// replaced.
void World::rebuildBody(BodyState* body) {
    body->dirty = false;
    m_movingCastDirty = true;
    body->poseStamp = 0;
    RigidBody* owner = body->owner;
    Transform* node = owner->transform();
    refuseNonFinitePose(node, body->rb ? body->lastPosition : Vector3(0.0f),
                        body->rb ? body->lastRotation : Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // For a first build, motion comes from the owner and the pose from the node. If there is a
    // Bullet body already, its simulated values replace them below.
    btVector3 velocity = toBt(owner->velocity());
    btVector3 angular = toBt(owner->angularVelocity());
    btTransform pose = nodePose(node);
    if (body->rb) {
        velocity = body->rb->getLinearVelocity();
        angular = body->rb->getAngularVelocity();
        // The Bullet pose is kept even if code has moved the node since. lastPosition is left as
        // it was and the stamp is 0, so refreshPoses notices the difference and teleports the
        // body.
        pose = body->rb->getWorldTransform();
        m_dynamics->removeRigidBody(body->rb.get());
    } else {
        body->lastPosition = node->position();
        body->lastRotation = node->rotation();
    }
    // The compound keeps its child shapes' pointers: drop it before a child shape goes.
    body->rb.reset();
    body->compound.reset();
    body->children.clear();
    body->triggers.clear();
    body->layerBits = 0;
    body->kinematic = owner->isKinematic();

    auto compound = std::make_unique<btCompoundShape>(false, 4);
    const btTransform inverseNode = nodePose(node).inverse();
    for (auto& cs : m_colliders) {
        if (cs->body != body || !cs->shape) continue;
        Transform* t = cs->owner->transform();
        // The collider's pose as seen from the body's node: with the body at x = 10 and the
        // collider at x = 12, neither rotated, it is an offset of 2.
        cs->local = inverseNode * btTransform(toBt(t->rotation()), toBt(t->transformPoint(cs->owner->center())));
        cs->poseStamp = 0;
        if (cs->trigger) {
            body->triggers.push_back(cs.get());
            continue;
        }
        // The number of shapes added so far is the index the next one gets, and also its place in
        // children.
        cs->childIndex = compound->getNumChildShapes();
        compound->addChildShape(cs->local, cs->shape.get());
        body->children.push_back(cs.get());
        body->layerBits |= 1u << cs->layer;
    }
    // The compound gives the mass properties and the sweep size either way. A lone collider at
    // the body's origin is the body's shape itself: Bullet then skips the compound's per-child
    // pass in every collision and cast.
    btCollisionShape* shape = compound.get();
    btCollisionShape* collisionShape = shape;
    if (body->children.empty()) {
        // Bullet needs some shape and mass properties even for a body without solid colliders.
        // objectsMayPair keeps such a body from touching anything.
        if (!body->placeholder) body->placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = body->placeholder.get();
        collisionShape = shape;
    } else if (body->children.size() == 1 && atBodyOrigin(body->children[0], node)) {
        collisionShape = body->children[0]->shape.get();
    }
    body->compound = std::move(compound);

    // Bullet takes a mass of 0 to mean a body that forces do not move.
    const btScalar mass = body->kinematic ? 0.0f : owner->mass();
    btVector3 inertia(0, 0, 0);
    if (!body->kinematic) {
        shape->calculateLocalInertia(mass, inertia);
        // Without a usable inertia the body could not turn properly. The stand-by value is that of
        // a solid sphere of radius 0.5, so 0.2 per axis for a mass of 2. The negated test catches
        // a value that is not a number too.
        if (!(inertia.length2() > 0)) inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, collisionShape, inertia);
    info.m_startWorldTransform = pose;
    // Bullet's damping stays off because refreshPoses applies drag itself; otherwise it would act
    // twice.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    body->rb = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = body->rb.get();
    rb->setUserPointer(&body->tag);
    // Keeps the body awake for good. Resting static colliders depend on this, since Bullet skips a
    // pair in which both sides sleep.
    rb->setActivationState(DISABLE_DEACTIVATION);
    int flags = rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (body->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    const RigidBodyConstraints c = owner->constraints();
    // A factor of 0 blocks an axis and 1 leaves it free: FreezePositionY alone gives the linear
    // factor (1, 0, 1).
    auto free = [&](RigidBodyConstraints f) { return hasAny(c, f) ? 0.0f : 1.0f; };
    const btVector3 linearFactor(free(RigidBodyConstraints::FreezePositionX), free(RigidBodyConstraints::FreezePositionY),
                                 free(RigidBodyConstraints::FreezePositionZ));
    const btVector3 angularFactor(free(RigidBodyConstraints::FreezeRotationX), free(RigidBodyConstraints::FreezeRotationY),
                                  free(RigidBodyConstraints::FreezeRotationZ));
    rb->setLinearFactor(linearFactor);
    rb->setAngularFactor(angularFactor);
    if (!body->kinematic) {
        // The factors hold back later impulses but do not remove speed already there, so it is
        // multiplied out here. A kinematic body is left out, as Bullet derives its velocity from
        // its motion.
        rb->setLinearVelocity(velocity * linearFactor);
        rb->setAngularVelocity(angular * angularFactor);
    }
    body->sweepRadius = 0.0f;
    if (owner->continuousCollision() && !body->children.empty()) {
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        const btScalar smallest = std::min({extent.x(), extent.y(), extent.z()});
        // A sphere of this radius is 0.8 of the thinnest extent across, so it fits within it:
        // bounds of 1 by 2 by 4 give 0.4. A radius of 0 means the body is not swept.
        body->sweepRadius = smallest * 0.4f;
        // Room for what it touches in one step, so steady contacts never grow the list mid-race.
        body->sweepIgnore.reserve(16);
    }
    const int flagsGravity = owner->useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY;
    // Set before the body is added, because addRigidBody hands the world's gravity to bodies
    // without this flag.
    rb->setFlags(flagsGravity);
    m_dynamics->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    rb->setGravity(owner->useGravity() ? toBt(m_gravity) : btVector3(0, 0, 0));
    // The body's triggers follow it.
    for (ColliderState* cs : body->triggers) {
        if (cs->object) cs->object->setWorldTransform(rb->getWorldTransform() * cs->local);
    }
}

// Colliders come first and bodies second: resolving a collider marks the body it leaves and the
// one it joins, and a rebuild needs the shapes of all its colliders to be ready. Without changes
// the call costs one test.
void World::flush() {
    if (!m_structureDirty) return;
    m_structureDirty = false;
    for (auto& owned : m_colliders) {
        ColliderState* cs = owned.get();
        if (!cs->needsResolve) continue;
        cs->needsResolve = false;
        // Detached before the new body is looked up, so that the body it leaves is marked for a
        // rebuild as well.
        detach(cs);
        cs->trigger = cs->owner->isTrigger();
        // The layer is sampled here, and the pair tests go by this copy. checkLayers compares it
        // with the object's current layer to notice a change.
        cs->layer = cs->owner->gameObject()->layer();
        resolveBody(cs);
        if (cs->shapeDirty || !cs->shape) buildShape(cs);
        attach(cs);
    }
    for (auto& b : m_bodies) {
        if (b->dirty) rebuildBody(b.get());
    }
}

// ---- the step ----

namespace {
// Whether a node (or one of its ancestors) changed since its pose was taken at `stamp`; a zero
// stamp has not been taken yet.
bool poseChanged(const Transform* t, uint64_t stamp) { return stamp == 0 || t->changedSince(stamp); }
}  // namespace

// Only nodes changed since physics last took (or wrote) their pose are read again: an unchanged
// node's pose is the one kept, so the many static colliders of a scene cost a stamp check each.
void World::refreshPoses() {
    const float dt = Time::fixedDeltaTime();
    for (auto& owned : m_bodies) {
        BodyState* b = owned.get();
        btRigidBody* rb = b->rb.get();
        if (!rb) continue;
        RigidBody* owner = b->owner;
        Transform* node = owner->transform();
        if (poseChanged(node, b->poseStamp)) {
            refuseNonFinitePose(node, b->lastPosition, b->lastRotation);
            const Vector3 position = node->position();
            const Quaternion rotation = node->rotation();
            if (b->kinematic) {
                // The interpolation transform is left alone on purpose: Bullet derives a kinematic
                // body's velocity from the difference between the two during the step.
                rb->setWorldTransform(btTransform(toBt(rotation), toBt(position)));
            } else if (position != b->lastPosition || rotation != b->lastRotation) {
                // Moved by code: teleport, keeping the velocity.
                const btTransform pose(toBt(rotation), toBt(position));
                rb->setWorldTransform(pose);
                // Both transforms are moved together, so the jump is not taken for motion.
                rb->setInterpolationWorldTransform(pose);
            }
            b->lastPosition = position;
            b->lastRotation = rotation;
            // Taken after the node may have been put back above, so that this write does not count
            // as a change next time.
            b->poseStamp = Transform::changeCount();
        }

        // Child colliders follow their nodes.
        if (!b->children.empty() || !b->triggers.empty()) {
            // The body node's pose is lastPosition/lastRotation now; inverted only when needed.
            btTransform inverseNode;
            bool haveInverse = false;
            auto localOf = [&](const ColliderState* cs, const Transform* t) {
                if (!haveInverse) {
                    inverseNode = btTransform(toBt(b->lastRotation), toBt(b->lastPosition)).inverse();
                    haveInverse = true;
                }
                return inverseNode * btTransform(toBt(t->rotation()), toBt(t->transformPoint(cs->owner->center())));
            };
            bool changed = false;
            for (ColliderState* cs : b->children) {
                // Its pose relative to the body is fixed, and it may be the body's own shape
                // instead of being reached through the compound.
                if (atBodyOrigin(cs, node)) continue;
                Transform* t = cs->owner->transform();
                if (!poseChanged(t, cs->poseStamp)) continue;
                const btTransform local = localOf(cs, t);
                cs->poseStamp = Transform::changeCount();
                if (!sameTransform(local, cs->local)) {
                    cs->local = local;
                    // Passing false puts off recomputing the compound's bounds, which is done once
                    // after all children.
                    b->compound->updateChildTransform(cs->childIndex, local, false);
                    changed = true;
                }
            }
            if (changed) b->compound->recalculateLocalAabb();
            for (ColliderState* cs : b->triggers) {
                Transform* t = cs->owner->transform();
                if (poseChanged(t, cs->poseStamp)) {
                    cs->local = localOf(cs, t);
                    cs->poseStamp = Transform::changeCount();
                }
                // Done even when the trigger's own node did not change, because the body itself
                // may have moved in the last step.
                if (cs->object) cs->object->setWorldTransform(rb->getWorldTransform() * cs->local);
            }
        }

        if (!b->kinematic) {
            RigidBody::PendingForces& f = owner->pendingForces();
            btVector3 v = rb->getLinearVelocity();
            if (f.any) {
                const float inverseMass = 1.0f / owner->mass();
                // With mass 2 and a step of 0.02, a force of 10 adds 10 / 2 * 0.02 = 0.1 to the
                // velocity, and an impulse of 10 adds 5. The linear factor drops whatever falls on
                // frozen axes.
                v += toBt((f.force * inverseMass + f.acceleration) * dt + f.impulse * inverseMass + f.velocityChange) *
                     rb->getLinearFactor();
            }
            f = RigidBody::PendingForces{};
            // Drag acts on the velocity with this step's forces already in it. Drag 1 at a step of
            // 0.02 keeps 0.98 of it; drag above 50 would turn the factor negative and reverse the
            // motion, hence the limit of 0.
            const float keep = std::max(0.0f, 1.0f - owner->drag() * dt);
            const float keepAngular = std::max(0.0f, 1.0f - owner->angularDrag() * dt);
            rb->setLinearVelocity(v * keep);
            rb->setAngularVelocity(rb->getAngularVelocity() * keepAngular);
        } else {
            // Discarded each step, so that forces do not pile up and act all at once when the body
            // stops being kinematic.
            owner->pendingForces() = RigidBody::PendingForces{};
        }
    }
    // Static colliders follow their nodes.
    for (auto& cs : m_colliders) {
        // Colliders of a body were handled with it above.
        if (cs->body || !cs->object) continue;
        Transform* t = cs->owner->transform();
        if (!poseChanged(t, cs->poseStamp)) continue;
        refuseNonFinitePose(t, cs->lastPosition, cs->lastRotation);
        cs->poseStamp = Transform::changeCount();
        const Vector3 position = t->position();
        const Quaternion rotation = t->rotation();
        if (position == cs->lastPosition && rotation == cs->lastRotation) continue;
        cs->lastPosition = position;
        cs->lastRotation = rotation;
        cs->object->setWorldTransform(btTransform(toBt(rotation), toBt(t->transformPoint(cs->owner->center()))));
        // Needed because Bullet refreshes the bounds of active objects by itself, and this one is
        // put to rest in attach.
        m_dynamics->updateSingleAabb(cs->object.get());
        m_stepsToSettle = kSettleSteps;
        // The set of colliders is the same and only the boxes differ, so the cast tree can be
        // refitted instead of rebuilt.
        m_staticCastMoved = true;
    }
}

// Bullet asks the pair filter when two bounds begin to overlap, not again while they stay so.
// Placing each collider anew drops the existing pairs and has them judged by the new matrix.
void World::layerMatrixChanged() {
    for (auto& cs : m_colliders) cs->needsResolve = true;
    m_structureDirty = true;
}

void World::checkLayers() {
    // Layer changes count from this step: the collider is placed anew, so its Bullet pairs are
    // found again under the matrix.
    for (auto& cs : m_colliders) {
        if (cs->owner->gameObject()->layer() == cs->layer) continue;
        cs->needsResolve = true;
        m_structureDirty = true;
    }
}

void World::step(float dt) {
    checkLayers();
    flush();
    refreshPoses();
    // The state before the simulation is kept because contacts change the velocities: the relative
    // velocity in events comes from here, and the sweep starts at stepCentre.
    for (auto& b : m_bodies) {
        if (!b->rb) continue;
        b->stepVelocity = b->rb->getLinearVelocity();
        b->stepAngularVelocity = b->rb->getAngularVelocity();
        b->stepCentre = b->rb->getCenterOfMassPosition();
    }
    // With no substeps allowed Bullet advances by exactly dt in a single step and keeps no
    // remainder for the next call.
    m_dynamics->stepSimulation(dt, 0, dt);
    sweepFastBodies();
    for (auto& b : m_bodies) {
        if (!b->rb) continue;
        Transform* node = b->owner->transform();
        if (b->kinematic) {
            // Bullet worked this velocity out from the node's motion during the step, so it is
            // read again now. The node leads a kinematic body and is not written.
            b->stepVelocity = b->rb->getLinearVelocity();
            b->stepAngularVelocity = b->rb->getAngularVelocity();
            continue;
        }
        const btTransform& pose = b->rb->getWorldTransform();
        node->setPositionAndRotation(toGlm(pose.getOrigin()), toGlm(pose.getRotation()));
        // Read back from the node instead of copied from the Bullet pose: the trip through a
        // parent's transform may round, and a difference would look like a move by code at the
        // next step.
        b->lastPosition = node->position();
        b->lastRotation = node->rotation();
        b->poseStamp = Transform::changeCount();
    }
    // Set before the events go out, since a listener may cast rays and should meet the bodies
    // where they are now.
    m_movingCastDirty = true;
    collectPairs();
    deliverEvents();
    // Resting colliders pass into the broadphase's tree of still objects within a few steps of
    // their last move, one by one; the tree is rebuilt balanced once they all have, so casts
    // walk a balanced tree.
    if (m_stepsToSettle > 0 && --m_stepsToSettle == 0) m_broadphase->optimize();
}

// Continuous collision: a body that moved further in one step than a good part of its size is
// swept (as a sphere inside it) from where the step began to where it ended; when the sweep
// meets a solid collider it may touch, the body is put back where the sphere met it, keeping its
// velocity, so the next step finds the contact instead of the body passing through.
namespace {
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const ObjectTag* self = nullptr;
    SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* other = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!other || other == self) return false;
        // Not what the body already touches: the ground it drives on.
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        for (const btCollisionObject* t : self->body->sweepIgnore) {
            if (t == o) return false;
        }
        // Triggers do not stop a body.
        if (other->collider && other->collider->trigger) return false;
        return objectsMayPair(self, other);
    }
    // Only surfaces the motion runs into: a body gliding along the ground or a wall is not stopped.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        // The normal points away from the surface hit, so running into it gives a negative
        // product. A motion of 1 straight at a wall gives -1 and counts; a motion of 1 along the
        // ground that sinks by 0.02 gives -0.02 and is ignored.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -kAllowedSweepPenetration) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    static constexpr btScalar kAllowedSweepPenetration = 0.04f;
};
}  // namespace

void World::sweepFastBodies() {
    bool any = false;
    for (auto& owned : m_bodies) {
        owned->sweepIgnore.clear();
        any |= owned->sweepRadius > 0.0f;
    }
    if (!any) return;
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        // A manifold can exist for a pair that is merely close, without any contact in it.
        if (m->getNumContacts() == 0) continue;
        const ObjectTag* t0 = tagOf(m->getBody0());
        const ObjectTag* t1 = tagOf(m->getBody1());
        // A tag without a collider stands for a body. What it touches after this step is noted, so
        // that the sweep does not stop it on that object.
        if (t0 && !t0->collider && t0->body->sweepRadius > 0.0f) t0->body->sweepIgnore.push_back(m->getBody1());
        if (t1 && !t1->collider && t1->body->sweepRadius > 0.0f) t1->body->sweepIgnore.push_back(m->getBody0());
    }
    for (auto& owned : m_bodies) {
        BodyState* b = owned.get();
        if (!(b->sweepRadius > 0.0f) || b->kinematic || !b->rb) continue;
        btRigidBody* rb = b->rb.get();
        const btVector3 from = b->stepCentre;
        const btVector3 to = rb->getWorldTransform().getOrigin();
        const btScalar motion = (to - from).length();
        // Shorter motions are left to the ordinary contacts. With a radius of 0.4 and a step of
        // 0.02, sweeping starts at a speed of 20.
        if (motion < b->sweepRadius) continue;
        btSphereShape sphere(b->sweepRadius);
        SweepCallback callback(from, to);
        callback.self = &b->tag;
        const btQuaternion turn = rb->getWorldTransform().getRotation();
        m_dynamics->convexSweepTest(&sphere, btTransform(turn, from), btTransform(turn, to), callback);
        if (!callback.hasHit() || !(callback.m_closestHitFraction < 1.0f)) continue;
        // The fraction is that of the sphere's centre: a motion from x = 0 to x = 3 with a hit at
        // 0.5 ends at 1.5. The rotation reached in the step is kept.
        const btTransform pose(turn, from.lerp(to, callback.m_closestHitFraction));
        rb->setWorldTransform(pose);
        rb->setInterpolationWorldTransform(pose);
    }
}

// ---- events ----

void World::fillInfo(ColliderInfo& info, ColliderState* cs) {
    info.collider = Ref<Collider>(cs->owner);
    info.body = Ref<RigidBody>(cs->body ? cs->body->owner : nullptr);
    info.instanceId = cs->owner->instanceId();
    info.layer = cs->layer;
    info.tag = cs->owner->gameObject()->tag();
}

// The caller passes the collider with the lower serial first, so that a pair has a single key. The
// returned reference holds until the next record is added, as the vector may move.
World::PairRecord& World::recordFor(ColliderState* a, ColliderState* b, bool& created) {
    // Serials 3 and 7 give 3 * 2^32 + 7 = 12884901895.
    const uint64_t key = (static_cast<uint64_t>(a->serial) << 32) | b->serial;
    auto it = std::lower_bound(m_recordIndex.begin(), m_recordIndex.end(), key,
                               [](const auto& entry, uint64_t k) { return entry.first < k; });
    if (it != m_recordIndex.end() && it->first == key) {
        created = false;
        return m_records[it->second];
    }
    created = true;
    // The index is kept sorted by key for the binary search, while the records stay where they
    // are, so their positions remain valid as pairs are added.
    m_recordIndex.insert(it, {key, static_cast<uint32_t>(m_records.size())});
    PairRecord& r = m_records.emplace_back();
    r.key = key;
    r.trigger = a->trigger || b->trigger;
    return r;
}

namespace {
btVector3 velocityAt(const BodyState* b, const btVector3& point) {
    if (!b) return {0, 0, 0};
    // Motion of the centre plus that of the turn: an angular velocity of 2 about z, at a point 1
    // along x from the centre, adds 2 along y.
    return b->stepVelocity + b->stepAngularVelocity.cross(point - b->stepCentre);
}
}  // namespace

// Finds the pairs touching now in Bullet's manifolds. Records of earlier pairs are kept with
// touching cleared, so deliverEvents can tell a pair that ended from one that goes on.
void World::collectPairs() {
    for (PairRecord& r : m_records) {
        r.touching = false;
        r.pointCount = 0;
    }
    m_rawPoints.clear();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const ObjectTag* t0 = tagOf(m->getBody0());
        const ObjectTag* t1 = tagOf(m->getBody1());
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > kContactOffset) continue;
            ColliderState* c0 = colliderOf(t0, pt.m_index0);
            ColliderState* c1 = colliderOf(t1, pt.m_index1);
            if (!pairAllowed(c0, c1)) continue;
            // Normal on body 1 points from 1 toward 0.
            btVector3 normal = pt.m_normalWorldOnB;
            // The lower serial goes first, as recordFor expects. The normal turns with the swap
            // and so still points from the second collider toward the first.
            if (c1->serial < c0->serial) {
                std::swap(c0, c1);
                normal = -normal;
            }
            bool created = false;
            PairRecord& r = recordFor(c0, c1, created);
            const btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            // The first point found sets the names and the relative velocity; further points, even
            // from another manifold, just add to the list.
            if (!r.touching) {
                r.touching = true;
                fillInfo(r.a, c0);
                fillInfo(r.b, c1);
                r.relativeVelocity = toGlm(velocityAt(c0->body, at) - velocityAt(c1->body, at));
            }
            ++r.pointCount;
            RawPoint raw;
            // An index, because adding a later record may move the vector.
            raw.record = static_cast<uint32_t>(&r - m_records.data());
            raw.point.point = toGlm(at);
            raw.point.normal = toGlm(normal);
            raw.point.thisCollider = r.a.collider;
            raw.point.otherCollider = r.b.collider;
            raw.point.separation = pt.getDistance();
            m_rawPoints.push_back(raw);
        }
    }
    // Each record's points together, in contact order.
    uint32_t offset = 0;
    for (PairRecord& r : m_records) {
        // Counts of 2, 0 and 3 give first points 0, 2 and 2 and a total of 5. The count is then
        // set to 0 and serves as the fill position in the next loop, which brings it back to its
        // old value.
        r.firstPoint = offset;
        offset += r.pointCount;
        r.pointCount = 0;
    }
    m_points.resize(offset);
    for (const RawPoint& raw : m_rawPoints) {
        PairRecord& r = m_records[raw.record];
        m_points[r.firstPoint + r.pointCount++] = raw.point;
    }
}

namespace {
void gatherListeners(std::vector<std::pair<Ref<Component>, PhysicsListener*>>& out, const ColliderInfo& side) {
    out.clear();
    GameObject* own = nullptr;
    // Empty if the collider has been destroyed; then just the body's object, if that still exists,
    // can hear of the end.
    if (Collider* c = side.collider.get()) {
        own = c->gameObject();
        for (int i = 0; i < own->componentCount(); ++i) {
            Component* c = own->componentAt(i);
            if (auto* l = dynamic_cast<PhysicsListener*>(c)) out.emplace_back(Ref<Component>(c), l);
        }
    }
    if (RigidBody* b = side.body.get()) {
        GameObject* bodyObject = b->gameObject();
        // A collider on the body's own object would otherwise have its listeners called twice.
        if (bodyObject != own) {
            for (int i = 0; i < bodyObject->componentCount(); ++i) {
                Component* c = bodyObject->componentAt(i);
                if (auto* l = dynamic_cast<PhysicsListener*>(c)) out.emplace_back(Ref<Component>(c), l);
            }
        }
    }
}
}  // namespace

// Compares touching with wasTouching for each record and calls both sides' listeners. A pair that
// touches in two steps and not in the third gets begin, stay and end, and its record is then
// removed.
void World::deliverEvents() {
    enum class Phase { Begin, Stay, End };
    const size_t count = m_records.size();  // listeners add no records
    for (size_t i = 0; i < count; ++i) {
        PairRecord& r = m_records[i];
        if (!r.touching && !r.wasTouching) continue;
        const Phase phase = !r.touching ? Phase::End : (r.wasTouching ? Phase::Stay : Phase::Begin);
        const std::span<const ContactPoint> pointsA =
            phase == Phase::End ? std::span<const ContactPoint>{}
                                : std::span<const ContactPoint>(m_points.data() + r.firstPoint, r.pointCount);
        // The second collider sees the same points with the normal reversed and the two colliders
        // exchanged.
        m_flipped.clear();
        for (const ContactPoint& p : pointsA) {
            ContactPoint q = p;
            q.normal = -p.normal;
            std::swap(q.thisCollider, q.otherCollider);
            m_flipped.push_back(q);
        }
        for (int side = 0; side < 2; ++side) {
            const ColliderInfo& self = side == 0 ? r.a : r.b;
            const ColliderInfo& other = side == 0 ? r.b : r.a;
            // Gathered afresh for each side, since the first side's listeners may have destroyed
            // components of the second.
            gatherListeners(m_listeners, self);
            if (m_listeners.empty()) continue;
            Contact contact;
            contact.thisCollider = self.collider;
            contact.other = &other;
            contact.relativeVelocity = side == 0 ? r.relativeVelocity : -r.relativeVelocity;
            contact.points = side == 0 ? pointsA : std::span<const ContactPoint>(m_flipped);
            // By index: a listener may reach other listeners' objects.
            for (size_t k = 0; k < m_listeners.size(); ++k) {
                if (!m_listeners[k].first) continue;  // destroyed by an earlier listener
                PhysicsListener* l = m_listeners[k].second;
                detail::guarded([&] {
                    if (r.trigger) {
                        if (phase == Phase::Begin) l->onTriggerEnter(other);
                        else if (phase == Phase::Stay) l->onTriggerStay(other);
                        else l->onTriggerExit(other);
                    } else {
                        if (phase == Phase::Begin) l->onContactBegin(contact);
                        else if (phase == Phase::Stay) l->onContactStay(contact);
                        else l->onContactEnd(contact);
                    }
                });
            }
        }
    }
    // Ended pairs go; the rest remember this step.
    size_t kept = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        PairRecord& r = m_records[i];
        if (!r.touching) continue;
        r.wasTouching = true;
        // Kept records move forward over the ended ones and stay in their order.
        if (kept != i) m_records[kept] = std::move(r);
        ++kept;
    }
    if (kept != m_records.size()) {
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(kept), m_records.end());
        // Removing records shifts the positions of those behind them, so the whole index is made
        // again. Keys are unique, so sorting by key restores the order the search needs.
        m_recordIndex.clear();
        for (size_t i = 0; i < m_records.size(); ++i) m_recordIndex.emplace_back(m_records[i].key, static_cast<uint32_t>(i));
        std::sort(m_recordIndex.begin(), m_recordIndex.end());
    }
}

// ---- casts ----

namespace {

// Collects hits into the caller's buffer, nearest first, at most one per collider, with equal
// distances ordered by instance id. When more colliders are hit than fit, the farthest ones fall
// out.
struct NearestHits : btCollisionWorld::RayResultCallback {
    std::span<RaycastHit> out;
    int32_t count = 0;
    const CastOptions* options = nullptr;
    btVector3 from;
    btVector3 to;
    float length = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* tag = tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!tag) return false;
        if (options->only) {
            const ColliderState* own = options->only->state();
            if (!own) return false;
            // A collider's object must be the wanted one itself. A body's object passes if the
            // wanted collider is one of its solid colliders; which child was hit is checked in
            // offer.
            if (tag->collider ? tag->collider != own : (own->trigger || own->body != tag->body)) return false;
        }
        if (const ColliderState* cs = tag->collider) {
            if (cs->trigger && options->triggers == QueryTriggers::Ignore) return false;
            if (options->skip && cs->body && cs->body->owner == options->skip) return false;
            return options->mask.contains(cs->layer);
        }
        if (options->skip && tag->body->owner == options->skip) return false;
        // One matching layer among the body's colliders is enough here; offer tests the layer of
        // the collider actually hit.
        return (tag->body->layerBits & options->mask.value) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ObjectTag* tag = tagOf(r.m_collisionObject);
        ColliderState* cs = nullptr;
        if (tag && tag->collider) cs = tag->collider;
        else if (tag) cs = colliderOf(tag, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return offer(cs, r.m_hitFraction, n, r.m_collisionObject);
    }

    // A hit on collider `cs` at `fraction` of the ray, with its world normal (any length).
    btScalar offer(ColliderState* cs, btScalar fraction, const btVector3& n, const btCollisionObject* object) {
        // Returning the current limit unchanged rejects the hit without shortening the rest of the
        // search.
        if (!cs || !options->mask.contains(cs->layer)) return m_closestHitFraction;
        if (options->only && cs->owner != options->only) return m_closestHitFraction;
        // A ray that starts inside a convex shape does not hit it.
        if (fraction <= 0.0f && cs->shape && cs->shape->isConvex()) return m_closestHitFraction;
        const float distance = fraction * length;
        const int32_t id = cs->owner->instanceId();
        auto before = [&](const RaycastHit& h, float d, int32_t hid) {
            return d < h.distance || (d == h.distance && hid < h.collider.get()->instanceId());
        };
        // One hit per collider: the nearest.
        int32_t slot = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (out[static_cast<size_t>(i)].collider.get() == cs->owner) {
                // Of two hits on one collider, the nearer is kept. If the new one is nearer, it
                // takes over the old one's slot.
                if (!(distance < out[static_cast<size_t>(i)].distance)) return m_closestHitFraction;
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            if (count == static_cast<int32_t>(out.size())) {
                // With the buffer full, the last entry is the farthest, and a new hit must come
                // before it to take its place.
                if (!before(out[out.size() - 1], distance, id)) return m_closestHitFraction;
                slot = count - 1;
            } else {
                slot = count++;
            }
        }
        // Move toward the front to keep the order.
        while (slot > 0 && before(out[static_cast<size_t>(slot - 1)], distance, id)) {
            // With 2, 5 and 9 in the list and 4 coming in, 9 and 5 each move back by one and 4
            // ends up after 2.
            out[static_cast<size_t>(slot)] = out[static_cast<size_t>(slot - 1)];
            --slot;
        }
        RaycastHit& h = out[static_cast<size_t>(slot)];
        h.distance = distance;
        h.point = toGlm(from.lerp(to, fraction));
        h.normal = toGlm(n.normalized());
        h.collider = Ref<Collider>(cs->owner);
        h.body = Ref<RigidBody>(cs->body ? cs->body->owner : nullptr);
        m_collisionObject = object;
        // While there is room, farther hits are still wanted, so the limit stays. Once full,
        // nothing beyond the last entry matters: a last hit at 25 on a ray of length 100 sets it
        // to 0.25.
        if (count == static_cast<int32_t>(out.size())) m_closestHitFraction = out[out.size() - 1].distance / length;
        return m_closestHitFraction;
    }
};

bool g_broadphaseCasts = false;

// The bounds Bullet's broadphase holds for the object. It must have a broadphase handle, which
// refreshCastSets checks for the items it collects.
Box3 proxyBox(const btCollisionObject* o) {
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    return {p->m_aabbMin, p->m_aabbMax};
}

bool meets(const RaySegment& ray, const Box3& b) {
    return ray.meets(static_cast<const btScalar*>(b.lo), static_cast<const btScalar*>(b.hi));
}

}  // namespace

bool g_bulletBoxTriangle = false;
void useBroadphaseCasts(bool on) { g_broadphaseCasts = on; }
void useBulletBoxTriangle(bool on) { g_bulletBoxTriangle = on; }
bool usingBulletBoxTriangle() { return g_bulletBoxTriangle; }
bool usingBroadphaseCasts() { return g_broadphaseCasts; }

// Brings three sets up to date: a tree of static colliders, a plain list of very large ones, and a
// plain list of bodies and their triggers. A change in which static colliders exist rebuilds the
// first two, while mere movement refits them.
void World::refreshCastSets() {
    if (m_staticCastDirty) {
        m_staticCastDirty = false;
        m_staticCastMoved = false;
        m_staticItems.clear();
        m_staticBoxes.clear();
        m_largeItems.clear();
        m_largeBoxes.clear();
        // Colliders spanning a good part of the scene (a road, a terrain) would widen every
        // box above them in the tree: they are tested one by one instead.
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        for (auto& cs : m_colliders) {
            if (cs->body || !cs->object || !cs->object->getBroadphaseHandle()) continue;
            const Box3 b = proxyBox(cs->object.get());
            lo.setMin(b.lo);
            hi.setMax(b.hi);
        }
        const btVector3 span = hi - lo;
        // A quarter of the scene's longest side: in a scene 400 long, a collider more than 100
        // long is kept out of the tree.
        const btScalar large = span[span.maxAxis()] * 0.25f;
        for (auto& cs : m_colliders) {
            if (cs->body || !cs->object || !cs->object->getBroadphaseHandle()) continue;
            const Box3 b = proxyBox(cs->object.get());
            const btVector3 extent = b.hi - b.lo;
            if (extent[extent.maxAxis()] > large) {
                m_largeItems.push_back({cs->object.get(), cs.get()});
                m_largeBoxes.push_back(b);
                continue;
            }
            m_staticItems.push_back({cs->object.get(), cs.get()});
            m_staticBoxes.push_back(b);
        }
        m_staticTree.build(m_staticBoxes, 2);
        // Items and boxes in the tree's order, so that a leaf reads them in a row.
        m_castScratch.assign(m_staticItems.begin(), m_staticItems.end());
        for (size_t i = 0; i < m_staticItems.size(); ++i) {
            // The items are permuted through a copy. m_staticBoxes keeps the order it had when the
            // tree was built, as the tree reaches boxes through order().
            m_staticItems[i] = m_castScratch[static_cast<size_t>(m_staticTree.order()[i])];
        }
    } else if (m_staticCastMoved) {
        m_staticCastMoved = false;
        // Item i of the tree is at position i' where order()[i'] == i.
        for (size_t i = 0; i < m_staticItems.size(); ++i) {
            m_staticBoxes[static_cast<size_t>(m_staticTree.order()[i])] = proxyBox(m_staticItems[i].object);
        }
        m_staticTree.refit(m_staticBoxes);
        for (size_t i = 0; i < m_largeItems.size(); ++i) m_largeBoxes[i] = proxyBox(m_largeItems[i].object);
    }
    if (m_movingCastDirty) {
        m_movingCastDirty = false;
        m_movingItems.clear();
        m_movingBoxes.clear();
        auto add = [&](btCollisionObject* o) {
            if (!o || !o->getBroadphaseHandle()) return;
            Box3 b;
            // Worked out from the current pose, because a step moves bodies after Bullet has
            // refreshed their broadphase bounds.
            o->getCollisionShape()->getAabb(o->getWorldTransform(), b.lo, b.hi);
            // No collider is named here; addSingleResult finds it through the object's tag.
            m_movingItems.push_back({o, nullptr});
            m_movingBoxes.push_back(b);
        };
        for (auto& b : m_bodies) {
            add(b->rb.get());
            for (ColliderState* cs : b->triggers) add(cs->object.get());
        }
    }
}

int32_t World::rayCast(const btVector3& from, const btVector3& to, float length, std::span<RaycastHit> hits,
                       const CastOptions& options) {
    // Colliders and bodies changed since the last step are taken in first. A node that was merely
    // moved still counts at its old pose until refreshPoses runs in the next step.
    flush();
    // NearestHits reads the last element of the buffer, so it must have at least one.
    if (hits.empty()) return 0;
    NearestHits callback;
    callback.out = hits;
    callback.options = &options;
    callback.from = from;
    callback.to = to;
    // Must be the distance between from and to, since hit distances are fraction * length.
    callback.length = length;
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    if (g_broadphaseCasts) {
        m_dynamics->rayTest(from, to, callback);
        return callback.count;
    }
    refreshCastSets();
    const RaySegment ray(from, to);
    const btTransform fromPose(btMatrix3x3::getIdentity(), from);
    const btTransform toPose(btMatrix3x3::getIdentity(), to);
    auto castOne = [&](btCollisionObject* o, ColliderState* cs) {
        if (!callback.needsCollision(o->getBroadphaseHandle())) return;
        const btTransform& pose = o->getWorldTransform();
        if (cs && cs->rayTree) {
            // A static triangle mesh: its own tree, in its own space.
            const btTransform toLocal = pose.inverse();
            // A transform without scale leaves fractions along the ray as they are, so they can be
            // offered unchanged, and the normal just needs rotating back. The current limit lets
            // the tree skip what lies farther.
            cs->rayTree->cast(toLocal * from, toLocal * to, callback.m_closestHitFraction,
                              [&](float fraction, const btVector3& normal) {
                                  return callback.offer(cs, fraction, pose.getBasis() * normal, o);
                              });
            return;
        }
        btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), pose, callback);
    };
    // A leaf holds two items: each is tested against its own bounds first.
    const std::span<const int32_t> order = m_staticTree.order();
    m_staticTree.walk(ray, [&](int32_t at) {
        // The walk gives a position in the tree's order. Items are stored in that order, but boxes
        // are looked up through order().
        if (!meets(ray, m_staticBoxes[static_cast<size_t>(order[static_cast<size_t>(at)])])) return;
        const CastItem& item = m_staticItems[static_cast<size_t>(at)];
        castOne(item.object, item.collider);
    });
    for (size_t i = 0; i < m_largeItems.size(); ++i) {
        if (meets(ray, m_largeBoxes[i])) castOne(m_largeItems[i].object, m_largeItems[i].collider);
    }
    for (size_t i = 0; i < m_movingItems.size(); ++i) {
        // The three sets share one callback, so hits found in one shorten the search in the next,
        // and the buffer comes out sorted whichever set a hit is from.
        if (meets(ray, m_movingBoxes[i])) castOne(m_movingItems[i].object, nullptr);
    }
    return callback.count;
}

// ---- the precision check ----

bool bulletMatchesHeaders() {
    if (sizeof(btScalar) != sizeof(float)) return false;
    // The constructor runs in the library, the getter inline here: with another precision or
    // layout the two disagree. Built in room to spare so a larger library object harms nothing.
    alignas(64) static unsigned char room[4096];
    auto* box = new (room) btBoxShape(btVector3(1.0f, 2.0f, 3.0f));
    const btVector3 half = box->getHalfExtentsWithMargin();
    const bool ok = half.x() == 1.0f && half.y() == 2.0f && half.z() == 3.0f && box->getShapeType() == BOX_SHAPE_PROXYTYPE;
    // An object built by placement new has to be destroyed by hand; its storage is static and is
    // not freed.
    box->~btBoxShape();
    return ok;
}

}  // namespace engine::detail
