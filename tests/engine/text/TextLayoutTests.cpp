// Text layout with DejaVu Sans: wrapping, alignment, preferred sizes, invalid UTF-8, fallback
// fonts, the missing-glyph box and atlas eviction.
#include "engine/text/TextLayout.h"

#include "tests/support/EngineTest.h"

#include "engine/scene/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace text_tests {

using namespace engine::text;

// Lays out short strings with real fonts and checks the numbers that come back: line counts,
// widths, baselines, quads and atlas pages. The layout tests take a TextSettings from settings(),
// change the fields they are about, call layOut on a TextLayout and read its results. Expected
// values come mostly from the font's own metrics or from a second layout, so few glyph sizes are
// written down. SetUp points Resources at the build folder before it asks for the default font,
// which then serves as primary font or as fallback.
class TextLayoutTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::setRootFolder(KART_BUILD_DIR);
        font = Font::defaultFont();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use font
        // without checking it for null.
        ASSERT_NE(font, nullptr) << "DejaVu Sans in build/assets/Fonts";
    }
    // Expected values computed with font->ascent(20) and the like rely on the pixel size set here.
    // The height is left at its default; tests about vertical placement or truncation set it
    // themselves.
    TextSettings settings(float width = 0, bool wrap = false, TextAlignment a = TextAlignment::UpperLeft) {
        TextSettings s;
        s.font = font;
        s.pixelSize = 20;
        s.width = width;
        s.wrap = wrap;
        s.alignment = a;
        return s;
    }
    std::shared_ptr<Font> font;
};

TEST_F(TextLayoutTest, WrappingBreaksAtSpacesAndKeepsLinesInsideTheWidth) {
    TextLayout one;
    ASSERT_TRUE(one.layOut("one two three four five six", settings()));
    EXPECT_EQ(one.lines().size(), 1u);
    const float full = one.width();
    EXPECT_FLOAT_EQ(one.preferredWidth(), full);

    // Widths are fractions of the unwrapped line, so the minimum counts hold for any font: 0.6 of
    // it cannot take the whole text, and at one pixel each of the six words needs its own line.
    const struct {
        float width;
        size_t minLines;
    } cases[] = {{full * 0.6f, 2}, {full * 0.3f, 3}, {1.0f, 6}};
    for (const auto& c : cases) {
        TextLayout l;
        l.layOut("one two three four five six", settings(c.width, true));
        EXPECT_GE(l.lines().size(), c.minLines) << c.width;
        for (const TextLine& line : l.lines()) {
            // A word wider than the box still gets a line and sticks out, so the one-pixel case is
            // left out of this check.
            if (c.width > 20) EXPECT_LE(line.width, c.width + 0.01f) << c.width;
        }
        EXPECT_FLOAT_EQ(l.preferredWidth(), full) << "the preferred width ignores wrapping";
        EXPECT_GT(l.height(), one.height());
    }
    // Explicit newlines break without wrapping, and the empty line between the two adjacent ones
    // counts: a, b, nothing, c.
    TextLayout breaks;
    breaks.layOut("a\nb\n\nc", settings());
    EXPECT_EQ(breaks.lines().size(), 4u);
    EXPECT_FLOAT_EQ(breaks.preferredHeight(), breaks.height());
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    const struct {
        TextAlignment a;
        float xFactor, yFactor;
    } cases[] = {{TextAlignment::UpperLeft, 0, 0}, {TextAlignment::MiddleCenter, 0.5f, 0.5f}, {TextAlignment::LowerRight, 1, 1}};
    for (const auto& c : cases) {
        TextSettings s = settings(300, false, c.a);
        s.height = 100;
        TextLayout l;
        l.layOut("Go", s);
        ASSERT_EQ(l.lines().size(), 1u);
        EXPECT_NEAR(l.lines()[0].x, (300 - l.width()) * c.xFactor, 0.01f);
        // The box's top is y = 0 and y falls downwards to -100. For a text 24 high, the factors 0,
        // 0.5 and 1 put its top at 0, -38 and -76; the baseline lies one ascent below that.
        const float top = -(100 - l.height()) * c.yFactor;
        EXPECT_NEAR(l.lines()[0].baseline, top - font->ascent(20), 0.01f);
        for (const GlyphQuad& q : l.quads()) {
            EXPECT_GE(q.x0, -1.0f);
            EXPECT_LE(q.x1, 301.0f);
            EXPECT_LE(q.y1, 1.0f);
            EXPECT_GE(q.y0, -101.0f);
        }
    }
}

