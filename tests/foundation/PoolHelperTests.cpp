// Object pools: growth and maximum, last in first out, double pushes, pools of one file name
// in two folders, background template loads, and the end of a world scene returning what is
// still handed out.
#include "foundation/Pool.h"
#include "foundation/PoolHelper.h"
#include "foundation/PoolObject.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using engine::Vector3;
using KorvaneHelper::Pool;
using KorvaneHelper::PoolHelper;
using KorvaneHelper::PoolObject;

class Spark : public PoolObject {
public:
    int restores = 0;
    // Starts at -2, a value that is neither one of the layers used here nor the -1 that
    // tempLayer() gives when none is set, so a pushRestore that never ran can't look like one that
    // did.
    int restoredLayer = -2;  // the object's layer when pushRestore was called
    // The base call comes before the layer is read, so restoredLayer holds what the base class
    // left behind. Reading it first would record the temporary layer instead.
    void pushRestore() override {
        ++restores;
        PoolObject::pushRestore();
        restoredLayer = gameObject()->layer();
    }
};
// FromA and FromB carry no data. They mark which template an instance was built from, which the
// pool name can't tell because both templates end in "Hit".
struct FromA : engine::Component {};
struct FromB : engine::Component {};
struct NotPooled : engine::Component {};

namespace {

// Counts before each wait and never ends by itself, so the number keeps rising for as long as the
// routine is resumed. The int behind ticks must outlive the routine.
engine::Routine coCount(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await engine::wait::nextFrame();
    }
}

class PoolHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        // Root and child start on different layers, 3 and 4, so a layer change that reaches the
        // child shows up in the tests.
        engine::Templates::add("Effect/Spark",
                               engine::Builder("SparkTemplate").layer(3).with<Spark>().child(engine::Builder("Glow").layer(4)));
        engine::Templates::add("Effect/A/Hit", engine::Builder("HitA").with<Spark>().with<FromA>());
        engine::Templates::add("Effect/B/Hit", engine::Builder("HitB").with<Spark>().with<FromB>());
        engine::Templates::add("Effect/NoPoolObject", engine::Builder("Plain").with<NotPooled>());
        pools = engine::GameObject::create("PoolHelper")->addComponent<PoolHelper>();
    }

    std::vector<std::string> warnings() const { return logsOf(LogType::Warning); }
    std::vector<std::string> errors() const { return logsOf(LogType::Error); }

    PoolHelper* pools = nullptr;
};

TEST_F(PoolHelperTest, APoolOfThreeWithAMaximumOfFourHandsOutFourAndThenNone) {
    // After the path come the initial count, the maximum (-1 for none), the UI flag, the
    // background load flag and the growth step. Here 3 are made at once, and a step of 2 would
    // lead to 5, one more than the maximum.
    Pool* pool = pools->createPool("Effect/Spark", 3, 4, false, false, 2);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->freeCount(), 3);
    // The pool name is the last part of the path, while the pool's own object keeps the full path
    // as its name.
    EXPECT_EQ(pool->poolName(), "Spark");
    EXPECT_EQ(pool->gameObject()->name(), "Effect/Spark");
    EXPECT_EQ(pool->transform()->parent(), pools->transform());

    std::set<Spark*> out;
    // These three pops use up the initial instances without any growth, which is why no warning is
    // expected yet.
    for (int i = 0; i < 3; ++i) out.insert(pools->pop<Spark>("Effect/Spark"));
    EXPECT_TRUE(warnings().empty());
    Spark* fourth = pools->pop<Spark>("Effect/Spark");
    ASSERT_NE(fourth, nullptr);
    out.insert(fourth);
    // A set counts distinct pointers, so a size of 4 proves that no instance was handed out twice.
    // A null would count as an element too, hence the separate check for it.
    EXPECT_EQ(out.size(), 4u);
    EXPECT_FALSE(out.contains(nullptr));
    EXPECT_EQ(warnings(), std::vector<std::string>{"pool is maxcount, pool name Spark, max count 4"})
        << "the growth step made one instance, then stopped at the maximum";
    EXPECT_TRUE(pools->isMaxCount("Effect/Spark"));

    // The same text is expected again, so the log is emptied first to show that the refused fifth
    // pop warns by itself.
    clearLogs();
    EXPECT_EQ(pools->pop<Spark>("Effect/Spark"), nullptr);
    EXPECT_EQ(warnings(), std::vector<std::string>{"pool is maxcount, pool name Spark, max count 4"});
    // Free plus handed out is the total the maximum limits: 0 + 4 here, unchanged by the refused
    // pop.
    EXPECT_EQ(pool->freeCount() + pool->popCount(), 4);

    std::set<int64_t> ids;
    for (Spark* s : out) {
        ids.insert(s->poolUuid());
        EXPECT_EQ(s->poolName(), "Spark");
        EXPECT_EQ(s->gameObject()->name(), "Spark");
        EXPECT_TRUE(s->gameObject()->activeSelf());
    }
    // Ids start at 1 and follow on across the initial fill and the later growth: 1 to 3, then 4.
    EXPECT_EQ(ids, (std::set<int64_t>{1, 2, 3, 4}));
}

