// The render walk and drivers on a race-like scene: 8 karts of about 1,000 triangles, a
// 10,000-triangle track, the 3D-HUD overlay with 8 name texts, and a 2D pass of 200 quads and
// 20 text runs. The null driver's list; the OpenGL frame at 1280x720 including the finish
// (skipped without a display); a 40-glyph label laid out again with cached glyphs.
#include "bench/AllocationCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Resources.h"
#include "engine/text/TextLayout.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// The constructor resets the Runtime and builds the scene graph; submit2D then queues the 2D pass
// afresh for each frame. The scene has to stay alive while frames are rendered, because submit2D
// hands the canvas a raw pointer to hudTexture.
struct RaceScene {
    std::shared_ptr<Texture> hudTexture = std::make_shared<Texture>(64, 64);
    std::vector<text::TextLayout> runs = std::vector<text::TextLayout>(20);

    RaceScene() {
        Runtime::instance().reset();
        Resources::setRootFolder(KART_BUILD_DIR);
        Screen::setSize(1280, 720);
        auto* camGo = GameObject::create("Main");
        camGo->setTag("MainCamera");
        camGo->transform()->setPosition({0, 6, -14});
        camGo->transform()->setEulerAngles({20, 0, 0});
        auto* main = camGo->addComponent<Camera>();
        // Clears bit 16 of the main camera's mask, so the name texts on layer 16 are left to the
        // overlay camera, whose mask holds just that layer. Without this both cameras would select
        // the names.
        main->cullingMask.value &= ~(1u << 16);
        auto* hud = GameObject::create("Hud3D", camGo->transform())->addComponent<Camera>();
        hud->renderType = CameraRenderType::Overlay;
        hud->cullingMask = LayerMask::of({16});
        main->addOverlayFirst(hud);
        GameObject::create("Sun")->addComponent<Light>()->transform()->setEulerAngles({50, 30, 0});

        auto track = GameObject::create("Track")->addComponent<MeshRenderer>();
        // 71 cells a side with two triangles each: 71 * 71 * 2 = 10,082.
        track->mesh = Mesh::plane(71);  // 10,082 triangles
        track->setSharedMaterial(std::make_shared<Material>(Shader::find("Lit")));
        auto kartMesh = Mesh::sphere(25, 20);  // 1,000 triangles
        auto kartMat = std::make_shared<Material>(Shader::find("Lit"));
        for (int i = 0; i < 8; ++i) {
            auto* kart = GameObject::create("Kart")->addComponent<MeshRenderer>();
            kart->mesh = kartMesh;
            kart->setSharedMaterial(kartMat);
            // Two rows of four: x runs through -3, -1, 1, 3 and the integer division picks z = 0
            // or 3. Kart 5 stands at x = -1, z = 3.
            kart->transform()->setPosition({float(i % 4) * 2 - 3, 0.5f, float(i / 4) * 3});
            auto* nameGo = GameObject::create("Name", kart->transform());
            nameGo->setLayer(16);
            nameGo->transform()->setLocalPosition({0, 1, 0});
            auto* name = nameGo->addComponent<TextMesh>();
            name->setText("Player " + std::to_string(i + 1));
            name->characterSize = 0.05f;
        }
        text::TextSettings s;
        s.pixelSize = 20;
        // Laid out once here, so a frame measures the submission of finished text runs and not
        // their layout.
        for (auto& run : runs) run.layOut("Lap 2/3  00:41.27", s);
    }

    void submit2D() {
        Canvas2D& c = Canvas2D::instance();
        // HUD pieces cut from one atlas texture, as the UI draws them.
        for (int i = 0; i < 200; ++i) {
            // Neighbouring quads take opposite quarters of the texture, so the UVs change from
            // quad to quad while the texture stays the same.
            const Rect uv = i % 2 ? Rect{0, 0, 0.5f, 0.5f} : Rect{0.5f, 0.5f, 0.5f, 0.5f};
            // Rows of 20 on a 60-pixel grid: quad 199 starts at (1140, 540) and ends at (1190,
            // 590), inside the 1280x720 screen.
            c.addQuad({float(i % 20) * 60, float(i / 20) * 60, 50, 50}, Color(1, 1, 1, 0.8f), hudTexture.get(), uv);
        }
        for (int i = 0; i < 20; ++i) c.addText(runs[i], {20.0f, 700.0f - float(i) * 30}, Color::white());
    }
};

void BM_NullDrawListRaceFrame(benchmark::State& state) {
    RaceScene scene;
    // Three frames run before the allocation count is read, so what they allocate on first use
    // stays out of allocs/frame.
    for (int i = 0; i < 3; ++i) {
        scene.submit2D();
        RenderSystem::instance().renderFrame();
    }
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        scene.submit2D();
        RenderSystem::instance().renderFrame();
        benchmark::DoNotOptimize(RenderSystem::instance().list().drawCount());
    }
    state.counters["allocs/frame"] = double(bench::allocationCount() - before) / double(state.iterations());
    state.counters["draws"] = RenderSystem::instance().list().drawCount();
    Runtime::instance().reset();
}
BENCHMARK(BM_NullDrawListRaceFrame)->Unit(benchmark::kMicrosecond);

void BM_GlRaceFrame1280x720(benchmark::State& state) {
    std::string why;
    // Opened before the scene is built, so a machine without a context skips the benchmark without
    // that work.
    auto gl = GlRenderDriver::open({.width = 1280, .height = 720}, &why);
    if (!gl) {
        state.SkipWithError(("no OpenGL context: " + why).c_str());
        return;
    }
    // Kept because the owning pointer moves to the RenderSystem below, while the loops still need
    // to call finish.
    GlRenderDriver* driver = gl.get();
    RaceScene scene;
    // Comes after the scene, whose constructor resets the Runtime; the driver is thus installed
    // into the state that the frames use.
    RenderSystem::instance().setDriver(std::move(gl));
    for (int i = 0; i < 3; ++i) {
        scene.submit2D();
        RenderSystem::instance().renderFrame();
        driver->finish();
    }
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        scene.submit2D();
        RenderSystem::instance().renderFrame();
        // Inside the loop, so the measured time covers the finish as well as the submission.
        driver->finish();
    }
    state.counters["allocs/frame"] = double(bench::allocationCount() - before) / double(state.iterations());
    Runtime::instance().reset();
}
BENCHMARK(BM_GlRaceFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayoutCachedLabel40Glyphs(benchmark::State& state) {
    Resources::setRootFolder(KART_BUILD_DIR);
    text::TextSettings s;
    s.pixelSize = 24;
    s.width = 400;
    s.wrap = true;
    s.alignment = text::TextAlignment::MiddleCenter;
    const std::string label = "Drift through the third turn for a boost";  // 40 characters
    text::TextLayout layout;
    // This first layout fills the glyph cache before the count starts. The loop then reuses the
    // same layout object with the same text and settings.
    layout.layOut(label, s);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        layout.layOut(label, s);
        benchmark::DoNotOptimize(layout.quads().data());
    }
    state.counters["allocs/op"] = double(bench::allocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_RelayoutCachedLabel40Glyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
