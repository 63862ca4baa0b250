// Scenes and scene changes: the teardown order and what it resets, progress with and without an
// additive scene, loading screens (also at time scale 0), changes asked for during a change,
// the scene roots and their state machines, and the back-key blocks.
#include "foundation/AndroidBackButton.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/DontDestroyObject.h"
#include "foundation/Pool.h"
#include "foundation/PoolHelper.h"
#include "foundation/PoolObject.h"
#include "foundation/SceneHelper.h"
#include "foundation/SceneLoader.h"
#include "foundation/TimeHelper.h"
#include "foundation/UIHelper.h"
#include "foundation/UIScene.h"
#include "foundation/UISceneLoader.h"
#include "foundation/WorldScene.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using KorvaneHelper::AndroidBackButton;
using KorvaneHelper::CoroutineHelper;
using KorvaneHelper::PoolHelper;
using KorvaneHelper::SceneHelper;
using KorvaneHelper::SceneLoadData;
using KorvaneHelper::SceneLoader;
using KorvaneHelper::TimeHelper;
using KorvaneHelper::UIScene;
using KorvaneHelper::UISceneLoader;
using KorvaneHelper::WorldScene;

namespace {

// What happened, in order, across the scenes of one test.
std::vector<std::string> g_events;

struct SceneEcho {
    std::string scene;
};

// The event is pushed after the base Dispose, so by then the world root's own teardown, including
// what it does to the time scale, has run.
class RecordingWorld : public WorldScene {
public:
    std::string scene;

protected:
    void Dispose(bool disposing) override {
        WorldScene::Dispose(disposing);
        g_events.push_back("world " + scene + " disposed");
    }
};

class RecordingUI : public UIScene {
public:
    std::string scene;

protected:
    // Records before calling the base, so the text holds the time scale as the world root left it.
    // std::to_string prints six decimals: a scale of 1 reads "1.000000", and one still paused
    // would read "0.000000".
    void Dispose(bool disposing) override {
        // The world root went first: the time service is already back to normal.
        g_events.push_back("ui " + scene + " disposed at scale " + std::to_string(TimeHelper::timeScale()));
        UIScene::Dispose(disposing);
    }
};

class Bullet : public KorvaneHelper::PoolObject {};

class TestMachine : public KorvaneHelper::StateMachine {
public:
    void initialize() override {
        addCase<KorvaneHelper::StateMachineCase>(1);
        addCase<KorvaneHelper::StateMachineCase>(2);
    }
};

// A loader with the test's loading screen.
class ScreenLoader : public SceneLoader {
public:
    // The path must match the template that SetUp registers, or create() logs an error and returns
    // null.
    UISceneLoader* createUILoader() override { return UISceneLoader::create("UI/Prefab/TestLoader"); }
};

// Registers a scene with a world and a UI root that record their disposal.
void registerScene(const std::string& name, bool withWorld = true) {
    // Runs when the scene is loaded, after registerScene has returned, so name and withWorld are
    // captured by value; a reference would dangle.
    engine::SceneManager::registerScene(name, [name, withWorld](engine::SceneContext&) {
        g_events.push_back(name + " built");
        if (withWorld) engine::Builder("World").with<RecordingWorld>([name](RecordingWorld& w) { w.scene = name; }).build();
        engine::Builder("MainCanvas").with<engine::Canvas>().with<RecordingUI>([name](RecordingUI& u) { u.scene = name; }).build();
    });
}

// Builds the request for one change. With teardownExtras false a plain load completes inside the
// call. With true the release of unused assets holds the build back to a later frame, so tests
// that use the default have to step frames before the new scene is there.
std::shared_ptr<SceneLoadData> data(std::string scene, std::string additive = {}, bool teardownExtras = true) {
    auto d = std::make_shared<SceneLoadData>(std::move(scene), std::move(additive));
    d->config.isCollectGC = teardownExtras;
    d->config.isUnloadUnUsedAssets = teardownExtras;
    return d;
}

class SceneHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        g_events.clear();
        scenes = engine::GameObject::create("SceneHelper")->addComponent<SceneHelper>();
        host = engine::GameObject::create("CoroutineHelper")->addComponent<CoroutineHelper>();
        pools = engine::GameObject::create("PoolHelper")->addComponent<PoolHelper>();
        // A, B and C have both roots and leave two disposal events when they go; Add and Bare
        // below have none and leave just their "built" event.
        for (const char* name : {"A", "B", "C"}) registerScene(name);
        engine::SceneManager::registerScene("Add", [](engine::SceneContext&) { g_events.push_back("Add built"); });
        engine::SceneManager::registerScene("Bare", [](engine::SceneContext&) { g_events.push_back("Bare built"); });
        engine::Templates::add("UI/Prefab/TestLoader", [](engine::Transform* parent) {
            // Built inactive so the fields below are filled in before the component wakes;
            // setActive(true) then wakes a complete screen.
            engine::GameObject* go = engine::Builder("TestLoader")
                                         .active(false)
                                         .with<KorvaneHelper::DontDestroyObject>()
                                         .with<engine::CanvasGroup>()
                                         .with<engine::Image>()
                                         .with<engine::Text>()
                                         .with<UISceneLoader>()
                                         .build(parent);
            auto* screen = go->getComponent<UISceneLoader>();
            screen->m_canvasGroup = go->getComponent<engine::CanvasGroup>();
            screen->m_progressBar = go->getComponent<engine::Image>();
            screen->m_title = go->getComponent<engine::Text>();
            screen->m_fadeOutSpeed = 4.0f;  // a quarter of a second each way
            screen->m_fadeInSpeed = 4.0f;
            go->setActive(true);
            return go;
        });
        // Start in scene A, at once and without the teardown extras.
        scenes->load(data("A", {}, false), nullptr);
        // Drops "A built", so a test's expected list starts with the change it makes itself.
        g_events.clear();
    }

    static UISceneLoader* screen() { return engine::GameObject::findObjectOfType<UISceneLoader>(true); }

    // Steps frames until the service is idle and no loading screen is left, at most `limit`.
    int runChange(int limit = 100) {
        // A screen can still be fading out when the load is over, so both conditions count. The
        // limit turns a change that hangs into a failed expectation instead of an endless loop; a
        // result below the limit proves that the change finished.
        int n = 0;
        while ((scenes->isLoading() || screen()) && n < limit) {
            frame();
            ++n;
        }
        return n;
    }

    // None of these is deleted here: they are components of engine objects, and they outlive the
    // scenes the tests change between.
    SceneHelper* scenes = nullptr;
    CoroutineHelper* host = nullptr;
    PoolHelper* pools = nullptr;
};

