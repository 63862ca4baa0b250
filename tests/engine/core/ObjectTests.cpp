// Liveness, lookups and the scene tree.
#include "engine/core/Builder.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

class ObjectTest : public testing_support::EngineTest {};

// Lookup target for these tests. It overrides no callbacks, so adding one to an object runs no
// code of its own.
struct Marker : Component {
    int value = 0;
};
// Gives casts a type below Marker. It is kept out of makeTree, so a search for Special there has
// to return null although six Markers exist.
struct Special : Marker {};

TEST_F(ObjectTest, HandlesTestAsAbsentOnceTheObjectIsDestroyed) {
    GameObject* go = GameObject::create("car");
    Ref<GameObject> obj(go);
    Ref<Marker> comp(go->addComponent<Marker>());
    Ref<Transform> tr(go->transform());

    // The three handles cover the object, an added component and the built-in transform, because
    // one destroy of the object has to end them together.
    destroy(go);
    EXPECT_TRUE(obj) << "a destroy takes effect at the end of the frame";
    frame();
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_FALSE(tr);
    EXPECT_TRUE(obj == nullptr);
    // Testing or comparing a dead handle is allowed, but reaching through it with -> or * throws.
    // In the next line the throw comes before the assignment, so nothing is written to freed
    // memory.
    EXPECT_THROW(obj->name(), MissingReferenceError);
    EXPECT_THROW(comp->value = 1, MissingReferenceError);
    EXPECT_THROW((void)*tr, MissingReferenceError);
}

TEST_F(ObjectTest, AReusedSlotDoesNotRevive_oldHandles) {
    GameObject* first = GameObject::create("first");
    Ref<GameObject> old(first);
    // Frees the slot at once, without waiting for a frame, so the objects created below have a
    // chance to land in it.
    destroyImmediate(first);
    // New objects may take the freed slot; the old handle must stay dead.
    for (int i = 0; i < 8; ++i) GameObject::create("new");
    EXPECT_FALSE(old);
    EXPECT_EQ(old.get(), nullptr);
}

TEST_F(ObjectTest, DestroyingAComponentKeepsItsObject) {
    GameObject* go = GameObject::create("o");
    Ref<Marker> m(go->addComponent<Marker>());
    destroy(m);
    frame();
    EXPECT_FALSE(m);
    EXPECT_EQ(go->getComponent<Marker>(), nullptr);
    EXPECT_EQ(go->name(), "o");
}

TEST_F(ObjectTest, TheTransformCannotBeDestroyedAlone) {
    GameObject* go = GameObject::create("o");
    // The request is refused with one logged error, and the object still has its transform after
    // the frame in which a valid destroy would have taken effect.
    destroy(go->transform());
    frame();
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    EXPECT_NE(go->transform(), nullptr);
}

TEST_F(ObjectTest, RefConvertsAndCastsBetweenTypes) {
    GameObject* go = GameObject::create("o");
    Special* s = go->addComponent<Special>();
    const Ref<Component> base = Ref<Special>(s);
    EXPECT_EQ(base.get(), s);
    EXPECT_EQ(refCast<Special>(base).get(), s);
    // A cast to an unrelated component type gives an empty handle instead of throwing, so callers
    // can test the result.
    EXPECT_EQ(refCast<Transform>(base).get(), nullptr);
}

TEST_F(ObjectTest, InstanceIdsAreUnique) {
    GameObject* a = GameObject::create("a");
    GameObject* b = GameObject::create("b");
    EXPECT_NE(a->instanceId(), b->instanceId());
    // Objects and components draw their ids from one space; an object's id must not match even
    // that of its own transform.
    EXPECT_NE(a->instanceId(), a->transform()->instanceId());
}

// Tree used by the lookup tests:
//   root (tag Player) ── a ── a1 (inactive) ── a1x
//                     └─ b (tag Player)
//   other
struct Tree {
    GameObject *root, *a, *a1, *a1x, *b, *other;
};

Tree makeTree() {
    Tree t{};
    t.root = GameObject::create("root");
    t.root->setTag("Player");
    t.a = GameObject::create("a", t.root->transform());
    // The last argument creates a1 switched off. Its child a1x is created with its own flag on,
    // which lets the tests tell activeSelf from activeInHierarchy.
    t.a1 = GameObject::create("a1", t.a->transform(), false);
    t.a1x = GameObject::create("a1x", t.a1->transform());
    t.b = GameObject::create("b", t.root->transform());
    t.b->setTag("Player");
    t.other = GameObject::create("other");
    for (GameObject* g : {t.root, t.a, t.a1, t.a1x, t.b, t.other}) g->addComponent<Marker>()->value = g->name().size();
    return t;
}

TEST_F(ObjectTest, ActiveInHierarchyFollowsTheParents) {
    Tree t = makeTree();
    EXPECT_TRUE(t.a1x->activeSelf());
    EXPECT_FALSE(t.a1x->activeInHierarchy());
    t.a1->setActive(true);
    EXPECT_TRUE(t.a1x->activeInHierarchy());
    // Switching the root off hides the whole branch but leaves the flags below untouched, so a1
    // still reports activeSelf as true.
    t.root->setActive(false);
    EXPECT_FALSE(t.a1x->activeInHierarchy());
    EXPECT_TRUE(t.a1->activeSelf());
    // Moving out from under an inactive parent activates.
    t.a1x->transform()->setParent(nullptr);
    EXPECT_TRUE(t.a1x->activeInHierarchy());
}

