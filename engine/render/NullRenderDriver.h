#pragma once
// The headless driver: it keeps the last frame's draw list as a record for tests, and its
// capture is the screen filled with the colour the frame was cleared to.

#include "engine/render/RenderDriver.h"

namespace engine {

class NullRenderDriver : public RenderDriver {
public:
    const char* name() const override { return "null"; }
    void execute(const RenderList& list) override;
    std::shared_ptr<Texture> captureFrame() override;
    int32_t shaderLevel() const override { return m_shaderLevel; }
    void setShaderLevel(int32_t level) { m_shaderLevel = level; }

    // The last list executed; empty before the first frame.
    const RenderList& record() const { return m_record ? *m_record : m_empty; }
    int64_t framesExecuted() const { return m_frames; }
    // The colour the screen was last cleared to (black before any clear).
    Color screenColor() const { return m_screenColor; }

private:
    const RenderList* m_record = nullptr;
    RenderList m_empty;
    int64_t m_frames = 0;
    int32_t m_shaderLevel = 50;
    Color m_screenColor = Color::black();
};

}  // namespace engine
