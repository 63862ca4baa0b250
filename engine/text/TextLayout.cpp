/*
 * Turns UTF-8 text into lines of positioned glyph quads. The text is decoded to code points, split
 * into paragraphs at line feeds, shaped one font run at a time and broken into lines; the lines
 * are then aligned and their glyphs fetched from the atlas. The code point index links these
 * steps: each shaped glyph carries it as its cluster, through which the line breaker recognises
 * spaces and a quad finds its byte offset. The quads hold good until an atlas page they lie on is
 * emptied, which isCurrent detects.
 */
#include "engine/text/TextLayout.h"

#include "engine/text/FontImpl.h"

#include <algorithm>
#include <cmath>

namespace engine::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Created on first use and then shared by all layouts, so each run has to clear it before adding
// its text.
hb_buffer_t* shapingBuffer() {
    static hb_buffer_t* buffer = hb_buffer_create();
    return buffer;
}

// These are the places where a line may wrap and whose width is not counted at a line's end. A
// no-break space (U+00A0) is not among them, so it holds its words together.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

}  // namespace

TextLayout::TextLayout(GlyphAtlas* atlas) : m_atlas(atlas ? atlas : &GlyphAtlas::shared()) {}

void TextLayout::decodeUtf8(std::string_view s, std::vector<char32_t>& out, std::vector<uint32_t>& byteIndex) {
    out.clear();
    byteIndex.clear();
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        char32_t cp = kReplacement;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            size_t need = 0;
            // The smallest value that needs this many bytes; anything below it is an overlong form
            // and is rejected.
            char32_t minimum = 0;
            if ((b & 0xE0) == 0xC0) { need = 1; cp = b & 0x1F; minimum = 0x80; }
            else if ((b & 0xF0) == 0xE0) { need = 2; cp = b & 0x0F; minimum = 0x800; }
            else if ((b & 0xF8) == 0xF0) { need = 3; cp = b & 0x07; minimum = 0x10000; }
            bool ok = need > 0;
            if (ok) {
                for (size_t k = 1; k <= need; ++k) {
                    if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82
                    // and ends as 0x20AC, the euro sign.
                    cp = (cp << 6) | (p[i + k] & 0x3F);
                }
            }
            // Surrogates and values past the end of Unicode are refused along with overlong forms.
            // C0 80 decodes to 0, below 0x80, so it gives two U+FFFD, one for each byte.
            if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) {
                len = need + 1;
            } else {
                cp = kReplacement;
                len = 1;
            }
        }
        out.push_back(cp);
        byteIndex.push_back(static_cast<uint32_t>(i));
        i += len;
    }
}

// The first font in list order that has the character wins. The list must not be empty, which
// layOut ensures by putting the primary font first.
const Font* TextLayout::fontFor(char32_t cp, const std::vector<const Font*>& fonts, uint32_t& index) const {
    for (size_t k = 0; k < fonts.size(); ++k) {
        if (fonts[k]->glyphIndex(cp) != 0) {
            index = static_cast<uint32_t>(k);
            return fonts[k];
        }
    }
    index = 0;  // no font has it: the primary font's missing-glyph box
    return fonts[0];
}

// Appends the glyphs of code points [first, last) to m_shaped, one run of a single font after
// another. An empty range adds nothing.
void TextLayout::shapeParagraph(size_t first, size_t last, const std::vector<const Font*>& fonts, int32_t size) {
    hb_buffer_t* buffer = shapingBuffer();
    size_t runStart = first;
    while (runStart < last) {
        uint32_t fontIndex = 0;
        const char32_t c0 = m_codepoints[runStart];
        // Spaces go with the run before them, so a fallback run does not split at each word.
        const Font* font = fontFor(c0, fonts, fontIndex);
        size_t runEnd = runStart + 1;
        while (runEnd < last) {
            uint32_t k = 0;
            const char32_t c = m_codepoints[runEnd];
            if (!(isSpace(c) && fonts[fontIndex]->glyphIndex(c) != 0)) {
                fontFor(c, fonts, k);
                // A run also ends when a font earlier in the list has the character, so text
                // returns to the primary font as soon as it can.
                if (k != fontIndex) break;
            }
            ++runEnd;
        }
        // The face may have been left at another size by another layout or by the atlas, and the
        // shaping font takes its advances from it.
        font->impl().setPixelSize(size);
        hb_buffer_clear_contents(buffer);
        // The whole text is passed with the run as a window into it. HarfBuzz then sees the
        // neighbouring characters as context, and its clusters are indices into m_codepoints, not
        // into the run.
        hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(m_codepoints.data()), static_cast<int>(m_codepoints.size()),
                                 static_cast<unsigned>(runStart), static_cast<int>(runEnd - runStart));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font->impl().hb, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            const char32_t cp = m_codepoints[info[g].cluster];
            // A character no font has is drawn as the missing-glyph box (glyph 0 of the primary).
            const uint32_t glyph = fonts[fontIndex]->glyphIndex(cp) == 0 && cp != U'\n' ? 0 : info[g].codepoint;
            // HarfBuzz positions are in 1/64 pixel here, so an advance of 640 is 10 pixels. The
            // bold extra is added at this point so that line breaking and preferred sizes already
            // include it.
            m_shaped.push_back(Shaped{glyph, fontIndex, info[g].cluster, static_cast<float>(pos[g].x_advance) / 64.0f + m_boldAdvance,
                                      static_cast<float>(pos[g].x_offset) / 64.0f, static_cast<float>(pos[g].y_offset) / 64.0f});
        }
        runStart = runEnd;
    }
}

