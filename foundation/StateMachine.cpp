/*
 * Switches between owned case objects by key, ending one before beginning the next, and keeps a
 * stack of keys with their arguments so that a pop can return to an earlier case.
 */
#include "foundation/StateMachine.h"

#include <utility>

namespace KorvaneHelper {

void StateMachineCase::initialize(StateMachine* stateMachine) {
    if (Logx::isActive()) Logx::assert_(stateMachine != nullptr, "Invalid StateMachineCase.initialize() parameter, stateMachine is null");
    m_stateMachine = stateMachine;
}

void StateMachineCase::setCase(int32_t key, Args args) {
    if (m_stateMachine) m_stateMachine->setCase(key, true, std::move(args));
}

void StateMachine::update() {
    if (m_curCase) m_curCase->update();
}

void StateMachine::setCase(int32_t key, Args args) { setCase(key, true, std::move(args)); }

void StateMachine::setCase(int32_t key, bool isPush, Args args) {
    const auto found = m_cases.find(key);
    if (found == m_cases.end()) {
        Logx::error("Error setCase, not exist key : {0}", key);
        return;
    }
    m_oldCaseKey = m_curCaseKey;
    if (m_curCase) {
        StateMachineCase* ending = m_curCase;
        // Cleared first so that a switch made inside end() cannot end this case again.
        m_curCase = nullptr;
        ending->end(key);
    }
    // endCurCase leaves the key set, so the next pushing switch still records that case.
    if (isPush && m_curCaseKey > 0) m_caseStack.push_back({m_curCaseKey, m_curArgs});
    m_curCaseKey = key;
    m_curArgs = args;
    m_curCase = found->second.get();
    // The case gets this call's own copy: a switch from inside begin() replaces m_curArgs.
    m_curCase->begin(args);
}

bool StateMachine::popCaseStack() {
    if (m_caseStack.empty()) return false;
    CaseData top = std::move(m_caseStack.back());
    // Removed before the switch, whose begin() may itself push or pop. From case 2 with history
    // [1], this begins 1 and leaves the history empty.
    m_caseStack.pop_back();
    setCase(top.key, false, std::move(top.args));
    return true;
}

void StateMachine::pushCaseStack(int32_t key, Args args) { m_caseStack.push_back({key, std::move(args)}); }

void StateMachine::clearCaseStack() { m_caseStack.clear(); }

void StateMachine::endCurCase(int32_t nextCase) {
    if (!m_curCase) return;
    StateMachineCase* ending = m_curCase;
    m_curCase = nullptr;
    ending->end(nextCase);
}

}  // namespace KorvaneHelper
