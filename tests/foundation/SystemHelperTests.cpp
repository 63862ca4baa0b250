/*
 * Checks the text splitting, shuffling, list, enumeration, id and platform-hook helpers of
 * SystemHelper, then how LanguageHelper turns locale variables into a game language. Most tests
 * run a table of inputs or a short script of calls and compare both the result and the log, since
 * reporting through the log is part of the expected behaviour. Three pieces of process-wide state
 * are involved: the random generator, the platform hooks and the environment. Tests that need a
 * known generator state seed or restore it themselves, while hooks and environment variables are
 * put back by the fixtures.
 */
#include "foundation/LanguageHelper.h"
#include "foundation/SystemHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::LogType;
using KorvaneHelper::eLanguage;
using KorvaneHelper::LanguageHelper;
using KorvaneHelper::SystemHelper;
using Pieces = std::vector<std::string>;

// Resets the platform hooks after each test, because platform() hands out shared state that the
// next test would otherwise inherit.
class SystemHelperTest : public FoundationTest {
protected:
    void TearDown() override {
        // The handlers set by tests capture local variables by reference. Those locals are gone
        // once the test body returns, so a handler left installed would refer to dead objects.
        SystemHelper::platform() = SystemHelper::Platform{};
        FoundationTest::TearDown();
    }
};

// ---------------------------------------------------------------- fsplit

struct CharSplitCase {
    const char* src;
    char delim;
    // Expected pieces in source order, empty ones included.
    Pieces pieces;
};