// Growth happens when a pop finds nothing free, and the instance handed out comes from the new
// batch, so a step of 3 leaves 2 free.
TEST_F(PoolHelperTest, WithoutAMaximumAPoolGrowsByItsStepWhenDry) {
    Pool* pool = pools->createPool("Effect/Spark", 1, -1, false, false, 3);
    std::set<Spark*> out;
    std::vector<int> freeAfter;
    for (int i = 0; i < 10; ++i) {
        out.insert(pools->pop<Spark>("Effect/Spark"));
        freeAfter.push_back(pool->freeCount());
    }
    EXPECT_EQ(out.size(), 10u);
    EXPECT_FALSE(out.contains(nullptr));
    // One initial instance and three batches of 3 make exactly 10. The first pop leaves 0, then
    // each batch counts down 2, 1, 0.
    EXPECT_EQ(freeAfter, (std::vector<int>{0, 2, 1, 0, 2, 1, 0, 2, 1, 0}));
    EXPECT_FALSE(pools->isMaxCount("Effect/Spark"));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(PoolHelperTest, PopPushPopGivesTheSameInstanceBackRestoredUnderThePool) {
    Pool* pool = pools->createPool("Effect/Spark", 2, -1, false, false, 2);
    engine::GameObject* track = engine::GameObject::create("Track");
    // The parent's scale of 2 and the spark's own 3 give the return something to undo: keeping the
    // world scale would not bring the local scale back to 1.
    track->transform()->setLocalScale(Vector3(2.0f));

    Spark* spark = pools->pop<Spark>("Effect/Spark");
    ASSERT_NE(spark, nullptr);
    // The fill created ids 1 and 2 in that order, so the newest, 2, is on top.
    EXPECT_EQ(spark->poolUuid(), 2) << "last in, first out";
    engine::Transform* t = spark->transform();
    t->setParent(track->transform(), false);
    t->setLocalPosition(Vector3(5, 6, 7));
    t->setLocalScale(Vector3(3.0f));
    // The temporary layer goes to the children as well as the root, so both are checked here and
    // again after the return.
    spark->setTempLayer(9);
    EXPECT_EQ(spark->gameObject()->layer(), 9);
    EXPECT_EQ(t->getChild(0)->gameObject()->layer(), 9);
    int ticks = 0;
    spark->startRoutine(coCount(&ticks));
    // The check below compares a difference, so it holds whether or not filling the pool has
    // already called pushRestore.
    const int restoresBefore = spark->restores;

    // Dispose sends the spark back to its pool and doesn't destroy it, so spark and t stay valid
    // for the checks that follow.
    spark->Dispose();
    EXPECT_FALSE(spark->gameObject()->activeSelf());
    EXPECT_EQ(t->parent(), pool->transform());
    EXPECT_EQ(t->localPosition(), Vector3(0.0f));
    EXPECT_EQ(t->localScale(), Vector3(1.0f));
    EXPECT_EQ(spark->restores, restoresBefore + 1);
    EXPECT_EQ(spark->restoredLayer, 3) << "the temporary layer is undone in pushRestore";
    // The child ends on the root's layer 3, not on the 4 its template gave it: the restore sets
    // one layer for both objects.
    EXPECT_EQ(t->getChild(0)->gameObject()->layer(), 3);
    EXPECT_EQ(spark->tempLayer(), -1);
    EXPECT_EQ(pool->freeCount(), 2);
    EXPECT_EQ(pool->popCount(), 0);

    // Sampled after the return, because the routine may already have run while the spark was out.
    // Were it still alive, the two frames would raise the count.
    const int ticksAtPush = ticks;
    frames(2);
    EXPECT_EQ(ticks, ticksAtPush) << "its routines were stopped";

    Spark* again = pools->pop<Spark>("Effect/Spark");
    // The spark was pushed back on top of id 1, so the next pop must find it first.
    EXPECT_EQ(again, spark);
    EXPECT_TRUE(again->gameObject()->activeSelf());

    // Disposing returns it every time it comes out, not only the first.
    again->Dispose();
    EXPECT_EQ(pool->popCount(), 0);
    EXPECT_EQ(pools->pop<Spark>("Effect/Spark"), spark);
    spark->Dispose();
    EXPECT_EQ(pool->freeCount(), 2);
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(PoolHelperTest, ADoublePushIsCaughtAndTheInstanceIsHandedOutOnlyOnce) {
    Pool* pool = pools->createPool("Effect/Spark", 2, -1, false, false, 2);
    Spark* spark = pools->pop<Spark>("Effect/Spark");
    // Both ids are read while the spark is handed out, since the expected warning is built from
    // them.
    const int64_t id = spark->poolUuid();
    const int32_t instanceId = spark->gameObject()->instanceId();
    pools->push(spark);
    // Empties the log between the two pushes, so the warning compared below can come from the
    // second one alone.
    clearLogs();
    pools->push(spark);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Exist instance pool uuid " + std::to_string(id) + ", Spark, " +
                                                   std::to_string(instanceId)});
    EXPECT_EQ(pool->freeCount(), 2);

    // Had the second push been stored, the spark would lie in the free list twice and both pops
    // would return it. With two real instances, a and b differ and the pool ends empty.
    Spark* a = pools->pop<Spark>("Effect/Spark");
    Spark* b = pools->pop<Spark>("Effect/Spark");
    EXPECT_NE(a, b);
    EXPECT_EQ(pool->freeCount(), 0);
}

