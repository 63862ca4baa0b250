// The table asset format and the load: header, line ends, skipped lines, empty cells, the
// cipher, duplicated ids, missing assets; and the lookups and order operations of Table<T>.
#include "data/Table.h"

#include "foundation/AES.h"
#include "foundation/Crypto.h"

#include "engine/core/Random.h"

#include "tests/data/DataTableTest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using KorvaneHelper::Crypto;
using engine::LogType;

namespace {

// Keeps every cell after the id as text.
class CellsRow : public TableRow {
public:
    // The base reads the id first, so the loop starts at the cell after it. toString moves i past
    // the cell it reads, which is what ends the loop and leaves i at the number of cells.
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        while (static_cast<size_t>(i) < cells.size()) m_cells.push_back(toString(cells, i));
    }
    std::vector<std::string> m_cells;
};

// Makes the loadDone hook visible to the tests. The class name is part of messages that the lookup
// tests expect, such as "Failed CellsTable getRow()", so renaming it means changing those too.
class CellsTable : public Table<CellsRow> {
public:
    // A load does not reset this, so it adds up over reloads of the same table.
    int loadDoneCalls = 0;

protected:
    void loadDone() override { ++loadDoneCalls; }
};

// Is in no table here; it serves to ask getRow for a row of the wrong type.
class OtherRow : public TableRow {};

using Rows = std::vector<std::pair<int32_t, std::vector<std::string>>>;

// Copies the table into plain values, so one comparison covers ids, cells and file order together.
Rows rowsOf(const CellsTable& table) {
    Rows rows;
    for (const CellsRow* row : table.toList()) rows.emplace_back(row->id(), row->m_cells);
    return rows;
}

// kPair enciphers the test assets and reads them back; kOtherPair is the pair that does not fit
// them.
const Crypto kPair("Sw2ytE441PC8zGwHqZo6Nw==", "0NjRDOmTPnRglFOcIKWdbKxh+Utn6JtilIKDs5SBhX0=");
const Crypto kOtherPair("L40dT0Ijy+dfwEh6Z7U/nA==", "QS0PMP3FgdBVhQkA1OMyGR9xXHlOJcb5Ym7VAILlMCQ=");

// gtest builds a new fixture for each test, so m_table starts empty and with loadDoneCalls at 0.
class TableLoadTest : public data_tests::DataTableTest {
protected:
    // The asset is written with its extension but loaded by name without it. The same m_table is
    // loaded on each call, so a second call in one test is a reload.
    CellsTable& loadPlain(const std::string& text) {
        writeAsset("Table/TestTable.txt", text);
        m_table.load("Table/TestTable", Crypto::empty());
        return m_table;
    }

    CellsTable m_table;
};

// One asset text with the rows it must give; SCOPED_TRACE prints the rule in what beside a
// failure.
struct FormatCase {
    const char* what;
    std::string text;
    Rows rows;
};

