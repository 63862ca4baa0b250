/*
 * Drives a case-based state machine, a callback-based one and a loosely typed argument list
 * through scripted calls and compares what they report. The recording cases append to their
 * machine's event list from begin, end and update, so order is checked as well as outcome. The
 * long table runs on a single machine, so each step starts from the state left by the one before.
 * Errors are read from the fixture's captured log, which is cleared between groups of calls that
 * expect different messages.
 */
#include "foundation/Args.h"
#include "foundation/StateFunction.h"
#include "foundation/StateMachine.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::LogType;
using KorvaneHelper::Args;
using KorvaneHelper::argAt;
using KorvaneHelper::StateMachine;
using KorvaneHelper::StateMachineCase;

// A machine that records what its cases see, as "begin 1 (10)", "end 1 -> 2", "update 1".
class RecordingMachine : public StateMachine {
public:
    void initialize() override;

    std::vector<std::string> events;
    int32_t oldCaseKey() const { return m_oldCaseKey; }
    // Oldest entry first, so the last key is the one popCaseStack takes next: a pop turns {3, 3,
    // 9} into {3, 3}.
    std::vector<int32_t> stackKeys() const {
        std::vector<int32_t> keys;
        for (const CaseData& d : m_caseStack) keys.push_back(d.key);
        return keys;
    }
};

// An argument that is not an int shows as -999 instead of stopping the test. Args{50} gives "(50)"
// and an empty list "()".
std::string describe(const Args& args) {
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) s += ",";
        s += std::to_string(argAt<int>(args, i).value_or(-999));
    }
    return s + ")";
}

template <int Key>
class RecordingCase : public StateMachineCase {
public:
    void begin(const Args& args) override { machine().events.push_back("begin " + std::to_string(Key) + " " + describe(args)); }
    void end(int32_t nextCase) override {
        machine().events.push_back("end " + std::to_string(Key) + " -> " + std::to_string(nextCase));
    }
    void update() override { machine().events.push_back("update " + std::to_string(Key)); }

protected:
    // The cast is unchecked, so these cases may only be registered on a RecordingMachine.
    RecordingMachine& machine() { return *static_cast<RecordingMachine*>(m_stateMachine); }
};

// Moves its machine on to case 5 as soon as it begins.
class ForwardingCase : public RecordingCase<4> {
public:
    // Records first, so that "begin 4" precedes "end 4 -> 5". The nested setCase runs while the
    // switch to 4 is still in progress; the table expects key 5 with old key 4 afterwards, so the
    // outer switch must not write its keys once begin has returned.
    void begin(const Args& args) override {
        RecordingCase<4>::begin(args);
        setCase(5, Args{50});
    }
};

// The template number only feeds the event text and has to match the key by hand. Key 9 stays
// unregistered for the unknown-key steps.
void RecordingMachine::initialize() {
    addCase<RecordingCase<0>>(0);
    addCase<RecordingCase<1>>(1);
    addCase<RecordingCase<2>>(2);
    addCase<RecordingCase<3>>(3);
    addCase<ForwardingCase>(4);
    addCase<RecordingCase<5>>(5);
}

class StateMachineTest : public FoundationTest {};

TEST_F(StateMachineTest, ANewMachineHasNoCase) {
    RecordingMachine m;
    m.initialize();
    EXPECT_EQ(m.curCaseKey(), -1);
    EXPECT_TRUE(m.isEmptyCaseStack());
    EXPECT_FALSE(m.popCaseStack());
    // With no current case, update and endCurCase have nothing to call.
    m.update();
    m.endCurCase(1);
    EXPECT_TRUE(m.events.empty());
    EXPECT_TRUE(m.existKey(3));
    EXPECT_FALSE(m.existKey(9));
}

enum class Op { Set, SetNoPush, Pop, Push, Clear, EndCur, Update };

struct Step {
    Op op;
    // Target of Set, SetNoPush and Push, and the next case told to end for EndCur. The other
    // operations ignore it.
    int32_t key;
    Args args;
    std::vector<std::string> events;
    int32_t curKey;
    int32_t oldKey;
    std::vector<int32_t> stack;
    // Operations other than Pop leave the loop's result at true, hence the default.
    bool popResult = true;
    // Null means the step must log nothing.
    const char* error = nullptr;
};

