// The game's badges and windows on the large player (40 cars, 300 items) with the real server
// (memory store):
//
//   BM_LobbyMainBadgeRefresh  the lobby's main-state refresh: the CarInfo, Garage and Shop
//                             badges refreshed by type on a screen of 30 badges (the other 27
//                             of types that are not refreshed); goal under 1 ms; allocations
//   BM_GameWindowsSteadyFrame the option, device-information and level-up windows open (the
//                             strip arrived) with a gain gauge blinking, a day countdown, a
//                             segmented gauge and the 30 badges; allocations per frame (goal 0)
#include "bench/AllocationCounter.h"
#include "bench/FrameBench.h"
#include "bench/LargePlayer.h"

#include "ui/common/GameServerUi.h"
#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplates.h"
#include "ui/common/UIGameScene.h"
#include "ui/common/badges/UIGameNotifications.h"
#include "ui/common/widgets/UISmallGameWidgets.h"
#include "ui/common/windows/UILevelUpWindow.h"
#include "ui/common/windows/UIOptionWindows.h"

#include "ui/kit/UITemplates.h"
#include "ui/kit/UIWidgetTemplates.h"

#include "game/GameCoroutineHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GameOptionHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/StartUpPlatform.h"

#include "foundation/OptionHelper.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

// At this step the 300 settling frames of the steady benchmark cover 5 s of game time.
constexpr float kFrame = 1.0f / 60.0f;

// Borrowed pointers that buildScreen fills in: the server is a component of the object startServer
// creates, and badges is the helper returned by getInstance. Nothing here deletes them.
struct Screen {
    GameServer* server = nullptr;
    UIGameNotificationHelper* badges = nullptr;
};

// Builds one 16 by 16 badge with a 12 by 12 red icon as its child and returns the component, so
// that callers can set fields specific to T. The index gives both the name and the place in the
// row: index 0 sits at x = -220 and index 29 at -220 + 15 × 29 = 215, so the 30 badges span a
// screen 480 wide.
template <class T>
T* badge(engine::Transform* parent, eNotification type, int32_t index) {
    engine::GameObject* go = engine::GameObject::create("Badge" + std::to_string(index), parent, false);
    go->addComponent<engine::RectTransform>()->setSizeDelta({16.0f, 16.0f});
    go->transform()->setLocalPosition({-220.0f + 15.0f * static_cast<float>(index), -120.0f, 0.0f});
    engine::GameObject* icon = engine::GameObject::create("Icon", go->transform());
    icon->addComponent<engine::RectTransform>()->setSizeDelta({12.0f, 12.0f});
    icon->addComponent<engine::Image>()->setColor({1.0f, 0.1f, 0.1f, 1.0f});
    T* b = go->addComponent<T>();
    // The type and icon are set while the object is still inactive; activating it first would let
    // the component wake up without them.
    b->m_types = {type};
    b->m_icon = icon;
    go->setActive(true);
    return b;
}

// Sets up everything both benchmarks share, in an order that matters: the server start resets the
// runtime and loads the tables, the service objects come next, then the server's UI, the options
// and the templates, and last the scene whose safe area holds the badges.
Screen buildScreen() {
    Screen screen;
    screen.server = large_player::startServer(std::make_unique<engine::MemoryPreferenceStore>());
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    // startServer has left the resource root on its scratch folder. The tables are already in the
    // registry, so the root can now move to the build's assets; set before the server start, it
    // would be overwritten by loadTables.
    engine::Resources::setRootFolder(std::filesystem::path(KART_BUILD_DIR));
    engine::Screen::setSize(480, 270);
    engine::RenderSystem::instance();
    engine::EventSystem::instance();
    engine::Builder("Services")
        .child(engine::Builder("UIHelper").with<GameUIHelper>())
        .child(engine::Builder("Routines").with<GameCoroutineHelper>())
        .child(engine::Builder("Resources").with<GameResourceHelper>())
        .child(engine::Builder("Pools").with<GamePoolHelper>())
        .child(engine::Builder("Messages").with<GameMsgHelper>())
        .child(engine::Builder("UIGameNotificationHelper").with<UIGameNotificationHelper>())
        .build();
    screen.badges = UIGameNotificationHelper::getInstance();
    screen.server->setUi(std::make_unique<GameServerUi>());
    screen.server->setShortcutUi(std::make_unique<GameShortcutUi>());
    GameOptionHelper::instance()->initialize();
    KorvaneHelper::OptionHelper::instance()->initialize();
    registerGameUITemplates();
    KorvaneHelper::UISceneTemplate().root<UIGameScene>().build();
    engine::Transform* layer = GameUIHelper::getInstance()->getMainLastSafeArea()->transform();
    // One running index across all the groups keeps names and positions distinct: 3 single badges,
    // then 3 loops of 9, ending at 30.
    int32_t index = 0;
    badge<UICarInfoNotification>(layer, eNotification::CarInfo, index++);
    badge<UIGarageNotification>(layer, eNotification::Garage, index++);
    badge<UIShopNotification>(layer, eNotification::Shop, index++);
    for (int32_t i = 0; i < 9; ++i) badge<UIDailyMissionNotification>(layer, eNotification::Mission, index++);
    for (int32_t i = 0; i < 9; ++i) {
        auto* b = badge<UIGarageCarTypeNotification>(layer, eNotification::GarageCarType, index++);
        // Cycles through car types 1 to 4, so the nine badges get 1, 2, 3, 4, 1, 2, 3, 4, 1.
        b->m_carType = static_cast<eCar>(1 + i % 4);
    }
    // Chapters 1 to 3, three badges each; i = 0, 1, 2, 3 gives 1, 2, 3, 1.
    for (int32_t i = 0; i < 9; ++i) badge<UICampaignNotification>(layer, eNotification::Campaign, index++)->chapterId(1 + i % 3);
    // Lets the new objects run their first frames here, so that this work does not fall into the
    // measured loop.
    engine::Runtime::instance().stepFrames(3, kFrame);
    return screen;
}