// Each delimiter ends one piece and starts another, so n delimiters give n + 1 pieces. "a,,b," has
// three commas and yields four pieces, two of them empty. Callers may rely on column positions for
// this reason: a blank cell is never dropped.
TEST_F(SystemHelperTest, SplitAtACharacterKeepsEveryPiece) {
    const CharSplitCase cases[] = {
        {"a,,b,", ',', {"a", "", "b", ""}},
        {"1,2,", ',', {"1", "2", ""}},
        {",", ',', {"", ""}},
        {",a", ',', {"", "a"}},
        {"abc", ',', {"abc"}},
        {"r1\tr2\t\tr4", '\t', {"r1", "r2", "", "r4"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemHelper::fsplit(c.src, c.delim), c.pieces) << c.src;
    }
    // A non-empty source without the delimiter, such as "abc", is a normal case and must not be
    // logged.
    EXPECT_TRUE(logs().empty());
}

struct TextSplitCase {
    const char* src;
    const char* delim;
    Pieces pieces;
};

// The search goes left to right and resumes after the full delimiter, so matches never overlap.
// "a---b" is cut at index 1 and continues at index 3, which leaves "-b". "----" holds two
// delimiters, not three, and gives three empty pieces.
TEST_F(SystemHelperTest, SplitAtATextMovesPastTheWholeDelimiter) {
    const TextSplitCase cases[] = {
        {"x--y--", "--", {"x", "y", ""}},
        {"a---b", "--", {"a", "-b"}},
        {"----", "--", {"", "", ""}},
        {"a-b", "--", {"a-b"}},
        {"a\r\nb", "\r\n", {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemHelper::fsplit(c.src, std::string_view(c.delim)), c.pieces) << c.src;
    }
    EXPECT_TRUE(logs().empty());
}

struct AnySplitCase {
    // Printed on failure instead of the source, whose line-break characters would garble the
    // message.
    const char* name;
    std::string src;
    std::vector<std::string> delims;
    Pieces pieces;
};

// The delimiter that starts earliest wins, and list order only settles a tie. In "xabc" with
// {"bc", "ab"}, "ab" starts at 1 and "bc" at 2, so the cut is at 1 and "c" remains. In "xaby" both
// "a" and "ab" start at 1, so the one listed first decides whether "by" or "y" remains.
TEST_F(SystemHelperTest, SplitAtSeveralTextsTakesTheNearestThenTheFirstListed) {
    // CR LF has to stand before CR. Both start at the same place, so with CR first "a\r\nb" would
    // be cut twice and gain an empty line in the middle.
    const std::vector<std::string> lineEnds = {"\r\n", "\r", "\n"};
    const AnySplitCase cases[] = {
        {"lines ended by CR LF", "h\r\nr1\r\nr2\r\n", lineEnds, {"h", "r1", "r2", ""}},
        {"mixed line ends", "a\nb\r\nc", lineEnds, {"a", "b", "c"}},
        {"CR CR is an empty line", "a\r\rb", lineEnds, {"a", "", "b"}},
        {"CR LF then LF", "a\r\n\nb", lineEnds, {"a", "", "b"}},
        {"LF CR is two breaks", "a\n\rb", lineEnds, {"a", "", "b"}},
        {"every kind", "1\r2\n3\r\n4", lineEnds, {"1", "2", "3", "4"}},
        {"only a break", "\r\n", lineEnds, {"", ""}},
        {"no break", "abc", lineEnds, {"abc"}},
        {"nearest start beats list order", "xabc", {"bc", "ab"}, {"x", "c"}},
        {"same start: first listed wins", "xaby", {"a", "ab"}, {"x", "by"}},
        {"same start: longer listed first", "xaby", {"ab", "a"}, {"x", "y"}},
        {"empty delimiter skipped", "a,b", {"", ","}, {"a", "b"}},
        {"delimiter longer than the rest", "ab", {"abc"}, {"ab"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemHelper::fsplit(c.src, std::span<const std::string>(c.delims)), c.pieces) << c.name;
    }
    EXPECT_TRUE(logs().empty());
    // The list form given in place.
    EXPECT_EQ(SystemHelper::fsplit("a\r\nb\nc", {"\r\n", "\r", "\n"}), (Pieces{"a", "b", "c"}));
    // Two string literals in braces could also be read as an iterator pair that builds one string.
    // The expected pieces require them to be taken as two separate delimiters.
    EXPECT_EQ(SystemHelper::fsplit("a|b", {"|", ","}), (Pieces{"a", "b"}));
}

// An empty source still gives one empty piece, so a caller can read the first piece without
// checking the size. The error is logged in addition to the result, not in place of it.
TEST_F(SystemHelperTest, SplitOfMissingInputReportsAndStillGivesPieces) {
    EXPECT_EQ(SystemHelper::fsplit("", ','), (Pieces{""}));
    EXPECT_EQ(SystemHelper::fsplit("", std::string_view("--")), (Pieces{""}));
    EXPECT_EQ(SystemHelper::fsplit("", {"\r\n", "\n"}), (Pieces{""}));
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"src is null", "src is null", "src is null"}));
    // Empties the log so that the checks below can only match messages from the missing-delimiter
    // calls.
    clearLogs();

    // With nothing to split at, the source comes back whole as a single piece.
    EXPECT_EQ(SystemHelper::fsplit("a-b", std::string_view()), (Pieces{"a-b"}));
    EXPECT_TRUE(logged(LogType::Error, "delim is null"));
    EXPECT_EQ(SystemHelper::fsplit("a-b", std::span<const std::string>()), (Pieces{"a-b"}));
    EXPECT_TRUE(logged(LogType::Error, "delims is null"));
}

TEST_F(SystemHelperTest, SplitOfALongTextFindsEveryLine) {
    // Many short lines in each form; the pieces must come back exactly.
    std::string lf, crlf;
    Pieces expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "row" + std::to_string(i) + "\tcell";
        expected.push_back(line);
        lf += line + "\n";
        crlf += line + "\r\n";
    }
    // The last line also ends with a break, so one empty piece follows the 5000 rows.
    expected.push_back("");
    // Two of the three delimiters never occur in this text, so the search has to cope with absent
    // ones over the whole length.
    EXPECT_EQ(SystemHelper::fsplit(lf, {"\r\n", "\r", "\n"}), expected);
    EXPECT_EQ(SystemHelper::fsplit(crlf, {"\r\n", "\r", "\n"}), expected);
}

// ---------------------------------------------------------------- shuffle

