#include "engine/ui/UiSystem.h"

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiDirty.h"

namespace engine {
namespace {
bool g_layoutDirty = true;
int32_t g_screenW = -1, g_screenH = -1;
Rect g_safe{};
}  // namespace

namespace ui {
void markLayoutDirty(const Component*) { g_layoutDirty = true; }
bool layoutDirty() { return g_layoutDirty; }
void clearLayoutDirty() { g_layoutDirty = false; }
}  // namespace ui

UiSystem& UiSystem::instance() {
    static UiSystem system;
    return system;
}

UiSystem::UiSystem() {
    registerHooks();
    Runtime::instance().addResetHook([this] {
        g_layoutDirty = true;
        g_screenW = g_screenH = -1;
        registerHooks();
    });
}

void UiSystem::registerHooks() {
    Runtime::instance().addPhaseHook(FramePhase::Layout, [this] { layoutPass(); }, 0);
}

void UiSystem::layoutPass() {
    const Rect safe = Screen::safeArea();
    const bool screenChanged = Screen::width() != g_screenW || Screen::height() != g_screenH || !(safe == g_safe);
    if (!screenChanged && !g_layoutDirty) return;
    forceRebuild();
}

void UiSystem::forceRebuild() {
    g_screenW = Screen::width();
    g_screenH = Screen::height();
    g_safe = Screen::safeArea();
    Canvas::placeRoots();
    for (SafeAreaFitter* f : SafeAreaFitter::all()) f->fit();
    LayoutGroup::rebuildAll();
    ++m_layoutRuns;
    ui::clearLayoutDirty();
}

}  // namespace engine