TEST_F(TableLoadTest, TheAssetFormat) {
    // The first line is dropped whatever it holds, so "7\t1\n8\t2\n" gives row 8 alone. Whether a
    // later line is a row depends on a TAB: "7" is skipped, while "7\t" is row 7 with one empty
    // cell.
    const std::vector<FormatCase> cases = {
        {"the header is never read, even when it looks like data", "7\t1\n8\t2\n", {{8, {"2"}}}},
        {"LF", "id\tname\n1\ta\n2\tb\n", {{1, {"a"}}, {2, {"b"}}}},
        {"CR LF", "id\tname\r\n1\ta\r\n2\tb\r\n", {{1, {"a"}}, {2, {"b"}}}},
        {"CR", "id\tname\r1\ta\r2\tb\r", {{1, {"a"}}, {2, {"b"}}}},
        {"no line end after the last row", "id\tname\n1\ta\n2\tb", {{1, {"a"}}, {2, {"b"}}}},
        {"mixed line ends", "id\r\n1\ta\r2\tb\n3\tc", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}},
        {"a line without TAB is skipped, one TAB makes a row", "id\n7\n7\t\n", {{7, {""}}}},
        {"a trailing TAB is an empty last cell", "id\n1\ta\t\n", {{1, {"a", ""}}}},
        {"neighbouring TABs give an empty cell", "id\n1\t\tb\n", {{1, {"", "b"}}}},
        {"empty lines are skipped", "id\n\n1\ta\n\r\n\n2\tb\n\n", {{1, {"a"}}, {2, {"b"}}}},
        {"CR CR is an empty line", "id\r\r1\ta\r", {{1, {"a"}}}},
        {"a header alone is an empty table", "id\tname\n", {}},
        {"a header without line end is an empty table", "id\tname", {}},
        {"rows keep file order", "id\n30\tc\n10\ta\n20\tb\n", {{30, {"c"}}, {10, {"a"}}, {20, {"b"}}}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearLogs();
        loadPlain(c.text);
        EXPECT_EQ(rowsOf(m_table), c.rows);
        EXPECT_EQ(m_table.rowCount(), static_cast<int32_t>(c.rows.size()));
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

TEST_F(TableLoadTest, AReloadReplacesTheRowsAndLoadDoneRunsOncePerLoad) {
    loadPlain("id\n1\ta\n2\tb\n");
    // Shares no id with the first load, so any row left over from it would show up below.
    loadPlain("id\n3\tc\n");
    EXPECT_EQ(rowsOf(m_table), (Rows{{3, {"c"}}}));
    EXPECT_EQ(m_table.loadDoneCalls, 2);
}

TEST_F(TableLoadTest, AnEmptyAssetIsReportedByTheLineSplitter) {
    loadPlain("");
    EXPECT_EQ(m_table.rowCount(), 0);
    // Comparing the whole list also shows that nothing else was logged.
    EXPECT_EQ(errors(), std::vector<std::string>{"src is null"});
    EXPECT_EQ(m_table.loadDoneCalls, 1);
}

TEST_F(TableLoadTest, AMissingAssetIsAssertedAndTheTableStaysUsable) {
    m_table.load("Table/NoSuchTable", Crypto::empty());
    EXPECT_TRUE(logged(LogType::Error, "text is null, not found Table/NoSuchTable"));
    EXPECT_EQ(m_table.rowCount(), 0);
    // loadDone runs after a failed load too, so an override has to cope with a table without rows.
    EXPECT_EQ(m_table.loadDoneCalls, 1);
    EXPECT_EQ(m_table.getLastRowId(), 0);

    clearLogs();
    m_table.load("", Crypto::empty());
    // An empty name gives this one message and not the "not found" message of a missing asset.
    EXPECT_EQ(errors(), std::vector<std::string>{"filename is null or empty"});
}

TEST_F(TableLoadTest, ADuplicatedIdKeepsTheFirstRowAndIsReportedInADebugRun) {
    const std::string text = "id\n3\tfirst\n1\tx\n3\tsecond\n";
    loadPlain(text);
    EXPECT_EQ(rowsOf(m_table), (Rows{{3, {"first"}}, {1, {"x"}}}));
    EXPECT_TRUE(errors().empty()) << "only a debug run looks for duplicates";

    // Shared state, set between the two loads so that only the second is a debug run. It changes
    // what is reported, not the rows: the first row 3 stays and the later one is dropped both
    // times.
    KorvaneHelper::Debugx::isActive = true;
    loadPlain(text);
    EXPECT_EQ(rowsOf(m_table), (Rows{{3, {"first"}}, {1, {"x"}}}));
    EXPECT_EQ(errors(), std::vector<std::string>{"Table/TestTable duplicated id 3"});
}

TEST_F(TableLoadTest, TheSameTableEncipheredAndPlainGivesTheSameRows) {
    // Gathers the awkward cases in one text: CR LF, an empty last cell, an empty line and a 9
    // without TAB, which is skipped. The "\\n" is a backslash and an n, two characters that stay
    // in the cell and do not end the line.
    const std::string text = "id\tname\tvalue\r\n2\tb\t\r\n1\ta\\nz\t5\r\n\r\n9\r\n";
    // One asset ends in .tsv and the other in .txt; load finds both by the name without extension.
    writeAsset("Table/Plain.tsv", text);
    writeAsset("Table/Cipher.txt", KorvaneHelper::AES::Encode(text, kPair, true));

    CellsTable plain;
    plain.load("Table/Plain", Crypto::empty());
    CellsTable cipher;
    cipher.load("Table/Cipher", kPair);
    // The plain table is checked against written-out rows first, so the comparison after it cannot
    // pass with both tables empty.
    EXPECT_EQ(rowsOf(plain), (Rows{{2, {"b", ""}}, {1, {"a\\nz", "5"}}}));
    EXPECT_EQ(rowsOf(cipher), rowsOf(plain));
    EXPECT_TRUE(errors().empty());
}

TEST_F(TableLoadTest, AWrongKeyPairIsReportedByTableAndLeavesItEmpty) {
    writeAsset("Table/Cipher.txt", KorvaneHelper::AES::Encode("id\n1\ta\n", kPair, true));
    m_table.load("Table/Cipher", kOtherPair);
    EXPECT_EQ(m_table.rowCount(), 0);
    // The splitter's "src is null" is not in the list, so a failed decipher is told apart from an
    // empty asset.
    EXPECT_EQ(errors(), std::vector<std::string>{"Table/Cipher does not decipher with the key pair"});
    EXPECT_EQ(m_table.loadDoneCalls, 1);

    // A plain asset where a ciphertext belongs reads the same way.
    clearLogs();
    writeAsset("Table/Plain.txt", "id\n1\ta\n");
    m_table.load("Table/Plain", kPair);
    EXPECT_EQ(m_table.rowCount(), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"Table/Plain does not decipher with the key pair"});
}

TEST_F(TableLoadTest, AnEmptyPairReadsTheAssetAsPlainText) {
    // Either part empty means plain.
    writeAsset("Table/Plain.txt", "id\n1\ta\n");
    m_table.load("Table/Plain", Crypto(kPair.iv, ""));
    EXPECT_EQ(rowsOf(m_table), (Rows{{1, {"a"}}}));
}

// ---- lookups ----

class TableLookupTest : public TableLoadTest {
protected:
    // The ids 3, 1, 2 are chosen so that file order, ascending order and reversed file order all
    // differ. The log is cleared last, so each test sees only its own messages.
    void SetUp() override {
        TableLoadTest::SetUp();
        loadPlain("id\tname\n3\tc\n1\ta\n2\tb\n");
        clearLogs();
    }
};

TEST_F(TableLookupTest, OrderOperationsForIds312) {
    EXPECT_EQ(m_table.getIds(), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(m_table.getSortIds(), (std::vector<int32_t>{1, 2, 3}));
    // This is file order turned round, not descending order, which would be 3, 2, 1.
    EXPECT_EQ(m_table.getReverseIds(), (std::vector<int32_t>{2, 1, 3}));
    // The last row is the one with the highest id, not the last line of the file, which is row 2.
    EXPECT_EQ(m_table.getLastRowId(), 3);
    ASSERT_NE(m_table.getLastRow(), nullptr);
    EXPECT_EQ(m_table.getLastRow()->m_cells, std::vector<std::string>{"c"});

    std::vector<int32_t> visited;
    // Rows 1 and 2 both satisfy this, so the result and the visited list show where the scan
    // stops.
    const CellsRow* found = m_table.findRow([&](const CellsRow& row) {
        visited.push_back(row.id());
        return row.id() != 3;
    });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id(), 1);
    EXPECT_EQ(visited, (std::vector<int32_t>{3, 1})) << "findRow scans in file order and stops at the first match";
    EXPECT_EQ(m_table.findRowLinq([](const CellsRow& row) { return row.id() < 3; })->id(), 1);

    std::vector<int32_t> order;
    m_table.forEach([&](int32_t id, const CellsRow& row) {
        EXPECT_EQ(id, row.id());
        order.push_back(id);
    });
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 2}));

    order.clear();
    for (const auto& [id, row] : m_table.getEnumerator()) {
        EXPECT_EQ(id, row->id());
        order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 2}));

    order.clear();
    for (const CellsRow* row : m_table.findRowsLinq([](const CellsRow& r) { return r.id() != 1; })) order.push_back(row->id());
    EXPECT_EQ(order, (std::vector<int32_t>{3, 2}));
    EXPECT_TRUE(m_table.findRowsLinq([](const CellsRow&) { return false; }).empty());
    EXPECT_EQ(m_table.findRow([](const CellsRow&) { return false; }), nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(TableLookupTest, SortIdByAscendingKeepsTheOrderOfEqualIds) {
    // Rows of two tables that share ids: a stable sort keeps the given order among them.
    CellsTable other;
    writeAsset("Table/Other.txt", "id\n2\tother\n");
    other.load("Table/Other", Crypto::empty());
    const CellsRow* second = other.getRow(2);
    // Two rows have id 2, and the other table's is given first, so it must stay first. They are
    // told apart by pointer below, since their ids are equal.
    const auto sorted = CellsTable::sortIdByAscending<CellsRow>({m_table.getRow(3), second, m_table.getRow(1), m_table.getRow(2)});
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0]->id(), 1);
    EXPECT_EQ(sorted[1], second);
    EXPECT_EQ(sorted[2], m_table.getRow(2));
    EXPECT_EQ(sorted[3]->id(), 3);
    EXPECT_EQ(m_table.getIds(), (std::vector<int32_t>{3, 1, 2})) << "the table itself is not reordered";
}