TEST_F(SystemHelperTest, ShuffleSwapsEachPositionWithADrawOverTheWholeList) {
    // Seeding comes before the state is saved, so that restoring the saved state later repeats
    // exactly the draws the shuffle made.
    engine::Random::seed(42);
    const engine::Random::State start = engine::Random::state();
    std::vector<int> items = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    SystemHelper::shuffle(items);
    // Pinned by this seed.
    EXPECT_EQ(items, (std::vector<int>{2, 9, 4, 5, 6, 7, 1, 3, 8, 0}));

    // The same draws, replayed: position i, first to last, with a draw over [0, n).
    engine::Random::setState(start);
    std::vector<int> replay = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The upper bound of the draw is exclusive, since index 10 would lie outside the list. A draw
    // equal to i leaves that item in place but still uses up a draw. Changing the order or the
    // number of draws would change every result that depends on a seed.
    for (int i = 0; i < 10; ++i) std::swap(replay[i], replay[engine::Random::range(0, 10)]);
    EXPECT_EQ(items, replay);

    // The array form draws the same way.
    engine::Random::setState(start);
    std::array<int, 10> array = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    SystemHelper::shuffle(array);
    // Compares with the vector result, so both container forms must consume the draws identically.
    EXPECT_TRUE(std::equal(array.begin(), array.end(), items.begin()));
}

TEST_F(SystemHelperTest, ShuffleDrawsOncePerItem) {
    // Compares generator states element by element, which shows whether any draw was made even
    // when the shuffled list looks unchanged.
    auto sameState = [](const engine::Random::State& a, const engine::Random::State& b) {
        return std::equal(std::begin(a.s), std::end(a.s), std::begin(b.s));
    };
    engine::Random::seed(7);
    std::vector<std::string> empty;
    const engine::Random::State before = engine::Random::state();
    // An empty list must leave the generator untouched.
    SystemHelper::shuffle(empty);
    EXPECT_TRUE(sameState(before, engine::Random::state()));

    std::vector<std::string> one = {"only"};
    SystemHelper::shuffle(one);
    EXPECT_EQ(one, (std::vector<std::string>{"only"}));
    // Rewinds to the saved state, makes a single draw whose value is ignored, and keeps the state
    // after it as the reference. Shuffling one item from the same starting point must end in that
    // same state, although the item has nowhere to go.
    engine::Random::setState(before);
    engine::Random::range(0, 1);
    const engine::Random::State afterOneDraw = engine::Random::state();
    engine::Random::setState(before);
    SystemHelper::shuffle(one);
    EXPECT_TRUE(sameState(afterOneDraw, engine::Random::state()));
}

TEST_F(SystemHelperTest, ShuffleOfThreeHasTheWholeListDrawsBias) {
    // Drawing every swap over the whole list gives 27 equally likely paths onto 6 orders:
    // the orders 012, 201 and 210 come out 4/27 of the time each, the others 5/27.
    engine::Random::seed(2024);
    std::map<std::vector<int>, int> counts;
    // 270000 runs over 27 paths give 10000 per path, hence about 40000 for an order reached by 4
    // paths and 50000 for one reached by 5.
    const int runs = 270000;
    for (int r = 0; r < runs; ++r) {
        std::vector<int> v = {0, 1, 2};
        SystemHelper::shuffle(v);
        ++counts[v];
    }
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [order, count] : counts) {
        const bool rare = order == std::vector<int>{0, 1, 2} || order == std::vector<int>{2, 1, 0} ||
                          order == std::vector<int>{2, 0, 1};
        // The tolerance is roughly six standard deviations, which are near 200 here. An unbiased
        // shuffle would give 45000 for each order and fall outside both bands.
        EXPECT_NEAR(count, rare ? 40000 : 50000, 1200) << order[0] << order[1] << order[2];
    }
}

TEST_F(SystemHelperTest, SwapExchangesTwoValues) {
    std::string a = "left", b = "right";
    SystemHelper::swap(a, b);
    EXPECT_EQ(a, "right");
    EXPECT_EQ(b, "left");
}

// ---------------------------------------------------------------- lists and enumerations

