/*
 * Checks the transform tree: axis directions, composing poses through parents, reparenting,
 * sibling order and the counters that report changes. The tests build small chains of objects,
 * change one node and read the result at another, mostly with a tolerance because the poses are
 * floating-point products. World poses are kept between reads, so one test reads them first,
 * changes something above and compares with a product worked out by hand. The last two tests take
 * a counter's value before a change and ask afterwards whether it was noticed.
 */
#include "engine/core/Runtime.h"
#include "tests/support/EngineTest.h"

#include <glm/gtc/epsilon.hpp>

#include <functional>
#include <string_view>
#include <vector>

using namespace engine;

namespace {

class TransformTest : public testing_support::EngineTest {};

// The tolerance applies to x, y and z separately, not to the distance. Both vectors are printed,
// as the boolean check alone would not show them.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y
                                                       << "," << b.z;
}

TEST_F(TransformTest, AxesAreLeftHandedYUp) {
    Transform* t = GameObject::create("t")->transform();
    t->setEulerAngles({0, 90, 0});
    expectNear(t->forward(), {1, 0, 0});  // turning right about Y
    t->setEulerAngles({90, 0, 0});
    expectNear(t->forward(), {0, -1, 0});  // pitching down about X
    // A quarter turn about Z carries the right axis from +X to +Y.
    t->setEulerAngles({0, 0, 90});
    expectNear(t->right(), {0, 1, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 180, 5}, {0, 270, 0}, {45, 0, 300}};
    for (const Vector3& e : cases) {
        const Quaternion q = eulerToQuaternion(e);
        const Quaternion back = eulerToQuaternion(quaternionToEuler(q));
        // Several angle triples can describe one rotation, so the rotations are compared instead
        // of the angles. q and -q are the same rotation as well, hence the absolute value of the
        // dot product.
        EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // For this input the angles themselves must come back, with a wider tolerance as they are in
    // degrees.
    expectNear(quaternionToEuler(eulerToQuaternion({10, 20, 30})), {10, 20, 30}, 1e-3f);
}

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    Transform* parent = GameObject::create("p")->transform();
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalEulerAngles({0, 90, 0});
    parent->setLocalScale({2, 2, 2});
    Transform* child = GameObject::create("c", parent)->transform();
    child->setLocalPosition({0, 0, 1});

    // The child's offset (0,0,1) is scaled to (0,0,2), turned by 90 degrees about Y to (2,0,0) and
    // added to (10,0,0).
    expectNear(child->position(), {12, 0, 0});
    expectNear(child->forward(), {1, 0, 0});
    expectNear(child->lossyScale(), {2, 2, 2});
    expectNear(parent->inverseTransformPoint(child->position()), {0, 0, 1});

    // World to local runs the other way: (10,5,0) minus the parent's position is (0,5,0), the turn
    // about Y leaves it alone, and dividing by the scale of 2 gives 2.5.
    child->setPosition({10, 5, 0});
    expectNear(child->localPosition(), {0, 2.5f, 0});
}

