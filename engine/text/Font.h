#pragma once
// A TrueType font read through FreeType and shaped through HarfBuzz.
//
//   auto font = engine::text::Font::load("DejaVuSans");     // assets/Fonts/DejaVuSans.ttf
//   font->fallbacks = {engine::text::Font::load("NotoSansCJK")};
//
// Text drawn in a font whose file lacks a character is drawn in the first font of its fallback
// list that has it; a character no font has is drawn as the font's missing-glyph box.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine::text {

class Font {
public:
    // The default font's resource name.
    static constexpr const char* kDefaultName = "DejaVuSans";

    // A font of the asset folder, "Fonts/<name>.ttf"; none (with an error) when it is missing
    // or unreadable. Fonts are kept once loaded, so loading again gives the same one.
    static std::shared_ptr<Font> load(const std::string& name);
    // A font file anywhere; none with an error naming the path when it cannot be read.
    static std::shared_ptr<Font> fromFile(const std::filesystem::path& file);
    // The default font; none when it cannot be found.
    static std::shared_ptr<Font> defaultFont();
    // The bold, italic or bold italic face of a font of the asset folder: "Fonts/<name>-Bold",
    // "-Italic" or "-Oblique", "-BoldItalic" or "-BoldOblique"; none when the folder has no such
    // file (the layout then makes the style from the regular face). It takes the font's fallbacks.
    static std::shared_ptr<Font> styledFace(const Font& regular, bool bold, bool italic);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return m_name; }
    // Unique in the run, never 0.
    uint32_t fontId() const { return m_id; }
    // The glyph of a character in this font's file, or 0 when it has none.
    uint32_t glyphIndex(char32_t codepoint) const;

    // Vertical metrics at a pixel size: ascent above the baseline, descent below it (positive),
    // and the distance between baselines.
    float ascent(float pixelSize) const;
    float descent(float pixelSize) const;
    float lineHeight(float pixelSize) const;

    std::vector<std::shared_ptr<Font>> fallbacks;

    // ---- for the layout and the atlas ----
    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    Font(std::string name, std::unique_ptr<Impl> impl);
    std::string m_name;
    uint32_t m_id;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine::text
