/*
 * Renders glyphs through FreeType and packs their coverage onto square pages that text quads draw
 * from. A request is looked up by font, glyph, size and style; on a miss the glyph is rendered, a
 * spot is sought on the existing pages, then on a new page, then on one emptied for it, and the
 * pixels are copied in. The use stamp ties this together: it marks the pages a request touches,
 * and only a page with an older stamp may be emptied. A caller therefore begins a use before
 * asking for the glyphs of one layout.
 */
#include "engine/text/GlyphAtlas.h"

#include "engine/core/Log.h"
#include "engine/text/FontImpl.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine::text {
namespace {
// Starts at 1, since 0 is the id of a page that has not been given one.
uint64_t g_nextPageId = 1;
// Empty pixels on each side of a glyph, so that filtered sampling at its edge does not blend in a
// neighbour; a 10 x 12 glyph takes up 12 x 14.
constexpr int32_t kPadding = 1;
}  // namespace

GlyphAtlas::GlyphAtlas(int32_t pageSize, int32_t maxPages) : m_pageSize(std::max(pageSize, 16)), m_maxPages(std::max(maxPages, 1)) {}

GlyphAtlas& GlyphAtlas::shared() {
    static GlyphAtlas atlas;
    return atlas;
}

void GlyphAtlas::clear() {
    for (size_t i = 0; i < m_pages.size(); ++i) emptyPage(static_cast<int32_t>(i));
    // Emptying the pages drops only the glyphs that lie on one; this also drops the blank glyphs,
    // whose page is -1.
    m_glyphs.clear();
}

bool GlyphAtlas::placeOn(AtlasPage& p, int32_t width, int32_t height, int32_t& x, int32_t& y) {
    if (width > p.size || height > p.size) return false;
    if (p.cursorX + width > p.size) {
        // The next shelf.
        p.shelfY += p.shelfHeight;
        p.shelfHeight = 0;
        p.cursorX = 0;
    }
    if (p.shelfY + height > p.size) return false;
    x = p.cursorX;
    y = p.shelfY;
    p.cursorX += width;
    // The tallest glyph sets the shelf's height, so the next shelf starts clear of all of them.
    p.shelfHeight = std::max(p.shelfHeight, height);
    return true;
}

void GlyphAtlas::emptyPage(int32_t page) {
    AtlasPage& p = *m_pages[static_cast<size_t>(page)];
    std::fill(p.pixels.begin(), p.pixels.end(), uint8_t{0});
    p.shelfY = p.shelfHeight = p.cursorX = 0;
    ++p.version;
    ++m_generations[static_cast<size_t>(page)];
    // Without this a later lookup would hit an entry whose pixels are gone.
    std::erase_if(m_glyphs, [page](const auto& kv) { return kv.second.page == page; });
}

bool GlyphAtlas::place(int32_t width, int32_t height, int32_t& page, int32_t& x, int32_t& y) {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (placeOn(*m_pages[i], width, height, x, y)) {
            page = static_cast<int32_t>(i);
            return true;
        }
    }
    if (static_cast<int32_t>(m_pages.size()) < m_maxPages) {
        auto p = std::make_unique<AtlasPage>();
        p->size = m_pageSize;
        p->pixels.assign(static_cast<size_t>(m_pageSize) * static_cast<size_t>(m_pageSize), 0);
        p->pageId = g_nextPageId++;
        m_pages.push_back(std::move(p));
        m_generations.push_back(1);
        page = static_cast<int32_t>(m_pages.size() - 1);
        return placeOn(*m_pages.back(), width, height, x, y);
    }
    // Every page is full: empty the one used longest ago, unless the current use needs it.
    int32_t oldest = -1;
    uint64_t oldestUse = std::numeric_limits<uint64_t>::max();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->lastUse < m_useStamp && m_pages[i]->lastUse < oldestUse) {
            oldestUse = m_pages[i]->lastUse;
            oldest = static_cast<int32_t>(i);
        }
    }
    if (oldest < 0) return false;
    emptyPage(oldest);
    ++m_evictions;
    page = oldest;
    return placeOn(*m_pages[static_cast<size_t>(oldest)], width, height, x, y);
}

bool GlyphAtlas::glyph(const Font& font, uint32_t glyphIndex, int32_t pixelSize, AtlasGlyph& out, uint32_t style) {
    const Key key{font.fontId(), glyphIndex, pixelSize, style};
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) {
        out = it->second;
        // A hit counts as use too; otherwise the page could be emptied while the current layout
        // still points at it.
        if (out.page >= 0) m_pages[static_cast<size_t>(out.page)]->lastUse = m_useStamp;
        return true;
    }
    Font::Impl& impl = font.impl();
    // One face serves all sizes, so the size is set before each load.
    impl.setPixelSize(pixelSize);
    if (FT_Load_Glyph(impl.face, glyphIndex, style ? FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT) != 0) return false;
    if (style && impl.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline& outline = impl.face->glyph->outline;
        if (style & kItalic) {
            // A slant of about 12 degrees: x moves right by a fifth of the height.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&outline, &shear);
        }
        // FreeType takes the strength in 1/64 pixel: at 48 px it is 2 pixels, passed as 128.
        if (style & kBold) FT_Outline_Embolden(&outline, static_cast<FT_Pos>(boldStrength(pixelSize) * 64.0f));
    }
    if (FT_Render_Glyph(impl.face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = impl.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    AtlasGlyph g;
    g.width = static_cast<int32_t>(bitmap.width);
    g.height = static_cast<int32_t>(bitmap.rows);
    g.bearingX = static_cast<float>(slot->bitmap_left);
    g.bearingY = static_cast<float>(slot->bitmap_top);
    // A blank glyph such as a space takes no room but is still cached, with page -1.
    if (g.width > 0 && g.height > 0) {
        int32_t page = -1, x = 0, y = 0;
        if (!place(g.width + 2 * kPadding, g.height + 2 * kPadding, page, x, y)) {
            Log::warning("GlyphAtlas: no room for a glyph of " + std::to_string(pixelSize) + " px");
            return false;
        }
        AtlasPage& p = *m_pages[static_cast<size_t>(page)];
        g.page = page;
        g.x = x + kPadding;
        g.y = y + kPadding;
        // The generation, not the version: the version also changes when other glyphs are added,
        // which does not harm this one.
        g.pageVersion = m_generations[static_cast<size_t>(page)];
        // Bitmap rows run top down, page rows bottom up.
        for (int32_t row = 0; row < g.height; ++row) {
            const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            uint8_t* dst = p.pixels.data() + static_cast<size_t>(g.y + g.height - 1 - row) * static_cast<size_t>(p.size) + static_cast<size_t>(g.x);
            std::memcpy(dst, src, static_cast<size_t>(g.width));
        }
        ++p.version;
        p.lastUse = m_useStamp;
    }
    m_glyphs.emplace(key, g);
    out = g;
    return true;
}

}  // namespace engine::text
