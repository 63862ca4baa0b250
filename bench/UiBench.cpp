// The UI at scale: a 2,000-node tree (a canvas, nested groups, a masked list of 150 items of
// 12 nodes with images and texts, panels). Layout after a resize, a frame with nothing dirty
// plus a hit test per pointer, the 2D pass, and 200 animators; allocations per iteration
// are reported next to the time.
#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiCanvasRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;

namespace {

RectTransform* node(const char* name, Transform* parent, Vector2 size) {
    GameObject* go = GameObject::create(name, parent);
    auto* rt = go->addComponent<RectTransform>();
    rt->setSizeDelta(size);
    return rt;
}

// Counted by hand: buildTree restarts it at 1 for the canvas and adds to it for each object it
// creates. Its panel loop stops on this number, so a node added without counting it would make the
// tree larger than reported.
int g_nodes = 0;

// Resets the runtime and builds the whole tree again, so pointers into an earlier tree must not be
// kept across a call. The count runs 1 canvas + 4 groups + 2 for the list and its content + 150
// items of 12 nodes = 1,807, and 193 panels fill it up to 2,000.
void buildTree() {
    Runtime::instance().reset();
    Resources::setRootFolder(KART_BUILD_DIR);
    // Same size as the scaler's reference resolution below, so the tree starts out at a ratio of
    // 1.
    Screen::setSize(1280, 720);
    RenderSystem::instance();
    EventSystem::instance();
    GameObject* root = GameObject::create("Canvas");
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>();
    auto* scaler = root->addComponent<CanvasScaler>();
    scaler->setMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({1280, 720});
    g_nodes = 1;
    Transform* parent = root->transform();
    for (int depth = 0; depth < 4; ++depth) {  // nested groups
        RectTransform* g = node("Group", parent, {0, 0});
        g->setAnchorMin({0, 0});
        g->setAnchorMax({1, 1});
        g->gameObject()->addComponent<CanvasGroup>();
        parent = g->transform();
        ++g_nodes;
    }
    RectTransform* view = node("List", parent, {600, 500});
    view->gameObject()->addComponent<Image>();
    view->gameObject()->addComponent<RectMask>();
    auto* scroll = view->gameObject()->addComponent<ScrollArea>();
    RectTransform* content = node("Content", view->transform(), {0, 0});
    // Both anchors and the pivot sit on the top edge, so the content keeps its top in place and
    // grows downwards as the fitter sets its height.
    content->setAnchorMin({0, 1});
    content->setAnchorMax({1, 1});
    content->setPivot({0.5f, 1});
    auto* layout = content->gameObject()->addComponent<VerticalLayoutGroup>();
    layout->childControlWidth = true;
    // The items keep their own height of 60 while the layout sets their width. With the spacing of
    // 4, the fitted height is 150 x 60 + 149 x 4 = 9,596, padding aside, against a view of 500, so
    // most of the list lies outside the mask.
    layout->childControlHeight = false;
    layout->spacing = 4;
    content->gameObject()->addComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    scroll->setContent(content);
    g_nodes += 2;
    for (int i = 0; i < 150; ++i) {
        RectTransform* item = node("Item", content->transform(), {600, 60});
        item->gameObject()->addComponent<Image>()->setType(Image::Type::Sliced);
        item->gameObject()->addComponent<Button>();
        ++g_nodes;
        for (int k = 0; k < 11; ++k) {
            RectTransform* part = node("Part", item->transform(), {40, 20});
            // Parts are 40 wide and 45 apart, from x = -250 for the first to 200 for the eleventh,
            // which leaves gaps of 5.
            part->setAnchoredPosition({float(k * 45 - 250), 0});
            // Parts 0, 3, 6 and 9 are texts and the other seven are images, which makes 600 texts
            // and 1,050 images over the list. Among the images only part 1 stays a raycast target.
            if (k % 3 == 0) {
                auto* t = part->gameObject()->addComponent<Text>();
                t->setText("Item " + std::to_string(i));
                t->setFontSize(14);
            } else {
                part->gameObject()->addComponent<Image>()->setRaycastTarget(k == 1);
            }
            ++g_nodes;
        }
    }
    while (g_nodes < 2000) {  // panels
        RectTransform* p = node("Panel", root->transform(), {100, 80});
        // Positions come from the running count, so they are the same in every build. The first
        // panel, at count 1,807, gets x = 7 x 10 - 200 = -130 and y = 1 x 20 = 20. Steps of 10 and
        // 20 are far below the panel size of 100 x 80, so the panels overlap heavily.
        p->setAnchoredPosition({float(g_nodes % 40) * 10 - 200, float(g_nodes % 7) * 20});
        p->gameObject()->addComponent<Image>();
        ++g_nodes;
    }
    // One full layout and one submit happen here, outside the timing, so that the benchmarks don't
    // pay for the first pass over a new tree. The clear drops what that submit recorded.
    UiSystem::instance().forceRebuild();
    UiCanvasRenderer::instance().submit();
    Canvas2D::instance().clear();
}

void BM_UiLayoutAfterResize(benchmark::State& state) {
    buildTree();
    bool wide = false;
    for (auto _ : state) {
        // The size flips on every iteration, so each layout pass meets a real change; a repeated
        // size would leave it nothing to do. The tree is built at 1280 x 720, so the first flip
        // goes to 1920 x 1080, a ratio of 1.5 on both axes.
        wide = !wide;
        Screen::setSize(wide ? 1920 : 1280, wide ? 1080 : 720);
        UiSystem::instance().layoutPass();
    }
    state.counters["nodes"] = g_nodes;
}
BENCHMARK(BM_UiLayoutAfterResize)->Unit(benchmark::kMicrosecond);

void BM_UiIdleFrameAndHitTests(benchmark::State& state) {
    buildTree();
    const Vector2 pointers[2] = {{640, 360}, {300, 200}};
    auto& es = EventSystem::instance();
    // Three untimed rounds of the same work come before the allocation count is read, so that
    // buffers and lists filled on first use don't show up as a cost per iteration.
    for (int i = 0; i < 3; ++i) {
        UiSystem::instance().layoutPass();
        for (const Vector2& p : pointers) benchmark::DoNotOptimize(es.raycastAll(p).size());
    }
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        UiSystem::instance().layoutPass();
        for (const Vector2& p : pointers) benchmark::DoNotOptimize(es.raycastAll(p).size());
    }
    state.counters["allocs/iter"] = double(bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_UiIdleFrameAndHitTests)->Unit(benchmark::kMicrosecond);

// The same while the list scrolls: the content moves each frame, so the hit tests walk the
// tree again (their kept lists hold only while nothing under the canvas moves).
void BM_UiScrollingFrameAndHitTests(benchmark::State& state) {
    buildTree();
    const Vector2 pointers[2] = {{640, 360}, {300, 200}};
    auto& es = EventSystem::instance();
    // The path repeats the names given in buildTree, with one Group for each of the four nested
    // levels, and has to change together with them.
    RectTransform* content = GameObject::find("Canvas/Group/Group/Group/Group/List/Content")->getComponent<RectTransform>();
    float y = 0.0f;
    auto step = [&] {
        // y climbs by 1 up to 301 and then drops back to 0, so no two frames in a row have the
        // same position and every step really moves the content.
        y = y > 300.0f ? 0.0f : y + 1.0f;
        content->setAnchoredPosition({0, y});
        UiSystem::instance().layoutPass();
        for (const Vector2& p : pointers) benchmark::DoNotOptimize(es.raycastAll(p).size());
    };
    for (int i = 0; i < 3; ++i) step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) step();
    state.counters["allocs/iter"] = double(bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_UiScrollingFrameAndHitTests)->Unit(benchmark::kMicrosecond);

void BM_Ui2DPass(benchmark::State& state) {
    buildTree();
    for (int i = 0; i < 3; ++i) {
        UiCanvasRenderer::instance().submit();
        // Clearing after each submit is part of the measured work: without it the recorded drawing
        // would pile up from one iteration to the next.
        Canvas2D::instance().clear();
    }
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        UiCanvasRenderer::instance().submit();
        Canvas2D::instance().clear();
    }
    state.counters["allocs/iter"] = double(bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_Ui2DPass)->Unit(benchmark::kMicrosecond);

// Needs no UI tree: it resets the runtime and calls advance on the animators directly, so the time
// holds no layout, drawing or runtime step. One iteration is 200 advances of 0.016 s, and the
// looping clip of one second starts over after 62.5 of them.
void BM_Ui200Animators(benchmark::State& state) {
    Runtime::instance().reset();
    // The controller is registered after the reset and before the objects are made, since each
    // animator asks for it by this name.
    AnimatorControllers::add("Bench/Pulse", [] {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Pulse";
        clip->length = 1.0f;
        clip->loop = true;
        clip->curves.push_back({"", AnimatedProperty::Alpha, {{0, 0}, {0.5f, 1}, {1, 0}}});
        clip->curves.push_back({"", AnimatedProperty::LocalScaleX, {{0, 1}, {1, 2}}});
        auto c = std::make_shared<AnimatorController>();
        c->addState("Pulse", clip);
        return c;
    });
    std::vector<Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::create("A");
        go->addComponent<CanvasGroup>();
        auto* a = go->addComponent<Animator>();
        a->setController("Bench/Pulse");
        animators.push_back(a);
    }
    // The first advance of each animator stays out of the allocation count, along with any setup
    // it does.
    for (Animator* a : animators) a->advance(0.016f);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        for (Animator* a : animators) a->advance(0.016f);
    state.counters["allocs/iter"] = double(bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_Ui200Animators)->Unit(benchmark::kMicrosecond);

}  // namespace
