#pragma once
// A text label on the UI: UTF-8 text in a font, size and style, aligned in its rectangle,
// wrapped at its width or overflowing it, optionally shrunk or grown to fit (best fit), with a
// preferred size for the layout.

#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Where text sits in its rectangle.
enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class Text : public Graphic {
public:
    enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
    enum class HorizontalWrap : int32_t { Wrap = 0, Overflow = 1 };
    enum class VerticalWrap : int32_t { Truncate = 0, Overflow = 1 };

    Text();

    // UTF-8.
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    int32_t fontSize() const { return m_fontSize; }
    void setFontSize(int32_t size);
    TextAnchor alignment() const { return m_alignment; }
    void setAlignment(TextAnchor alignment);
    const std::shared_ptr<text::Font>& font() const { return m_font; }
    void setFont(std::shared_ptr<text::Font> font);
    // Bold and italic draw in the font's bold or italic face when the asset folder has one
    // (Font::styledFace), else in its regular face thickened or slanted.
    FontStyle fontStyle() const { return m_style; }
    void setFontStyle(FontStyle s);
    HorizontalWrap horizontalOverflow() const { return m_hWrap; }
    void setHorizontalOverflow(HorizontalWrap w);
    // Truncate: only the lines that fit the rectangle's height whole are drawn; overflow: all.
    VerticalWrap verticalOverflow() const { return m_vWrap; }
    void setVerticalOverflow(VerticalWrap w);
    float lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(float s);
    // Best fit: the largest size from min to max (the font size at most) whose text fits.
    bool resizeTextForBestFit() const { return m_bestFit; }
    void setResizeTextForBestFit(bool on);
    int32_t resizeTextMinSize() const { return m_minSize; }
    int32_t resizeTextMaxSize() const { return m_maxSize; }
    void setResizeTextSizes(int32_t minSize, int32_t maxSize);

    // The size the text wants on one line (width), and at the rectangle's width (height).
    float preferredWidth() const;
    float preferredHeight() const;

    // The layout at the rectangle's current size (laid out again only when something changed).
    const text::TextLayout& layout() const;
    // The same for a rectangle size and draw scale already at hand (the 2D pass's walk).
    const text::TextLayout& layoutAt(const Vector2& size, float drawScale) const;
    // The size the text is drawn at (best fit's pick), in canvas units.
    int32_t drawnSize() const;
    // Screen pixels per canvas unit where the text is drawn (the canvas's scale); the drawn
    // layout is made at that scale so the text stays sharp and the right size.
    void setDrawScale(float scale) const;
    float drawScale() const { return m_drawScale; }

private:
    void changed();
    void ensureLayout() const;
    void ensureLayout(const Vector2& size) const;
    text::TextSettings settingsFor(float width, float height, float size, bool wrap, bool truncate = false) const;

    std::string m_text;
    int32_t m_fontSize = 14;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    std::shared_ptr<text::Font> m_font;
    FontStyle m_style = FontStyle::Normal;
    HorizontalWrap m_hWrap = HorizontalWrap::Wrap;
    VerticalWrap m_vWrap = VerticalWrap::Truncate;
    float m_lineSpacing = 1.0f;
    bool m_bestFit = false;
    int32_t m_minSize = 10, m_maxSize = 40;

    mutable text::TextLayout m_layout;
    mutable text::TextLayout m_measure;
    mutable bool m_layoutValid = false;
    mutable Vector2 m_layoutSize{-1.0f, -1.0f};
    mutable int32_t m_drawnSize = 14;
    mutable float m_drawScale = 1.0f;
    mutable bool m_prefValid = false;
    mutable float m_prefWidth = 0.0f, m_prefHeight = 0.0f, m_prefAtWidth = -1.0f;
};

}  // namespace engine
