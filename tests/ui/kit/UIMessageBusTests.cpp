// The UI message bus: order, duplicates, lists, changes and throws mid-dispatch, nested sends,
// the scene change that empties it; and the components that listen to it.
#include "tests/ui/kit/KitTest.h"

#include <stdexcept>

namespace kit_tests {

// Callbacks append to calls, so the order of its entries is the order of dispatch.
class BusTest : public KitTest {
protected:
    UIHelperMsg& bus() { return ui->msg(); }
    std::vector<std::string> calls;
};

TEST_F(BusTest, CallbacksRunInRegistrationOrderAndTwiceWhenRegisteredTwice) {
    // Kept in a variable so that the very same callback can be registered twice. The bus makes two
    // entries of it, unlike a component, which refuses a second registration of an id.
    UIMessageCallback b = [this](const Args*) { calls.push_back("b"); };
    ui->registMessage(7, [this](const Args*) { calls.push_back("a"); });
    ui->registMessage(7, b);
    ui->registMessage(7, b);
    ui->registMessage(8, [this](const Args*) { calls.push_back("other id"); });
    ui->sendMessage(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b"}));
}

TEST_F(BusTest, NoListArrivesAsNullAndANoneItemAsAListHoldingIt) {
    std::vector<const Args*> got;
    // The list need not outlive the send, so its contents are copied inside the callback. The
    // pointers in got are afterwards only compared with null.
    std::vector<Args> copies;
    ui->registMessage(1, [&](const Args* datas) {
        got.push_back(datas);
        if (datas) copies.push_back(*datas);
    });
    ui->sendMessage(1);
    // A lone nullptr is an argument like any other and arrives as a list of one empty item, while
    // the call above passes no list at all. Three sends thus give three entries in got but two
    // copies.
    ui->sendMessage(1, nullptr);
    ui->sendMessage(1, 5, std::string("uuid"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], nullptr);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(copies[0].size(), 1u) << "sendMessage(id, none) sends one item";
    EXPECT_EQ(copies[1].size(), 2u);
    EXPECT_EQ(argAt<int>(copies[1], 0), 5);
    EXPECT_EQ(argAt<std::string>(copies[1], 1), "uuid");
    // Position 1 holds a string; asking for an int there gives nullopt, not a conversion or a
    // throw.
    EXPECT_EQ(argAt<int>(copies[1], 1), std::nullopt) << "read by position and type";
}

TEST_F(BusTest, SendingAnIdNobodyHearsDoesNothing) {
    ui->sendMessage(99, 1, 2, 3, 4);
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
}

// A callback that changes the sent id's list, or throws, ends that one dispatch; the next send
// runs the list as it now is.
struct MidDispatchCase {
    const char* name;
    enum Action { UnregisterSelf, RegisterAnother, Throw, ChangeOtherId } action;
    // The calls expected from the first send; second holds those of the next send and stays empty
    // where the test returns before comparing it.
    std::vector<std::string> first;
    std::vector<std::string> second;
};

class BusMidDispatchTest : public BusTest, public ::testing::WithParamInterface<MidDispatchCase> {};

TEST_P(BusMidDispatchTest, EndsTheDispatchAfterTheChangingCallback) {
    const MidDispatchCase& c = GetParam();
    // Declared ahead and captured by reference, because the callback needs the token that
    // registMessage returns only after the callback has been made.
    UIMessageToken self;
    ui->registMessage(3, [this](const Args*) { calls.push_back("a"); });
    self = ui->registMessage(3, [&](const Args*) {
        calls.push_back("b");
        // Unregistering itself ends the walk before c, giving a, b; the next send finds a and c. A
        // throw also stops before c but leaves the list alone, so the next send gives a, b again.
        // A change to id 4 does not disturb the walk of id 3, and c still runs.
        switch (c.action) {
            case MidDispatchCase::UnregisterSelf: ui->unregistMessage(self); break;
            case MidDispatchCase::RegisterAnother: ui->registMessage(3, [this](const Args*) { calls.push_back("new"); }); break;
            case MidDispatchCase::Throw: throw std::runtime_error("callback failed");
            case MidDispatchCase::ChangeOtherId: ui->registMessage(4, [](const Args*) {}); break;
        }
    });
    ui->registMessage(3, [this](const Args*) { calls.push_back("c"); });
    ui->sendMessage(3);
    EXPECT_EQ(calls, c.first);
    calls.clear();
    // In these two cases the callback registers one more entry on each send, and no second result
    // is given for them.
    if (c.action == MidDispatchCase::RegisterAnother || c.action == MidDispatchCase::ChangeOtherId) return;
    ui->sendMessage(3);
    EXPECT_EQ(calls, c.second);
}

// The last argument names each case after its name field; GoogleTest needs these names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BusMidDispatchTest,
                         ::testing::Values(MidDispatchCase{"UnregisterSelf", MidDispatchCase::UnregisterSelf, {"a", "b"}, {"a", "c"}},
                                           MidDispatchCase{"RegisterAnother", MidDispatchCase::RegisterAnother, {"a", "b"}, {}},
                                           MidDispatchCase{"Throw", MidDispatchCase::Throw, {"a", "b"}, {"a", "b"}},
                                           MidDispatchCase{"ChangeOtherId", MidDispatchCase::ChangeOtherId, {"a", "b", "c"}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusTest, AThrowIsLoggedAndTheSenderGoesOn) {
    ui->registMessage(3, [](const Args*) { throw std::runtime_error("bad payload"); });
    EXPECT_NO_THROW(ui->sendMessage(3));
    bool found = false;
    // Looks through logs of every type for the exception's own text, so the message must survive
    // into the log whatever its level.
    for (const auto& log : logs()) found = found || log.text.find("bad payload") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(BusTest, ACallbackThatEmptiesTheBusEndsTheWalkSafely) {
    ui->registMessage(5, [this](const Args*) {
        calls.push_back("a");
        // Empties the lists while the bus is walking one of them. The walk has to notice and stop,
        // without going on to b or touching the list that is gone.
        ui->Dispose();  // what a scene change does
    });
    ui->registMessage(5, [this](const Args*) { calls.push_back("b"); });
    ui->sendMessage(5);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    calls.clear();
    ui->sendMessage(5);
    EXPECT_TRUE(calls.empty()) << "after the change nobody is registered";
}

TEST_F(BusTest, NestedSendsAreDispatchedCompletelyFirst) {
    // Each send finishes before it returns to its caller: 1a sends 2, 2a sends 3, then 2b runs,
    // and 1b comes last. Sending changes no list, so the outer walks carry on.
    ui->registMessage(1, [this](const Args*) {
        calls.push_back("1a");
        ui->sendMessage(2);
    });
    ui->registMessage(1, [this](const Args*) { calls.push_back("1b"); });
    ui->registMessage(2, [this](const Args*) {
        calls.push_back("2a");
        ui->sendMessage(3);
    });
    ui->registMessage(2, [this](const Args*) { calls.push_back("2b"); });
    ui->registMessage(3, [this](const Args*) { calls.push_back("3"); });
    ui->sendMessage(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"1a", "2a", "3", "2b", "1b"}));
}

// ---------------------------------------------------------------- components

class Listener : public UIComponent {
public:
    std::vector<int> heard;
    void listen(int id) {
        // Goes through the component's own registMessage, which keeps track of its ids. The
        // callback holds this, so it must be off the bus once the component is destroyed.
        registMessage(id, [this, id](const Args*) { heard.push_back(id); });
    }
};

TEST_F(BusTest, AComponentRegistersAnIdOnceAndUnregistersWhenDestroyed) {
    auto* a = engine::GameObject::create("A")->addComponent<Listener>();
    a->listen(12);
    a->listen(12);
    EXPECT_TRUE(logged(engine::LogType::Error, "Duplicated regist message id 12"));
    ui->sendMessage(12);
    // One entry, not two: the refused second registration left the first in force.
    EXPECT_EQ(a->heard, std::vector<int>{12});
    engine::destroy(a->gameObject());
    // The count is read a frame after the destroy, when the component's entry must be gone.
    frame();
    EXPECT_EQ(bus().count(12), 0);
}

TEST_F(BusTest, AComponentSurvivingASceneChangeMayRegisterAgain) {
    engine::GameObject* go = engine::GameObject::create("Survivor");
    // Keeps the object alive through changeScene, so a silent send afterwards means that the
    // registration went, not the listener.
    engine::dontDestroyOnLoad(go);
    auto* a = go->addComponent<Listener>();
    a->listen(4);
    changeScene("KitB");
    ui->sendMessage(4);
    EXPECT_TRUE(a->heard.empty()) << "the change emptied the bus";
    clearLogs();
    // The component must have forgotten id 4 along with the bus; if it still held it, this would
    // be refused as a duplicate and log an error.
    a->listen(4);
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
    ui->sendMessage(4);
    EXPECT_EQ(a->heard, std::vector<int>{4});
}

}  // namespace kit_tests
