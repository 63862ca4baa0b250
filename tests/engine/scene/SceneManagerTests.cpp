// Scene registration, single and additive loads, asynchronous loads and the scene events.
#include "engine/core/Builder.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/EngineTest.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Drives SceneManager through single, additive and asynchronous loads and checks which objects
// live, which scene they belong to and which events fire. Tracked components write their label
// through this pointer when they are destroyed, which gives the tests the order of destruction.
// The fixture points it at its own list and registers Title, Lobby and Hud, whose builders create
// one root each. Asynchronous loads move only when a test runs frames.
std::vector<std::string>* g_destroyed = nullptr;

struct Tracked : Component {
    std::string label;
protected:
    void onDestroy() override {
        // The pointer is null outside a running fixture, and a Tracked destroyed then records
        // nothing.
        if (g_destroyed) g_destroyed->push_back(label);
    }
};

Builder tracked(const std::string& name) {
    // The lambda keeps its own copy of the name, so the builder can still be used once the
    // caller's string is gone.
    return std::move(Builder(name).with<Tracked>([name](Tracked& t) { t.label = name; }));
}

class SceneManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_destroyed = &destroyed;
        // The order of these calls gives the build indices: Title 0, Lobby 1, Hud 2.
        SceneManager::registerScene("Title", [](SceneContext&) { tracked("TitleRoot").build(); });
        SceneManager::registerScene("Lobby", [this](SceneContext& ctx) {
            // Keeps the scene as the builder saw it, to compare later with the active scene. The
            // lambda uses the fixture through this and is valid only as long as the fixture is.
            builtScene = ctx.scene();
            tracked("LobbyRoot").child(Builder("Panel")).build();
        });
        SceneManager::registerScene("Hud", [](SceneContext&) { tracked("HudRoot").build(); });
    }
    void TearDown() override {
        // Objects destroyed by the base teardown still write to the list, so the pointer is
        // cleared only afterwards, before the list goes away with the fixture.
        EngineTest::TearDown();
        g_destroyed = nullptr;
    }

    std::vector<std::string> destroyed;
    SceneInfo builtScene;
};

TEST_F(SceneManagerTest, ScenesAreNumberedInRegistrationOrder) {
    // Exactly three, so scenes that other tests register, such as Game, must not carry over into
    // this one.
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    EXPECT_EQ(SceneManager::buildIndexOf("Lobby"), 1);
    EXPECT_EQ(SceneManager::sceneNameByBuildIndex(2), "Hud");
    EXPECT_EQ(SceneManager::sceneNameByBuildIndex(3), "");
    EXPECT_EQ(SceneManager::buildIndexOf("Nowhere"), -1);
    // Registering a name again replaces its builder and keeps its index.
    SceneManager::registerScene("Title", [](SceneContext&) { GameObject::create("NewTitle"); });
    EXPECT_EQ(SceneManager::buildIndexOf("Title"), 0);
    ASSERT_TRUE(SceneManager::loadScene(0));
    EXPECT_NE(GameObject::find("NewTitle"), nullptr);
    EXPECT_EQ(GameObject::find("TitleRoot"), nullptr);
}

TEST_F(SceneManagerTest, ASingleLoadDestroysAllButTheKeptObjects) {
    GameObject* kept = tracked("Service").build();
    // Moves the object out of the ordinary scenes into kDontDestroyOnLoadScene, so a single load
    // passes it by.
    dontDestroyOnLoad(kept);
    tracked("Old").build();
    ASSERT_TRUE(SceneManager::loadScene("Title"));
    GameObject* titleRoot = GameObject::find("TitleRoot");
    ASSERT_NE(titleRoot, nullptr);
    EXPECT_EQ(destroyed, std::vector<std::string>{"Old"});

    // Taken before the second load, so that it can tell whether the object behind the raw pointer
    // is still alive.
    const Ref<GameObject> keptRef(kept);
    ASSERT_TRUE(SceneManager::loadScene("Lobby"));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Old", "TitleRoot"}));
    EXPECT_TRUE(keptRef);
    EXPECT_EQ(kept->sceneId(), kDontDestroyOnLoadScene);

    const SceneInfo active = SceneManager::activeScene();
    EXPECT_EQ(active.name, "Lobby");
    EXPECT_EQ(active, builtScene);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(GameObject::find("LobbyRoot")->sceneId(), active.id);
    EXPECT_EQ(GameObject::find("LobbyRoot/Panel")->sceneId(), active.id);
    // New root objects go to the active scene.
    EXPECT_EQ(GameObject::create("Later")->sceneId(), active.id);
}

