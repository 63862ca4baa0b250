#pragma once
// Laying out text: shaping (HarfBuzz) per font run, line breaking at spaces and line feeds,
// alignment in a box, metrics and preferred sizes, and the glyph quads to draw.
//
//   engine::text::TextSettings s;
//   s.font = engine::text::Font::defaultFont(); s.pixelSize = 24;
//   s.width = 200; s.wrap = true; s.alignment = engine::text::TextAlignment::MiddleCenter;
//   engine::text::TextLayout layout;
//   layout.layOut("Ready, set, go!", s);
//   for (const auto& q : layout.quads()) ...      // pixel boxes, atlas page and uv
//
// Coordinates are pixels with y up, from the top left corner of the box: the first line's
// top is at y = 0 and lines go down into negative y. Invalid UTF-8 is laid out as U+FFFD.
// A layout object keeps its buffers, so laying out again allocates nothing once warm.

#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

enum class TextAlignment : int32_t {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct TextSettings {
    std::shared_ptr<Font> font;  // the default font when none
    float pixelSize = 16.0f;
    // The box: text wraps at the width when `wrap`, and is aligned inside width × height. A
    // width (or height) of 0 aligns against the text's own extent.
    float width = 0.0f;
    float height = 0.0f;
    bool wrap = false;
    TextAlignment alignment = TextAlignment::UpperLeft;
    float lineSpacing = 1.0f;  // a factor of the font's line height
    // Only the lines that fit the height whole are laid out (when the height is above 0).
    bool truncate = false;
    // Styles made from the font's regular face: glyphs thickened (bold) or slanted (italic).
    bool bold = false;
    bool italic = false;
};

// One glyph to draw: its box in layout pixels (x0, y0 bottom left; x1, y1 top right), its
// atlas page and its uv on that page, and the index of its first byte in the text.
struct GlyphQuad {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    int32_t page = -1;
    uint32_t byteIndex = 0;
    uint32_t fontIndex = 0;  // 0 the primary font, 1.. its fallbacks in order
    uint32_t glyph = 0;      // the glyph index in its font (0: the missing-glyph box)
};

struct TextLine {
    float x = 0.0f;         // left edge after alignment
    float baseline = 0.0f;  // y of the baseline
    float width = 0.0f;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

class TextLayout {
public:
    explicit TextLayout(GlyphAtlas* atlas = nullptr);

    // Lays out UTF-8 text; false when there is no font to lay it out with (nothing then).
    bool layOut(std::string_view utf8, const TextSettings& settings);

    const std::vector<GlyphQuad>& quads() const { return m_quads; }
    const std::vector<TextLine>& lines() const { return m_lines; }
    // The extent of the laid-out text: the widest line, and the lines' height.
    float width() const { return m_width; }
    float height() const { return m_height; }
    // The size it wants without wrapping.
    float preferredWidth() const { return m_preferredWidth; }
    float preferredHeight() const { return m_preferredHeight; }
    // The box the text is aligned in (the settings' box, or its own extent).
    float boxWidth() const { return m_boxWidth; }
    float boxHeight() const { return m_boxHeight; }
    GlyphAtlas& atlas() const { return *m_atlas; }
    // True while every quad's atlas page still holds the glyph it was placed with.
    bool isCurrent() const;

    // The code points of UTF-8 text with the byte index of each; an invalid sequence gives one
    // U+FFFD for its first byte and goes on with the next byte.
    static void decodeUtf8(std::string_view utf8, std::vector<char32_t>& codepoints, std::vector<uint32_t>& byteIndex);

private:
    struct Shaped {
        uint32_t glyph;
        uint32_t fontIndex;
        uint32_t cluster;  // code point index
        float advance;
        float offsetX;
        float offsetY;
    };
    void shapeParagraph(size_t first, size_t last, const std::vector<const Font*>& fonts, int32_t size);
    const Font* fontFor(char32_t cp, const std::vector<const Font*>& fonts, uint32_t& index) const;

    GlyphAtlas* m_atlas;
    std::vector<char32_t> m_codepoints;
    std::vector<uint32_t> m_byteIndex;
    std::vector<Shaped> m_shaped;
    std::vector<uint32_t> m_runFonts;
    std::vector<GlyphQuad> m_quads;
    std::vector<TextLine> m_lines;
    std::vector<uint64_t> m_pageGenerations;  // the generation each quad's page had
    std::vector<const Font*> m_fonts;
    float m_width = 0.0f, m_height = 0.0f;
    float m_preferredWidth = 0.0f, m_preferredHeight = 0.0f;
    float m_boxWidth = 0.0f, m_boxHeight = 0.0f;
    float m_boldAdvance = 0.0f;  // what a synthesised bold adds to each glyph's advance
};

}  // namespace engine::text
