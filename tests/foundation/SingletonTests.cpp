/*
 * Checks the singleton bases and the Disposable base with small types declared here. spawn() wakes
 * components with their flags already set; the tests then read the registration through static
 * accessors and often compare whole log lists, so a message too many fails as well. Registrations
 * are shared static state, which a reset of the runtime clears. Destroyed objects last until the
 * frame ends, so tests step a frame before they look for the effect. The Disposable tests record
 * the dispose step to show when it runs and that a repeated request does not run it again.
 */
#include "foundation/Disposable.h"
#include "foundation/DontDestroyObject.h"
#include "foundation/MonoSingleton.h"
#include "foundation/MonoSingletonNotNew.h"
#include "foundation/NonMonoSingleton.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using KorvaneHelper::Logx;

class Service : public KorvaneHelper::MonoSingleton<Service> {
public:
    int wakes = 0;
    // What the quit hook saw (kept outside the object, which quitting destroys).
    static inline bool quitSawDestroyed = false;
    static inline bool quitSawInstance = false;

protected:
    void onSingletonAwake() override { ++wakes; }
    void onSingletonQuit() override {
        quitSawDestroyed = isDestroyed();
        quitSawInstance = !isNullInstance();
    }
};

// The two subclasses below share the single registration of SceneService; getInstance<T>() then
// tells which of them is there.
class SceneService : public KorvaneHelper::MonoSingleton<SceneService> {};
class GameSceneService : public SceneService {};
class OtherSceneService : public SceneService {};

class KeptService : public KorvaneHelper::MonoSingletonNotNew<KeptService> {};

class Options : public KorvaneHelper::NonMonoSingleton<Options> {
public:
    Options() { ++constructed; }
    virtual ~Options() = default;
    static inline int constructed = 0;
};
class GameOptions : public Options {};

namespace {

class SingletonTest : public FoundationTest {
protected:
    template <class T>
    static T* spawn(const char* name, bool dontDestroyOnLoad = true) {
        // Built inactive so the flag is set before the component wakes.
        engine::GameObject* go = engine::GameObject::create(name, false);
        T* c = go->addComponent<T>();
        // The requires check lets spawn() also take types that do not have this flag.
        if constexpr (requires { c->m_isDontDestroyOnLoad; }) c->m_isDontDestroyOnLoad = dontDestroyOnLoad;
        go->setActive(true);
        return c;
    }
};

TEST_F(SingletonTest, InstanceWithoutARegistrationLogsAndGivesNull) {
    EXPECT_TRUE(Service::isNullInstance());
    EXPECT_TRUE(logs().empty());  // isNullInstance does not log
    EXPECT_EQ(Service::instance(), nullptr);
    EXPECT_EQ(logsOf(LogType::Error), std::vector<std::string>{"m_instance is null"});
    EXPECT_FALSE(Service::isDestroyed());

    clearLogs();
    Logx::setLevel(Logx::eLevel::Off);
    EXPECT_EQ(Service::instance(), nullptr);
    EXPECT_TRUE(logs().empty());
}

TEST_F(SingletonTest, FirstToWakeRegistersAndADuplicateIsIgnoredButStays) {
    Service* first = spawn<Service>("First");
    Service* second = spawn<Service>("Second");
    // Turns false if the object is destroyed, so it shows after two frames that the duplicate was
    // left alive.
    const engine::Ref<Service> secondRef(second);
    frames(2);

    EXPECT_EQ(Service::instance(), first);
    EXPECT_FALSE(Service::isNullInstance());
    EXPECT_TRUE(secondRef);
    EXPECT_EQ(second->wakes, 1);  // the subclass hook runs for a duplicate too
    EXPECT_EQ(first->gameObject()->sceneId(), engine::kDontDestroyOnLoadScene);
    EXPECT_NE(second->gameObject()->sceneId(), engine::kDontDestroyOnLoadScene);
    EXPECT_TRUE(logs().empty());
}

TEST_F(SingletonTest, AServiceSetUpToEndWithItsSceneStaysInIt) {
    Service* s = spawn<Service>("Local", false);
    EXPECT_EQ(Service::instance(), s);
    EXPECT_EQ(s->gameObject()->sceneId(), engine::Runtime::instance().activeSceneId());
}

TEST_F(SingletonTest, DestroyedFlagFollowsTheRegisteredInstance) {
    Service* first = spawn<Service>("First");
    Service* duplicate = spawn<Service>("Duplicate");

    // A duplicate going away changes nothing.
    engine::destroy(duplicate->gameObject());
    frame();
    EXPECT_FALSE(Service::isDestroyed());
    EXPECT_EQ(Service::instance(), first);

    engine::destroy(first->gameObject());
    frame();
    EXPECT_TRUE(Service::isDestroyed());
    EXPECT_TRUE(Service::isNullInstance());
    clearLogs();
    EXPECT_EQ(Service::instance(), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "m_instance is null"));

