#pragma once
// Integer-keyed state machines. A machine owns one case object per key, switches between them
// with begin and end notifications, and keeps a history of the keys it came from.
//
//   class LobbyMachine : public KorvaneHelper::StateMachine {
//   public:
//       void initialize() override { addCase<MainCase>(1); addCase<GarageCase>(2); }
//   };
//   machine.initialize();
//   machine.setCase(1);             // begins case 1
//   machine.setCase(2, Args{7});    // ends 1, remembers (1, its args), begins 2 with {7}
//   machine.popCaseStack();         // ends 2, begins 1 again with its first args

#include "foundation/Args.h"
#include "foundation/Logx.h"

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace KorvaneHelper {

class StateMachine;

class StateMachineCase {
public:
    StateMachineCase() = default;
    StateMachineCase(const StateMachineCase&) = delete;
    StateMachineCase& operator=(const StateMachineCase&) = delete;
    virtual ~StateMachineCase() = default;

    // Called once, when the case is added to its machine.
    virtual void initialize(StateMachine* stateMachine);
    virtual void begin(const Args& args) { (void)args; }
    // `nextCase` is the key that comes next.
    virtual void end(int32_t nextCase) { (void)nextCase; }
    virtual void update() {}

    // Moves the machine on: its setCase(key, true, args).
    void setCase(int32_t key, Args args = {});

protected:
    StateMachine* m_stateMachine = nullptr;  // the owning machine
};

class StateMachine {
public:
    // One entry of the history: a key and the arguments it was begun with.
    struct CaseData {
        int32_t key = -1;
        Args args;
    };

    StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;
    virtual ~StateMachine() = default;

    // Registers the cases; empty here.
    virtual void initialize() {}
    // Updates the current case; the owner calls it every frame.
    virtual void update();

    // Creates a T, initialises it with this machine and registers it under `key`; a key that
    // is already registered is logged and left as it is.
    template <class T>
    void addCase(int32_t key) {
        static_assert(std::is_base_of_v<StateMachineCase, T>, "cases derive from StateMachineCase");
        if (m_cases.contains(key)) {
            Logx::error("Failed StateMachine addCase, {0} is duplicated", key);
            return;
        }
        auto created = std::make_unique<T>();
        created->initialize(this);
        m_cases.emplace(key, std::move(created));
    }

    // The same as setCase(key, true, args).
    void setCase(int32_t key, Args args = {});
    // Ends the current case, pushes (current key, its args) when isPush and the current key is
    // above 0, and begins the case of `key`. An unregistered key is logged and changes nothing.
    void setCase(int32_t key, bool isPush, Args args = {});

    // Returns to the latest entry of the history without pushing; false when it is empty.
    bool popCaseStack();
    void pushCaseStack(int32_t key, Args args = {});
    void clearCaseStack();
    bool isEmptyCaseStack() const { return m_caseStack.empty(); }

    int32_t curCaseKey() const { return m_curCaseKey; }
    bool isCurCase(int32_t key) const { return key == m_curCaseKey; }
    bool existKey(int32_t key) const { return m_cases.contains(key); }

    // Ends the current case, if any, and leaves the machine without one; the current key and
    // arguments stay.
    void endCurCase(int32_t nextCase);

protected:
    std::map<int32_t, std::unique_ptr<StateMachineCase>> m_cases;
    StateMachineCase* m_curCase = nullptr;
    int32_t m_curCaseKey = -1;
    int32_t m_oldCaseKey = -1;  // the key before the latest switch
    Args m_curArgs;
    std::vector<CaseData> m_caseStack;  // the history, latest last
};

}  // namespace KorvaneHelper
