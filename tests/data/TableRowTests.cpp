// The cell readers of TableRow: the number rules, the float cut, lists and ranges, colours,
// the value records, and how failures and missing cells are reported.
#include "data/TableRow.h"

#include "tests/data/DataTableTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using KorvaneHelper::Decimal;
using KorvaneHelper::Logx;

namespace {

// Feeds hand-made rows to the cell readers of a TableRow and checks both the value returned and
// the error lines logged. A reader takes the cells and an index by reference, reads at that index
// and moves it past what it read, so the tests set it back to 1 before a fresh read. Column 0
// stands for the id and the cell under test sits at column 1. Logged errors pile up within a test
// until clearLogs(), so a check of errors() covers everything since the last clear. A failed read
// still returns a fixed fallback: zero, empty, or white for a colour.
class TableRowTest : public data_tests::DataTableTest {
protected:
    void SetUp() override {
        DataTableTest::SetUp();
        // The id is set by hand because most tests never call parse(). The "id 7" in the messages
        // comes from this field, not from the "7" in column 0 of the rows.
        m_row.m_id = 7;
    }

    // The one failure message of a cell at column 1, or none.
    static std::string failure(std::string_view cell, std::string_view why = "not a number of the expected form") {
        // The cell goes in as written, blanks and all, and a bad list is quoted whole, not just
        // its bad piece. The column is fixed at 1, so tests that read elsewhere spell the message
        // out.
        return "id 7, value : " + std::string(cell) + ", column 1, " + std::string(why);
    }

    TableRow m_row;
};

// With ok false, the case expects a result of 0 and exactly one error; with ok true, no error.
struct IntCase {
    std::string_view cell;
    int64_t expected;
    bool ok;
};

// Blanks around the number and a leading plus are accepted, but a blank between sign and digits is
// not, nor are commas or exponents. 2147483648 is one past the largest 32-bit value and must read
// as 0 instead of wrapping to a negative number.
TEST_F(TableRowTest, IntegerCells) {
    const std::vector<IntCase> cases = {
        {"12", 12, true},           {"  -12 ", -12, true},    {"+7", 7, true},         {"0", 0, true},
        {"2147483647", 2147483647, true}, {"-2147483648", -2147483648LL, true},
        {"1.5", 0, false},          {"1,000", 0, false},      {"", 0, false},          {"abc", 0, false},
        {"1e3", 0, false},          {"2147483648", 0, false}, {"- 1", 0, false},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string(c.cell));
        // Without this the error count below would include the failures of earlier cases.
        clearLogs();
        int32_t i = 1;
        EXPECT_EQ(m_row.toInt(std::vector<std::string_view>{"7", c.cell}, i), c.expected);
        // The index moves on after a bad cell too, so the next read stays on its own column.
        EXPECT_EQ(i, 2);
        EXPECT_EQ(errors().size(), c.ok ? 0u : 1u);
    }
    // The message of a bad cell and of an overflow.
    clearLogs();
    // No clear between the two reads, so the order of the reports is checked as well. "9999999999"
    // is well formed and only too large, hence the different reason.
    int32_t i = 1;
    m_row.toInt(std::vector<std::string_view>{"7", "abc"}, i);
    i = 1;
    m_row.toInt(std::vector<std::string_view>{"7", "9999999999"}, i);
    EXPECT_EQ(errors(), (std::vector<std::string>{failure("abc"), failure("9999999999", "number out of range")}));

    // 64-bit cells.
    i = 1;
    // 9000000000 is over four times the 32-bit maximum, so it only comes through if the value is
    // held in 64 bits all the way.
    EXPECT_EQ(m_row.toLong(std::vector<std::string_view>{"7", " 9000000000 "}, i), 9000000000LL);
}

// There is no flag for failure here: all of these cells must convert, which is checked once after
// the loop.
struct FloatCase {
    std::string_view cell;
    float expected;
};

