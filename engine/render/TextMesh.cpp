/*
 * Lays out world text on demand and measures it: bounds() asks anchorOffset(), which asks
 * layout(), so a changed text, font or size is picked up whichever is called first.
 */
#include "engine/render/TextMesh.h"

namespace engine {

const text::TextLayout& TextMesh::layout() {
    std::shared_ptr<text::Font> f = font ? font : text::Font::defaultFont();
    if (!m_laid || m_laidText != m_text || m_laidFont != f.get() || m_laidSize != fontSize || !m_layout.isCurrent()) {
        text::TextSettings s;
        s.font = f;
        s.pixelSize = static_cast<float>(fontSize);
        m_layout.layOut(m_text, s);
        m_laidText = m_text;
        m_laidFont = f.get();
        m_laidSize = fontSize;
        m_laid = true;
    }
    return m_layout;
}

Vector2 TextMesh::anchorOffset() {
    const text::TextLayout& l = layout();
    const int32_t a = static_cast<int32_t>(anchor);
    // a % 3 is the column and a / 3 the row: a = 4 on a 200 x 40 box gives (-100, 20).
    return Vector2(-l.boxWidth() * static_cast<float>(a % 3) * 0.5f, l.boxHeight() * static_cast<float>(a / 3) * 0.5f);
}

Bounds TextMesh::bounds() {
    const text::TextLayout& l = layout();
    const Vector2 o = anchorOffset();
    const float k = unitsPerPixel();
    const Vector3 lo(o.x * k, (o.y - l.boxHeight()) * k, 0.0f);
    const Vector3 hi((o.x + l.boxWidth()) * k, o.y * k, 0.0f);
    return Bounds{(lo + hi) * 0.5f, hi - lo};
}

}  // namespace engine