TEST_F(SceneManagerTest, AnAdditiveSceneIsBuiltBesideAndUnloadedAlone) {
    SceneManager::loadScene("Title");
    const SceneInfo title = SceneManager::activeScene();
    ASSERT_TRUE(SceneManager::loadScene("Hud", LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::activeScene(), title) << "an additive load leaves the active scene alone";
    EXPECT_NE(GameObject::find("TitleRoot"), nullptr);
    GameObject* hud = GameObject::find("HudRoot");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->sceneId(), SceneManager::getSceneByName("Hud").id);
    // New roots follow the active scene, not the one loaded last, so this one lands in Title.
    EXPECT_EQ(GameObject::create("Later")->sceneId(), title.id);

    ASSERT_TRUE(SceneManager::unloadScene("Hud"));
    EXPECT_EQ(destroyed, std::vector<std::string>{"HudRoot"});
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_FALSE(SceneManager::getSceneByName("Hud").isValid());

    // Title is the only scene left and can't be unloaded, and Hud is already gone. Each attempt
    // returns false and logs one error.
    EXPECT_FALSE(SceneManager::unloadScene("Title"));
    EXPECT_FALSE(SceneManager::unloadScene("Hud"));
    EXPECT_EQ(logsOf(LogType::Error).size(), 2u);
    EXPECT_NE(GameObject::find("TitleRoot"), nullptr);
}

TEST_F(SceneManagerTest, UnloadingTheActiveSceneMakesTheFirstLeftActive) {
    SceneManager::loadScene("Title");
    SceneManager::loadScene("Hud", LoadSceneMode::Additive);
    // Unloading the active scene is allowed while another is loaded. Hud takes over as active, and
    // new roots go there at once.
    ASSERT_TRUE(SceneManager::unloadScene("Title"));
    EXPECT_EQ(SceneManager::activeScene().name, "Hud");
    EXPECT_EQ(GameObject::create("Later")->sceneId(), SceneManager::activeScene().id);
}