TEST_F(SystemHelperTest, ExistFindsEqualItemsAndWarnsOnAnEmptyList) {
    const std::vector<int> list = {3, 5, 8};
    EXPECT_TRUE(SystemHelper::exist(list, 5));
    EXPECT_FALSE(SystemHelper::exist(list, 4));
    EXPECT_TRUE(logs().empty());
    // Only an empty list is warned about. The failed search for 4 in a filled list above logs
    // nothing.
    EXPECT_FALSE(SystemHelper::exist(std::vector<int>{}, 0));
    EXPECT_EQ(logsOf(LogType::Warning), (std::vector<std::string>{"list is null or empty"}));
}

// The separator stands between items only, so a single item has none and an empty list gives an
// empty text.
TEST_F(SystemHelperTest, ListToStringJoinsWithCommaAndBlank) {
    EXPECT_EQ(SystemHelper::listToString({1, 2, 3}), "1, 2, 3");
    EXPECT_EQ(SystemHelper::listToString({-7}), "-7");
    EXPECT_EQ(SystemHelper::listToString({}), "");
}

TEST_F(SystemHelperTest, EnumerationValuesComeInAscendingOrder) {
    std::vector<eLanguage> seen;
    // Collects the values in callback order. getEnumValues must return the same sequence, and
    // getEnumStrings must line up with it index by index.
    SystemHelper::forEachEnum<eLanguage>([&](eLanguage l) { seen.push_back(l); });
    ASSERT_EQ(seen.size(), 18u);
    EXPECT_EQ(seen.front(), eLanguage::Kr);
    EXPECT_EQ(seen[16], eLanguage::It);
    EXPECT_EQ(seen.back(), eLanguage::None);
    EXPECT_EQ(SystemHelper::getEnumValues<eLanguage>(), seen);
    const auto names = SystemHelper::getEnumStrings<eLanguage>();
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names[0], "Kr");
    EXPECT_EQ(names[13], "Hi");
    EXPECT_EQ(names[17], "None");

    // A null callback is reported and not called.
    SystemHelper::forEachEnum<eLanguage>(nullptr);
    EXPECT_TRUE(logged(LogType::Error, "callback is null"));
}

// The numeric order A, B, C differs from the order in the list macro below. The negative value
// also shows that sorting is by signed value.
enum class eListedOutOfOrder : int32_t { C = 30, A = -1, B = 2 };

}  // namespace
}  // namespace foundation_tests

// Stands at global scope, with the namespaces closed before it and reopened after it, which is why
// the enumeration is named with its namespace.
KH_ENUM_LIST(foundation_tests::eListedOutOfOrder, C, A, B);

namespace foundation_tests {
namespace {

TEST_F(SystemHelperTest, EnumerationsListedOutOfOrderStillComeAscending) {
    using E = eListedOutOfOrder;
    EXPECT_EQ(SystemHelper::getEnumValues<E>(), (std::vector<E>{E::A, E::B, E::C}));
    EXPECT_EQ(SystemHelper::getEnumStrings<E>(), (std::vector<std::string>{"A", "B", "C"}));
}

// A value outside the list, here 7, falls back to its number as text, so the result is never empty
// for unknown values.
TEST_F(SystemHelperTest, EnumNameIsTheListedNameOrTheNumber) {
    using E = eListedOutOfOrder;
    EXPECT_EQ(SystemHelper::getEnumName(E::A), "A");
    EXPECT_EQ(SystemHelper::getEnumName(E::C), "C");
    EXPECT_EQ(SystemHelper::getEnumName(static_cast<E>(7)), "7");
}

// ---------------------------------------------------------------- ids

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST_F(SystemHelperTest, NewUuidHasTheStandardFormAndIgnoresTheGameSeed) {
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        engine::Random::seed(1);  // a seeded game generator must not repeat ids
        const std::string id = SystemHelper::getNewUuid();
        // Stops the test on a wrong length, because the fixed positions read below need 36
        // characters.
        ASSERT_EQ(id.size(), 36u);
        for (size_t k = 0; k < id.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(id[k], '-') << id;
            } else {
                EXPECT_TRUE(isLowerHex(id[k])) << id;
            }
        }
        // Position 14 holds the version digit, and 4 marks a random UUID.
        EXPECT_EQ(id[14], '4') << id;
        // Position 19 carries the variant in its top two bits, 10 in binary, which leaves the
        // digits 8, 9, a and b.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        ids.insert(id);
    }
    // The generator was set to the same seed before every id, so ids drawn from it would have
    // repeated.
    EXPECT_EQ(ids.size(), 200u);
}