bool TextLayout::layOut(std::string_view utf8, const TextSettings& settings) {
    m_quads.clear();
    m_lines.clear();
    m_shaped.clear();
    m_pageGenerations.clear();
    m_width = m_height = m_preferredWidth = m_preferredHeight = 0.0f;
    // Holding the font here keeps it, and the fallbacks it owns, alive while m_fonts refers to
    // them by plain pointer.
    std::shared_ptr<Font> primary = settings.font ? settings.font : Font::defaultFont();
    if (!primary) return false;
    m_fonts.clear();
    m_fonts.push_back(primary.get());
    // Only the primary font's own list is used; the fallbacks of a fallback are not followed.
    for (const auto& f : primary->fallbacks) {
        if (f) m_fonts.push_back(f.get());
    }
    // Glyphs are rendered at whole pixel sizes, so metrics and shaping use the rounded size too:
    // 15.6 becomes 16, and the least is 1.
    const int32_t size = std::max(1, static_cast<int32_t>(std::lround(settings.pixelSize)));
    const float px = static_cast<float>(size);
    decodeUtf8(utf8, m_codepoints, m_byteIndex);
    const uint32_t style = (settings.bold ? GlyphAtlas::kBold : 0u) | (settings.italic ? GlyphAtlas::kItalic : 0u);
    m_boldAdvance = settings.bold ? GlyphAtlas::boldStrength(size) : 0.0f;

    // 0 stands for no wrapping from here on.
    const float wrapWidth = settings.wrap && settings.width > 0.0f ? settings.width : 0.0f;
    const float ascent = primary->ascent(px), descent = primary->descent(px);
    const float lineStep = primary->lineHeight(px) * settings.lineSpacing;

    // Shape each paragraph and break it into lines; a line is a range of shaped glyphs.
    struct Range { uint32_t first, last; float width; };
    static thread_local std::vector<Range> ranges;
    ranges.clear();
    size_t paraStart = 0;
    // The test is <= so that a final line feed gives one more, empty paragraph: "a\n" makes two
    // lines.
    while (paraStart <= m_codepoints.size()) {
        size_t paraEnd = paraStart;
        while (paraEnd < m_codepoints.size() && m_codepoints[paraEnd] != U'\n') ++paraEnd;
        const auto shapedStart = static_cast<uint32_t>(m_shaped.size());
        shapeParagraph(paraStart, paraEnd, m_fonts, size);
        const auto shapedEnd = static_cast<uint32_t>(m_shaped.size());

        // The unwrapped width of the paragraph, trailing spaces left out.
        float full = 0.0f, fullTrimmed = 0.0f;
        for (uint32_t g = shapedStart; g < shapedEnd; ++g) {
            full += m_shaped[g].advance;
            // The trimmed width moves up only at a non-space glyph, so it stops at the end of the
            // last word.
            if (!isSpace(m_codepoints[m_shaped[g].cluster])) fullTrimmed = full;
        }
        m_preferredWidth = std::max(m_preferredWidth, fullTrimmed);

        uint32_t lineStart = shapedStart;
        while (true) {
            float pen = 0.0f, trimmed = 0.0f;
            uint32_t g = lineStart;
            uint32_t lastBreak = lineStart;  // the glyph after the last space seen
            float widthAtBreak = 0.0f;
            bool broke = false;
            for (; g < shapedEnd; ++g) {
                const char32_t cp = m_codepoints[m_shaped[g].cluster];
                const bool space = isSpace(cp);
                // A space never causes a break, so it may hang over the edge. Requiring g >
                // lineStart puts at least one glyph on each line, without which a width narrower
                // than a glyph would loop forever.
                if (wrapWidth > 0.0f && !space && pen + m_shaped[g].advance > wrapWidth && g > lineStart) {
                    broke = true;
                    break;
                }
                pen += m_shaped[g].advance;
                if (space) {
                    lastBreak = g + 1;
                    // The width up to the last word before this space, for use if the line ends
                    // here.
                    widthAtBreak = trimmed;
                } else {
                    trimmed = pen;
                }
            }
            if (!broke) {
                ranges.push_back({lineStart, shapedEnd, trimmed});
                break;
            }
            if (lastBreak > lineStart) {
                // Traced for "aa bb" with advances of 10 and a wrap width of 35: the space sets
                // lastBreak to 3 and widthAtBreak to 20, the first b would reach 40, so the line
                // is glyphs 0 to 2 with width 20 and the next starts at glyph 3.
                ranges.push_back({lineStart, lastBreak, widthAtBreak});
                lineStart = lastBreak;
            } else {
                ranges.push_back({lineStart, g, trimmed});  // a word longer than the line
                lineStart = g;
            }
            // Spaces at the start of a wrapped line are dropped.
            while (lineStart < shapedEnd && isSpace(m_codepoints[m_shaped[lineStart].cluster])) ++lineStart;
            if (lineStart >= shapedEnd) break;
        }
        if (paraEnd >= m_codepoints.size()) break;
        paraStart = paraEnd + 1;
    }
    // Empty text still passes through the loop once and leaves one empty line, which is taken out
    // so that its height is 0.
    if (m_codepoints.empty()) ranges.clear();
    if (settings.truncate && settings.height > 0.0f) {
        // The lines whose whole height fits: the first takes ascent and descent, each next a step.
        size_t fit = 0;
        while (fit < ranges.size() && ascent + descent + lineStep * static_cast<float>(fit) <= settings.height + 0.01f) ++fit;
        ranges.resize(fit);
    }

    // Counted from the line feeds, not from the ranges, so neither wrapping nor truncation changes
    // the preferred height.
    size_t paragraphs = m_codepoints.empty() ? 0 : 1;
    for (char32_t c : m_codepoints) paragraphs += c == U'\n' ? 1 : 0;
    m_preferredHeight = paragraphs == 0 ? 0.0f : ascent + descent + lineStep * static_cast<float>(paragraphs - 1);

    for (const Range& r : ranges) m_width = std::max(m_width, r.width);
    m_height = ranges.empty() ? 0.0f : ascent + descent + lineStep * static_cast<float>(ranges.size() - 1);
    m_boxWidth = settings.width > 0.0f ? settings.width : m_width;
    m_boxHeight = settings.height > 0.0f ? settings.height : m_height;

    // The enum runs row by row, three to a row: MiddleRight is 5, giving column 2 and row 1, so
    // the factors are 1.0 and 0.5.
    const int32_t align = static_cast<int32_t>(settings.alignment);
    const float hFactor = static_cast<float>(align % 3) * 0.5f;
    const float vFactor = static_cast<float>(align / 3) * 0.5f;
    // The spare height is moved above the text, downwards being negative: a box of 100 with 40 of
    // text in the middle starts at -30. Text taller than the box gives a positive top and sticks
    // out above it.
    const float top = -(m_boxHeight - m_height) * vFactor;

    // Has to come before the first glyph request, so that no page used by this layout is emptied
    // to make room for its later glyphs.
    m_atlas->beginUse();
    for (size_t li = 0; li < ranges.size(); ++li) {
        const Range& r = ranges[li];
        TextLine line;
        line.width = r.width;
        line.x = (m_boxWidth - r.width) * hFactor;
        line.baseline = top - ascent - lineStep * static_cast<float>(li);
        line.firstQuad = static_cast<uint32_t>(m_quads.size());
        float pen = line.x;
        for (uint32_t g = r.first; g < r.last; ++g) {
            const Shaped& s = m_shaped[g];
            AtlasGlyph ag;
            const Font* font = m_fonts[s.fontIndex];
            // Blank glyphs and glyphs the atlas could not supply get no quad, but the pen still
            // moves on by their advance.
            if (m_atlas->glyph(*font, s.glyph, size, ag, style) && ag.page >= 0) {
                GlyphQuad q;
                q.x0 = pen + s.offsetX + ag.bearingX;
                q.y1 = line.baseline + s.offsetY + ag.bearingY;
                q.x1 = q.x0 + static_cast<float>(ag.width);
                q.y0 = q.y1 - static_cast<float>(ag.height);
                const float inv = 1.0f / static_cast<float>(m_atlas->pageSize());
                q.u0 = static_cast<float>(ag.x) * inv;
                q.v0 = static_cast<float>(ag.y) * inv;
                q.u1 = static_cast<float>(ag.x + ag.width) * inv;
                q.v1 = static_cast<float>(ag.y + ag.height) * inv;
                q.page = ag.page;
                q.byteIndex = m_byteIndex[s.cluster];
                q.fontIndex = s.fontIndex;
                q.glyph = s.glyph;
                m_quads.push_back(q);
                // Kept in step with m_quads, one entry for each quad, for isCurrent to compare.
                m_pageGenerations.push_back(ag.pageVersion);
            }
            pen += s.advance;
        }
        line.quadCount = static_cast<uint32_t>(m_quads.size()) - line.firstQuad;
        m_lines.push_back(line);
    }
    return true;
}

// Glyphs added to a page do not make a layout stale, as only emptying raises a generation. A
// layout without quads is always current.
bool TextLayout::isCurrent() const {
    for (size_t i = 0; i < m_quads.size(); ++i) {
        if (m_atlas->pageGeneration(m_quads[i].page) != m_pageGenerations[i]) return false;
    }
    return true;
}

}  // namespace engine::text