// The cut goes toward zero and does not round: "1.999" gives 1.99 and "-1.237" gives -1.23. Commas
// are dropped as group marks, not read as decimal points, so "1,5" is 15.
TEST_F(TableRowTest, FloatCellsAreCutToHundredths) {
    const std::vector<FloatCase> cases = {
        {"2.5", 2.5f},   {"1.999", 1.99f}, {"1,5", 15.0f},   {"0.29", 0.29f},  {"-1.237", -1.23f},
        // Their floats lie just below the written value; the small addend keeps them.
        {"0.53", 0.53f}, {"1.05", 1.05f},  {"2.1", 2.1f},    {"1e2", 100.0f},  {" 3.14159 ", 3.14f},
        {"-0.001", 0.0f}, {"1,234.567", 1234.56f},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(std::string(c.cell));
        int32_t i = 1;
        // The comparison is exact, so the result must be the very float that the literal gives.
        // For "-0.001" either zero passes, since -0.0f equals 0.0f.
        EXPECT_EQ(m_row.toFloat(std::vector<std::string_view>{"7", c.cell}, i), c.expected);
    }
    EXPECT_TRUE(errors().empty());

    int32_t i = 1;
    EXPECT_EQ(m_row.toFloat(std::vector<std::string_view>{"7", "1.2.3"}, i), 0.0f);
    EXPECT_EQ(errors(), std::vector<std::string>{failure("1.2.3")});
}

// No number reader gives an infinity or NaN: a text too large for a float, or one whose cut to
// hundredths overflows the float, is a failure of its cell and reads 0.
TEST_F(TableRowTest, NumberCellsNeverReadAsNonFinite) {
    // The reason is part of the case because a number that is too large and a text that is no
    // number are reported differently.
    struct Case {
        std::string_view cell;
        const char* why;
    };
    // The largest float is about 3.4028e38. So 3.5e36 fails, as 100 times it is 3.5e38, while
    // 3.3e36 below passes with 3.3e38.
    const std::vector<Case> cases = {
        // The value is a float, its product with 100 is not.
        {"1e37", "number out of range"},
        {"3.4e38", "number out of range"},
        {"-3.4e38", "number out of range"},
        {"3.5e36", "number out of range"},
        // Too large for a float at all, or no number.
        {"1e39", "number out of range"},
        {"inf", "not a number of the expected form"},
        {"-inf", "not a number of the expected form"},
        {"nan", "not a number of the expected form"},
        {"Infinity", "not a number of the expected form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell));
        clearLogs();
        int32_t i = 1;
        EXPECT_EQ(m_row.toFloat(std::vector<std::string_view>{"7", c.cell}, i), 0.0f);
        // An overflow uses up its cell just as a good number does.
        EXPECT_EQ(i, 2);
        EXPECT_EQ(errors(), std::vector<std::string>{failure(c.cell, c.why)});
    }
    // Just inside: the cut of 3.3e36 is still a float.
    clearLogs();
    int32_t i = 1;
    const float large = m_row.toFloat(std::vector<std::string_view>{"7", "3.3e36"}, i);
    EXPECT_TRUE(std::isfinite(large));
    // Neighbouring floats near 3.3e36 lie about 3.2e29 apart, so this tolerance allows some thirty
    // steps of rounding in the multiply and divide.
    EXPECT_NEAR(large, 3.3e36f, 1e31f);
    EXPECT_TRUE(errors().empty());

    // The uncut readers: a float, a double and list pieces.
    for (const std::string_view cell : {"1e39", "inf", "nan"}) {
        SCOPED_TRACE(std::string(cell));
        i = 1;
        EXPECT_EQ(m_row.toType<float>(std::vector<std::string_view>{"7", cell}, i), 0.0f);
        i = 1;
        // The row holds views, so the joined text is kept in a local for as long as the row points
        // into it.
        const std::string list = "1," + std::string(cell);
        // The leading "1" is valid, yet it is dropped along with the bad piece: a list is read
        // whole or comes back empty.
        EXPECT_EQ(m_row.toList<float>(std::vector<std::string_view>{"7", list}, ',', i), std::vector<float>{});
    }
    i = 1;
    // 1e309 is above the largest double, about 1.8e308.
    EXPECT_EQ(m_row.toType<double>(std::vector<std::string_view>{"7", "1e309"}, i), 0.0);
    i = 1;
    // toFloat refuses this same text; here there is no cut to hundredths, and the range is that of
    // a double.
    EXPECT_EQ(m_row.toType<double>(std::vector<std::string_view>{"7", "1e37"}, i), 1e37) << "within a double";
}

// Results are compared as text because that shows the scale: "12.50" must keep its last zero,
// which a comparison of values could miss. A minus may follow the digits, so "12.5-" is -12.5, and
// group commas are dropped.
TEST_F(TableRowTest, DecimalCellsAreExact) {
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"12.50", "12.50"}, {"12.5-", "-12.5"}, {"1,000.25", "1000.25"}, {" 0.1 ", "0.1"}, {"7", "7"},
    };
    for (const auto& [cell, text] : cases) {
        int32_t i = 1;
        EXPECT_EQ(m_row.toDecimal(std::vector<std::string_view>{"7", cell}, i).toString(), text) << cell;
    }
    int32_t i = 1;
    // The exponent form that toFloat accepts is refused here, and the cell reads as zero.
    EXPECT_EQ(m_row.toDecimal(std::vector<std::string_view>{"7", "1e2"}, i), Decimal(0));
    EXPECT_EQ(errors(), std::vector<std::string>{failure("1e2")});
}