TEST_F(TableLookupTest, GetRowMissesAreLoggedAndGiveNone) {
    EXPECT_EQ(m_table.getRow(2)->m_cells, std::vector<std::string>{"b"});
    EXPECT_TRUE(m_table.existRow(1));
    EXPECT_FALSE(m_table.existRow(9));
    EXPECT_TRUE(errors().empty());

    // Id 0 is reported twice, first as an invalid id and then as a miss. Id 9 below is a valid id
    // that is not there, so it logs the miss alone.
    EXPECT_EQ(m_table.getRow(0), nullptr);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Invalid row 0", "Failed CellsTable getRow(), 0 is not found"}));

    clearLogs();
    EXPECT_EQ(m_table.getRow<CellsRow>(9), nullptr);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed getRow(), 9 is not found"});

    clearLogs();
    EXPECT_EQ(m_table.getRow<CellsRow>(1)->id(), 1);
    EXPECT_EQ(m_table.getRow<OtherRow>(1), nullptr) << "a row that is not an R is given as none";
    EXPECT_EQ(m_table.getRow<TableRow>(1)->id(), 1);
    EXPECT_TRUE(errors().empty());

    // A negative id is reported even by existRow, which stayed silent for the absent 9.
    EXPECT_FALSE(m_table.existRow(-1));
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid row -1"});

    // Through the interface, the same rows.
    const ITable& table = m_table;
    EXPECT_EQ(table.getRow(3), m_table.getRow(3));
    EXPECT_EQ(table.getRow<CellsRow>(3), m_table.getRow(3));
    EXPECT_EQ(table.rowCount(), 3);
}