// ---------------------------------------------------------------- teardown

struct OrderCase {
    const char* name;
    bool async;
    bool paused;
};

class SceneChangeOrder : public SceneHelperTest, public ::testing::WithParamInterface<OrderCase> {};

// Leaves scene A with a pooled object in use, a tween running and, in half of the cases, the time
// paused, then checks that none of it reaches scene B while the pool itself survives.
TEST_P(SceneChangeOrder, DisposesTheWorldThenTheUiAndResetsTheRunsServices) {
    const OrderCase& c = GetParam();
    engine::Templates::add("Test/Bullet", engine::Builder("Bullet").with<Bullet>());
    KorvaneHelper::Pool* pool = pools->createPool("Test/Bullet", 2, -1, false, false, 1);
    // One of the two instances is now out, so the teardown has something to return: popCount falls
    // from 1 to 0 and freeCount ends at 2.
    ASSERT_NE(pool->pop<Bullet>(), nullptr);
    int ticks = 0;
    // The tween is far longer than the change, so if ticks stands still afterwards, it was stopped
    // and did not just run out.
    host->changeValue(0.0f, 1.0f, CoroutineHelper::createTimeType(100.0f, true), [&ticks](float, bool) { ++ticks; });
    if (c.paused) {
        // Two pauses bring the reference count to 2. A teardown that undid just one would leave
        // the count at 1 and the scale at 0.
        TimeHelper::pause();
        TimeHelper::pause();
        ASSERT_EQ(TimeHelper::timeScale(), 0.0f);
    }

    if (c.async) {
        scenes->asyncLoad(data("B"), nullptr);
    } else {
        scenes->load(data("B"), nullptr);
    }
    // The immediate load needs this too: data("B") keeps the extras on, so B is built on a later
    // frame.
    runChange();

    EXPECT_EQ(g_events, (std::vector<std::string>{"world A disposed", "ui A disposed at scale 1.000000", "B built"}));
    EXPECT_EQ(TimeHelper::timeScale(), 1.0f);
    EXPECT_EQ(TimeHelper::pauseReferenceCount(), 0);
    EXPECT_EQ(pool->popCount(), 0) << "objects in use go back to their pool";
    EXPECT_EQ(pool->freeCount(), 2) << "the pool and its instances stay";
    // Taken after the change, since ticks before the teardown are allowed; the three frames that
    // follow must add none.
    const int ticksAfter = ticks;
    frames(3);
    EXPECT_EQ(ticks, ticksAfter) << "the routine host's tweens were stopped";
    EXPECT_TRUE(scenes->isCurrentScene("B"));
    EXPECT_TRUE(scenes->isOldScene("A"));
    EXPECT_EQ(WorldScene::instance<RecordingWorld>()->scene, "B");
    EXPECT_EQ(UIScene::instance<RecordingUI>()->scene, "B");
}

