// The kit's sample window (a tab bar over a masked list of 150 rows of about a dozen nodes, a
// gauge, a level bar, a counter, a countdown, a toggle and a greyed button): opening it
// (instantiate, initialise, add the rows, the first layout and draw list), the steady frames
// after it, the frames of a smooth scroll of its list, and the object count after closing it.
// Allocations per iteration are reported next to the time.
#include "bench/AllocationCounter.h"
#include "bench/UiBenchRuntime.h"
#include "foundation/AndroidBackButton.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "foundation/UIScene.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UITemplates.h"
#include "ui/kit/UIWidgetTemplates.h"

#include "engine/core/Builder.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/ui/EventSystem.h"

#include <benchmark/benchmark.h>

using namespace KorvaneHelper;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

UIHelper* buildScene() {
    bench::freshUiRuntime();
    engine::Clock::setSource(std::make_shared<engine::FakeClock>(int64_t(638000000000000000)));
    engine::Builder("Services")
        .child(engine::Builder("UIHelper").with<UIHelper>())
        .child(engine::Builder("CoroutineHelper").with<CoroutineHelper>())
        .child(engine::Builder("AndroidBackButton").with<AndroidBackButton>())
        .build();
    UIKitWidgetTemplates::regist();
    UISceneTemplate().root<UIScene>().build();
    engine::Runtime::instance().stepFrames(3, kFrame);
    return UIHelper::instance();
}

UIKitSampleWindow* openSample(UIHelper* ui) {
    UIKitSampleWindowData data;
    data.name = "Sample";
    data.resPath = UIKitPaths::SampleWindow;
    data.coolTime = engine::Clock::nowTicks() + int64_t(3600) * engine::kTicksPerSecond;
    return ui->openWindow<UIKitSampleWindow, UIKitSampleWindowData>(data);
}

size_t objectCount() { return engine::GameObject::findObjectsOfType<engine::Transform>(true).size(); }

// Opening, with the first frame (layout and draw list); then closed outside the timing.
void BM_UiKitSampleWindowOpen(benchmark::State& state) {
    UIHelper* ui = buildScene();
    const size_t before = objectCount();
    size_t opened = 0;
    bool leaked = false;
    for (auto _ : state) {
        UIKitSampleWindow* w = openSample(ui);
        engine::Runtime::instance().step(kFrame);
        state.PauseTiming();
        opened = objectCount() - before;
        benchmark::DoNotOptimize(w);
        ui->closeWindow("Sample");
        engine::Runtime::instance().stepFrames(2, kFrame);
        leaked |= objectCount() != before;
        state.ResumeTiming();
    }
    state.counters["objects"] = double(opened);
    state.counters["left after close"] = double(objectCount()) - double(before);
    if (leaked) state.SkipWithError("closing left objects behind");
}
BENCHMARK(BM_UiKitSampleWindowOpen)->Unit(benchmark::kMillisecond);

void BM_UiKitSampleWindowSteadyFrame(benchmark::State& state) {
    UIHelper* ui = buildScene();
    openSample(ui);
    engine::Runtime::instance().stepFrames(10, kFrame);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) engine::Runtime::instance().step(kFrame);
    state.counters["allocs/iter"] = double(bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_UiKitSampleWindowSteadyFrame)->Unit(benchmark::kMicrosecond);

// Frames while the list scrolls smoothly from end to end; the restarts are not counted.
void BM_UiKitSampleWindowSmoothScrollFrame(benchmark::State& state) {
    UIHelper* ui = buildScene();
    UIScrollView* list = openSample(ui)->m_list.get();
    engine::Runtime::instance().stepFrames(10, kFrame);
    float target = 0.0f;
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (!list->isSnapping()) {
            state.PauseTiming();
            target = target > 0.5f ? 0.0f : 1.0f;
            list->setVerticalNomalize_n(target, false, nullptr);
            state.ResumeTiming();
        }
        const uint64_t a = bench::allocationCount();
        engine::Runtime::instance().step(kFrame);
        allocs += bench::allocationCount() - a;
        ++frames;
    }
    state.counters["allocs/iter"] = double(allocs) / double(frames);
}
BENCHMARK(BM_UiKitSampleWindowSmoothScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
