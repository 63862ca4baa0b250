// The UI kit in steady state: a frame of the stack (a window on layer 0, one on layer 1 over
// it, an OK/Cancel box with its dim, two HUDs following objects), and a bus send to three
// listeners; allocations per iteration are reported next to the time.
#include "bench/AllocationCounter.h"
#include "bench/UiBenchRuntime.h"
#include "foundation/AndroidBackButton.h"
#include "foundation/Logx.h"
#include "foundation/UIScene.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UITemplates.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

using namespace KorvaneHelper;

namespace {

// Adds nothing to UIHud, so the HUDs measured here run the base class's own behaviour.
class FollowHud : public UIHud {};

// Starts from a fresh runtime on each call, so the returned pointer and all objects of the stack
// last only until the next reset. The order matters: the services come first because
// UIHelper::instance() is used below, and the templates are registered before the windows and the
// box are opened by the same path strings.
UIHelper* buildStack() {
    bench::freshUiRuntime();
    engine::Builder("Services")
        .child(engine::Builder("UIHelper").with<UIHelper>())
        .child(engine::Builder("AndroidBackButton").with<AndroidBackButton>())
        .build();
    UIWindowTemplate("UI/Bench/Back").regist<UIWindow>();
    UIWindowTemplate("UI/Bench/Front").size({200, 120}).regist<UIWindow>();
    UIMsgBoxTemplate("UI/Bench/Box").regist<UIMsgBox>();
    UISceneTemplate().root<UIScene>().build();
    UIHelper* ui = UIHelper::instance();
    UIWindowData back;
    back.name = "Back";
    back.resPath = "UI/Bench/Back";
    ui->openWindow(back);
    UIWindowData front;
    front.name = "Front";
    front.resPath = "UI/Bench/Front";
    front.layer = 1;
    // Opening the front window leaves the back one active, so a frame has both to process.
    front.inactiveCurrent = UIWindowData::eInactiveCurrent::None;
    ui->openWindow(front);
    ui->openOkCancelMsgBox("Information", "A box over two windows", "UI/Bench/Box", nullptr, nullptr);
    auto* camera = engine::GameObject::create("HudCamera")->addComponent<engine::Camera>();
    // The two targets stand at x = 0 and x = 1, ten units along z, and each gets its own HUD under
    // the safe area of layer 2.
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* target = engine::GameObject::create("Target");
        target->transform()->setPosition({float(i), 0.0f, 10.0f});
        engine::GameObject* go = engine::GameObject::create("Hud", ui->getMainSafeArea(2)->transform());
        go->addComponent<engine::RectTransform>()->setSizeDelta({40, 20});
        go->addComponent<FollowHud>()->initialize(target, ui->mainCanvas(), camera, true);
    }
    // Twenty steps of 0.1 s pass two seconds of game time in few frames.
    engine::Runtime::instance().stepFrames(20, 0.1f);  // every motion ends
    return ui;
}

// An iteration is one whole step of the runtime, so the time covers everything alive in the scene
// and not only the windows.
void BM_UiKitSteadyFrame(benchmark::State& state) {
    buildStack();
    // Five frames at the measured step length run before the count is read, so what the change
    // from the coarse steps allocates once is left out.
    engine::Runtime::instance().stepFrames(5, 1.0f / 60.0f);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) engine::Runtime::instance().step(1.0f / 60.0f);
    state.counters["allocs/iter"] = double(bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_UiKitSteadyFrame)->Unit(benchmark::kMicrosecond);

// Sends without stepping the runtime, so only the delivery is timed.
void BM_UiKitBusSendWithoutList(benchmark::State& state) {
    UIHelper* ui = buildStack();
    int heard = 0;
    // The id must match the one sent below. The listeners ignore their argument, which is why a
    // null one will do, and they hold a reference to a local, so the message may be sent only
    // while this function runs.
    for (int i = 0; i < 3; ++i) ui->registMessage(15, [&heard](const Args*) { ++heard; });
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) ui->msg().send(15, nullptr);
    state.counters["allocs/iter"] = double(bench::allocationCount() - before) / double(state.iterations());
    // Uses the total, three per send, so that the compiler can't drop the listeners' work.
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_UiKitBusSendWithoutList);

}  // namespace