TEST_F(SceneManagerTest, AnUnknownSceneIsReportedAndChangesNothing) {
    SceneManager::loadScene("Title");
    const SceneInfo before = SceneManager::activeScene();
    EXPECT_FALSE(SceneManager::loadScene("Nowhere"));
    // An unknown scene gives a null operation, not one that fails later, so callers must check the
    // pointer before using it.
    EXPECT_EQ(SceneManager::loadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(SceneManager::loadScene(7));
    EXPECT_EQ(SceneManager::loadSceneAsync(-1), nullptr);
    // A load queued by mistake would show up within these frames. The error count stays at four,
    // one for each call above.
    frames(3);
    EXPECT_EQ(logsOf(LogType::Error).size(), 4u);
    EXPECT_TRUE(logged(LogType::Error, "Scene 'Nowhere' couldn't be loaded: no scene of that name is registered"));
    EXPECT_EQ(SceneManager::activeScene(), before);
    EXPECT_NE(GameObject::find("TitleRoot"), nullptr);
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(SceneManagerTest, AnAsyncLoadFinishesOnALaterFrame) {
    tracked("Old").build();
    int calls = 0;
    auto op = SceneManager::loadSceneAsync("Lobby");
    ASSERT_NE(op, nullptr);
    op->setCompleted([&](AsyncOperation& o) {
        ++calls;
        EXPECT_TRUE(o.isDone());
        EXPECT_NE(GameObject::find("LobbyRoot"), nullptr) << "the scene is built before the callback";
    });
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_EQ(GameObject::find("LobbyRoot"), nullptr);

    // The first frame brings the load to 0.9 without touching the old scene. The swap, destroying
    // Old and building Lobby, happens on the second.
    frame();
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_NE(GameObject::find("Old"), nullptr);

    frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SceneManager::activeScene().name, "Lobby");
    EXPECT_EQ(destroyed, std::vector<std::string>{"Old"});

    // More frames must not call the callback again.
    frames(2);
    EXPECT_EQ(calls, 1);
    // A callback given after the end is called at once.
    op->setCompleted([&](AsyncOperation&) { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST_F(SceneManagerTest, ActivationHoldsAtNinetyPercentUntilAllowed) {
    auto first = SceneManager::loadSceneAsync("Title");
    first->setAllowSceneActivation(false);
    // Nothing holds this load back itself, but it queues behind the first one. Built early, the
    // additive Hud would be destroyed by Title's single load.
    auto second = SceneManager::loadSceneAsync("Hud", LoadSceneMode::Additive);
    frames(5);
    EXPECT_FLOAT_EQ(first->progress(), 0.9f);
    EXPECT_FALSE(first->isDone());
    EXPECT_FALSE(second->isDone()) << "loads are built in the order started";
    EXPECT_EQ(GameObject::find("TitleRoot"), nullptr);

    first->setAllowSceneActivation(true);
    // One frame is enough for both: the first is activated, and the second, no longer blocked, is
    // built after it.
    frame();
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::activeScene().name, "Title");
    EXPECT_NE(GameObject::find("HudRoot"), nullptr);
}

TEST_F(SceneManagerTest, EventsFollowTheLoadsAndListenersMayLeaveDuringACall) {
    std::vector<std::string> events;
    // Declared before the first listener, which captures it by reference and reads the id only
    // when an event comes, after the assignment below.
    int second = 0;
    int first = SceneManager::addSceneLoadedListener([&](const SceneInfo& s, LoadSceneMode mode) {
        events.push_back("loaded " + s.name + (mode == LoadSceneMode::Additive ? " +" : ""));
        // The second listener is next in line for this very event, so removing it here must keep
        // it from being called. On the Hud event the same id is removed again, without effect.
        SceneManager::removeSceneLoadedListener(second);  // not called for this event
    });
    second = SceneManager::addSceneLoadedListener([&](const SceneInfo&, LoadSceneMode) { events.push_back("second"); });
    SceneManager::addSceneUnloadedListener([&](const SceneInfo& s) {
        events.push_back("unloaded " + s.name);
        EXPECT_TRUE(destroyed.size() >= 1u) << "objects go before the event";
    });
    tracked("Old").build();
    SceneManager::loadScene("Title");
    SceneManager::loadScene("Hud", LoadSceneMode::Additive);
    SceneManager::removeSceneLoadedListener(first);
    SceneManager::loadScene("Lobby");
    // The first entry has an empty name because Old lived in the unnamed scene present at the
    // start. A single load reports its unloads before its own load. Lobby has no "loaded" entry,
    // since by then both listeners for it are gone.
    EXPECT_EQ(events, (std::vector<std::string>{"unloaded ", "loaded Title", "loaded Hud +", "unloaded Title", "unloaded Hud"}));
}

TEST_F(SceneManagerTest, ALoadAskedForWhileBuildingRunsRightAfter) {
    std::vector<std::string> order;
    SceneManager::registerScene("Game", [&](SceneContext& ctx) {
        order.push_back("Game begins");
        // The request is put off until Game is finished, so GameRoot, created after this call,
        // still belongs to Game and not to Hud.
        SceneManager::loadScene("Hud", LoadSceneMode::Additive);
        GameObject::create("GameRoot");
        order.push_back("Game ends");
        EXPECT_EQ(ctx.mode(), LoadSceneMode::Single);
    });
    SceneManager::addSceneLoadedListener([&](const SceneInfo& s, LoadSceneMode) { order.push_back("loaded " + s.name); });
    ASSERT_TRUE(SceneManager::loadScene("Game"));
    // Checked straight after loadScene returns, with no frame run, so the outer call also carries
    // out the load asked for inside it.
    EXPECT_EQ(order, (std::vector<std::string>{"Game begins", "Game ends", "loaded Game", "loaded Hud"}));
    EXPECT_EQ(GameObject::find("GameRoot")->sceneId(), SceneManager::getSceneByName("Game").id);
    EXPECT_EQ(GameObject::find("HudRoot")->sceneId(), SceneManager::getSceneByName("Hud").id);
    // Hud was added beside Game, so Game stays active although Hud was loaded last.
    EXPECT_EQ(SceneManager::activeScene().name, "Game");
}

}  // namespace
