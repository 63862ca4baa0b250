#pragma once
// The desktop driver: OpenGL 3.3 core in an SDL2 window, entry points through libepoxy.
//
//   std::string why;
//   auto gl = engine::GlRenderDriver::open({.width = 1280, .height = 720}, &why);
//   if (gl) engine::RenderSystem::instance().setDriver(std::move(gl));
//
// The screen's passes are drawn into an offscreen picture that is copied to the window, so a
// capture reads exactly the last frame. Copies of meshes and textures on the card are made
// when an asset's version changes and freed at the start of the next frame once it is gone.
// In the input phase the window's events are pumped for the listeners; closing the window
// quits the application; a resize sets the Screen's size.

#include "engine/render/RenderDriver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

union SDL_Event;

namespace engine {

class GlRenderDriver : public RenderDriver {
public:
    struct Options {
        int32_t width = 1280;
        int32_t height = 720;
        std::string title = "kart";
        bool vsync = false;
    };

    // The driver with its window, or none with the reason (no display, no GL 3.3 context).
    static std::unique_ptr<GlRenderDriver> open(const Options& options, std::string* why = nullptr);
    ~GlRenderDriver() override;

    const char* name() const override { return "opengl"; }
    void pumpEvents() override;
    void execute(const RenderList& list) override;
    std::shared_ptr<Texture> captureFrame() override;
    int32_t shaderLevel() const override { return m_shaderLevel; }
    // Read from the context when the window opened; video memory from the NVX or ATI memory
    // extension when the driver has one, else 0.
    GraphicsDeviceFacts deviceFacts() const override { return m_facts; }

    // Waits until the card has drawn everything.
    void finish();
    void setWindowSize(int32_t width, int32_t height);
    // Listeners of the window's events; the id removes one.
    int32_t addEventListener(std::function<void(const SDL_Event&)> listener);
    void removeEventListener(int32_t id);

    struct State;

private:
    GlRenderDriver();
    std::unique_ptr<State> m_state;
    int32_t m_shaderLevel = 35;
    GraphicsDeviceFacts m_facts;
};

}  // namespace engine
