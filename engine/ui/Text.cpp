/*
 * Keeps a label's settings and lays its text out lazily. A setter drops the cached results through
 * changed() and marks the UI layout dirty; the next query then does the work. Two layouts are
 * held: m_layout is what gets drawn, at the draw scale, while m_measure is scratch space for best
 * fit and preferred sizes in canvas units. The caches are mutable, so const queries can fill them.
 */
#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDirty.h"

#include <algorithm>
#include <cmath>

namespace engine {

Text::Text() { setColor({0.19607843f, 0.19607843f, 0.19607843f, 1.0f}); }

void Text::changed() {
    m_layoutValid = false;
    m_prefValid = false;
    ui::markLayoutDirty(this);
}

void Text::setText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    changed();
}
void Text::setFontSize(int32_t size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    changed();
}
void Text::setAlignment(TextAnchor a) {
    if (a == m_alignment) return;
    m_alignment = a;
    changed();
}
// Unlike most setters here, this one invalidates even when given the same font.
void Text::setFont(std::shared_ptr<text::Font> font) {
    m_font = std::move(font);
    changed();
}
void Text::setHorizontalOverflow(HorizontalWrap w) {
    if (w == m_hWrap) return;
    m_hWrap = w;
    changed();
}
void Text::setFontStyle(FontStyle s) {
    if (s == m_style) return;
    m_style = s;
    changed();
}
void Text::setVerticalOverflow(VerticalWrap w) {
    if (w == m_vWrap) return;
    m_vWrap = w;
    changed();
}
void Text::setLineSpacing(float s) {
    if (s == m_lineSpacing) return;
    m_lineSpacing = s;
    changed();
}
void Text::setResizeTextForBestFit(bool on) {
    if (on == m_bestFit) return;
    m_bestFit = on;
    changed();
}
void Text::setResizeTextSizes(int32_t minSize, int32_t maxSize) {
    // Keeps 1 <= min <= max, which the best-fit search relies on: 0 and -5 become 1 and 1.
    m_minSize = std::max(1, minSize);
    m_maxSize = std::max(m_minSize, maxSize);
    changed();
}

// A styled face replaces the font when there is one; otherwise the bold and italic flags ask for
// the effect on the regular face. They are not set together with a face, which would apply the
// style twice.
text::TextSettings Text::settingsFor(float width, float height, float size, bool wrap, bool truncate) const {
    text::TextSettings s;
    s.font = m_font;
    const bool bold = m_style == FontStyle::Bold || m_style == FontStyle::BoldAndItalic;
    const bool italic = m_style == FontStyle::Italic || m_style == FontStyle::BoldAndItalic;
    if (bold || italic) {
        // The default font serves here only to look up a styled face; without one, s.font stays as
        // set, even if null.
        const std::shared_ptr<text::Font> regular = m_font ? m_font : text::Font::defaultFont();
        if (auto face = regular ? text::Font::styledFace(*regular, bold, italic) : nullptr) {
            s.font = std::move(face);
        } else {
            s.bold = bold;
            s.italic = italic;
        }
    }
    s.truncate = truncate;
    s.pixelSize = size;
    s.width = width;
    s.height = height;
    s.wrap = wrap;
    // The cast passes the number straight through, so both enums must keep the same order.
    s.alignment = static_cast<text::TextAlignment>(static_cast<int32_t>(m_alignment));
    s.lineSpacing = m_lineSpacing;
    return s;
}

void Text::ensureLayout() const {
    const RectTransform* rt = getComponent<RectTransform>();
    ensureLayout(rt ? rt->size() : Vector2(0.0f));
}

void Text::ensureLayout(const Vector2& size) const {
    if (m_layoutValid && size == m_layoutSize) return;
    m_layoutSize = size;
    m_layoutValid = true;
    const bool wrap = m_hWrap == HorizontalWrap::Wrap;
    int32_t px = std::max(1, m_fontSize);
    if (m_bestFit) {
        // The largest size that fits, by halving the range.
        int32_t lo = m_minSize, hi = std::min(m_maxSize, std::max(m_minSize, m_fontSize));
        while (lo < hi) {
            // Rounding up lets lo advance when the range is two sizes wide. From 10..14 it tries
            // 12; if that fits it tries 13, and if that fails it ends at 12. When no tried size
            // fits, the minimum is used untested.
            const int32_t mid = (lo + hi + 1) / 2;
            m_measure.layOut(m_text, settingsFor(size.x, size.y, float(mid), wrap));
            const bool fits = m_measure.height() <= size.y + 0.01f && (!wrap ? m_measure.width() <= size.x + 0.01f : m_measure.preferredWidth() <= size.x + 0.01f || m_measure.width() <= size.x + 0.01f);
            if (fits) lo = mid;
            else hi = mid - 1;
        }
        px = lo;
    }
    m_drawnSize = px;
    const float k = m_drawScale;
    // Rectangle and size are scaled alike: at a scale of 2, a size of 14 in a width of 100 is laid
    // out as 28 in 200.
    m_layout.layOut(m_text, settingsFor(size.x * k, size.y * k, float(px) * k, wrap, m_vWrap == VerticalWrap::Truncate));
}

// Refuses zero, negative, infinite and NaN scales, keeping the last one. Only the drawn layout is
// dropped, because preferred sizes do not depend on the scale.
void Text::setDrawScale(float scale) const {
    if (!(scale > 0.0f) || !std::isfinite(scale) || scale == m_drawScale) return;
    m_drawScale = scale;
    m_layoutValid = false;
}

const text::TextLayout& Text::layout() const {
    ensureLayout();
    return m_layout;
}

const text::TextLayout& Text::layoutAt(const Vector2& size, float drawScale) const {
    // The scale goes first: changing it clears the valid flag that ensureLayout tests.
    setDrawScale(drawScale);
    ensureLayout(size);
    return m_layout;
}

int32_t Text::drawnSize() const {
    ensureLayout();
    return m_drawnSize;
}

float Text::preferredWidth() const {
    if (!m_prefValid) {
        // Measured at the set font size without wrapping, even when best fit would draw another
        // size.
        m_measure.layOut(m_text, settingsFor(0.0f, 0.0f, float(std::max(1, m_fontSize)), false));
        m_prefWidth = m_measure.preferredWidth();
        m_prefValid = true;
        // No height has been measured for this text yet; -1 makes preferredHeight measure again.
        m_prefAtWidth = -1.0f;
    }
    return m_prefWidth;
}

float Text::preferredHeight() const {
    const RectTransform* rt = getComponent<RectTransform>();
    const float w = rt ? rt->size().x : 0.0f;
    // Called for its side effect: after a change it resets m_prefAtWidth, without which an old
    // height could be returned for an unchanged width.
    preferredWidth();
    if (m_prefAtWidth != w) {
        const bool wrap = m_hWrap == HorizontalWrap::Wrap && w > 0.0f;
        m_measure.layOut(m_text, settingsFor(wrap ? w : 0.0f, 0.0f, float(std::max(1, m_fontSize)), wrap));
        m_prefHeight = m_measure.height();
        m_prefAtWidth = w;
    }
    return m_prefHeight;
}

}  // namespace engine