// A switch pushes the key it leaves, except for 0, the initial -1, SetNoPush and a pop's own
// switch. An unknown key is refused before anything ends or is pushed. Popping 4 from {3, 4}
// leaves {3}, but its begin moves on to 5 and pushes 4 again, so the stack looks untouched.
TEST_F(StateMachineTest, CaseStackFollowsTheSwitches) {
    const std::vector<Step> steps = {
        {Op::Set, 1, Args{10}, {"begin 1 (10)"}, 1, -1, {}},
        {Op::Set, 2, Args{20}, {"end 1 -> 2", "begin 2 (20)"}, 2, 1, {1}},
        {Op::Pop, 0, {}, {"end 2 -> 1", "begin 1 (10)"}, 1, 2, {}},
        {Op::SetNoPush, 3, Args{30}, {"end 1 -> 3", "begin 3 (30)"}, 3, 1, {}},
        // The current key again: the case ends, is pushed and begins anew.
        {Op::Set, 3, {}, {"end 3 -> 3", "begin 3 ()"}, 3, 3, {3}},
        {Op::Set, 9, Args{90}, {}, 3, 3, {3}, true, "Error setCase, not exist key : 9"},
        {Op::Update, 0, {}, {"update 3"}, 3, 3, {3}},
        {Op::Set, 0, {}, {"end 3 -> 0", "begin 0 ()"}, 0, 3, {3, 3}},
        // Key 0 is never pushed.
        {Op::Set, 1, Args{11}, {"end 0 -> 1", "begin 1 (11)"}, 1, 0, {3, 3}},
        {Op::Push, 9, {}, {}, 1, 0, {3, 3, 9}},
        // A popped key that is not registered is consumed and logged; the case keeps running.
        {Op::Pop, 0, {}, {}, 1, 0, {3, 3}, true, "Error setCase, not exist key : 9"},
        // Each entry comes back with the arguments its key was begun with.
        {Op::Pop, 0, {}, {"end 1 -> 3", "begin 3 ()"}, 3, 1, {3}},
        {Op::Pop, 0, {}, {"end 3 -> 3", "begin 3 (30)"}, 3, 3, {}},
        {Op::Pop, 0, {}, {}, 3, 3, {}, false},
        // A case that moves the machine on from its begin: both switches push.
        {Op::Set, 4, Args{40}, {"end 3 -> 4", "begin 4 (40)", "end 4 -> 5", "begin 5 (50)"}, 5, 4, {3, 4}},
        {Op::Pop, 0, {}, {"end 5 -> 4", "begin 4 (40)", "end 4 -> 5", "begin 5 (50)"}, 5, 4, {3, 4}},
        {Op::Clear, 0, {}, {}, 5, 4, {}},
        // Ending the current case keeps its key; updates then reach no case.
        {Op::EndCur, 2, {}, {"end 5 -> 2"}, 5, 4, {}},
        {Op::Update, 0, {}, {}, 5, 4, {}},
        {Op::EndCur, 2, {}, {}, 5, 4, {}},
    };

    RecordingMachine m;
    m.initialize();
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // Events and logs are emptied so that a step is compared with its own output only; the
        // machine itself carries over.
        m.events.clear();
        clearLogs();
        bool popped = true;
        switch (s.op) {
            case Op::Set: m.setCase(s.key, s.args); break;
            case Op::SetNoPush: m.setCase(s.key, false, s.args); break;
            case Op::Pop: popped = m.popCaseStack(); break;
            case Op::Push: m.pushCaseStack(s.key, s.args); break;
            case Op::Clear: m.clearCaseStack(); break;
            case Op::EndCur: m.endCurCase(s.key); break;
            case Op::Update: m.update(); break;
        }
        EXPECT_EQ(m.events, s.events);
        EXPECT_EQ(m.curCaseKey(), s.curKey);
        EXPECT_TRUE(m.isCurCase(s.curKey));
        EXPECT_EQ(m.oldCaseKey(), s.oldKey);
        EXPECT_EQ(m.stackKeys(), s.stack);
        EXPECT_EQ(m.isEmptyCaseStack(), s.stack.empty());
        EXPECT_EQ(popped, s.popResult);
        if (s.error) {
            EXPECT_EQ(logsOf(LogType::Error), std::vector<std::string>{s.error});
        } else {
            EXPECT_TRUE(logs().empty());
        }
    }
}