INSTANTIATE_TEST_SUITE_P(Loads, SceneChangeOrder,
                         ::testing::Values(OrderCase{"Immediate", false, false}, OrderCase{"ImmediatePaused", false, true},
                                           OrderCase{"Async", true, false}, OrderCase{"AsyncPaused", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneHelperTest, WithoutTheTeardownExtrasAnImmediateLoadIsDoneInsideTheCall) {
    scenes->load(data("B", {}, false), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"world A disposed", "ui A disposed at scale 1.000000", "B built"}));

    // The release of unused assets finishes on a later frame: the load waits for it.
    g_events.clear();
    // Now both extras are on: the old roots go within the call, but C is not built yet.
    scenes->load(data("C"), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"world B disposed", "ui B disposed at scale 1.000000"}));
    frames(2);
    EXPECT_EQ(g_events.back(), "C built");
}

TEST_F(SceneHelperTest, ATeardownWithoutRootsSkipsThem) {
    scenes->load(data("Bare", {}, false), nullptr);
    g_events.clear();
    EXPECT_EQ(WorldScene::instance(), nullptr) << "the old roots count as absent once destroyed";
    scenes->load(data("B", {}, false), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"B built"}));
}

// ---------------------------------------------------------------- progress

struct ProgressCase {
    const char* name;
    // An empty string means no additive scene. It must not be null, since it is converted to
    // std::string and its first character is read.
    const char* additive;
    // Compared with exact float equality, so the service's arithmetic must round to the same
    // values as the literals. With an additive scene each of the two takes half of the range: 0.9
    // / 2 = 0.45, then 0.5 when the main scene is done, then 0.5 + 0.45 = 0.95.
    std::vector<float> reports;
};

class AsyncProgress : public SceneHelperTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(AsyncProgress, ReportsTheMainSceneThenTheAdditiveOneThenOne) {
    const ProgressCase& c = GetParam();
    std::vector<float> reports;
    scenes->asyncLoad(data("B", c.additive), [&reports](float p) { reports.push_back(p); });
    runChange();
    EXPECT_EQ(reports, c.reports);
    EXPECT_TRUE(scenes->isCurrentScene("B"));
    if (*c.additive) {
        EXPECT_TRUE(scenes->isCurrentScene(c.additive));
        EXPECT_EQ(g_events.back(), "Add built");
    }
}

