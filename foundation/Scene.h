#pragma once
// The root component of a scene: owns the scene's state machine and drives it every frame.
// Every scene has one world root (WorldScene) and one UI root (UIScene).
//
//   class LobbyScene : public KorvaneHelper::UIScene {
//   protected:
//       void initialize() override {
//           UIScene::initialize();
//           initStateMachine<LobbyMachine>(1, {});
//       }
//   };
//
// The facades over the machine are harmless without one.

#include "foundation/Args.h"
#include "foundation/Disposable.h"
#include "foundation/StateMachine.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace KorvaneHelper {

class Scene : public Disposable {
public:
    // Creates a T, makes it the scene's machine, lets it add its cases and switches it to
    // `defaultKey` with `defaultArgs` (a pushing switch).
    template <class T>
    void initStateMachine(int32_t defaultKey, Args defaultArgs = {}) {
        static_assert(std::is_base_of_v<StateMachine, T>, "scene machines derive from StateMachine");
        m_stateMachine = std::make_unique<T>();
        m_stateMachine->initialize();
        m_stateMachine->setCase(defaultKey, true, std::move(defaultArgs));
    }

    StateMachine* stateMachine() const { return m_stateMachine.get(); }

    // A pushing switch; nothing without a machine.
    void setStateMachineCase(int32_t key, Args args = {});
    // False without a machine.
    bool isCurStateMachineCase(int32_t key) const;
    // False without a machine.
    bool popCaseStack();
    void clearCaseStack();
    // True without a machine.
    bool isEmptyCaseStack() const;
    // The current key; -1 without a machine.
    int32_t getCurStateMachineCase() const;

protected:
    // When the object starts: initialize().
    void start() override;
    // Set-up of the scene; empty here.
    virtual void initialize() {}
    // Every frame: updates the machine when there is one.
    void update() override;

    std::unique_ptr<StateMachine> m_stateMachine;
};

}  // namespace KorvaneHelper