// Pools are looked up by their full path. Instances carry the short name "Hit" and an id that
// repeats between pools, so neither is enough to find the pool an instance belongs to.
TEST_F(PoolHelperTest, TwoTemplatesWithOneFileNameInTwoFoldersKeepPoolsOfTheirOwn) {
    Pool* a = pools->createPool("Effect/A/Hit", 1, -1, false, false, 1);
    Pool* b = pools->createPool("Effect/B/Hit", 1, -1, false, false, 1);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->poolName(), "Hit");
    EXPECT_EQ(b->poolName(), "Hit");
    EXPECT_TRUE(pools->existPool("Effect/A/Hit"));
    // The short name isn't a key, even though two pools bear it.
    EXPECT_FALSE(pools->existPool("Hit"));

    // The first round uses fresh instances and the second uses returned ones. An instance put back
    // into the wrong pool would come out in round two without the expected marker component.
    for (int round = 0; round < 2; ++round) {
        Spark* fromA = pools->pop<Spark>("Effect/A/Hit");
        Spark* fromB = pools->pop<Spark>("Effect/B/Hit");
        ASSERT_NE(fromA, nullptr);
        ASSERT_NE(fromB, nullptr);
        EXPECT_NE(fromA->getComponent<FromA>(), nullptr);
        EXPECT_NE(fromB->getComponent<FromB>(), nullptr);
        EXPECT_EQ(fromA->poolUuid(), fromB->poolUuid()) << "ids are per pool";
        fromB->Dispose();
        fromA->Dispose();
        EXPECT_EQ(fromA->transform()->parent(), a->transform());
        EXPECT_EQ(fromB->transform()->parent(), b->transform());
    }
    // Each pool still has its one instance after two rounds, so the returned ones were reused and
    // none moved across.
    EXPECT_EQ(a->freeCount(), 1);
    EXPECT_EQ(b->freeCount(), 1);
    EXPECT_TRUE(warnings().empty());
}

// The sparks are parented to the scene's Track, so they must be back under their pool before the
// next scene loads, or they would go with the Track. Hence pools->Dispose(true) runs ahead of
// loadScene("Lobby"). The second round shows that the pools remain usable afterwards.
TEST_F(PoolHelperTest, TheEndOfAWorldSceneReturnsEveryInstanceStillHandedOut) {
    engine::SceneManager::registerScene("Race", [](engine::SceneContext&) { engine::GameObject::create("Track"); });
    engine::SceneManager::registerScene("Lobby", [](engine::SceneContext&) { engine::GameObject::create("Garage"); });
    Pool* pool = pools->createPool("Effect/Spark", 3, -1, false, false, 2);
    Pool* hits = pools->createPool("Effect/A/Hit", 1, -1, false, false, 1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(engine::SceneManager::loadScene("Race"));
        engine::Transform* world = engine::GameObject::find("Track")->transform();
        // Held as Ref rather than as raw pointers, so the check after the scene change can ask
        // whether the object still exists.
        std::vector<engine::Ref<Spark>> used;
        for (int i = 0; i < 4; ++i) {
            Spark* s = pools->pop<Spark>("Effect/Spark");
            s->transform()->setParent(world);
            used.emplace_back(s);
        }
        Spark* hit = pools->pop<Spark>("Effect/A/Hit");
        hit->transform()->setParent(world);
        used.emplace_back(hit);
        used[0]->Dispose();  // one came back before the end
        // Four sparks went out and one came back, leaving 3. The hit is counted by its own pool.
        EXPECT_EQ(pool->popCount(), 3);

        clearLogs();
        pools->Dispose(true);  // what the scene service does when the world scene ends
        EXPECT_EQ(pool->popCount(), 0);
        EXPECT_EQ(hits->popCount(), 0);
        ASSERT_TRUE(engine::SceneManager::loadScene("Lobby"));
        for (const auto& s : used) {
            ASSERT_TRUE(s) << "a pooled instance outlives the scene it was used in";
            EXPECT_FALSE(s->gameObject()->activeSelf());
        }
        // The fourth pop of round one found the pool dry and added 2 to the initial 3. Round two
        // needs 4 of those 5, so the total stays at 5.
        EXPECT_EQ(pool->freeCount(), 5);
        EXPECT_EQ(hits->freeCount(), 1);
        EXPECT_TRUE(warnings().empty());
        EXPECT_TRUE(errors().empty());
    }
}