// The requested length is clamped to the range 4 to 12: 2 and -3 become 4, 20 becomes 12, and 7
// stays 7.
TEST_F(SystemHelperTest, NewUuid2IsCutToFourToTwelveDistinctCharacters) {
    struct Case {
        int length;
        bool isUpper;
        size_t size;
    };
    const Case cases[] = {{2, false, 4}, {4, false, 4}, {7, false, 7}, {12, false, 12}, {20, true, 12}, {-3, true, 4}};
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (const auto& c : cases) {
        for (int run = 0; run < 50; ++run) {
            const std::string id = SystemHelper::getNewUuid2(c.length, c.isUpper);
            ASSERT_EQ(id.size(), c.size) << c.length;
            for (char ch : id) {
                EXPECT_NE(alphabet.find(ch), std::string::npos) << id;
                if (c.isUpper) {
                    EXPECT_FALSE(ch >= 'a' && ch <= 'z') << id;
                }
            }
            // Distinct characters are required only without upper-casing, since letters that
            // differ by case alone, such as a and A, become equal once upper-cased.
            if (!c.isUpper) {
                EXPECT_EQ(std::set<char>(id.begin(), id.end()).size(), id.size()) << id;
            }
        }
    }
}

// ---------------------------------------------------------------- platform hooks

TEST_F(SystemHelperTest, LinksAndMailsGoToThePlatformHandlers) {
    // Declared before the handlers that capture it by reference, as it has to exist for as long as
    // they can be called.
    std::vector<std::string> opened;
    struct Mail {
        std::string address, subject, body, data;
    };
    std::vector<Mail> mails;
    // Must be a reference: the helper reads the shared platform object, so changes to a copy would
    // have no effect.
    auto& p = SystemHelper::platform();
    p.openUrl = [&](const std::string& url) { opened.push_back(url); };
    p.sendMail = [&](const std::string& a, const std::string& s, const std::string& b, const std::string& d) {
        mails.push_back({a, s, b, d});
    };
    p.productName = "Kart";
    p.version = "1.2.3";

    SystemHelper::openUrl("https://example.com/privacy");
    // Market pages have no handler of their own. The package id is turned into a market address
    // and passed to the same openUrl handler.
    SystemHelper::openMarket("com.example.kart");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy", "market://details?id=com.example.kart"}));

    SystemHelper::sendExceptionMail("report", "help@example.com", "save data");
    SystemHelper::sendExceptionMail("report", "help@example.com");
    SystemHelper::sendHelpMail("help@example.com");
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[0].address, "help@example.com");
    // The subject is built from productName and version, so both must be set before the mail is
    // sent.
    EXPECT_EQ(mails[0].subject, "Kart(1.2.3) exception");
    EXPECT_EQ(mails[0].body, "report");
    EXPECT_EQ(mails[0].data, "save data");
    EXPECT_EQ(mails[1].data, "");
    EXPECT_EQ(mails[2].subject, "");
    // The help mail has no subject. Its body opens with product and version, followed by two line
    // breaks.
    EXPECT_EQ(mails[2].body, "Kart(1.2.3)\n\n");
    EXPECT_EQ(mails[2].data, "");
    EXPECT_TRUE(logs().empty());
}

// Relies on the hooks being at their defaults. A missing handler turns the call into a logged
// warning instead of a failure.
TEST_F(SystemHelperTest, WithoutHandlersLinksAndMailsOnlyWarn) {
    SystemHelper::openMarket("com.example.kart");
    SystemHelper::sendHelpMail("help@example.com");
    const auto warnings = logsOf(LogType::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "SystemHelper: no handler is set to open links");
    EXPECT_EQ(warnings[1], "SystemHelper: no handler is set to send mails");
    // Reachability without a handler does not claim that the network is gone.
    EXPECT_TRUE(SystemHelper::isInternetReachable());
    // Once a hook is set, its answer replaces the default of true.
    SystemHelper::platform().isInternetReachable = [] { return false; };
    EXPECT_FALSE(SystemHelper::isInternetReachable());
}

