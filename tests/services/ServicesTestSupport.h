#pragma once
// Fixture of the services tests: a clean engine with the main thread's queue hooked in, a UI
// service stand-in that holds the pause-box flag, the sign-in service on its own object, and
// bounded waits that run frames (sleeping a little, so the stand-in's worker and the network
// move).

#include "services/GameSocialHelper.h"

#include "foundation/Logx.h"
#include "foundation/UIHelper.h"

#include "engine/core/GameObject.h"
#include "engine/platform/services/GamesService.h"
#include "engine/platform/services/MainThread.h"

#include "tests/support/EngineTest.h"
#include "tests/support/FrameWait.h"

#include <functional>

namespace services_tests {

// Only the pause-box flag of the UI service.
class PauseFlagUi : public engine::Component, public KorvaneHelper::IUIHelper {
public:
    void initCanvas() override {}
    void initScene() override {}
    void Dispose() override {}

protected:
    void awake() override { setCurrent(this); }
};

class ServicesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        engine::MainThread::install();
        m_ui = engine::GameObject::create("UIHelper")->addComponent<PauseFlagUi>();
    }
    void TearDown() override {
        engine::GamesService::reset();
        EngineTest::TearDown();
    }
    GameSocialHelper* makeSocial() {
        engine::GameObject* go = engine::GameObject::create("SocialHelper", false);
        auto* social = go->addComponent<GameSocialHelper>();
        go->setActive(true);
        social->initialize();
        return social;
    }
    bool runUntil(const std::function<bool()>& done, int maxMs = 5000) { return testing_support::runFramesUntil(done, maxMs); }
    bool loggedContaining(engine::LogType type, const std::string& part) const {
        for (const auto& l : logs()) {
            if (l.type == type && l.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    PauseFlagUi* m_ui = nullptr;
};

}  // namespace services_tests