// One iteration is the whole main-state refresh, that is, three calls. The time and
// allocs_per_refresh therefore stand for the three types together, not for a single call.
void BM_LobbyMainBadgeRefresh(benchmark::State& state) {
    Screen screen = buildScreen();
    // Built once before the counter is read, so making the empty arguments adds nothing to the
    // figures.
    const KorvaneHelper::Args none;
    // Read after buildScreen, which allocates heavily; the difference taken at the end then covers
    // the loop alone.
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        screen.badges->refresh(eNotification::CarInfo, none);
        screen.badges->refresh(eNotification::Garage, none);
        screen.badges->refresh(eNotification::Shop, none);
    }
    state.counters["allocs_per_refresh"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations());
    // A written-down number, not one counted from the scene: it has to be changed together with
    // the loops in buildScreen.
    state.counters["badges"] = 30;
}
BENCHMARK(BM_LobbyMainBadgeRefresh)->Unit(benchmark::kMicrosecond);

// Adds the windows and animated widgets to the shared screen, lets their opening motions run out,
// and then measures ordinary frames. Widgets added after the settling frames would bring their
// start-up cost into the result.
void BM_GameWindowsSteadyFrame(benchmark::State& state) {
    Screen screen = buildScreen();
    GameUIHelper* ui = GameUIHelper::getInstance();
    // Opens a window by resource id, with fresh data on each call. The windows have to stay open
    // side by side for this measurement, hence eInactiveCurrent::None.
    auto open = [ui](eResource id) {
        UIGameWindowData data;
        data.resourceId = static_cast<int32_t>(id);
        data.layer = 2;
        data.inactiveCurrent = KorvaneHelper::UIWindowData::eInactiveCurrent::None;
        return ui->openGameWindow(data);
    };
    open(eResource::UIOptionWindow);
    open(eResource::UISystemInfoWindow);
    ui->openLevelUpWindow(4, nullptr);
    engine::Transform* layer = ui->getMainLastSafeArea()->transform();
    // A gain gauge blinking.
    engine::GameObject* gaugeGo = KorvaneHelper::buildGauge(layer, KorvaneHelper::UIGaugeImage::eType::SizeDelta,
                                                            KorvaneHelper::UIGauge::eValueDisplay::CurrentMax, {200.0f, 18.0f});
    auto* plain = gaugeGo->getComponent<KorvaneHelper::UIGauge>();
    auto* gauge = gaugeGo->addComponent<UIIncGauge>();
    // The gain gauge sits on the same object as the plain gauge and takes over its bar and value
    // text; just the bar for the gain is made separately below. These links are set before
    // setValue, which needs something to draw on.
    gauge->m_bar = plain->m_bar;
    gauge->m_value = plain->m_value;
    engine::GameObject* inc = engine::GameObject::create("Inc", gaugeGo->transform());
    inc->addComponent<engine::RectTransform>()->setSizeDelta({200.0f, 18.0f});
    inc->addComponent<engine::Image>();
    gauge->m_incBar = inc->addComponent<KorvaneHelper::UIGaugeImage>();
    gauge->setValue(3.0f, 2.0f, 10.0f);
    // A day countdown and a segmented gauge.
    engine::GameObject* timerGo = engine::GameObject::create("Timer", layer);
    timerGo->addComponent<engine::RectTransform>();
    engine::GameObject* textGo = engine::GameObject::create("Text", timerGo->transform());
    textGo->addComponent<engine::RectTransform>();
    auto* timer = timerGo->addComponent<UIGameCoolTime>();
    timer->m_coolTimeText = textGo->addComponent<engine::Text>();
    // 3 × 86400 is three days in seconds. The 5 s of settling leave it far above one day, so the
    // text stays a day countdown while frames are measured.
    timer->start(KorvaneHelper::TimeHelper::getCoolTime(3 * 86400), nullptr, nullptr);
    engine::GameObject* splitGo = engine::GameObject::create("Split", layer);
    auto* split = splitGo->addComponent<UISplitGauge>();
    for (int i = 0; i < 6; ++i) {
        engine::GameObject* seg = engine::GameObject::create("Seg", splitGo->transform());
        seg->addComponent<engine::RectTransform>();
        split->m_items.emplace_back(seg->addComponent<engine::Image>());
    }
    split->setValue(2, 4);
    engine::Runtime::instance().stepFrames(300, kFrame);  // every motion and the strip's scroll-in done
    bench::measureFrames(state, kFrame);
}
// A fixed count: without it the library would pick the number of iterations from the measured
// time, and runs would cover different stretches of the blinking and the countdown.
BENCHMARK(BM_GameWindowsSteadyFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
