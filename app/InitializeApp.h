#pragma once
// The start-up object of the first scene: runs the start-up steps in order, each after the
// previous one, and ends by changing to the lobby under the start loading screen. It keeps
// itself across that change, reports that the app is ready once the lobby is up and the
// loading screen has gone, and then removes itself.
//
// A step that leaves the game unusable (a settings record or a data table that did not load
// from its asset) stops the start-up there: the failure has been reported on the engine log by
// whatever met it, and onFailed is told the line; onFinished is never called.
//
// Once the server has started, the object logs in (the day's and the first start's work runs
// there) and prints two lines on the console, the login's answer and the player's state:
//   login: isNextDayLogin false, tutorialStatus Progress
//   player: level 1, gold 3000, cash 50, token 0, point 0, cars 0, current car none

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

class GameServer;

class InitializeApp : public engine::Component {
public:
    // Called once every step has run.
    std::function<void()> onFinished;
    // Called once, with the reported line, when a step fails and the start-up stops.
    std::function<void(const std::string& failure)> onFailed;
    // What each step did, in order, for the console.
    const std::vector<std::string>& report() const { return m_report; }
    bool isFinished() const { return m_finished; }
    // The line of the failure that stopped the start-up; empty while none did.
    const std::string& failure() const { return m_failure; }
    // The two lines printed after the start-up login: the login's answer and the player.
    const std::vector<std::string>& loginLines() const { return m_loginLines; }

protected:
    void start() override;

private:
    engine::Routine coRun();
    void note(std::string line);
    // Stops the start-up on a failure already reported as `line`.
    void fail(const std::string& line);
    // Logs in to the server, reads the player's level, currencies and cars, and prints them.
    void login(GameServer& server);
    void printLine(std::string line);

    std::vector<std::string> m_report;
    bool m_finished = false;
    std::string m_failure;
    std::vector<std::string> m_loginLines;
};
