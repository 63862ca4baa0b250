// The game's messages against the current scene roots: each message with no root, a root of
// each kind and a destroyed root; a state already current; an unknown key; the scene block
// and the back key; the messages' log texts.
#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameSceneTargets.h"

#include "tests/game/GameTest.h"

#include "foundation/AndroidBackButton.h"
#include "foundation/StateMachine.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game_tests {
namespace {

using KorvaneHelper::AndroidBackButton;
using KorvaneHelper::Args;

// What the fake roots were asked, in order.
std::vector<std::string> g_calls;

// Makes entering a state visible: begin adds one line to g_calls, with the int arguments appended,
// so Args{5} gives "begin 5". The pointer form of any_cast returns null for another type, so other
// arguments are skipped instead of throwing. The key of the state is not recorded; tests that need
// it ask the root.
class RecordingCase : public KorvaneHelper::StateMachineCase {
public:
    void begin(const Args& args) override {
        std::string text = "begin";
        for (const std::any& arg : args) {
            if (const int* i = std::any_cast<int>(&arg)) text += " " + std::to_string(*i);
        }
        g_calls.push_back(text);
    }
};

// A machine with cases 1 to 10 (the lobby's keys; the others use fewer).
class RecordingMachine : public KorvaneHelper::StateMachine {
public:
    // Every key gets the same case type, so a begin line looks alike whatever the state. Key 42,
    // used below as the unknown one, must stay outside this range.
    void initialize() override {
        for (int32_t key = 1; key <= 10; ++key) addCase<RecordingCase>(key);
    }
};

// The fakes start their machine on a state of their own at initialize.
template <int32_t DefaultKey>
class FakeWorld : public KorvaneHelper::WorldScene {
protected:
    // The worlds below all use key 1, which the tests rely on being Main for the lobby and Intro
    // for the race.
    void initialize() override { initStateMachine<RecordingMachine>(DefaultKey); }
};

// Each fake world pairs the common state machine with one scene interface. The interface is what
// sets the roots apart, so a message that reaches the wrong kind shows up as an unexpected line in
// g_calls.
class FakeLobby : public FakeWorld<1>, public ILobbyScene {
public:
    void selectCar(const std::string& carUuid) override { g_calls.push_back("selectCar " + carUuid); }
};
class FakeCarAssemble : public FakeWorld<1>, public ICarAssembleScene {};
class FakeCustom : public FakeWorld<1>, public ICustomScene {
public:
    // Records the camera as its number, so the expected text for Wheel is "playCamera 1".
    void playCamera(eCustomCameraType type) override { g_calls.push_back("playCamera " + std::to_string(static_cast<int>(type))); }
};
class FakeRace : public FakeWorld<1>, public IRaceScene {
public:
    void setActiveMotionBlur(bool isActive) override { g_calls.push_back(std::string("blur ") + (isActive ? "on" : "off")); }
};
// A world root with a working state machine but no scene interface. It shows that being a
// WorldScene is not enough for a message to act.
class OtherWorld : public FakeWorld<1> {};
// The one fake that is a UI root; it has no state machine, so it records only road sign calls.
class FakeRaceUI : public KorvaneHelper::UIScene, public IUIRaceScene {
public:
    void setActiveRoadSignNo(bool isActive) override { g_calls.push_back(std::string("roadSign ") + (isActive ? "on" : "off")); }
};

class GameMsgTest : public GameTest {
protected:
    // g_calls is a global and outlives each test, so it is emptied here. The GameMsgHelper
    // component must exist before post, which goes through its instance.
    void SetUp() override {
        GameTest::SetUp();
        g_calls.clear();
        engine::GameObject::create("Msg")->addComponent<GameMsgHelper>();
    }

    // Returns a root that is already in its default state. The frame makes the machine begin that
    // state, which records a "begin" line; clearing afterwards leaves only what the messages
    // cause.
    template <class T>
    T* makeRoot() {
        T* root = engine::GameObject::create("Root")->addComponent<T>();
        frame();  // starts: the machine begins its default state
        g_calls.clear();
        return root;
    }