    // A newer service registers in its place and is not reported as destroyed.
    Service* next = spawn<Service>("Next");
    EXPECT_EQ(Service::instance(), next);
    // The flag was true a moment ago. Registering a successor has to clear it, or callers that ask
    // isDestroyed() would avoid a live service.
    EXPECT_FALSE(Service::isDestroyed());
}

TEST_F(SingletonTest, QuittingSetsTheDestroyedFlagWhileTheObjectStillExists) {
    Service::quitSawDestroyed = false;
    Service::quitSawInstance = false;
    spawn<Service>("Service");
    // The quit hook runs inside this call, with the flag already set and the registration still in
    // place, so shutdown code can reach the object and yet see that it is ending.
    engine::Runtime::instance().quit();
    EXPECT_TRUE(Service::quitSawDestroyed);
    EXPECT_TRUE(Service::quitSawInstance);
    EXPECT_TRUE(Service::isDestroyed());

    // The engine's reset clears the registration for the next test.
    engine::Runtime::instance().reset();
    EXPECT_FALSE(Service::isDestroyed());
    EXPECT_TRUE(Service::isNullInstance());
}

TEST_F(SingletonTest, GetInstanceSeesTheRegisteredObjectAsASubclass) {
    // Gives null both when nothing is registered and when the registered object is another
    // subclass, as with OtherSceneService below.
    EXPECT_EQ(SceneService::getInstance<GameSceneService>(), nullptr);
    GameSceneService* game = spawn<GameSceneService>("Scene");
    EXPECT_EQ(SceneService::getInstance<GameSceneService>(), game);
    EXPECT_EQ(SceneService::getInstance<OtherSceneService>(), nullptr);
    EXPECT_EQ(SceneService::instance(), game);
}

TEST_F(SingletonTest, NotNewSingletonWarnsOnceItsInstanceIsGone) {
    EXPECT_EQ(KeptService::instance(), nullptr);
    // No instance has existed yet, so the null comes without a message; the warning below belongs
    // to one that was there and has gone.
    EXPECT_TRUE(logs().empty());

    KeptService* kept = spawn<KeptService>("Kept");
    KeptService* duplicate = spawn<KeptService>("Duplicate");
    EXPECT_EQ(KeptService::instance(), kept);
    // Kept across scene changes, the duplicate too.
    EXPECT_EQ(kept->gameObject()->sceneId(), engine::kDontDestroyOnLoadScene);
    EXPECT_EQ(duplicate->gameObject()->sceneId(), engine::kDontDestroyOnLoadScene);

    engine::destroy(kept->gameObject());
    frame();
    EXPECT_EQ(KeptService::instance(), nullptr);
    EXPECT_EQ(logsOf(LogType::Warning), std::vector<std::string>{"Already singleton destroyed foundation_tests::KeptService"});
}