// Any integer other than 0 counts as true, negative ones included, with the same trimming of
// blanks as the integer cells.
TEST_F(TableRowTest, BoolCellsAreIntegers) {
    const std::vector<std::pair<std::string_view, bool>> cases = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {" 0 ", false}};
    for (const auto& [cell, expected] : cases) {
        int32_t i = 1;
        EXPECT_EQ(m_row.toBool(std::vector<std::string_view>{"7", cell}, i), expected) << cell;
    }
    EXPECT_TRUE(errors().empty());
    int32_t i = 1;
    // The word "true" is no integer, so it is a failure that reads as false.
    EXPECT_FALSE(m_row.toBool(std::vector<std::string_view>{"7", "true"}, i));
    EXPECT_EQ(errors(), std::vector<std::string>{failure("true")});
}

// In these literals "\\n" is two characters in the cell, a backslash and an n. With replace on,
// the pair becomes one line feed, so the four characters of a\nb turn into three. Other pairs such
// as \t, and a lone backslash at the end, stay as they are. Text is not trimmed.
TEST_F(TableRowTest, TextCellsAndTheLineFeedRule) {
    struct Case {
        std::string_view cell;
        bool replace;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a\\nb", true, "a\nb"},          {"a\\nb", false, "a\\nb"},    {"\\n\\n", true, "\n\n"},
        {"ends\\", true, "ends\\"},       {"\\", true, "\\"},           {"", true, ""},
        {"a\\tb", true, "a\\tb"},         {"  spaced  ", false, "  spaced  "},
    };
    for (const Case& c : cases) {
        int32_t i = 1;
        EXPECT_EQ(m_row.toString(std::vector<std::string_view>{"7", c.cell}, i, c.replace), c.expected) << c.cell;
        EXPECT_EQ(i, 2);
    }
    EXPECT_TRUE(errors().empty()) << "an empty text cell is no failure";
}

// In the short forms each hex digit is doubled: the last 8 of "#F008" becomes 0x88, so alpha is
// 136/255. Without alpha digits the colour is opaque. Names match in any letter case.
TEST_F(TableRowTest, HtmlColourCells) {
    struct Case {
        std::string_view cell;
        engine::Color expected;
    };
    const std::vector<Case> cases = {
        {"#FF0000", {1, 0, 0, 1}},
        {"#f00", {1, 0, 0, 1}},
        {"#F008", {1, 0, 0, 136.0f / 255.0f}},
        {"#00FF0080", {0, 1, 0, 128.0f / 255.0f}},
        {"#336699", {51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1}},
        {"red", {1, 0, 0, 1}},
        {"Lime", {0, 1, 0, 1}},
        {"GREY", {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1}},
    };
    for (const Case& c : cases) {
        int32_t i = 1;
        EXPECT_EQ(m_row.toHtmlColor(std::vector<std::string_view>{"7", c.cell}, i), c.expected) << c.cell;
    }
    EXPECT_TRUE(errors().empty());

    // Unlike number cells, colour cells are not trimmed, so " red" fails although "red" is known.
    // A bad colour reads as white, and its message has its own form without id or column.
    for (std::string_view bad : {"#GG0000", "#12345", "FF0000", "", "rouge", " red"}) {
        clearLogs();
        int32_t i = 1;
        EXPECT_EQ(m_row.toHtmlColor(std::vector<std::string_view>{"7", bad}, i), engine::Color::white()) << bad;
        EXPECT_EQ(errors(), std::vector<std::string>{"Failed toHtmlColor " + std::string(bad)});
    }
}