TEST_F(TableLookupTest, NullCallbacksAreAssertedAndFindNothing) {
    // forEach and findRow each log one message, which makes the two equal entries below; the Linq
    // finders take a null callback silently.
    m_table.forEach(nullptr);
    EXPECT_EQ(m_table.findRow(nullptr), nullptr);
    EXPECT_EQ(errors(), (std::vector<std::string>{"callback is null", "callback is null"}));
    clearLogs();
    EXPECT_EQ(m_table.findRowLinq(nullptr), nullptr);
    EXPECT_TRUE(m_table.findRowsLinq(nullptr).empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(TableLookupTest, GetRandIdDrawsEveryPositionFromTheGenerator) {
    engine::Random::seed(7);
    // Indexed by id, so slot 0 must stay at 0: no row has that id.
    std::vector<int> seen(4, 0);
    for (int k = 0; k < 300; ++k) ++seen[static_cast<size_t>(m_table.getRandId())];
    EXPECT_EQ(seen[0], 0);
    // 300 draws over three rows give about 100 each, so 50 is a loose lower bound.
    EXPECT_GT(seen[1], 50);
    EXPECT_GT(seen[2], 50);
    EXPECT_GT(seen[3], 50);

    CellsTable empty;
    // An empty table gives 0 as the id and logs it, so a caller has to treat 0 as no row.
    EXPECT_EQ(empty.getRandId(), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed getRandId(), CellsTable is empty"});
}

TEST_F(TableLookupTest, AnEmptyTable) {
    // A header alone replaces the three rows that SetUp loaded.
    loadPlain("id\n");
    EXPECT_EQ(m_table.getLastRowId(), 0);
    EXPECT_EQ(m_table.getLastRow(), nullptr);
    EXPECT_TRUE(m_table.getIds().empty());
    EXPECT_TRUE(m_table.toList().empty());
    EXPECT_TRUE(m_table.getEnumerator().empty());
}

TEST_F(TableLookupTest, NegativeIdsAreRowsLikeAnyOther) {
    loadPlain("id\n-5\tneg\n4\tpos\n");
    EXPECT_EQ(m_table.getSortIds(), (std::vector<int32_t>{-5, 4}));
    EXPECT_EQ(m_table.getLastRowId(), 4);
    EXPECT_EQ(m_table.getRow(-5)->m_cells, std::vector<std::string>{"neg"});
    // The log was not cleared after the load, so this single message also shows that loading a
    // negative id is silent.
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid row -5"}) << "asserted, then looked up";
}

}  // namespace