TEST_F(SingletonTest, PlainSingletonIsCreatedOnFirstAccessOnly) {
    // The counter is static and would otherwise carry over whatever an earlier test constructed.
    Options::constructed = 0;
    EXPECT_TRUE(Options::isNullInstance());
    Options* a = Options::instance();
    EXPECT_FALSE(Options::isNullInstance());
    EXPECT_EQ(Options::instance(), a);
    EXPECT_EQ(Options::constructed, 1);
    // The instance was made as a plain Options, so it cannot be given out as a GameOptions.
    EXPECT_EQ(Options::getInstance<GameOptions>(), nullptr);
    EXPECT_EQ(Options::getInstance<Options>(), a);

    engine::Runtime::instance().reset();
    EXPECT_TRUE(Options::isNullInstance());
}

TEST_F(SingletonTest, DontDestroyObjectKeepsItsObjectFromWake) {
    engine::GameObject* go = engine::GameObject::create("Root");
    engine::GameObject* child = engine::GameObject::create("Child", go->transform());
    // The component sits on the child, yet the whole tree is kept: it is the root that gets the
    // persistent scene id.
    child->addComponent<KorvaneHelper::DontDestroyObject>();
    EXPECT_EQ(go->sceneId(), engine::kDontDestroyOnLoadScene);
}

// ---- Disposable ----

class Holder : public KorvaneHelper::Disposable {
public:
    using Disposable::Dispose;
    std::vector<bool> disposals;

protected:
    void Dispose(bool disposing) override {
        disposals.push_back(disposing);
        Disposable::Dispose(disposing);
    }
};

// Overrides only the dispose step and does not re-export Dispose().
class BareHolder : public KorvaneHelper::Disposable {
public:
    int disposals = 0;

protected:
    void Dispose(bool) override { ++disposals; }
};

TEST_F(SingletonTest, DestroyDisposesOnceAndThenDestroysTheObject) {
    engine::GameObject* go = engine::GameObject::create("Pool");
    Holder* h = go->addComponent<Holder>();
    const engine::Ref<engine::GameObject> goRef(go);

    KorvaneHelper::Disposable::destroy(h);
    // The dispose step has run inside destroy(), while the object itself is still there. That gap
    // lets the test call Dispose() again and see it ignored.
    EXPECT_EQ(h->disposals, std::vector<bool>{true});
    EXPECT_TRUE(goRef);  // destroyed at the end of the frame
    h->Dispose();
    EXPECT_EQ(h->disposals.size(), 1u);
    frame();
    EXPECT_FALSE(goRef);

    KorvaneHelper::Disposable::destroy(nullptr);
}

TEST_F(SingletonTest, ASubclassThatOverridesOnlyTheStepIsDisposedThroughTheBase) {
    BareHolder* b = engine::GameObject::create("Bare")->addComponent<BareHolder>();
    // BareHolder's own Dispose(bool) hides the public Dispose(), so the call goes through a base
    // pointer. The destroy() after it must not run the step again, so the count stays at 1.
    static_cast<KorvaneHelper::Disposable*>(b)->Dispose();
    KorvaneHelper::Disposable::destroy(b);
    EXPECT_EQ(b->disposals, 1);
}

TEST_F(SingletonTest, DestroyingByOtherMeansDoesNotDispose) {
    engine::GameObject* go = engine::GameObject::create("Pool");
    Holder* h = go->addComponent<Holder>();
    std::vector<bool>* seen = &h->disposals;
    // -1 tells a watch that did not run from one that saw 0 disposals.
    int calls = -1;
    // Read the record in the component's last moment, before the object goes.
    struct Watch : engine::Component {
        std::vector<bool>* seen = nullptr;
        int* calls = nullptr;
        void onDestroy() override { *calls = static_cast<int>(seen->size()); }
    };
    Watch* w = go->addComponent<Watch>();
    // Points into the Holder, so it may be read only while that component exists; onDestroy reads
    // it before the object is gone.
    w->seen = seen;
    w->calls = &calls;
    engine::destroy(go);
    frame();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace foundation_tests
