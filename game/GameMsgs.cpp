/*
 * Carries out the posted messages on whichever scene root is current when the action runs, not
 * when the message was built. Each message holds its values from construction until then. State
 * switches share one path that checks the root's kind and its current state before switching; the
 * others cast the root to the interface they need and call it directly. A root of another kind, or
 * none, ends the action silently.
 */
#include "game/GameMsgs.h"

#include "game/GameSceneTargets.h"

#include "foundation/Logx.h"
#include "foundation/StringFormat.h"
#include "foundation/SystemHelper.h"
#include "foundation/TypeName.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

#include <utility>

using KorvaneHelper::Logx;
using KorvaneHelper::SystemHelper;
using KorvaneHelper::UIScene;
using KorvaneHelper::WorldScene;

namespace {

// The current world root when it is a root of kind I.
template <class I>
WorldScene* worldOfKind() {
    WorldScene* world = WorldScene::instance();
    // The cast only tests the kind, and a null root fails it too. The WorldScene pointer is
    // returned because the state machine is reached through it, not through the interface.
    return dynamic_cast<I*>(world) ? world : nullptr;
}

// Switches the machine of the current world root of kind I unless the state is current.
template <class I, class E>
void setWorldState(E state, KorvaneHelper::Args args) {
    WorldScene* world = worldOfKind<I>();
    if (!world) return;
    const auto key = static_cast<int32_t>(state);
    // When the state is already current, the new arguments are dropped along with the switch; a
    // message cannot be used to refresh a state with other arguments.
    if (world->isCurStateMachineCase(key)) return;
    world->setStateMachineCase(key, std::move(args));
}

}  // namespace

// ---- lobby ----

SetLobbyStateMsg::SetLobbyStateMsg(eLobbyState state, KorvaneHelper::Args args) : m_state(state), m_args(std::move(args)) {}

// The arguments are passed as a copy, and only that copy is moved onward, so the message still
// holds its own afterwards.
void SetLobbyStateMsg::action() { setWorldState<ILobbyScene>(m_state, m_args); }

std::string SetLobbyStateMsg::toString() const {
    return KorvaneHelper::StringFormat::format("SetLobbyStateMsg : state {0}", SystemHelper::getEnumName(m_state));
}

SelectLobbyCarMsg::SelectLobbyCarMsg(std::string carUuid) : m_carUuid(std::move(carUuid)) {}

void SelectLobbyCarMsg::action() {
    if (auto* lobby = dynamic_cast<ILobbyScene*>(WorldScene::instance())) lobby->selectCar(m_carUuid);
}

// ---- car assemble and custom ----

CarAssembleStateMsg::CarAssembleStateMsg(eCarAssembleState state) : m_state(state) {}

void CarAssembleStateMsg::action() { setWorldState<ICarAssembleScene>(m_state, {}); }

PlayCustomCameraMsg::PlayCustomCameraMsg(eCustomCameraType type) : m_type(type) {}

void PlayCustomCameraMsg::action() {
    if (auto* custom = dynamic_cast<ICustomScene*>(WorldScene::instance())) custom->playCamera(m_type);
}

// ---- race ----

SetRaceStateMsg::SetRaceStateMsg(eRaceState state, KorvaneHelper::Args args) : m_state(state), m_args(std::move(args)) {
    // Traced at construction, so the line appears even if the action later finds no race root.
    if (Logx::isActive()) Logx::trace("SetRaceStateMsg {0}", SystemHelper::getEnumName(m_state));
}

void SetRaceStateMsg::action() { setWorldState<IRaceScene>(m_state, m_args); }

SetActiveRaceMotionBlurMsg::SetActiveRaceMotionBlurMsg(bool isActive) : m_isActive(isActive) {}

void SetActiveRaceMotionBlurMsg::action() {
    if (auto* race = dynamic_cast<IRaceScene*>(WorldScene::instance())) race->setActiveMotionBlur(m_isActive);
}

SetActiveRoadSignNoMsg::SetActiveRoadSignNoMsg(bool isActive) : m_isActive(isActive) {}

void SetActiveRoadSignNoMsg::action() {
    // Looks at the UI root, unlike the motion blur message, which goes to the world root.
    if (auto* raceUI = dynamic_cast<IUIRaceScene*>(UIScene::instance())) raceUI->setActiveRoadSignNo(m_isActive);
}

// ---- any UI root ----

SetActiveSceneBlockMsg::SetActiveSceneBlockMsg(bool isBlock) : m_isBlock(isBlock) {}

void SetActiveSceneBlockMsg::action() {
    UIScene* scene = UIScene::instance();
    if (!scene) return;
    // The blocker's state must be read before setActiveBlock is called, or the change could not be
    // detected. Without a blocker object isChange is false, yet the call is still made.
    const engine::GameObject* block = scene->m_block.get();
    // The back-key block follows the blocker: taken or released only when it changes.
    const bool isChange = block && block->activeSelf() != m_isBlock;
    scene->setActiveBlock(m_isBlock, isChange);
}

std::string SetActiveSceneBlockMsg::toString() const {
    return KorvaneHelper::StringFormat::format("{0} isBlock {1}", KorvaneHelper::typeName<SetActiveSceneBlockMsg>(), m_isBlock);
}
