#pragma once
// The start-up object of the first scene: runs the start-up steps in order, each after the
// previous one, and ends by changing to the lobby under the start loading screen. It keeps
// itself across that change, reports that the app is ready once the lobby is up and the
// loading screen has gone, and then removes itself.

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

class InitializeApp : public engine::Component {
public:
    // Called once every step has run.
    std::function<void()> onFinished;
    // What each step did, in order, for the console.
    const std::vector<std::string>& report() const { return m_report; }
    bool isFinished() const { return m_finished; }

protected:
    void start() override;

private:
    engine::Routine coRun();
    void note(std::string line);

    std::vector<std::string> m_report;
    bool m_finished = false;
};
