#pragma once
// The render walk and the driver that executes it. Once a frame, in the render phase, the
// walk goes over the enabled cameras and renderers into one reused draw list:
//
//   - base cameras by depth (lowest first; equal depths in the order they were enabled),
//     each followed by its overlay stack, overlays clearing the depth only and drawing into
//     the base's target; an overlay in no stack draws nothing; a camera that cannot draw
//     (see Camera) is left out;
//   - in each pass, the renderers whose layer the camera's culling mask holds: opaque things
//     front to back, then transparent ones (sprites, 3D text, lines, blended meshes) by
//     sorting order and then back to front;
//   - the 2D pass (Canvas2D) last, or after its camera.
//
// A camera drawing into a released render texture makes it again. Headless the driver is
// the null driver; Runtime::reset() puts it back.

#include "engine/render/NullRenderDriver.h"
#include "engine/render/RenderDriver.h"
#include "engine/render/RenderList.h"

#include <memory>

namespace engine {

class Camera;

class RenderSystem {
public:
    static RenderSystem& instance();

    RenderDriver& driver() { return *m_driver; }
    // The null driver, or none when another driver is set.
    NullRenderDriver* nullDriver() { return dynamic_cast<NullRenderDriver*>(m_driver.get()); }
    // Replaces the driver; nullptr puts a new null driver back.
    void setDriver(std::unique_ptr<RenderDriver> driver);

    // Builds this frame's list and has the driver execute it (the render phase calls it).
    void renderFrame();
    // Builds the list without executing it (for tests and benchmarks).
    void buildList();
    const RenderList& list() const { return m_list; }

    // The last frame, as the driver captured it.
    std::shared_ptr<Texture> captureFrame() { return m_driver->captureFrame(); }

private:
    RenderSystem();
    void registerHooks();
    void addCameraPass(const Camera& camera, const Camera& base, bool overlay);
    void walkRenderers(const Camera& camera, RenderPass& pass);
    void sortPass(RenderPass& pass);

    std::unique_ptr<RenderDriver> m_driver;
    RenderList m_list;
    std::vector<Camera*> m_bases;
    int64_t m_frame = 0;
    uint32_t m_sequence = 0;
};

}  // namespace engine