class FirstCase : public StateMachineCase {
public:
    void begin(const Args&) override { ++begun; }
    // Static because addCase creates the instance from its type and the test holds no pointer to
    // it.
    static inline int begun = 0;
};
class SecondCase : public StateMachineCase {
public:
    void begin(const Args&) override { ++begun; }
    static inline int begun = 0;
};

TEST_F(StateMachineTest, ADuplicateKeyKeepsTheFirstCase) {
    // Static counters outlive the test, so a repeated run in the same process would start from old
    // values.
    FirstCase::begun = 0;
    SecondCase::begun = 0;
    StateMachine m;
    m.addCase<FirstCase>(7);
    m.addCase<SecondCase>(7);
    EXPECT_EQ(logsOf(LogType::Error), std::vector<std::string>{"Failed StateMachine addCase, 7 is duplicated"});
    // The log alone does not show which case was kept; beginning key 7 does.
    m.setCase(7);
    EXPECT_EQ(FirstCase::begun, 1);
    EXPECT_EQ(SecondCase::begun, 0);
}

TEST_F(StateMachineTest, InitializingACaseWithoutAMachineIsAnAssertion) {
    FirstCase orphan;
    orphan.initialize(nullptr);
    EXPECT_EQ(logsOf(LogType::Error),
              std::vector<std::string>{"Invalid StateMachineCase.initialize() parameter, stateMachine is null"});
    orphan.setCase(1);  // no machine to ask: nothing happens
}

// ---- StateFunction ----

class RecordingFunction : public KorvaneHelper::StateFunction {
public:
    int32_t curType() const { return m_curType; }
};

TEST_F(StateMachineTest, StateFunctionCallsTheCallbacksItHas) {
    // The callbacks capture this list by reference, so it must outlive their use.
    std::vector<std::string> events;
    RecordingFunction f;
    f.addCase(1, KorvaneHelper::StateFunctionCase([&](const Args& a) { events.push_back("begin 1 " + describe(a)); },
                                                  [&] { events.push_back("update 1"); }, [&] { events.push_back("end 1"); }));
    f.addCase(2, KorvaneHelper::StateFunctionCase([&](const Args&) { events.push_back("begin 2"); }));
    // Had this empty case replaced the first, "begin 1 (3)" would be absent from the events below.
    f.addCase(1, KorvaneHelper::StateFunctionCase());
    EXPECT_EQ(logsOf(LogType::Error), std::vector<std::string>{"Failed addCase(), 1 type is already exist"});

    clearLogs();
    f.update();
    f.setCase(1, Args{3});
    f.update();
    f.setCase(2);
    f.update();  // case 2 has no update callback
    // Unlike StateMachine, an unknown type still becomes the current one: curType is 7 afterwards
    // and the next update calls nothing.
    f.setCase(7);
    f.update();
    EXPECT_EQ(events, (std::vector<std::string>{"begin 1 (3)", "update 1", "end 1", "begin 2"}));
    EXPECT_EQ(logsOf(LogType::Error), std::vector<std::string>{"Failed setCase(), 7 type is not found"});
    EXPECT_EQ(f.curType(), 7);

    clearLogs();
    // Two messages are expected in this order, so the failed assertion does not end the call.
    f.setCase(-1);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"Assertion failed", "Failed setCase(), -1 type is not found"}));
    f.initialize();
    EXPECT_EQ(f.curType(), -1);
}

TEST(ArgsTest, ReadsAnArgumentOfItsExactTypeOnly) {
    // The explicit std::string matters because lookup is by exact type: the 5 is found as int but
    // not as long, with no conversion. An index past the end also gives nullopt.
    const Args args{5, std::string("paint")};
    EXPECT_EQ(argAt<int>(args, 0), 5);
    EXPECT_EQ(argAt<std::string>(args, 1), "paint");
    EXPECT_EQ(argAt<long>(args, 0), std::nullopt);
    EXPECT_EQ(argAt<int>(args, 2), std::nullopt);
    EXPECT_EQ(argAt<int>(Args{}, 0).value_or(-1), -1);
}

}  // namespace
}  // namespace foundation_tests
