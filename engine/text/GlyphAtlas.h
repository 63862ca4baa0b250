#pragma once
// The glyph atlas: rendered glyphs kept on square pages of 8-bit coverage, for drawing.
//
// Glyphs are packed on shelves. When every page is full, the page whose glyphs were used
// longest ago is emptied and reused (a page used by the layout in progress is never taken);
// layouts made before then see their glyphs' page version change and are laid again.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::text {

class Font;

// One page: coverage bytes row by row from the bottom row up, and a version raised by every
// change (new glyphs, a clear).
struct AtlasPage {
    int32_t size = 0;
    std::vector<uint8_t> pixels;
    uint64_t version = 1;
    uint64_t pageId = 0;   // unique in the run
    uint64_t lastUse = 0;  // the use stamp of the last layout that used it
    // Shelf packing.
    int32_t shelfY = 0;
    int32_t shelfHeight = 0;
    int32_t cursorX = 0;
};

// Where a glyph lies: its page, its pixel box on the page, and its placement against the pen
// (left bearing and top above the baseline), all in pixels.
struct AtlasGlyph {
    int32_t page = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float bearingX = 0.0f;
    float bearingY = 0.0f;
    uint64_t pageVersion = 0;  // the page's clear count when placed
};

class GlyphAtlas {
public:
    static constexpr int32_t kPageSize = 1024;
    static constexpr int32_t kMaxPages = 4;

    explicit GlyphAtlas(int32_t pageSize = kPageSize, int32_t maxPages = kMaxPages);

    // The process-wide atlas.
    static GlyphAtlas& shared();

    // Synthesised styles of a glyph (bits of `style`).
    static constexpr uint32_t kBold = 1u;
    static constexpr uint32_t kItalic = 2u;
    // How much a synthesised bold thickens a glyph at a pixel size (and widens its advance).
    static float boldStrength(int32_t pixelSize) { return static_cast<float>(pixelSize) / 24.0f; }

    // The glyph at a pixel size, rendered on first use; false when it cannot be placed.
    bool glyph(const Font& font, uint32_t glyphIndex, int32_t pixelSize, AtlasGlyph& out, uint32_t style = 0);
    // Starts a new use (a layout): pages touched from now on are in use.
    uint64_t beginUse() { return ++m_useStamp; }

    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return m_pages; }
    int32_t pageSize() const { return m_pageSize; }
    // Glyphs placed so far, and pages emptied to make room.
    int64_t glyphCount() const { return static_cast<int64_t>(m_glyphs.size()); }
    int64_t evictions() const { return m_evictions; }
    // The clear count of a page: raised each time it is emptied.
    uint64_t pageGeneration(int32_t page) const { return m_generations[static_cast<size_t>(page)]; }
    void clear();

private:
    struct Key {
        uint32_t font;
        uint32_t glyph;
        int32_t size;
        uint32_t style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return (static_cast<size_t>(k.font) * 0x9E3779B1u) ^ (static_cast<size_t>(k.glyph) << 16) ^ static_cast<size_t>(k.size) ^
                   (static_cast<size_t>(k.style) << 40);
        }
    };
    bool place(int32_t width, int32_t height, int32_t& page, int32_t& x, int32_t& y);
    bool placeOn(AtlasPage& p, int32_t width, int32_t height, int32_t& x, int32_t& y);
    void emptyPage(int32_t page);

    int32_t m_pageSize;
    int32_t m_maxPages;
    std::vector<std::unique_ptr<AtlasPage>> m_pages;
    std::vector<uint64_t> m_generations;
    std::unordered_map<Key, AtlasGlyph, KeyHash> m_glyphs;
    uint64_t m_useStamp = 0;
    int64_t m_evictions = 0;
};

}  // namespace engine::text