TEST_F(TextLayoutTest, InvalidUtf8IsDecodedAsReplacementCharacters) {
    std::vector<char32_t> cps;
    std::vector<uint32_t> at;
    // Each byte that cannot be decoded gives its own U+FFFD and decoding goes on at the next byte,
    // so three surrogate bytes give three and the A after 0xFF survives. That literal is split in
    // two because a hex escape would otherwise take the A as another digit.
    const struct {
        std::string bytes;
        std::vector<char32_t> expect;
    } cases[] = {
        {"A\xC3\xA9", {U'A', 0xE9}},
        {"\xFF" "A", {0xFFFD, U'A'}},
        {"\xE2\x82", {0xFFFD, 0xFFFD}},         // truncated sequence
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},         // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
        {"\xF0\x9F\x8F\x81", {0x1F3C1}},
    };
    for (const auto& c : cases) {
        // cps and at are reused by all cases, so decodeUtf8 has to replace their contents;
        // appending would make the second case fail.
        TextLayout::decodeUtf8(c.bytes, cps, at);
        EXPECT_EQ(cps, c.expect) << c.bytes;
    }
    TextLayout l;
    l.layOut("\xFF", settings());
    ASSERT_EQ(l.quads().size(), 1u);
    EXPECT_EQ(l.quads()[0].glyph, font->glyphIndex(0xFFFD)) << "drawn as U+FFFD";
}

TEST_F(TextLayoutTest, MissingCharactersComeFromTheFallbackOrTheMissingGlyphBox) {
    auto primary = Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_NE(primary, nullptr);
    // A character the fallback has and the primary lacks.
    char32_t only = 0;
    // Glyph index 0 means the font lacks the character. The search stops at the first match, and
    // its range keeps the result to two or three UTF-8 bytes, the only forms the lambda below
    // writes.
    for (char32_t c = 0x100; c < 0x3000 && !only; ++c) {
        if (primary->glyphIndex(c) == 0 && font->glyphIndex(c) != 0) only = c;
    }
    ASSERT_NE(only, 0u);
    primary->fallbacks = {font};
    // For example U+0100 becomes C4 80 and U+2500 becomes E2 94 80. Characters below 0x80 would
    // come out wrong, but the search starts above them.
    auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
        } else {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
        }
        s += char(0x80 | (c & 0x3F));
        return s;
    };
    TextSettings s = settings();
    s.font = primary;
    TextLayout l;
    l.layOut("A" + utf8(only) + "\xEE\x80\x80", s);  // U+E000: no font has it
    // A character no font has still yields a quad. fontIndex 0 is the primary font and 1 its first
    // fallback.
    ASSERT_EQ(l.quads().size(), 3u);
    EXPECT_EQ(l.quads()[0].fontIndex, 0u);
    EXPECT_EQ(l.quads()[1].fontIndex, 1u);
    EXPECT_EQ(l.quads()[1].glyph, font->glyphIndex(only));
    EXPECT_EQ(l.quads()[2].glyph, 0u) << "the missing-glyph box";
}

TEST_F(TextLayoutTest, AFullAtlasEvictsThePageUnusedLongest) {
    // Pages that hold one glyph each, two pages.
    GlyphAtlas atlas(28, 2);
    TextSettings s = settings();
    s.pixelSize = 24;
    // The three layouts share one atlas, so laying out one can evict a page that another still
    // refers to; isCurrent() then turns false for that other one.
    TextLayout first(&atlas), second(&atlas), third(&atlas);
    first.layOut("W", s);
    second.layOut("M", s);
    EXPECT_EQ(atlas.evictions(), 0);
    EXPECT_EQ(atlas.pages().size(), 2u);
    // Without this second call first's page would be the oldest, and the last two expectations
    // would swap.
    first.layOut("W", s);  // first's page used again: second's is now the oldest
    third.layOut("H", s);
    EXPECT_GT(atlas.evictions(), 0);
    EXPECT_TRUE(third.isCurrent());
    EXPECT_TRUE(first.isCurrent()) << "the page used most recently is kept";
    EXPECT_FALSE(second.isCurrent());
}

