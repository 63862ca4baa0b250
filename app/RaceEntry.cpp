/*
 * Takes a run from the lobby into one race and back, as a state machine advanced by onFrame. It
 * waits for the lobby, reloads once if the tutorial is not yet complete, has enter ask the server
 * for the car and the race, then follows the scene names until the lobby returns. Done and Failed
 * are final, and every failure passes through fail, which logs the line and keeps it.
 */
#include "app/RaceEntry.h"

#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/RaceProtocols.h"

#include "game/GameSceneHelper.h"
#include "game/GameSceneLoaders.h"

#include "data/GameSettings.h"

#include "foundation/SceneHelper.h"

#include "engine/core/Log.h"

namespace {

// The scene name alone is not enough: a load may still be running, the loading screen may cover
// the lobby, or an additive scene may lie over it. Without a SceneHelper the lobby counts as not
// up.
bool isLobbyUp(const SceneFlowFrame& now) {
    KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance();
    return scenes && !scenes->isLoading() && !now.isLoadingScreenUp && now.scene == "Lobby" && now.additiveScene.empty();
}

}  // namespace

// player refers into a local copy, so the three flags take effect together at setInstance.
void RaceEntry::applyAutopilot(bool isOn) {
    GameSettings settings = GameSettings::instance();
    auto& player = settings.m_carAI.active.player;
    player.isSteer = isOn;
    player.isChangeLane = isOn;
    player.isBooster = isOn;
    GameSettings::setInstance(settings);
}

void RaceEntry::fail(std::string line) {
    engine::Log::error(line);
    m_failure = std::move(line);
    m_step = eStep::Failed;
}

void RaceEntry::onFrame(const SceneFlowFrame& now) {
    switch (m_step) {
        case eStep::WaitLobby:
            if (!isLobbyUp(now)) return;
            if (StartScene::lastTutorialStatus() != eTutorialStatus::Complete) {
                // The tutorial race has just been played: the login that completes it comes next.
                m_step = eStep::Restarting;
                // Restarting takes the next frame with the lobby up as the end of this reload, so
                // the load has to show in isLobbyUp's conditions by then.
                if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) scenes->load<InGameSceneLoader>(eScene::Restart, true, 0, {});
                return;
            }
            enter();
            return;
        case eStep::Restarting:
            if (!isLobbyUp(now)) return;
            // One reload is all it gets: a second status other than Complete fails instead of
            // looping.
            if (StartScene::lastTutorialStatus() != eTutorialStatus::Complete) {
                fail("kart: the login after the tutorial did not answer Complete");
                return;
            }
            enter();
            return;
        case eStep::Entering:
            // Waiting for the race scene first keeps a lobby that is still up just after enter
            // from being taken for the return from the race.
            if (now.additiveScene == GameSceneName::Race) m_step = eStep::Racing;
            return;
        case eStep::Racing:
            if (isLobbyUp(now)) m_step = eStep::Done;
            return;
        case eStep::Done:
        case eStep::Failed:
            return;
    }
}

// Both answers are read straight after request returns, so the callbacks must have run by then; an
// answer that has not come is treated as a failure.
void RaceEntry::enter() {
    GameServer* server = GameServer::getInstance();
    if (!server) {
        fail("kart: no game server to enter race " + std::to_string(m_raceId));
        return;
    }
    std::shared_ptr<S2C_GetCurrentCar> current;
    server->request<S2C_GetCurrentCar>(std::make_shared<C2S_GetCurrentCar>(),
                                       [&current](std::shared_ptr<S2C_GetCurrentCar> s2c) { current = std::move(s2c); });
    if (!current || !current->isSuccess() || !current->m_car) {
        // The error number is added only when the server answered with a failure; a successful
        // answer without a car gets the plain line.
        fail("kart: race " + std::to_string(m_raceId) + " needs a current car; the player has none" +
             (current && !current->isSuccess() ? " (GetCurrentCar error " + std::to_string(current->error()) + ")" : ""));
        return;
    }
    auto c2s = std::make_shared<C2S_EnterRace>();
    c2s->m_raceId = m_raceId;
    c2s->m_carId = current->m_car->id();
    std::shared_ptr<S2C_EnterRace> entered;
    server->request<S2C_EnterRace>(c2s, [&entered](std::shared_ptr<S2C_EnterRace> s2c) { entered = std::move(s2c); });
    if (!entered || !entered->isSuccess()) {
        // Here -1 stands for no answer at all.
        fail("kart: EnterRace " + std::to_string(m_raceId) + " failed with error " + std::to_string(entered ? entered->error() : -1));
        return;
    }
    GameSceneHelper* scenes = GameSceneHelper::getInstance();
    if (!scenes || !scenes->loadRaceScene(m_raceId)) {
        fail("kart: race " + std::to_string(m_raceId) + " has no scene to load");
        return;
    }
    // Reached only when the server has accepted the race and its scene is loading; the earlier
    // returns leave the step at Failed.
    m_step = eStep::Entering;
}