// Destroying an instance directly doesn't tell its pool, which goes on counting it as handed out
// until Dispose(true) walks over what is still out and drops the dead entry.
TEST_F(PoolHelperTest, AnInstanceDestroyedWhileHandedOutNoLongerHoldsASlot) {
    Pool* pool = pools->createPool("Effect/Spark", 1, 1, false, false, 1);
    Spark* spark = pools->pop<Spark>("Effect/Spark");
    engine::destroyImmediate(spark->gameObject());
    // The pool has a maximum of 1 and still counts the destroyed spark, so it reports itself full.
    EXPECT_TRUE(pools->isMaxCount("Effect/Spark"));

    pools->Dispose(true);
    // The dead instance can't be put back, so it is reported as an error, yet its slot is
    // released: popCount falls to 0 and the pool is below its maximum again.
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed push, poolObject.transform is null : Spark"});
    EXPECT_EQ(pool->popCount(), 0);
    EXPECT_FALSE(pools->isMaxCount("Effect/Spark"));
    EXPECT_NE(pools->pop<Spark>("Effect/Spark"), nullptr) << "the pool may make a new one in its place";

    // A free instance destroyed elsewhere is skipped, never handed out.
    pools->pop<Spark>("Effect/Spark");
    Pool* other = pools->createPool("Effect/A/Hit", 2, -1, false, false, 1);
    // Child 1 is the second instance made, id 2, which is next in line to be handed out. The pop
    // has to pass over it and give id 1.
    engine::GameObject* top = other->transform()->getChild(1)->gameObject();
    engine::destroyImmediate(top);
    Spark* next = pools->pop<Spark>("Effect/A/Hit");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->poolUuid(), 1);
}

// With the background flag set, createPool returns a registered but empty pool at once. Callers
// can ask isAsyncLoading before they pop, as a pop in the meantime gives null and a warning.
TEST_F(PoolHelperTest, APoolLoadedInTheBackgroundRefusesPopsUntilItsTemplateHasArrived) {
    Pool* pool = pools->createPool("Effect/Spark", 2, -1, false, true, 2);
    EXPECT_TRUE(pools->isAsyncLoading("Effect/Spark"));
    EXPECT_EQ(pools->pop<Spark>("Effect/Spark"), nullptr);
    EXPECT_EQ(warnings(), std::vector<std::string>{"failed pop, isAsyncLoading"});
    EXPECT_EQ(pool->freeCount(), 0);

    // One frame is enough here for the load to end, and the initial 2 instances are made then, not
    // at the first pop.
    frame();
    EXPECT_FALSE(pools->isAsyncLoading("Effect/Spark"));
    EXPECT_EQ(pool->freeCount(), 2);
    EXPECT_NE(pools->pop<Spark>("Effect/Spark"), nullptr);

    // A missing template: the load ends with nothing, and the pool makes nothing.
    clearLogs();
    Pool* missing = pools->createPool("Effect/Nothing", 2, -1, false, true, 2);
    frame();
    // The loading flag is cleared even when nothing was found, so the pop that follows fails for
    // want of a template and not with the isAsyncLoading warning.
    EXPECT_FALSE(missing->isAsyncLoading());
    EXPECT_EQ(pools->pop<Spark>("Effect/Nothing"), nullptr);
    EXPECT_EQ(warnings(), (std::vector<std::string>{"failed instantiatePool, m_object is null Nothing",
                                                    "failed instantiatePool, m_object is null Nothing"}));
}

