#pragma once
// A render driver executes the frame's draw list. The null driver records it; the OpenGL
// driver draws it into its window.

#include "engine/render/GraphicsDeviceFacts.h"
#include "engine/render/RenderList.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>

namespace engine {

class RenderDriver {
public:
    virtual ~RenderDriver() = default;
    virtual const char* name() const = 0;
    // Once a frame in the input phase: a windowed driver pumps its events here.
    virtual void pumpEvents() {}
    virtual void execute(const RenderList& list) = 0;
    // The last frame's screen as an RGB24 texture, rows from the bottom up; none when no
    // frame was drawn or the read failed.
    virtual std::shared_ptr<Texture> captureFrame() = 0;
    // The graphics card's shader level (35 for GL 3.3, 45 to 50 for GL 4.x).
    virtual int32_t shaderLevel() const = 0;
    // The device's facts; by default the null driver's fixed values.
    virtual GraphicsDeviceFacts deviceFacts() const { return GraphicsDeviceFacts::null(shaderLevel()); }
};

}  // namespace engine
