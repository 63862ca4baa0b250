#pragma once
// The widgets' fixture: the kit's fixture with the routine host, the widget templates, and a
// plain full-screen parent on the main canvas to build widgets under.

#include "tests/ui/kit/KitTest.h"

#include "ui/kit/UIWidgetTemplates.h"

#include "foundation/CoroutineHelper.h"

#include "engine/core/Clock.h"
#include "engine/ui/RectTransform.h"

#include <memory>

namespace kit_tests {

class WidgetTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        engine::GameObject::create("CoroutineHelper")->addComponent<CoroutineHelper>();
        UIKitWidgetTemplates::regist();
        stage = engine::GameObject::create("Stage", ui->getMainSafeArea(0)->transform());
        auto* rt = stage->addComponent<engine::RectTransform>();
        UIHelper::setFullScreen(stage);
        (void)rt;
        frame(0.02f);
    }
    void TearDown() override {
        engine::Clock::setSource(nullptr);
        KitTest::TearDown();
    }
    engine::Transform* parent() const { return stage->transform(); }
    // A fake wall clock from a fixed moment on.
    std::shared_ptr<engine::FakeClock> fakeClock() {
        auto clock = std::make_shared<engine::FakeClock>(int64_t(638000000000000000));
        engine::Clock::setSource(clock);
        return clock;
    }
    // Frames of `dt`, the fake clock (when given) moving along.
    void run(int n, float dt, engine::FakeClock* clock = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (clock) clock->advanceSeconds(dt);
            frame(dt);
        }
    }

    engine::GameObject* stage = nullptr;
};

}  // namespace kit_tests
