// A lobby-like screen with two currency counters (gold and cash) and a currency purchase
// through the real server (memory store): shop good 30001 (1000 gold for 10 cash) shows its
// single notice and 20 icons (event count 20) fly from the good's icon to the gold counter.
//
//   BM_ItemNoticePurchaseCycle  one purchase and the 4 s after it, each frame timed alone:
//                               the purchase frame, the frames where flights start or land,
//                               the frames between them (counters in ms, and allocations), the
//                               icons launched and the most in the air at once
//   BM_ItemNoticeSteadyFrame    the screen once everything has landed and the notice closed
#include "bench/AllocationCounter.h"
#include "bench/FrameBench.h"
#include "bench/LargePlayer.h"

#include "ui/common/GameServerUi.h"
#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplates.h"
#include "ui/common/UIGameGetThrowItemEvent.h"
#include "ui/common/UIGameScene.h"
#include "ui/common/items/ItemCardTemplates.h"
#include "ui/common/items/UIItemCards.h"

#include "ui/kit/UITemplates.h"

#include "game/Define.h"
#include "game/GameCoroutineHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
// The 240 frames after a purchase make 4 s at this step.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kGoldForCash = 30001;

// The build's assets with the gain event's count at 20: every entry linked, the game settings
// rewritten.
fs::path assetsWithTwentyIcons() {
    const fs::path built = fs::path(KART_BUILD_DIR) / "assets";
    // A folder of its own below the scratch folder, apart from the tables loadTables writes there.
    const fs::path root = large_player::scratch() / "ui";
    // Removing a symbolic link does not follow it, so clearing an earlier tree leaves the build's
    // assets alone.
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "Settings");
    for (const auto& entry : fs::directory_iterator(built)) {
        // The targets are absolute because a relative one would be resolved from the link's own
        // folder. Settings is left out: were it linked as a whole, writing the new
        // GameSettings.json would change the build's file.
        if (entry.path().filename() != "Settings") fs::create_symlink(fs::absolute(entry.path()), root / "assets" / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(built / "Settings")) {
        if (entry.path().filename() == "GameSettings.json") continue;
        fs::create_symlink(fs::canonical(entry.path()), root / "assets" / "Settings" / entry.path().filename());
    }
    std::ifstream in(built / "Settings" / "GameSettings.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    // The count is searched from the section's start, so an equal eventCount earlier in the file
    // is not touched. The 16 replaced characters are the exact length of the searched text. If
    // either text is missing, the settings are copied unchanged, and the icons_launched counter
    // would then show the smaller number.
    const size_t section = json.find("\"m_radialGainItemEvent\"");
    const size_t count = json.find("\"eventCount\": 10", section);
    if (section != std::string::npos && count != std::string::npos) json.replace(count, 16, "\"eventCount\": 20");
    std::ofstream(root / "assets" / "Settings" / "GameSettings.json") << json;
    return root;
}

// Borrowed pointers into the scene and the server, filled by buildLobby and used by buy and the
// counters.
struct Lobby {
    GameServer* server = nullptr;
    UICurrencyValue* gold = nullptr;
    UICurrencyValue* cash = nullptr;
    engine::GameObject* goodIcon = nullptr;
};

// Same order of set-up as the server and its UI need: server, resource root, services, server UI,
// templates, scene, and then the two counters and the good's icon.
Lobby buildLobby() {
    Lobby lobby;
    lobby.server = large_player::startServer(std::make_unique<engine::MemoryPreferenceStore>());
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    // Has to follow startServer, which points the root at the scratch folder while it loads the
    // tables.
    engine::Resources::setRootFolder(assetsWithTwentyIcons());
    engine::Screen::setSize(480, 270);
    engine::RenderSystem::instance();
    engine::EventSystem::instance();
    engine::Builder("Services")
        .child(engine::Builder("UIHelper").with<GameUIHelper>())
        .child(engine::Builder("Routines").with<GameCoroutineHelper>())
        .child(engine::Builder("Resources").with<GameResourceHelper>())
        .child(engine::Builder("Pools").with<GamePoolHelper>())
        .child(engine::Builder("Messages").with<GameMsgHelper>())
        .build();
    lobby.server->setUi(std::make_unique<GameServerUi>());
    lobby.server->setShortcutUi(std::make_unique<GameShortcutUi>());
    auto items = lobby.server->getDB<ItemDB>("Item");
    bool isNew = false;
    // 2^40 cash, about 1.1 trillion, so at 10 cash a purchase the benchmark cannot run out. The
    // int64_t matters: shifting a plain 32-bit int by 40 is undefined.
    items->items().add(2, Define::cashType, int64_t{1} << 40, KorvaneHelper::ItemGrade(0), true, isNew);
    registerGameUITemplates();
    KorvaneHelper::UISceneTemplate().root<UIGameScene>().build();
    engine::Transform* layer = GameUIHelper::getInstance()->getMainLastSafeArea()->transform();
    lobby.gold = buildCurrencyValue(layer, eCurrency::Gold, eCurrencyValueId::LobbyMain, {140.0f, 28.0f});
    lobby.gold->transform()->setLocalPosition({-150.0f, 110.0f, 0.0f});
    lobby.cash = buildCurrencyValue(layer, eCurrency::Cash, eCurrencyValueId::LobbyMain, {140.0f, 28.0f});
    lobby.cash->transform()->setLocalPosition({20.0f, 110.0f, 0.0f});
    // The good's icon, 21 pixels from the gold counter's icon: every icon is in the air at once.
    lobby.goodIcon = engine::GameObject::create("GoodIcon", layer);
    lobby.goodIcon->addComponent<engine::RectTransform>()->setSizeDelta({48.0f, 48.0f});
    // An offset of 15 on both axes is √450, about 21.2. It is taken from the world position of the
    // gold icon, so the gold counter must already be in its place.
    lobby.goodIcon->transform()->setPosition(lobby.gold->icon()->transform()->position() + engine::Vector3(15.0f, 15.0f, 0.0f));
    engine::Runtime::instance().stepFrames(10, kFrame);
    return lobby;
}

// Counts the icons in the air by walking the whole tree below root. Objects that are inactive,
// themselves or through a parent, do not count, so an icon that exists but is switched off is left
// out.
int32_t flyingIcons(engine::Transform* root) {
    int32_t n = 0;
    if (root->gameObject()->activeInHierarchy() && root->gameObject()->getComponent<UIGetThrowItemEventObject>()) ++n;
    for (int32_t i = 0; i < root->childCount(); ++i) n += flyingIcons(root->getChild(i));
    return n;
}

void buy(Lobby& lobby) {
    lobby.server->requestBuyShopItem(kGoldForCash, 1, false, false, lobby.goodIcon, 0, nullptr);
}

double msOf(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Each iteration buys once, times that frame, then steps 240 more frames and sorts them by how the
// number of flying icons changed. The library's own time covers the purchase frame alone; the
// other frames are reported through counters.
void BM_ItemNoticePurchaseCycle(benchmark::State& state) {
    Lobby lobby = buildLobby();
    engine::Runtime& rt = engine::Runtime::instance();
    engine::Transform* canvas = GameUIHelper::getInstance()->getMainLastSafeArea()->transform();
    double purchase = 0.0, startMax = 0.0, landMax = 0.0, betweenSum = 0.0, betweenMax = 0.0;
    int64_t starts = 0, lands = 0, between = 0, flown = 0, launched = 0, purchaseAllocs = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        // Read before the clock starts and again after it stops, so reading the counter is not
        // part of the purchase time.
        const uint64_t allocs = bench::allocationCount();
        const auto t0 = clock::now();
        buy(lobby);
        rt.step(kFrame);
        purchase += msOf(clock::now() - t0);
        purchaseAllocs += static_cast<int64_t>(bench::allocationCount() - allocs);
        // From here on the loop walks the tree and times frames itself, which must not enter the
        // library's time.
        state.PauseTiming();
        int32_t flying = flyingIcons(canvas);
        // Icons launched within the purchase frame are already flying here and would be missed by
        // the differences below.
        launched += flying;
        int32_t maxFlying = flying;
        for (int i = 0; i < 240; ++i) {
            const auto f0 = clock::now();
            rt.step(kFrame);
            // Taken before the tree is counted, so the walk does not inflate the frame's time.
            const double ms = msOf(clock::now() - f0);
            const int32_t now = flyingIcons(canvas);
            // Frames are sorted by the net change. Going from 5 to 8 adds 3 to launched and makes
            // one start frame; 8 to 6 makes one landing frame; an unchanged number goes to the
            // frames between.
            if (now > flying) launched += now - flying;
            if (now > flying) {
                startMax = std::max(startMax, ms);
                ++starts;
            } else if (now < flying) {
                landMax = std::max(landMax, ms);
                ++lands;
            } else {
                betweenSum += ms;
                betweenMax = std::max(betweenMax, ms);
                ++between;
            }
            flying = now;
            maxFlying = std::max(maxFlying, now);
        }
        // Adds this purchase's peak; divided by n below, icons_in_flight_max is the mean of the
        // peaks, not the highest one.
        flown += maxFlying;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["purchase_frame_ms"] = purchase / n;
    state.counters["purchase_allocs"] = static_cast<double>(purchaseAllocs) / n;
    state.counters["icons_in_flight_max"] = static_cast<double>(flown) / n;
    state.counters["icons_launched"] = static_cast<double>(launched) / n;
    state.counters["start_frames"] = static_cast<double>(starts) / n;
    // The maxima are the worst frame over all iterations, so unlike the sums they are not divided
    // by n.
    state.counters["start_frame_max_ms"] = startMax;
    state.counters["land_frames"] = static_cast<double>(lands) / n;
    state.counters["land_frame_max_ms"] = landMax;
    // Guards the division for a run in which every frame started or landed an icon.
    state.counters["other_frame_mean_ms"] = between > 0 ? betweenSum / static_cast<double>(between) : 0.0;
    state.counters["other_frame_max_ms"] = betweenMax;
    state.counters["gold_shown"] = static_cast<double>(lobby.gold->value());
}
// Twenty purchases, each with 241 stepped frames; the count is fixed because the library sees just
// the short purchase time and would otherwise choose far more.
BENCHMARK(BM_ItemNoticePurchaseCycle)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ItemNoticeSteadyFrame(benchmark::State& state) {
    Lobby lobby = buildLobby();
    buy(lobby);
    // 5 s, longer than the 4 s the purchase cycle allows for its flights.
    engine::Runtime::instance().stepFrames(300, kFrame);  // landed, counted, notice closed
    bench::measureFrames(state, kFrame);
}
BENCHMARK(BM_ItemNoticeSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
