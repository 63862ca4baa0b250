#pragma once
// A fresh runtime for the UI benchmarks: warnings only, the build's assets, a 480×270 screen,
// the render and event systems made. Each benchmark adds its own services after it.

#include "foundation/Logx.h"

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/ui/EventSystem.h"

namespace bench {

inline void freshUiRuntime() {
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Warn);
    engine::Resources::setRootFolder(KART_BUILD_DIR);
    engine::Screen::setSize(480, 270);
    engine::RenderSystem::instance();
    engine::EventSystem::instance();
}

}  // namespace bench
