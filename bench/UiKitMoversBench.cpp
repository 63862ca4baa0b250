// Fly-to-counter bursts on the kit's canvas with a counter: the frame with 20 icons in flight
// (10 radial, 10 Bezier, from a warm pool) against the same frame without them, the heap
// allocations of those frames, and launching a burst of 20.
#include "bench/AllocationCounter.h"
#include "bench/UiBenchRuntime.h"
#include "bench/FrameBench.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"
#include "foundation/Pool.h"
#include "foundation/PoolHelper.h"
#include "foundation/UIScene.h"
#include "ui/kit/UIDragWidgetTemplates.h"
#include "ui/kit/UIDragWidgets.h"
#include "ui/kit/UIGetItemEvent.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UIMoves.h"
#include "ui/kit/UITemplates.h"
#include "ui/kit/UIWidgetTemplates.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace KorvaneHelper;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kIcon = "UI/Bench/FlyingIcon";

// The flying icon: a pooled object with an image.
class FlyingIcon : public PoolObject {};

// A burst whose flights take pooled icons and the given mover kind.
class BenchEvent : public UIGetItemEvent {
public:
    bool bezier = false;
    float speed = 10.0f;
    Disposable* createEventObject() override {
        FlyingIcon* icon = PoolHelper::instance()->pop<FlyingIcon>(kIcon);
        if (icon) UIHelper::setParent(UIHelper::instance()->getMainLastSafeArea(), icon->gameObject(), SetParentOption::notFullAndReset());
        return icon;
    }
    std::shared_ptr<BaseMove> createMover() override {
        if (bezier) {
            auto m = std::make_shared<BezierMove>();
            m->setSpeed(speed);
            return m;
        }
        auto m = std::make_shared<RadialAndLinearMove>();
        m->setSpeed(speed);
        m->setRadialAxis({0, 0, -1});
        m->setRadialSmoothTime(0.1f);
        m->setRadialMoveEndWait(0.0f);
        return m;
    }
};

struct Scene {
    engine::GameObject* start = nullptr;
    engine::GameObject* dest = nullptr;
};

Scene buildScene() {
    bench::freshUiRuntime();
    engine::Random::seed(11);
    engine::Builder("Services")
        .child(engine::Builder("UIHelper").with<UIHelper>())
        .child(engine::Builder("CoroutineHelper").with<CoroutineHelper>())
        .child(engine::Builder("Pools").with<PoolHelper>())
        .build();
    UIKitWidgetTemplates::regist();
    UISceneTemplate().root<UIScene>().build();
    engine::Templates::add(kIcon, [](engine::Transform* parent) {
        engine::GameObject* go = buildDragItem(parent);  // a knob image of 32 x 32
        engine::destroyImmediate(go->getComponent<UIDragItem>());
        go->addComponent<FlyingIcon>();
        return go;
    });
    PoolHelper::instance()->createPool(kIcon, 20, -1, true, false, 4);  // warm
    engine::Transform* layer = UIHelper::instance()->getMainLastSafeArea()->transform();
    Scene s;
    s.start = engine::GameObject::create("Reward", layer);
    s.start->addComponent<engine::RectTransform>()->setSizeDelta({40, 40});
    s.start->transform()->setPosition({120, 80, 0});
    // The counter: a value widget, its icon the destination.
    engine::GameObject* counter = buildValue(layer, {120, 32});
    counter->transform()->setPosition({400, 250, 0});
    s.dest = engine::GameObject::create("CounterIcon", counter->transform());
    s.dest->addComponent<engine::RectTransform>()->setSizeDelta({24, 24});
    engine::Runtime::instance().stepFrames(3, kFrame);
    return s;
}

std::shared_ptr<BenchEvent> launch(const Scene& s, bool bezier, float speed) {
    auto e = std::make_shared<BenchEvent>();
    e->bezier = bezier;
    e->speed = speed;
    e->setStartObject(s.start);
    e->setDestObject(s.dest);
    e->setEventCount(10);
    e->setOneEventEndCallback([](int32_t) {});
    e->run();
    return e;
}

void BM_UiKitBurstFrameWithoutFlights(benchmark::State& state) {
    buildScene();
    bench::measureFrames(state, kFrame);
}
BENCHMARK(BM_UiKitBurstFrameWithoutFlights)->Unit(benchmark::kMicrosecond);

// Slow enough that every icon is still flying at the end of the measurement.
void BM_UiKitBurstFrameWith20Flights(benchmark::State& state) {
    const Scene s = buildScene();
    launch(s, false, 0.001f);
    launch(s, true, 0.001f);
    bench::measureFrames(state, kFrame);
    state.counters["in flight"] = double(PoolHelper::instance()->getPool(kIcon)->popCount());
}
BENCHMARK(BM_UiKitBurstFrameWith20Flights)->Unit(benchmark::kMicrosecond);

// run() of a radial and a Bezier burst of 10 each (no delays: every icon is popped and its
// mover started inside the call); the landings are run outside the timing.
void BM_UiKitBurstLaunch20(benchmark::State& state) {
    const Scene s = buildScene();
    for (auto _ : state) {
        auto a = launch(s, false, 10000.0f);
        auto b = launch(s, true, 10000.0f);
        state.PauseTiming();
        while (a->completeEventCount() + a->endedEventCount() < 10 || b->completeEventCount() + b->endedEventCount() < 10)
            engine::Runtime::instance().step(kFrame);
        engine::Runtime::instance().stepFrames(8, kFrame);
        state.ResumeTiming();
    }
    state.counters["pool free"] = double(PoolHelper::instance()->getPool(kIcon)->freeCount());
}
BENCHMARK(BM_UiKitBurstLaunch20)->Unit(benchmark::kMillisecond);

}  // namespace