TEST_F(TableRowTest, ValueRecordCellsReadEachPartOnItsOwn) {
    // One row serves two records: columns 1 to 3 for the first read, 4 to 6 for the second.
    const std::vector<std::string_view> cells = {"7", "5", "x", "9", "3", "1.50", "2-"};
    int32_t i = 1;
    // The bad middle part reads as 0 while the parts on either side keep their values, and only
    // column 2 is reported.
    EXPECT_EQ(m_row.toIdValueCount(cells, i), KorvaneHelper::IdValueCount(5, 0, 9));
    EXPECT_EQ(i, 4);
    EXPECT_EQ(errors(), std::vector<std::string>{"id 7, value : x, column 2, not a number of the expected form"});

    clearLogs();
    // The index is deliberately not reset: it stands at 4, where the first record ended.
    const KorvaneHelper::IdValueD2 d2 = m_row.toIdValueD2(cells, i);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d2.id, 3);
    EXPECT_EQ(d2.value01.toString(), "1.50");
    EXPECT_EQ(d2.value02.toString(), "-2");
    EXPECT_TRUE(errors().empty());

    i = 1;
    EXPECT_EQ(m_row.toIdValue(std::vector<std::string_view>{"7", "4", "8"}, i), KorvaneHelper::IdValue(4, 8));
    i = 1;
    EXPECT_EQ(m_row.toIdValue2(std::vector<std::string_view>{"7", "4", "8", "-1"}, i), KorvaneHelper::IdValue2(4, 8, -1));
    EXPECT_EQ(i, 4);
}

// Pieces are trimmed, so " 4 " is a list of one. The set drops repeats, so "3,1,3" gives two
// entries.
TEST_F(TableRowTest, ListAndSetCells) {
    int32_t i = 1;
    EXPECT_EQ(m_row.toList<int32_t>(std::vector<std::string_view>{"7", "1,2,3"}, ',', i), (std::vector<int32_t>{1, 2, 3}));
    i = 1;
    EXPECT_EQ(m_row.toList<int32_t>(std::vector<std::string_view>{"7", " 4 "}, ',', i), std::vector<int32_t>{4});
    i = 1;
    EXPECT_EQ(m_row.toList<float>(std::vector<std::string_view>{"7", "0.53,1.999"}, ',', i), (std::vector<float>{0.53f, 1.999f}))
        << "list floats are not cut";
    i = 1;
    EXPECT_EQ(m_row.toHashSet<int32_t>(std::vector<std::string_view>{"7", "3,1,3"}, ',', i), (std::set<int32_t>{1, 3}));
    EXPECT_TRUE(errors().empty());

    // A piece that does not convert empties the list; an empty cell is one empty piece.
    for (std::string_view bad : {"1,,3", "", "1,2,", "a", "1;2"}) {
        clearLogs();
        i = 1;
        EXPECT_TRUE(m_row.toList<int32_t>(std::vector<std::string_view>{"7", bad}, ',', i).empty()) << bad;
        EXPECT_EQ(i, 2);
        EXPECT_EQ(errors(), std::vector<std::string>{failure(bad)});
    }
}

// A single number serves as both ends, and pieces after the second are ignored. The ends are kept
// as written, so "10,3" stays with min above max; callers can't rely on their order. One bad piece
// sets both ends to 0.
TEST_F(TableRowTest, MinMaxCells) {
    struct Case {
        std::string_view cell;
        KorvaneHelper::iMinMax expected;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"3", {3, 3}, true}, {"3,10", {3, 10}, true}, {"3,10,20", {3, 10}, true}, {"10,3", {10, 3}, true},
        {"", {0, 0}, false}, {"3,x", {0, 0}, false},
    };
    for (const Case& c : cases) {
        clearLogs();
        int32_t i = 1;
        const KorvaneHelper::iMinMax range = m_row.toiMinMax(std::vector<std::string_view>{"7", c.cell}, ',', i);
        EXPECT_EQ(range.min, c.expected.min) << c.cell;
        EXPECT_EQ(range.max, c.expected.max) << c.cell;
        EXPECT_EQ(errors().size(), c.ok ? 0u : 1u) << c.cell;
    }
    int32_t i = 1;
    // Range floats are not cut to hundredths, so 1.999 survives.
    const KorvaneHelper::fMinMax f = m_row.tofMinMax(std::vector<std::string_view>{"7", "0.5,1.999"}, ',', i);
    EXPECT_EQ(f.min, 0.5f);
    EXPECT_EQ(f.max, 1.999f);
}

