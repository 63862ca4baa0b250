#include "app/InitializeApp.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "foundation/Logx.h"
#include "foundation/Settings.h"

void InitializeApp::start() { startRoutine(coRun()); }

void InitializeApp::note(std::string line) {
    engine::Log::info("start-up: " + line);
    m_report.push_back(std::move(line));
}

engine::Routine InitializeApp::coRun() {
    // Frame rate and screen.
    engine::Application::setTargetFrameRate(30);
    engine::Application::setKeepScreenOn(true);
    note("frame rate capped at 30, screen kept awake");

    // Debug switches: they decide the log level for everything that follows.
    KorvaneHelper::BaseDebugSettings debugSettings;
    debugSettings.apply();
    note(std::string("debug settings applied (debug ") + (KorvaneHelper::Debugx::isActive ? "on" : "off") + ")");
    co_await engine::wait::nextFrame();

    m_finished = true;
    note("finished");
    if (onFinished) onFinished();
}