TEST_F(PoolHelperTest, MissingOrUnfitTemplatesAndUnknownPoolsAreReported) {
    // A missing template still yields a pool object, empty but registered under its path. The
    // duplicate check further down relies on that.
    Pool* missing = pools->createPool("Effect/Nothing", 2, -1, false, false, 2);
    EXPECT_TRUE(logged(LogType::Error, "Failed load resource Effect/Nothing"));
    EXPECT_TRUE(logged(LogType::Warning, "failed instantiatePool, m_object is null Nothing"));
    EXPECT_EQ(missing->freeCount(), 0);
    EXPECT_EQ(pools->pop<Spark>("Effect/Nothing"), nullptr);

    clearLogs();
    Pool* unfit = pools->createPool("Effect/NoPoolObject", 3, -1, false, false, 2);
    // Three instances were asked for but there is a single error, so the fill stops at the first
    // unfit one.
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed find PoolObject Component in NoPoolObject"});
    EXPECT_EQ(unfit->freeCount(), 0);
    // Lets a frame pass before the children are counted, so that a removal put off to the end of
    // the frame has taken effect.
    frame();
    EXPECT_EQ(unfit->transform()->childCount(), 0) << "the unfit instance is not left behind";

    clearLogs();
    EXPECT_EQ(pools->pop<Spark>("Effect/Unknown"), nullptr);
    // An unknown path counts as full but not as loading, and asking about it logs nothing. Code
    // that checks isMaxCount before popping therefore holds back.
    EXPECT_TRUE(pools->isMaxCount("Effect/Unknown"));
    EXPECT_FALSE(pools->isAsyncLoading("Effect/Unknown"));
    EXPECT_EQ(pools->getPool("Effect/Unknown"), nullptr);
    EXPECT_TRUE(logs().empty());

    Pool* first = pools->getPool("Effect/Nothing");
    // Creating a pool twice reports an error but still returns the existing pool rather than null.
    EXPECT_EQ(pools->createPool("Effect/Nothing", 1, -1, false, false, 1), first);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed createPool, already exist Effect/Nothing"});

    clearLogs();
    pools->createPool("Effect/Spark", 0, -1, false, false, 2);
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid create pool initCount 0"});
    EXPECT_EQ(pools->createPool(nullptr), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "create pool data is null"));
    // The fields follow the order of the plain arguments: path, initial count 2, maximum 5, both
    // flags off, step 1.
    PoolHelper::CreatePoolData data{"Effect/A/Hit", 2, 5, false, false, 1};
    Pool* fromData = pools->createPool(&data);
    ASSERT_NE(fromData, nullptr);
    EXPECT_EQ(fromData->freeCount(), 2);
    EXPECT_EQ(fromData->maxCount(), 5);
}

TEST_F(PoolHelperTest, AnObjectOfAnUnregisteredPoolIsLeftAsItIs) {
    engine::GameObject* track = engine::GameObject::create("Track");
    Spark* stray = engine::Builder("Stray").with<Spark>().build(track->transform())->getComponent<Spark>();
    // Gives the object an id and a pool name by hand, as if it came from a pool, though the helper
    // has none called "Stray".
    stray->initializePool(1, "Stray");
    stray->Dispose();
    // Dispose and a direct push both end without effect: the object stays active under its parent,
    // pushRestore isn't called and nothing is logged.
    pools->push(stray);
    EXPECT_TRUE(stray->gameObject()->activeSelf());
    EXPECT_EQ(stray->transform()->parent(), track->transform());
    EXPECT_EQ(stray->restores, 0);
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(PoolHelperTest, AUiPoolKeepsTheLocalLayoutOfWhatItTakesBack) {
    engine::Templates::add("UI/Prefab/Toast", engine::Builder("Toast").with<Spark>());
    Pool* pool = pools->createPool("UI/Prefab/Toast", 1, -1, true, false, 1);
    engine::GameObject* canvas = engine::GameObject::create("Canvas");
    // The canvas is turned by 90 degrees about y, so keeping the world pose on return would mix
    // that turn into the toast's local angles. Its own 10 degrees about z must come through alone.
    canvas->transform()->setLocalEulerAngles(Vector3(0, 90, 0));
    Spark* toast = pools->pop<Spark>("UI/Prefab/Toast");
    toast->transform()->setParent(canvas->transform(), false);
    toast->transform()->setLocalEulerAngles(Vector3(0, 0, 10));
    toast->Dispose();
    EXPECT_EQ(toast->transform()->parent(), pool->transform());
    EXPECT_NEAR(toast->transform()->localEulerAngles().z, 10.0f, 1e-3f) << "re-parented without keeping the world pose";
}

}  // namespace
}  // namespace foundation_tests