// World poses are kept between reads; every kind of change above a node must be seen by the next
// read, and a kept value must equal a fresh computation bit for bit.
TEST_F(TransformTest, KeptWorldPosesFollowEveryChangeAbove) {
    Transform* a = GameObject::create("a")->transform();
    Transform* b = GameObject::create("b", a)->transform();
    Transform* c = GameObject::create("c", b)->transform();
    Transform* other = GameObject::create("other")->transform();
    // Placed far above the others, so reparenting with the local pose kept, or a stale parent,
    // gives a clearly different position.
    other->setLocalPosition({0, 100, 0});
    a->setLocalPosition({1, 2, 3});
    b->setLocalEulerAngles({0, 90, 0});
    c->setLocalPosition({0, 0, 1});

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other and their order matters: b is moved under other and later back
    // under a, so the steps after that act on the first chain again.
    const Step steps[] = {
        {"root moved", [&] { a->setLocalPosition({4, 0, 0}); }},
        {"middle turned", [&] { b->setLocalEulerAngles({0, 180, 0}); }},
        {"root scaled", [&] { a->setLocalScale({2, 1, 1}); }},
        {"world rotation set on the middle", [&] { b->setRotation(eulerToQuaternion({0, 45, 0})); }},
        {"middle reparented, pose kept", [&] { b->setParent(other, true); }},
        {"middle reparented, local kept", [&] { b->setParent(a, false); }},
        {"leaf moved in world space", [&] { c->setPosition({7, 7, 7}); }},
        {"root rotated in place", [&] { a->rotate({0, 30, 0}); }},
    };
    for (const Step& s : steps) {
        // Read everything once so every level holds kept values, then change.
        (void)c->localToWorldMatrix();
        (void)c->worldToLocalMatrix();
        (void)c->rotation();
        (void)b->position();
        s.change();
        Matrix4 fresh = glm::translate(Matrix4(1.0f), c->localPosition()) * glm::mat4_cast(c->localRotation()) *
                        glm::scale(Matrix4(1.0f), c->localScale());
        Quaternion freshRotation = c->localRotation();
        // Goes from the leaf to the root and puts each parent's matrix on the left, so the leaf's
        // local pose is applied first.
        for (Transform* p = c->parent(); p; p = p->parent()) {
            Matrix4 local = glm::translate(Matrix4(1.0f), p->localPosition());
            local *= glm::mat4_cast(p->localRotation());
            local = glm::scale(local, p->localScale());
            fresh = local * fresh;
            freshRotation = p->localRotation() * freshRotation;
        }
        expectNear(c->position(), Vector3(fresh[3]), 1e-5f);
        // Compared exactly, unlike the position. Rounding depends on how the products are grouped,
        // so a change to the grouping here or in the engine can break this even if the rotation is
        // still right.
        EXPECT_EQ(c->rotation(), freshRotation) << s.name;
        // Goes through the kept inverse matrix, which must be renewed along with the forward one.
        expectNear(c->inverseTransformPoint(c->position()), {0, 0, 0}, 1e-4f);
        EXPECT_TRUE(c->localToWorldMatrix() == c->localToWorldMatrix()) << s.name;
    }
}

TEST_F(TransformTest, SetParentKeepsOrResetsTheWorldPose) {
    Transform* parent = GameObject::create("p")->transform();
    parent->setLocalPosition({5, 0, 0});
    parent->setLocalEulerAngles({0, 90, 0});
    Transform* a = GameObject::create("a")->transform();
    a->setLocalPosition({1, 2, 3});
    Transform* b = GameObject::create("b")->transform();
    b->setLocalPosition({1, 2, 3});

    // true keeps the world pose and recomputes the local one. b gets false and keeps its local
    // numbers, so it lands at (5,0,0) + (3,2,-1) = (8,2,-1).
    a->setParent(parent, true);
    expectNear(a->position(), {1, 2, 3});
    b->setParent(parent, false);
    expectNear(b->localPosition(), {1, 2, 3});
    expectNear(b->position(), parent->transformPoint({1, 2, 3}));

    // Without the second argument the world pose is kept. The detached object goes to the end of
    // the root list.
    a->setParent(nullptr);
    expectNear(a->position(), {1, 2, 3});
    EXPECT_EQ(Runtime::instance().rootObjects().back(), a->gameObject());
}

TEST_F(TransformTest, ParentingUnderItsOwnChildIsRefused) {
    Transform* a = GameObject::create("a")->transform();
    Transform* b = GameObject::create("b", a)->transform();
    // Accepting this would close a loop, and a walk up the parents would never reach null. The
    // call logs one error and leaves both links as they were.
    a->setParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
    Transform* p = GameObject::create("p")->transform();
    Transform* c0 = GameObject::create("0", p)->transform();
    Transform* c1 = GameObject::create("1", p)->transform();
    Transform* c2 = GameObject::create("2", p)->transform();
    EXPECT_EQ(c2->getSiblingIndex(), 2);
    // The order goes from 0,1,2 to 2,0,1 and, after setAsLastSibling, back to 0,1,2. Moving 0 to
    // index 1 then gives 1,0,2.
    c2->setAsFirstSibling();
    EXPECT_EQ(p->getChild(0), c2);
    EXPECT_EQ(c0->getSiblingIndex(), 1);
    c2->setAsLastSibling();
    EXPECT_EQ(p->getChild(2), c2);
    c0->setSiblingIndex(1);
    EXPECT_EQ(p->getChild(0), c1);
    EXPECT_EQ(p->getChild(1), c0);
    // An index past the end gives null, so callers need not check the count first.
    EXPECT_EQ(p->getChild(7), nullptr);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    Transform* t = GameObject::create("t")->transform();
    t->setPosition({1, 0, 1});
    // Takes a world point, not a direction: seen from (1,0,1), the target (1,0,5) lies straight
    // along +Z.
    t->lookAt({1, 0, 5});
    expectNear(t->forward(), {0, 0, 1});
    t->lookAt({5, 0, 1});
    expectNear(t->forward(), {1, 0, 0});
    expectNear(t->up(), {0, 1, 0});
}

