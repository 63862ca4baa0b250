/*
 * Runs a scene's set-up at start and forwards updates, case switches and queries to its state
 * machine. Each call checks for the machine first, so a scene may run before initStateMachine or
 * without it.
 */
#include "foundation/Scene.h"

namespace KorvaneHelper {

void Scene::start() { initialize(); }

void Scene::update() {
    if (m_stateMachine) m_stateMachine->update();
}

void Scene::setStateMachineCase(int32_t key, Args args) {
    if (m_stateMachine) m_stateMachine->setCase(key, true, std::move(args));
}

bool Scene::isCurStateMachineCase(int32_t key) const { return m_stateMachine && m_stateMachine->isCurCase(key); }

bool Scene::popCaseStack() { return m_stateMachine && m_stateMachine->popCaseStack(); }

void Scene::clearCaseStack() {
    if (m_stateMachine) m_stateMachine->clearCaseStack();
}

// No machine counts as empty, so a loop popping until empty ends.
bool Scene::isEmptyCaseStack() const { return !m_stateMachine || m_stateMachine->isEmptyCaseStack(); }

int32_t Scene::getCurStateMachineCase() const { return m_stateMachine ? m_stateMachine->curCaseKey() : -1; }

}  // namespace KorvaneHelper
