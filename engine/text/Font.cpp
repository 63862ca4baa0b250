/*
 * Loads font files into FreeType faces with a HarfBuzz font on top, and hands them out as shared
 * Font objects. Named fonts are looked up under the asset folder and kept in a process-wide map;
 * bold and italic companions are found by adding a suffix to the regular font's name. The maps are
 * used without a lock, so load and styledFace calls must not overlap between threads. A face has
 * one current pixel size, while the metrics take their size as an argument.
 */
#include "engine/text/Font.h"

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/text/FontImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <tuple>

namespace engine::text {
namespace {

FT_Library library() {
    // Runs on first use and once only, so a failed start is remembered as null and logged a single
    // time.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::error("Font: FreeType cannot start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

std::atomic<uint32_t> g_nextFontId{1};

std::map<std::string, std::shared_ptr<Font>>& loadedFonts() {
    static std::map<std::string, std::shared_ptr<Font>> fonts;
    return fonts;
}

}  // namespace

Font::Impl::~Impl() {
    // The HarfBuzz font holds its own reference to the face, so both are released here; the font
    // bytes, a member, are freed only after this body has run.
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
}

void Font::Impl::setPixelSize(int32_t size) {
    size = std::max(size, 1);
    if (size == pixelSize) return;
    pixelSize = size;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    // HarfBuzz keeps the scale it took from the face, and without this call would go on shaping at
    // the old size.
    hb_ft_font_changed(hb);
}

Font::Font(std::string name, std::unique_ptr<Impl> impl) : m_name(std::move(name)), m_id(g_nextFontId.fetch_add(1)), m_impl(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::fromFile(const std::filesystem::path& file) {
    FT_Library lib = library();
    if (!lib) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error("Font: cannot open \"" + file.string() + "\"");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // FreeType reads from this buffer without copying it, so it must stay unchanged for as long as
    // the face lives.
    impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (FT_New_Memory_Face(lib, impl->data.data(), static_cast<FT_Long>(impl->data.size()), 0, &impl->face) != 0) {
        impl->face = nullptr;
        Log::error("Font: \"" + file.string() + "\" is not a readable font");
        return nullptr;
    }
    FT_Set_Pixel_Sizes(impl->face, 0, 16);
    impl->pixelSize = 16;
    impl->hb = hb_ft_font_create_referenced(impl->face);
    return std::shared_ptr<Font>(new Font(file.stem().string(), std::move(impl)));
}

std::shared_ptr<Font> Font::load(const std::string& name) {
    auto& fonts = loadedFonts();
    if (auto it = fonts.find(name); it != fonts.end()) return it->second;
    const std::string path = "Fonts/" + name;
    if (!Resources::isValidPath(path)) {
        Log::error("Font: refused font name \"" + name + "\"");
        return nullptr;
    }
    const std::filesystem::path file = Resources::findFile(path, {".ttf", ".otf"});
    if (file.empty()) {
        Log::error("Font: no font \"" + name + "\" in " + (Resources::assetFolder() / "Fonts").string());
        return nullptr;
    }
    auto font = fromFile(file);
    if (font) {
        // fromFile names the font after the file stem alone; styledFace needs the full name, so
        // that "UI/Title" leads to "UI/Title-Bold" and not "Title-Bold".
        font->m_name = name;
        fonts[name] = font;
    }
    return font;
}

std::shared_ptr<Font> Font::defaultFont() { return load(kDefaultName); }

std::shared_ptr<Font> Font::styledFace(const Font& regular, bool bold, bool italic) {
    if (!bold && !italic) return nullptr;
    // Looked up once per asset folder, font and style, a missing face included.
    static std::map<std::tuple<std::string, uint32_t, int>, std::shared_ptr<Font>> faces;
    // The last part is the style: bold 1, italic 2, both 3.
    const auto key = std::make_tuple(Resources::assetFolder().string(), regular.fontId(), (bold ? 1 : 0) | (italic ? 2 : 0));
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    static const char* const kBold[] = {"-Bold"};
    static const char* const kItalic[] = {"-Italic", "-Oblique"};
    static const char* const kBoldItalic[] = {"-BoldItalic", "-BoldOblique"};
    std::span<const char* const> suffixes = bold && italic ? std::span<const char* const>(kBoldItalic)
                                            : bold         ? std::span<const char* const>(kBold)
                                                           : std::span<const char* const>(kItalic);
    std::shared_ptr<Font> face;
    for (const char* suffix : suffixes) {
        const std::string name = regular.name() + suffix;
        const std::string path = "Fonts/" + name;
        // Checked before load, which would log an error for a style the font merely lacks.
        if (!Resources::isValidPath(path) || Resources::findFile(path, {".ttf", ".otf"}).empty()) continue;
        face = load(name);
        if (face) {
            face->fallbacks = regular.fallbacks;
            break;
        }
    }
    faces[key] = face;
    return face;
}

// Gives 0 when the font has no glyph for the codepoint.
uint32_t Font::glyphIndex(char32_t codepoint) const { return FT_Get_Char_Index(m_impl->face, static_cast<FT_ULong>(codepoint)); }

float Font::ascent(float pixelSize) const {
    const FT_Face f = m_impl->face;
    return static_cast<float>(f->ascender) * pixelSize / static_cast<float>(f->units_per_EM);
}

float Font::descent(float pixelSize) const {
    // The descender is negative below the baseline, so the sign is flipped: -200 with 1000 units
    // per em at 20 pixels gives 4.
    const FT_Face f = m_impl->face;
    return -static_cast<float>(f->descender) * pixelSize / static_cast<float>(f->units_per_EM);
}

float Font::lineHeight(float pixelSize) const {
    const FT_Face f = m_impl->face;
    return static_cast<float>(f->height) * pixelSize / static_cast<float>(f->units_per_EM);
}

}  // namespace engine::text