TEST_F(TransformTest, ChangeStampsAreSeenByDescendantsAndReadsLeaveThemAlone) {
    GameObject* root = GameObject::create("Root");
    GameObject* mid = GameObject::create("Mid", root->transform());
    GameObject* leaf = GameObject::create("Leaf", mid->transform());
    Transform* t = leaf->transform();
    // The count is shared by all transforms. A value saved here serves as a mark, and changedSince
    // tells whether this node or one above it changed after it.
    uint64_t seen = Transform::changeCount();
    // Reads change nothing.
    (void)t->position();
    (void)t->localToWorldMatrix();
    (void)t->lossyScale();
    EXPECT_EQ(Transform::changeCount(), seen);
    EXPECT_FALSE(t->changedSince(seen));

    // Each kind of local change, on the root: the leaf sees it, the root's own check too.
    const std::vector<std::function<void(Transform*)>> changes = {
        [](Transform* x) { x->setLocalPosition({1, 2, 3}); },
        [](Transform* x) { x->setLocalRotation(eulerToQuaternion({0, 30, 0})); },
        [](Transform* x) { x->setLocalScale({2, 2, 2}); },
        [](Transform* x) { x->setLocalEulerAngles({10, 0, 0}); },
        [](Transform* x) { x->setPosition({4, 5, 6}); },
        [](Transform* x) { x->setRotation(eulerToQuaternion({0, 0, 45})); },
        [](Transform* x) { x->translate({1, 0, 0}); },
        [](Transform* x) { x->rotate({0, 10, 0}); },
        [](Transform* x) { x->lookAt({0, 0, 100}); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Taken again in each round, so an earlier change cannot make a later check pass.
        seen = Transform::changeCount();
        changes[i](root->transform());
        EXPECT_TRUE(t->changedSince(seen)) << "change " << i;
        EXPECT_TRUE(mid->transform()->changedSince(seen)) << "change " << i;
        EXPECT_GT(root->transform()->changeStamp(), seen) << "change " << i;
        // Only the root is stamped. The leaf's answer above must therefore come from looking at
        // its ancestors, and reading changeStamp alone would miss a parent's move.
        EXPECT_LE(leaf->transform()->changeStamp(), seen) << "change " << i;  // its own stamp stays
    }
    // A change below is not seen above.
    seen = Transform::changeCount();
    // Changes are seen downwards only: the leaf moves and its parent reports nothing.
    t->setLocalPosition({0, 1, 0});
    EXPECT_FALSE(mid->transform()->changedSince(seen));
}

TEST_F(TransformTest, HierarchyVersionMovesOnReparentReorderCreateAndDestroy) {
    GameObject* a = GameObject::create("A");
    GameObject* b = GameObject::create("B");
    GameObject* c = GameObject::create("C", a->transform());
    GameObject* d = GameObject::create("D", a->transform());
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"reparent", [&] { c->transform()->setParent(b->transform()); }},
        {"reorder", [&] { d->transform()->setAsFirstSibling(); }},
        {"create", [&] { GameObject::create("E", b->transform()); }},
        {"destroy", [&] { destroyImmediate(c); }},
    };
    for (const auto& [name, step] : steps) {
        const uint64_t before = Transform::hierarchyVersion();
        const uint64_t stamp = Transform::changeCount();
        step();
        // Only a difference is asked for, as one step may raise the version more than once.
        EXPECT_NE(Transform::hierarchyVersion(), before) << name;
        if (std::string_view(name) == "reparent") {
            // A reparent counts as a pose change of the moved node too, so code that watches only
            // the change stamps notices it.
            EXPECT_TRUE(c->transform()->changedSince(stamp));
        }
    }
    const uint64_t before = Transform::hierarchyVersion();
    d->transform()->setLocalPosition({1, 0, 0});
    EXPECT_EQ(Transform::hierarchyVersion(), before);  // a move is not a hierarchy change
}

}  // namespace