// ---------------------------------------------------------------- device language

class DeviceLanguageTest : public FoundationTest {
protected:
    // Saves and then clears the locale variables, so that the settings of the machine running the
    // tests cannot influence the results.
    void SetUp() override {
        FoundationTest::SetUp();
        for (const char* name : kVariables) {
            // The text is copied into a string at once, because the pointer from getenv may stop
            // being valid when the environment changes.
            const char* v = std::getenv(name);
            m_saved.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            // An empty optional means the variable was not set at all. That differs from being set
            // to an empty text, so it is unset again and not written back as "".
            if (m_saved[i]) {
                ::setenv(kVariables[i], m_saved[i]->c_str(), 1);
            } else {
                ::unsetenv(kVariables[i]);
            }
        }
        FoundationTest::TearDown();
    }
    // Saving and restoring both walk this array, and the index links each name to its entry in
    // m_saved.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> m_saved;
};

// Encoding and modifier suffixes are ignored, and so is letter case, as "KO_kr" shows. Chinese
// needs a region or script to choose between Cn and Tw, so plain "zh" falls back to English. Hindi
// also gives English, although eLanguage has a Hi value.
TEST_F(DeviceLanguageTest, LocaleNamesMapToGameLanguages) {
    struct Case {
        const char* lang;
        eLanguage expected;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", eLanguage::Kr}, {"en_US.UTF-8", eLanguage::En}, {"ja_JP", eLanguage::Jp},
        {"zh_CN.UTF-8", eLanguage::Cn}, {"zh_SG", eLanguage::Cn},       {"zh-Hans", eLanguage::Cn},
        {"zh_TW.Big5", eLanguage::Tw},  {"zh_HK", eLanguage::Tw},       {"zh-Hant-TW", eLanguage::Tw},
        {"zh", eLanguage::En},          {"vi_VN", eLanguage::Vn},       {"th_TH", eLanguage::Th},
        {"ru_RU", eLanguage::Ru},       {"id_ID", eLanguage::Id},       {"es_ES", eLanguage::Es},
        {"pt_BR", eLanguage::Pt},       {"de_DE@euro", eLanguage::De},  {"tr_TR", eLanguage::Tr},
        {"fr", eLanguage::Fr},          {"it_IT", eLanguage::It},       {"hi_IN", eLanguage::En},
        {"ms_MY", eLanguage::En},       {"nl_NL", eLanguage::En},       {"C", eLanguage::En},
        {"POSIX", eLanguage::En},       {"KO_kr", eLanguage::Kr},
    };
    for (const auto& c : cases) {
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(LanguageHelper::getDeviceLanguage(), c.expected) << c.lang;
    }
    ::unsetenv("LANG");
    // With none of the three variables set, the answer is English.
    EXPECT_EQ(LanguageHelper::getDeviceLanguage(), eLanguage::En);
}

// The variables are set from the weakest to the strongest, so each step shows the new one
// overriding those before it. Emptying LC_ALL at the end brings LC_MESSAGES back, not LANG.
TEST_F(DeviceLanguageTest, LcAllThenLcMessagesThenLang) {
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    EXPECT_EQ(LanguageHelper::getDeviceLanguage(), eLanguage::Jp);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(LanguageHelper::getDeviceLanguage(), eLanguage::De);
    ::setenv("LC_ALL", "", 1);  // set but empty: not in force
    EXPECT_EQ(LanguageHelper::getDeviceLanguage(), eLanguage::Jp);
}

// The starting value does not come from the device: the fixture has cleared the locale variables,
// for which getDeviceLanguage would answer English.
TEST_F(DeviceLanguageTest, GameLanguageStartsAsKorean) {
    EXPECT_EQ(LanguageHelper::language, eLanguage::Kr);
}

}  // namespace
}  // namespace foundation_tests
