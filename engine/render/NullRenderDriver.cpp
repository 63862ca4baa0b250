/*
 * Hands out passes and draw items from arrays that keep their size between frames, and stands in
 * for real drawing by remembering the frame's list and its screen clear colour.
 */
#include "engine/render/NullRenderDriver.h"

namespace engine {

void RenderList::clear() {
    // Only the counts go back to zero; the items and their text buffers stay for reuse.
    m_passCount = 0;
    m_drawCount = 0;
    m_vertices.clear();
}

RenderPass& RenderList::addPass() {
    if (m_passCount == m_passes.size()) m_passes.emplace_back();
    RenderPass& p = m_passes[m_passCount++];
    p = RenderPass{};
    p.firstDraw = static_cast<uint32_t>(m_drawCount);
    return p;
}

DrawItem& RenderList::addDraw() {
    if (m_drawCount == m_draws.size()) m_draws.emplace_back();
    DrawItem& d = m_draws[m_drawCount++];
    std::string keep = std::move(d.text);  // the text's storage is reused
    d = DrawItem{};
    keep.clear();
    d.text = std::move(keep);
    return d;
}

void NullRenderDriver::execute(const RenderList& list) {
    // Keeps a pointer, not a copy, so the list must outlive the use of this record.
    m_record = &list;
    ++m_frames;
    for (const RenderPass& pass : list.passes()) {
        if (!pass.target && pass.clear == CameraClearFlags::Color) m_screenColor = pass.background;
    }
}

std::shared_ptr<Texture> NullRenderDriver::captureFrame() {
    auto shot = std::make_shared<Texture>(Screen::width(), Screen::height(), TextureFormat::RGB24);
    Color c = m_screenColor;
    c.a = 1.0f;
    shot->fill(c);
    return shot;
}

}  // namespace engine