TEST_F(ObjectTest, FindByNamePathAndTagSeesActiveObjectsOnly) {
    Tree t = makeTree();
    EXPECT_EQ(GameObject::find("b"), t.b);
    EXPECT_EQ(GameObject::find("root/a"), t.a);
    EXPECT_EQ(GameObject::find("/root/b"), t.b);
    EXPECT_EQ(GameObject::find("/a"), nullptr);  // not a root
    EXPECT_EQ(GameObject::find("a1"), nullptr);  // inactive
    EXPECT_EQ(GameObject::find("missing"), nullptr);
    // The path starts below the transform it is called on, so "root" is not part of it, unlike in
    // GameObject::find.
    EXPECT_EQ(t.root->transform()->find("a/a1/a1x"), t.a1x->transform());  // transforms see inactive ones
    // Both root and b carry the tag. The single lookup gives root, which is also the first entry
    // of the list checked next.
    EXPECT_EQ(GameObject::findWithTag("Player"), t.root);
    EXPECT_EQ(GameObject::findGameObjectsWithTag("Player"), (std::vector<GameObject*>{t.root, t.b}));
}

TEST_F(ObjectTest, ComponentsInChildrenAreDepthFirst) {
    Tree t = makeTree();
    auto names = [](const std::vector<Marker*>& list) {
        std::vector<std::string> out;
        for (Marker* m : list) out.push_back(m->gameObject()->name());
        return out;
    };
    // By default the walk leaves out the inactive a1 and with it a1x, whose own flag is on.
    // Passing true brings both back in their depth-first places, before b.
    EXPECT_EQ(names(t.root->getComponentsInChildren<Marker>()), (std::vector<std::string>{"root", "a", "b"}));
    EXPECT_EQ(names(t.root->getComponentsInChildren<Marker>(true)),
              (std::vector<std::string>{"root", "a", "a1", "a1x", "b"}));
    // The search includes the object it starts from. As a1 is itself inactive, the default search
    // finds nothing, while the one with true stops at a1's own Marker. The search through parents
    // begins at the object too.
    EXPECT_EQ(t.a1->getComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(t.a1->getComponentInChildren<Marker>(true)->gameObject(), t.a1);
    EXPECT_EQ(t.b->getComponentInParent<Marker>()->gameObject(), t.b);
    // Six objects carry a Marker; a1 and a1x are inactive in the hierarchy, which leaves four.
    EXPECT_EQ(GameObject::findObjectsOfType<Marker>().size(), 4u);
    EXPECT_EQ(GameObject::findObjectsOfType<Marker>(true).size(), 6u);
    EXPECT_EQ(GameObject::findObjectOfType<Special>(), nullptr);
}

TEST_F(ObjectTest, LayersAndTheirNames) {
    GameObject* go = GameObject::create("o");
    go->setLayer(5);
    EXPECT_EQ(Layers::name(go->layer()), "UI");
    // Layer 32 is rejected with one logged error, and the object keeps its earlier layer 5.
    go->setLayer(32);
    EXPECT_EQ(go->layer(), 5);
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    Layers::setName(9, "Car");
    EXPECT_EQ(Layers::nameToLayer("Car"), 9);
    EXPECT_EQ(Layers::nameToLayer("Nope"), -1);
    // The unknown name adds no bit and does not spoil the others: bit 0 plus bit 9 gives 1 + 512 =
    // 513.
    EXPECT_EQ(LayerMask::fromNames({"Default", "Car", "Nope"}).value, (1u << 0) | (1u << 9));
    EXPECT_TRUE(LayerMask::of({9}).contains(9));
    EXPECT_FALSE(LayerMask::of({9}).contains(40));
}

TEST_F(ObjectTest, DontDestroyOnLoadMovesTheRootToTheKeptScene) {
    GameObject* root = GameObject::create("root");
    GameObject* child = GameObject::create("child", root->transform());
    EXPECT_EQ(child->sceneId(), 1);
    // Called on the child, yet the move applies to the root and takes the child along, so a tree
    // is never split between two scenes here.
    dontDestroyOnLoad(child);
    EXPECT_EQ(root->sceneId(), kDontDestroyOnLoadScene);
    EXPECT_EQ(child->sceneId(), kDontDestroyOnLoadScene);
}

}  // namespace

namespace {

struct SeesTree : engine::Component {
    int speed = 0;
    // Starts at -1 so a failure can be told apart: -1 means awake never ran, 0 that it ran before
    // the setup callback, 30 that the order was right.
    int speedAtWake = -1;
    bool childPresentAtWake = false;
    void awake() override {
        speedAtWake = speed;
        childPresentAtWake = transform()->find("Body/Wheel") != nullptr;
    }
};

TEST_F(ObjectTest, BuilderWakesComponentsOnlyOnceTheTreeIsComplete) {
    using engine::Builder;
    // The callback given to with has to run, and the nested builders have to create their objects,
    // before awake is called. Otherwise SeesTree would record speed 0 or miss Body/Wheel.
    engine::GameObject* car = Builder("Car")
                                  .tag("Player")
                                  .position({0, 0, 5})
                                  .with<SeesTree>([](SeesTree& s) { s.speed = 30; })
                                  .child(Builder("Body").child(Builder("Wheel").with<Marker>()))
                                  .child(Builder("Hidden").active(false))
                                  .build();
    auto* s = car->getComponent<SeesTree>();
    EXPECT_EQ(s->speedAtWake, 30);
    EXPECT_TRUE(s->childPresentAtWake);
    EXPECT_TRUE(car->compareTag("Player"));
    EXPECT_TRUE(car->transform()->find("Body/Wheel")->gameObject()->activeInHierarchy());
    EXPECT_FALSE(car->transform()->find("Hidden")->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(car->transform()->position().z, 5.0f);
}

}  // namespace