    // The tests read the effect straight after this call with no frame between, so they depend on
    // a message added with 0.0f acting at once.
    static void post(std::unique_ptr<KorvaneHelper::Msg> msg) { GameMsgHelper::instance()->add(std::move(msg), 0.0f); }
};

// Runs all 7 messages against all 9 root situations, 63 pairs. Each message must have its effect
// on exactly one of them and leave g_calls empty on the others.
TEST_F(GameMsgTest, EachMessageActsOnlyOnTheRootOfItsKind) {
    enum Root { None, Lobby, CarAssemble, Custom, Race, RaceUI, Other, DestroyedLobby, DestroyedRace };
    const std::vector<std::pair<const char*, Root>> roots = {
        {"none", None},     {"lobby", Lobby},          {"car assemble", CarAssemble},       {"custom", Custom},
        {"race", Race},     {"race UI", RaceUI},       {"another world root", Other},
        {"destroyed lobby", DestroyedLobby},           {"destroyed race", DestroyedRace},
    };
    struct Message {
        const char* name;
        // A factory and not a message, because post takes ownership and each message is needed
        // once per root.
        std::function<std::unique_ptr<KorvaneHelper::Msg>()> make;
        Root target;
        std::vector<std::string> effect;
    };
    const std::vector<Message> messages = {
        {"SetLobbyStateMsg", [] { return std::make_unique<SetLobbyStateMsg>(eLobbyState::Shop, Args{5}); }, Lobby, {"begin 5"}},
        {"SelectLobbyCarMsg", [] { return std::make_unique<SelectLobbyCarMsg>("uuid-7"); }, Lobby, {"selectCar uuid-7"}},
        {"CarAssembleStateMsg", [] { return std::make_unique<CarAssembleStateMsg>(eCarAssembleState::UIShow); }, CarAssemble, {"begin"}},
        {"PlayCustomCameraMsg", [] { return std::make_unique<PlayCustomCameraMsg>(eCustomCameraType::Wheel); }, Custom, {"playCamera 1"}},
        {"SetRaceStateMsg", [] { return std::make_unique<SetRaceStateMsg>(eRaceState::Racing, Args{2}); }, Race, {"begin 2"}},
        {"SetActiveRaceMotionBlurMsg", [] { return std::make_unique<SetActiveRaceMotionBlurMsg>(true); }, Race, {"blur on"}},
        {"SetActiveRoadSignNoMsg", [] { return std::make_unique<SetActiveRoadSignNoMsg>(false); }, RaceUI, {"roadSign off"}},
    };
    for (const auto& [rootName, root] : roots) {
        for (const Message& message : messages) {
            // Every pair starts from a reset runtime, so no root of the previous pair can receive
            // the message. The preference store and the message helper are set up again before the
            // root is made.
            engine::Runtime::instance().reset();
            engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
            engine::GameObject::create("Msg")->addComponent<GameMsgHelper>();
            switch (root) {
                case Lobby: makeRoot<FakeLobby>(); break;
                case CarAssemble: makeRoot<FakeCarAssemble>(); break;
                case Custom: makeRoot<FakeCustom>(); break;
                case Race: makeRoot<FakeRace>(); break;
                case RaceUI: makeRoot<FakeRaceUI>(); break;
                case Other: makeRoot<OtherWorld>(); break;
                // Made and started like a live root, then destroyed; the frame after the switch
                // runs before the message is posted.
                case DestroyedLobby: engine::destroy(makeRoot<FakeLobby>()->gameObject()); break;
                case DestroyedRace: engine::destroy(makeRoot<FakeRace>()->gameObject()); break;
                case None: break;
            }
            frame();
            g_calls.clear();
            post(message.make());
            // The destroyed roots have enumerators of their own that no message names as target,
            // so nothing is expected for them.
            const std::vector<std::string> expected = root == message.target ? message.effect : std::vector<std::string>{};
            EXPECT_EQ(g_calls, expected) << message.name << " with " << rootName;
        }
    }
}

TEST_F(GameMsgTest, TheStateAlreadyCurrentIsNotEnteredOrPushedAgain) {
    FakeLobby* lobby = makeRoot<FakeLobby>();  // in Main
    post(std::make_unique<SetLobbyStateMsg>(eLobbyState::Main));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(lobby->isEmptyCaseStack());

    // The second Shop message carries other arguments but is still dropped: the state key alone
    // decides, so only "begin 1" is recorded.
    post(std::make_unique<SetLobbyStateMsg>(eLobbyState::Shop, Args{1}));
    post(std::make_unique<SetLobbyStateMsg>(eLobbyState::Shop, Args{2}));
    EXPECT_EQ(g_calls, std::vector<std::string>{"begin 1"});
    EXPECT_TRUE(lobby->isCurStateMachineCase(static_cast<int32_t>(eLobbyState::Shop)));
    // The first pop returns to Main and the second finds nothing. Had the repeated message pushed
    // as well, the stack would still hold an entry.
    EXPECT_TRUE(lobby->popCaseStack()) << "Main was pushed once";
    EXPECT_TRUE(lobby->isCurStateMachineCase(static_cast<int32_t>(eLobbyState::Main)));
    EXPECT_FALSE(lobby->popCaseStack());

    FakeRace* race = nullptr;
    // The lobby is removed, and a frame run, before the race root is made, so that the race is the
    // root the next message meets.
    engine::destroy(lobby->gameObject());
    frame();
    race = makeRoot<FakeRace>();  // in Intro
    post(std::make_unique<SetRaceStateMsg>(eRaceState::Intro));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(race->isEmptyCaseStack());
}

// Key 42 has no case in the machine. The lobby must stay in state 1 without beginning it again,
// and the error must name the key.
TEST_F(GameMsgTest, AnUnknownKeyIsLoggedAndChangesNothing) {
    FakeLobby* lobby = makeRoot<FakeLobby>();
    post(std::make_unique<SetLobbyStateMsg>(static_cast<eLobbyState>(42)));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(lobby->isCurStateMachineCase(1));
    EXPECT_TRUE(logged(engine::LogType::Error, "Error setCase, not exist key : 42"));
}

TEST_F(GameMsgTest, TheSceneBlockFollowsTheBlockerAndTheBackKeyIsNeverLeftBlocked) {
    // No UI root, or one without a blocker: nothing happens.
    post(std::make_unique<SetActiveSceneBlockMsg>(true));
    // A back key blocked here would have no blocker on screen to go with it, so the message must
    // leave both alone.
    EXPECT_FALSE(AndroidBackButton::isBlock());
    FakeRaceUI* bare = makeRoot<FakeRaceUI>();
    post(std::make_unique<SetActiveSceneBlockMsg>(true));
    EXPECT_FALSE(AndroidBackButton::isBlock());
    engine::destroy(bare->gameObject());
    frame();

    // Not built with makeRoot, because that runs a frame before returning, and m_block has to be
    // set before the first frame. After that frame the blocker must be hidden, which the assertion
    // below confirms as the starting point.
    FakeRaceUI* ui = engine::GameObject::create("UI")->addComponent<FakeRaceUI>();
    engine::GameObject* blocker = engine::GameObject::create("Block", ui->transform());
    ui->m_block = blocker;
    frame();
    ASSERT_FALSE(blocker->activeSelf());

    const struct {
        bool isBlock;
        bool shown;
        int32_t blocks;
    } steps[] = {{true, true, 1}, {true, true, 1}, {false, false, 0}, {false, false, 0}, {true, true, 1}, {false, false, 0}};
    for (const auto& step : steps) {
        post(std::make_unique<SetActiveSceneBlockMsg>(step.isBlock));
        EXPECT_EQ(blocker->activeSelf(), step.shown);
        EXPECT_EQ(AndroidBackButton::blockReferenceCount(), step.blocks);
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(GameMsgTest, LogTexts) {
    EXPECT_EQ(SetLobbyStateMsg(eLobbyState::RaceSelectCar).toString(), "SetLobbyStateMsg : state RaceSelectCar");
    // A state with a name is printed by name; a value without one falls back to its number.
    EXPECT_EQ(SetLobbyStateMsg(static_cast<eLobbyState>(42)).toString(), "SetLobbyStateMsg : state 42");
    EXPECT_EQ(SetActiveSceneBlockMsg(true).toString(), "SetActiveSceneBlockMsg isBlock True");
    EXPECT_EQ(SetActiveSceneBlockMsg(false).toString(), "SetActiveSceneBlockMsg isBlock False");
    EXPECT_EQ(SelectLobbyCarMsg("u").toString(), "SelectLobbyCarMsg");
    EXPECT_EQ(SetActiveRaceMotionBlurMsg(true).toString(), "SetActiveRaceMotionBlurMsg");

    clearLogs();
    // The message is only constructed, not posted, so the log line must come from the constructor.
    // Clearing the log first rules out an older entry.
    SetRaceStateMsg finish(eRaceState::Finish);
    EXPECT_TRUE(logged(engine::LogType::Info, "SetRaceStateMsg Finish"));
    EXPECT_EQ(SetLobbyStateMsg(eLobbyState::Main).m_state, eLobbyState::Main);
}

}  // namespace
}  // namespace game_tests