// An enum cell is read as its underlying integer, so "2" gives B.
enum class eSample : int32_t { A = 1, B = 2 };

TEST_F(TableRowTest, TypedCells) {
    int32_t i = 1;
    EXPECT_EQ(m_row.toType<eSample>(std::vector<std::string_view>{"7", "2"}, i), eSample::B);
    i = 1;
    EXPECT_EQ(m_row.toType<double>(std::vector<std::string_view>{"7", "0.125"}, i), 0.125);
    i = 1;
    EXPECT_EQ(m_row.toType<float>(std::vector<std::string_view>{"7", "1.999"}, i), 1.999f) << "not cut";
    i = 1;
    // The typed text read leaves the backslash and the n alone, like toString with replace off.
    EXPECT_EQ(m_row.toType<std::string>(std::vector<std::string_view>{"7", "a\\nb"}, i), "a\\nb");
    i = 1;
    // The limit is that of the requested type: 40000 is above 32767 and must read as 0, not wrap
    // to -25536.
    EXPECT_EQ(m_row.toType<int16_t>(std::vector<std::string_view>{"7", "40000"}, i), 0);
    // Nothing was cleared in this test, so this also shows that the reads above logged no error.
    EXPECT_EQ(errors(), std::vector<std::string>{failure("40000", "number out of range")});
}

TEST_F(TableRowTest, TheIdCellAndCellsPastTheEnd) {
    // While the id itself is read, the id in the message is 0.
    TableRow row;
    int32_t i = 0;
    const std::vector<std::string_view> cells = {"x7", "a"};
    // The id is read from column 0 like any integer cell. "x7" fails, leaving an id of 0 and the
    // index at 1.
    row.parse(cells, i);
    EXPECT_EQ(row.id(), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"id 0, value : x7, column 0, not a number of the expected form"});

    // A row shorter than its reads: each missing cell is reported and reads as 0 or empty.
    clearLogs();
    // The row has columns 0 and 1, so reading starts just past its end. The index is not reset
    // between the four reads, and each one moves it on, from 2 to 6.
    i = 2;
    const std::vector<std::string_view> shortCells = {"7", "1"};
    EXPECT_EQ(m_row.toInt(shortCells, i), 0);
    EXPECT_EQ(m_row.toString(shortCells, i), "");
    EXPECT_TRUE(m_row.toList<int32_t>(shortCells, ',', i).empty());
    // A missing colour cell gets the common "missing cell" report, not the "Failed toHtmlColor"
    // one of a bad text.
    EXPECT_EQ(m_row.toHtmlColor(shortCells, i), engine::Color::white());
    EXPECT_EQ(i, 6);
    EXPECT_EQ(errors(), (std::vector<std::string>{"id 7, value : , column 2, missing cell", "id 7, value : , column 3, missing cell",
                                                  "id 7, value : , column 4, missing cell", "id 7, value : , column 5, missing cell"}));

    clearLogs();
    i = 0;
    // With no cells at all there is one message for the whole row, and no "missing cell" for
    // column 0 on top of it.
    row.parse({}, i);
    EXPECT_EQ(errors(), std::vector<std::string>{"cells is null"});
}

TEST_F(TableRowTest, WithLoggingOffFailuresAreSilentAndStillZero) {
    Logx::setLevel(Logx::eLevel::Off);
    int32_t i = 1;
    EXPECT_EQ(m_row.toInt(std::vector<std::string_view>{"7", "x"}, i), 0);
    // The first read left the index at 2, so this row has a third cell and "nope" is the one read.
    EXPECT_EQ(m_row.toHtmlColor(std::vector<std::string_view>{"7", "x", "nope"}, i), engine::Color::white());
    EXPECT_TRUE(logs().empty());
}

}  // namespace
