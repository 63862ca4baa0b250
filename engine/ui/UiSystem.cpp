/*
 * Runs the UI layout once per layout phase, and only for what changed. markLayoutDirty collects
 * the root canvases of changed components, and layoutPass rebuilds those, or everything after a
 * screen change or a change outside a canvas. Both paths place the roots, fit the safe areas and
 * then rebuild the layout groups, in that order, and clear the marks at the end.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiDirty.h"

#include <vector>

namespace engine {
namespace {
// Every root dirty (the start, a screen change, a change outside any canvas), or the roots
// whose trees changed since the last pass.
bool g_allDirty = true;
// References, so a canvas destroyed before the pass reads as null and is skipped.
std::vector<Ref<Canvas>> g_dirtyRoots;
bool g_inLayout = false;  // the pass's own changes mark nothing
// No real screen has this size, so the first pass finds a change and rebuilds everything.
int32_t g_screenW = -1, g_screenH = -1;
Rect g_safe{};

// Climbs from the nearest canvas to the outermost one, since nested canvases are laid out with
// their root.
Canvas* rootOf(const Component* changed) {
    Canvas* c = changed ? changed->getComponentInParent<Canvas>() : nullptr;
    while (c)
        if (Canvas* p = c->parentCanvas()) c = p;
        else break;
    return c;
}
}  // namespace

namespace ui {
void markLayoutDirty(const Component* changed) {
    if (g_inLayout || g_allDirty) return;
    Canvas* root = rootOf(changed);
    if (!root) {
        g_allDirty = true;
        return;
    }
    // One entry per root, however many of its components change.
    for (const Ref<Canvas>& r : g_dirtyRoots)
        if (r.get() == root) return;
    g_dirtyRoots.emplace_back(root);
}
// A list holding only destroyed canvases counts as clean; layoutPass then empties it.
bool layoutDirty() {
    if (g_allDirty) return true;
    for (const Ref<Canvas>& r : g_dirtyRoots)
        if (r.get()) return true;
    return false;
}
void clearLayoutDirty() {
    g_allDirty = false;
    g_dirtyRoots.clear();
}
}  // namespace ui

UiSystem& UiSystem::instance() {
    static UiSystem system;
    return system;
}

UiSystem::UiSystem() {
    registerHooks();
    Runtime::instance().addResetHook([this] {
        g_allDirty = true;
        g_dirtyRoots.clear();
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
    if (screenChanged || g_allDirty) {
        forceRebuild();
        return;
    }
    // Moves made while following cameras must not mark their canvases, or every such move would
    // cause a rebuild.
    g_inLayout = true;
    Canvas::followCameras();
    g_inLayout = false;
    if (!ui::layoutDirty()) {
        g_dirtyRoots.clear();
        return;
    }
    // Only the trees that changed, each once.
    g_inLayout = true;
    // The state is checked now, not when marked: a canvas may since have been disabled or put
    // under another.
    for (const Ref<Canvas>& r : g_dirtyRoots)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && !c->parentCanvas()) Canvas::placeRoot(*c);
    for (SafeAreaFitter* f : SafeAreaFitter::all()) f->fit();
    for (const Ref<Canvas>& r : g_dirtyRoots)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && !c->parentCanvas()) LayoutGroup::rebuildRoot(*c);
    g_inLayout = false;
    ++m_layoutRuns;
    ui::clearLayoutDirty();
}

void UiSystem::forceRebuild() {
    // Stored before the work, so the next pass compares against the screen this rebuild was made
    // for.
    g_screenW = Screen::width();
    g_screenH = Screen::height();
    g_safe = Screen::safeArea();
    g_inLayout = true;
    Canvas::placeRoots();
    for (SafeAreaFitter* f : SafeAreaFitter::all()) f->fit();
    LayoutGroup::rebuildAll();
    g_inLayout = false;
    ++m_layoutRuns;
    ui::clearLayoutDirty();
}

}  // namespace engine