TEST_F(TextLayoutTest, TruncationKeepsOnlyTheLinesThatFitTheHeightWhole) {
    // The first line needs ascent plus descent and each further line adds one line height, so n
    // lines take one + (n - 1) * step. With one = 24 and step = 23, a height of 46.5 keeps one
    // line and 47 keeps two; an exact fit counts as whole.
    const float one = font->ascent(20) + font->descent(20), step = font->lineHeight(20);
    struct Case {
        float height;
        bool truncate;
        size_t lines;
    };
    const Case cases[] = {
        {0.0f, true, 3},                 // no height: nothing to truncate to
        {one - 1.0f, true, 0},           // not even the first line fits
        {one, true, 1},                  //
        {one + step - 0.5f, true, 1},    // the second line not whole
        {one + step, true, 2},           //
        {one + 2 * step + 10, true, 3},  //
        {one, false, 3},                 // overflow draws them all
    };
    for (const Case& c : cases) {
        TextSettings s = settings();
        s.height = c.height;
        s.truncate = c.truncate;
        TextLayout layout;
        // layOut succeeds even when truncation leaves no line at all; the result then has no quads
        // either.
        ASSERT_TRUE(layout.layOut("one\ntwo\nthree", s));
        EXPECT_EQ(layout.lines().size(), c.lines) << "height " << c.height << " truncate " << c.truncate;
        EXPECT_EQ(layout.quads().empty(), c.lines == 0) << "height " << c.height;
        EXPECT_FLOAT_EQ(layout.preferredHeight(), one + 2 * step);  // the wanted size is the whole text's
    }
}

TEST_F(TextLayoutTest, SynthesisedBoldThickensAndWidensAndItalicSlantsInPlace) {
    // Returns the layout by value so that three styles can be compared side by side. The check
    // inside is an EXPECT because ASSERT macros need a function that returns void.
    auto layOut = [&](bool bold, bool italic) {
        TextSettings s = settings();
        s.pixelSize = 48;  // two pixels of bold
        s.bold = bold;
        s.italic = italic;
        TextLayout layout;
        EXPECT_TRUE(layout.layOut("Hill", s));
        return layout;
    };
    const TextLayout regular = layOut(false, false), bold = layOut(true, false), italic = layOut(false, true);
    ASSERT_EQ(regular.quads().size(), 4u);
    ASSERT_EQ(bold.quads().size(), 4u);
    ASSERT_EQ(italic.quads().size(), 4u);
    // Bold: each advance grows by the strength, each glyph's box too.
    EXPECT_NEAR(bold.width() - regular.width(), 4 * engine::text::GlyphAtlas::boldStrength(48), 0.01f);
    // Bold is two pixels strong here, and a box that is one pixel wider already passes.
    for (size_t i = 0; i < 4; ++i) {
        const auto& r = regular.quads()[i];
        const auto& b = bold.quads()[i];
        EXPECT_GE(b.x1 - b.x0, r.x1 - r.x0 + 1.0f) << i;
        EXPECT_NE(b.u0, r.u0) << "a glyph of its own in the atlas";
    }
    // Italic: the same advances, the tall glyphs leaning right (wider boxes reaching further right).
    EXPECT_FLOAT_EQ(italic.width(), regular.width());
    // The last l is tall and narrow. Since italic leaves the advances alone, it starts at the same
    // place in both layouts, and the extra reach to the right comes from the slant.
    const auto& rl = regular.quads()[3];
    const auto& il = italic.quads()[3];
    EXPECT_GT(il.x1 - il.x0, rl.x1 - rl.x0 + 4.0f);
    EXPECT_GT(il.x1, rl.x1 + 4.0f);
}

TEST_F(TextLayoutTest, StyledFacesComeFromTheAssetFolderWhenItHasThem) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::exists(dejavu / "DejaVuSans-Bold.ttf")) GTEST_SKIP() << "no DejaVu Sans Bold on this machine";
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("styled-faces-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "assets" / "Fonts");
    std::filesystem::copy_file(dejavu / "DejaVuSans-Bold.ttf", root / "assets" / "Fonts" / "DejaVuSans-Bold.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    engine::Resources::setRootFolder(root);
    const auto boldFace = Font::styledFace(*font, true, false);
    ASSERT_NE(boldFace, nullptr);
    EXPECT_EQ(boldFace->name(), "DejaVuSans-Bold");
    EXPECT_EQ(Font::styledFace(*font, false, true), nullptr);  // no italic file: the layout slants
    EXPECT_EQ(Font::styledFace(*font, false, false), nullptr);
    engine::Resources::setRootFolder(KART_BUILD_DIR);
    // The same request succeeded under the temporary root, so this also shows that a face found
    // there is not handed out again once the root has changed.
    EXPECT_EQ(Font::styledFace(*font, true, false), nullptr);  // the build's folder has no bold face
    std::filesystem::remove_all(root);
}

}  // namespace text_tests