// The engine's asynchronous scene load stands at 0 in the frame it starts and at 0.9 until it is
// built on the frame after.
INSTANTIATE_TEST_SUITE_P(Scenes, AsyncProgress,
                         ::testing::Values(ProgressCase{"MainOnly", "", {0.0f, 0.9f, 1.0f}},
                                           ProgressCase{"WithAdditive", "Add", {0.0f, 0.45f, 0.5f, 0.95f, 1.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneHelperTest, TheNamesFollowEveryChange) {
    scenes->load(data("B", "Add", false), nullptr);
    EXPECT_TRUE(scenes->isCurrentScene("Add"));
    EXPECT_TRUE(scenes->isCurrentScene("B"));
    EXPECT_FALSE(scenes->isCurrentScene("b")) << "names are compared exactly";
    EXPECT_TRUE(scenes->isOldScene("A"));
    scenes->load(data("C", {}, false), nullptr);
    // The old names cover the additive scene of the previous change too.
    EXPECT_TRUE(scenes->isOldScene("Add"));
    EXPECT_FALSE(scenes->isCurrentScene("Add"));
    EXPECT_EQ(scenes->sceneLoadData()->sceneName, "C");
}

TEST_F(SceneHelperTest, MissingArgumentsAreReported) {
    scenes->load(nullptr, nullptr);
    scenes->asyncLoad(nullptr, nullptr);
    EXPECT_TRUE(logged(LogType::Error, "_loadData is null"));
    EXPECT_TRUE(logged(LogType::Error, "Invalid SceneHelper.asyncLoad parameter, loadData is null"));
    EXPECT_FALSE(scenes->isLoading());
    // The empty name is answered with false and also logged, so this call has to come before the
    // log check on the next line.
    EXPECT_FALSE(scenes->isCurrentScene(""));
    EXPECT_TRUE(logged(LogType::Error, "Invalid scene name"));
}

// ---------------------------------------------------------------- loaders and screens

TEST_F(SceneHelperTest, ALoaderWithoutAScreenRunsItsStepsAtOnce) {
    // SceneLoader itself brings up no screen, and with the extras off its steps run through
    // without a frame, so B is current when the call returns.
    scenes->load<SceneLoader>(data("B", {}, false), false);
    EXPECT_TRUE(scenes->isCurrentScene("B"));
    EXPECT_EQ(screen(), nullptr);

    auto empty = std::make_shared<SceneLoader>();
    empty->run();
    EXPECT_TRUE(logged(LogType::Error, "Failed SceneLoader run, m_items is empty"));
}

TEST_F(SceneHelperTest, AChangeUnderAScreenFadesInTearsDownLoadsAndFadesOut) {
    scenes->asyncLoad<ScreenLoader>(data("B"), false);
    UISceneLoader* s = screen();
    ASSERT_NE(s, nullptr);
    auto* group = s->gameObject()->getComponent<engine::CanvasGroup>();
    auto* title = s->gameObject()->getComponent<engine::Text>();
    auto* bar = s->gameObject()->getComponent<engine::Image>();
    EXPECT_EQ(title->text(), "");
    EXPECT_EQ(bar->fillAmount(), 0.0f);
    EXPECT_TRUE(g_events.empty()) << "nothing is torn down before the screen is up";

    // The first event marks the teardown. The cap of 20 frames makes a change that does not get
    // there fail on the checks below instead of looping forever.
    int n = 0;
    while (g_events.empty() && n++ < 20) frame();
    EXPECT_EQ(group->alpha(), 1.0f) << "the screen was fully up before the teardown";
    EXPECT_EQ(title->text(), "Scene Load");

    // The screen destroys itself during runChange(), which leaves s dangling; the Ref turns false
    // instead and can be tested.
    const engine::Ref<UISceneLoader> ref(s);
    runChange();
    EXPECT_FALSE(ref) << "the screen destroyed itself after its closing fade";
    EXPECT_EQ(g_events, (std::vector<std::string>{"world A disposed", "ui A disposed at scale 1.000000", "B built"}));
}

struct PausedCase {
    const char* name;
    const char* from;  // the scene the change starts in
};

class PausedChange : public SceneHelperTest, public ::testing::WithParamInterface<PausedCase> {};

// At scale 0 a fade or wait counted in game time would stand still, so the screen and the load
// have to move on without it.
TEST_P(PausedChange, AChangeStartedAtTimeScaleZeroFinishes) {
    const PausedCase& c = GetParam();
    scenes->load(data(c.from, {}, false), nullptr);
    TimeHelper::pause();
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    scenes->asyncLoad<ScreenLoader>(data("C"), false);
    ASSERT_NE(screen(), nullptr);
    const int n = runChange();
    EXPECT_LT(n, 100);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(scenes->isLoading());
    EXPECT_TRUE(scenes->isCurrentScene("C"));
}

// From a scene without a world root nothing puts the time scale back during the change.
INSTANTIATE_TEST_SUITE_P(Roots, PausedChange,
                         ::testing::Values(PausedCase{"FromWorldScene", "A"}, PausedCase{"FromSceneWithoutRoots", "Bare"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneHelperTest, CreatingAScreenReportsWhatIsMissing) {
    // A valid template without a UISceneLoader on it, so create() gets an object and then finds no
    // loader component.
    engine::Templates::add("UI/Prefab/NotALoader", engine::Builder("NotALoader"));
    EXPECT_EQ(UISceneLoader::create(""), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "Invalid UISceneLoader.create paramter, path is null or empty"));
    EXPECT_EQ(UISceneLoader::create("UI/Prefab/Missing"), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "Failed UISceneLoader create(), loaderGameObject is null"));
    EXPECT_EQ(UISceneLoader::create("UI/Prefab/NotALoader"), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "Failed UISceneLoader create(), loaderInstance is null"));
    // Destruction takes effect at the end of a frame, so the stray object could still be found
    // before one has passed.
    frame();
    EXPECT_EQ(engine::GameObject::find("NotALoader"), nullptr) << "the stray instance is not left on screen";
}

// ---------------------------------------------------------------- a change during a change

struct SecondCase {
    const char* name;
    bool secondAsync;
    bool secondUnderScreen;
};

class SecondChange : public SceneHelperTest, public ::testing::WithParamInterface<SecondCase> {};

TEST_P(SecondChange, WaitsForTheFirstAndTearsDownEachSceneOnce) {
    const SecondCase& c = GetParam();
    scenes->asyncLoad<ScreenLoader>(data("B"), false);
    // Ask for the second change once the first is tearing down.
    int n = 0;
    while (g_events.empty() && n++ < 20) frame();
    // Makes sure the two changes overlap; with the first one already over, the test would prove
    // nothing about waiting.
    ASSERT_TRUE(scenes->isLoading());
    if (c.secondUnderScreen) {
        if (c.secondAsync) {
            scenes->asyncLoad<ScreenLoader>(data("C"), false);
        } else {
            scenes->load<ScreenLoader>(data("C"), false);
        }
    } else if (c.secondAsync) {
        scenes->asyncLoad(data("C"), nullptr);
    } else {
        // The extras are off here, so an idle service would finish this inside the call; now it
        // has to wait its turn.
        scenes->load(data("C", {}, false), nullptr);
    }
    runChange(200);

    // B is built before it is torn down, and A's roots appear once. A second change that did not
    // wait could dispose A's roots again or build C ahead of B.
    EXPECT_EQ(g_events, (std::vector<std::string>{"world A disposed", "ui A disposed at scale 1.000000", "B built",
                                                  "world B disposed", "ui B disposed at scale 1.000000", "C built"}));
    EXPECT_TRUE(scenes->isCurrentScene("C"));
    EXPECT_TRUE(scenes->isOldScene("B"));
    EXPECT_EQ(UIScene::instance<RecordingUI>()->scene, "C");
    EXPECT_EQ(screen(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Requests, SecondChange,
                         ::testing::Values(SecondCase{"Immediate", false, false}, SecondCase{"Async", true, false},
                                           SecondCase{"ImmediateUnderScreen", false, true},
                                           SecondCase{"AsyncUnderScreen", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneHelperTest, AStoppedChangeGivesUpItsTurn) {
    scenes->asyncLoad(data("B"), nullptr);
    // Ends the change midway. The turn it held must be given back, or the load of C below would
    // wait for a change that no longer runs.
    scenes->stopAllRoutines();
    EXPECT_FALSE(scenes->isLoading());
    scenes->load(data("C", {}, false), nullptr);
    EXPECT_TRUE(scenes->isCurrentScene("C"));
}

// ---------------------------------------------------------------- roots

TEST_F(SceneHelperTest, StateMachineFacadesAreHarmlessWithoutAMachine) {
    auto* ui = UIScene::instance();
    ASSERT_NE(ui, nullptr);
    // -1 stands for no case. Asking whether -1 is current still gives false, so the value cannot
    // pass for a real case.
    EXPECT_EQ(ui->getCurStateMachineCase(), -1);
    EXPECT_TRUE(ui->isEmptyCaseStack());
    EXPECT_FALSE(ui->popCaseStack());
    EXPECT_FALSE(ui->isCurStateMachineCase(-1));
    ui->setStateMachineCase(1);
    ui->clearCaseStack();

    // Starts in case 1. Setting case 2 puts 1 on the stack, so the pop returns true and brings
    // case 1 back.
    ui->initStateMachine<TestMachine>(1, {});
    EXPECT_TRUE(ui->isCurStateMachineCase(1));
    ui->setStateMachineCase(2);
    EXPECT_EQ(ui->getCurStateMachineCase(), 2);
    EXPECT_FALSE(ui->isEmptyCaseStack());
    EXPECT_TRUE(ui->popCaseStack());
    EXPECT_EQ(ui->getCurStateMachineCase(), 1);
    // The registered root is no WorldScene, so asking for it as one gives null rather than a
    // wrongly typed pointer.
    EXPECT_EQ(UIScene::instance<WorldScene>(), nullptr);
}

// A UI service that records what the UI root asks of it.
class RecordingUIService : public engine::Component, public KorvaneHelper::IUIHelper {
public:
    std::vector<std::string> calls;
    void initCanvas() override { calls.push_back("initCanvas"); }
    void initScene() override { calls.push_back("initScene"); }
    void Dispose() override { calls.push_back("Dispose"); }

protected:
    // Makes this object the current UI service as it wakes, so the root of the next scene talks to
    // it.
    void awake() override { setCurrent(this); }
};

TEST_F(SceneHelperTest, TheUiRootBindsSetsUpAndDisposesTheUiService) {
    auto* ui = engine::GameObject::create("UIHelper")->addComponent<RecordingUIService>();
    // Keeps the service alive across the change to B; it would go with scene A otherwise.
    engine::dontDestroyOnLoad(ui->gameObject());
    scenes->load(data("B", {}, false), nullptr);
    frame();
    ASSERT_GE(ui->calls.size(), 3u);
    EXPECT_EQ(ui->calls[0], "Dispose") << "the old root gives the service its scene back first";
    EXPECT_EQ(ui->calls[1], "initCanvas");
    EXPECT_EQ(ui->calls[2], "initScene");
}

TEST_F(SceneHelperTest, TheBlockHoldsTheBackKeyUntilTheUiRootIsDisposed) {
    auto* ui = UIScene::instance();
    ui->m_block = engine::GameObject::create("Block");
    ui->setActiveBlock(true, true);
    EXPECT_TRUE(ui->m_block->activeSelf());
    EXPECT_TRUE(AndroidBackButton::isBlock());
    // A repeated request from the same root is not counted again: the count stays at 1, so the one
    // release on disposal frees the back key.
    ui->setActiveBlock(true, false);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 1);

    scenes->load(data("B", {}, false), nullptr);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
    EXPECT_FALSE(AndroidBackButton::isBlock());
}

// Runs without the fixture, so it resets the runtime itself at both ends and leaves no block
// behind for the next test.
TEST(AndroidBackButtonTest, RemovingMoreBlocksThanAddedIsReportedAndStopsAtZero) {
    engine::Runtime::instance().reset();
    AndroidBackButton::setActiveBlock(true);
    AndroidBackButton::setActiveBlock(false);
    // The count goes 1, 0 and then stays at 0. At -1 the next block would only bring it back to 0,
    // and the back key would not be held.
    AndroidBackButton::setActiveBlock(false);
    EXPECT_EQ(AndroidBackButton::blockReferenceCount(), 0);
    AndroidBackButton::setActiveBlock(true);
    EXPECT_TRUE(AndroidBackButton::isBlock());
    engine::Runtime::instance().reset();
}

}  // namespace

}  // namespace foundation_tests
