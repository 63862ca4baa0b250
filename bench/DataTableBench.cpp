// Start-up load of the data tables: a synthetic set of the size the game will ship (a
// 2,000-row text table of 18 cells, a 1,000-row resource table, a 500-row item table), read
// from the asset folder, deciphered and parsed, as the registry does at start-up.
#include "data/ResourceTables.h"
#include "data/StringTable.h"
#include "data/Table.h"

#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using KorvaneHelper::Crypto;

// Builds three tab-separated texts in memory, writes each to a scratch asset folder both plain and
// enciphered, and times loading them through the table classes. The folder is made once per
// process, by the first benchmark that asks for it, and is shared by the others. Each benchmark
// starts with use(), which resets the runtime and points the resource root at that folder. The
// text builders fix the columns and row counts, so the row class and the final row check must
// change with them. A last benchmark times deciphering alone, with no file reading or parsing.
const Crypto kPair("Sw2ytE441PC8zGwHqZo6Nw==", "0NjRDOmTPnRglFOcIKWdbKxh+Utn6JtilIKDs5SBhX0=");

// An item row of the shipped width: eight integer and flag columns after the id.
class BenchItemRow : public TableRow {
public:
    // One index runs from the base parse through every read, so the order of these lines must
    // match the column order written by itemTable(). The order in which the members are declared
    // plays no part: m_isStack is declared last but read between m_subType and m_grade.
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_nameId = toInt(cells, i);
        m_mainType = toInt(cells, i);
        m_subType = toInt(cells, i);
        m_isStack = toBool(cells, i);
        m_grade = toInt(cells, i);
        m_spriteId = toInt(cells, i);
        m_bigSpriteId = toInt(cells, i);
        m_cardPackUnlockUserLevel = toInt(cells, i);
    }
    int32_t m_nameId = 0, m_mainType = 0, m_subType = 0, m_grade = 0, m_spriteId = 0, m_bigSpriteId = 0,
            m_cardPackUnlockUserLevel = 0;
    bool m_isStack = false;
};
class BenchItemTable : public Table<BenchItemRow> {};

std::string stringTable() {
    std::string text = "id\tcode";
    for (int l = 0; l < 16; ++l) text += "\tlang" + std::to_string(l);
    text += "\r\n";
    for (int r = 1; r <= 2000; ++r) {
        text += std::to_string(r) + "\tui_text_code_" + std::to_string(r);
        // The doubled backslash puts a backslash and an n into the cell, not a line break, so each
        // row stays on one line.
        for (int l = 0; l < 16; ++l) text += "\tThe text of row " + std::to_string(r) + " in language " + std::to_string(l) + "\\nsecond line";
        text += "\r\n";
    }
    return text;
}

std::string resourceTable() {
    std::string text = "id\tm_filename\tm_pathId\tm_poolId\r\n";
    // Path ids cycle through 0 to 39 and pool ids through 0 to 6: row 40 gets path 0 and pool 5.
    for (int r = 1; r <= 1000; ++r) text += std::to_string(r) + "\tResourceName" + std::to_string(r) + "\t" + std::to_string(r % 40) + "\t" + std::to_string(r % 7) + "\r\n";
    return text;
}

std::string itemTable() {
    std::string text = "id\tm_nameId\tm_mainType\tm_subType\tm_isStack\tm_grade\tm_spriteId\tm_bigSpriteId\tm_cardPackUnlockUserLevel\r\n";
    for (int r = 1; r <= 500; ++r) {
        // Nine cells a row, in header order. Row 7 reads 1007, 5007, 8, 2, 1, 2, 407, 0, 7.
        text += std::to_string(1000 + r) + "\t" + std::to_string(5000 + r) + "\t" + std::to_string(1 + r % 10) + "\t" +
                std::to_string(r % 5) + "\t" + std::to_string(r % 2) + "\t" + std::to_string(1 + r % 6) + "\t" +
                std::to_string(400 + r) + "\t0\t" + std::to_string(r % 30) + "\r\n";
    }
    return text;
}

// A scratch asset folder holding the three tables, enciphered and plain.
class Assets {
public:
    // The process id keeps runs at the same time in separate folders, and the removal clears what
    // an earlier run with the same id left. The folders must exist before the writes, as an output
    // stream does not create them.
    Assets() : m_root(fs::temp_directory_path() / ("kart-table-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "assets" / "Table");
        write("StringTable", stringTable());
        write("ResourceTable", resourceTable());
        write("ItemTable", itemTable());
    }
    ~Assets() { fs::remove_all(m_root); }

    // The root folder and the language are process-wide, so this is called before each
    // measurement, whatever ran earlier.
    void use() const {
        engine::Runtime::instance().reset();
        engine::Resources::setRootFolder(m_root);
        KorvaneHelper::LanguageHelper::language = KorvaneHelper::eLanguage::En;
    }
    int64_t plainBytes() const { return m_plainBytes; }

private:
    void write(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // table reads it. Binary mode keeps the CR LF row ends as they were built.
        std::ofstream(m_root / "assets" / "Table" / (name + ".tsv"), std::ios::binary) << text;
        std::ofstream(m_root / "assets" / "Table" / (name + "Cipher.txt"), std::ios::binary) << KorvaneHelper::AES::Encode(text, kPair, true);
        // Counts the plain text once and leaves out the ciphertext, so the deciphered and plain
        // runs report throughput on the same base.
        m_plainBytes += static_cast<int64_t>(text.size());
    }

    fs::path m_root;
    int64_t m_plainBytes = 0;
};

const Assets& assets() {
    // Built on the first call and destroyed at process exit, which is when the scratch folder
    // goes.
    static const Assets a;
    return a;
}

template <bool Enciphered>
void BM_LoadSyntheticTableSet(benchmark::State& state) {
    assets().use();
    const Crypto crypto = Enciphered ? kPair : Crypto::empty();
    const char* suffix = Enciphered ? "Cipher" : "";
    int64_t rows = 0;
    for (auto _ : state) {
        // New tables in each iteration, so every load fills empty ones; making and destroying them
        // is part of the measured time.
        StringTable strings;
        ResourceTable resources;
        BenchItemTable items;
        strings.load(std::string("Table/StringTable") + suffix, crypto);
        resources.load(std::string("Table/ResourceTable") + suffix, crypto);
        items.load(std::string("Table/ItemTable") + suffix, crypto);
        rows = strings.rowCount() + resources.rowCount() + items.rowCount();
        benchmark::DoNotOptimize(strings.getString("ui_text_code_2000").data());
    }
    // 2,000 + 1,000 + 500 rows. A missing or short table is reported as an error, not as a fast
    // load.
    if (rows != 3500) state.SkipWithError("the synthetic tables did not load whole");
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(state.iterations() * assets().plainBytes());
}
BENCHMARK_TEMPLATE(BM_LoadSyntheticTableSet, true)->Name("BM_LoadSyntheticTableSet/deciphered")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadSyntheticTableSet, false)->Name("BM_LoadSyntheticTableSet/plain")->Unit(benchmark::kMillisecond);

// The decipher step alone, for the three tables.
void BM_DecipherSyntheticTableSet(benchmark::State& state) {
    assets().use();
    // Enciphered before the loop, so only the decoding is timed. Decode must get the same pair and
    // flag as these calls.
    const std::string texts[] = {KorvaneHelper::AES::Encode(stringTable(), kPair, true), KorvaneHelper::AES::Encode(resourceTable(), kPair, true),
                                 KorvaneHelper::AES::Encode(itemTable(), kPair, true)};
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(KorvaneHelper::AES::Decode(text, kPair, true).size());
    }
    state.SetBytesProcessed(state.iterations() * assets().plainBytes());
}
BENCHMARK(BM_DecipherSyntheticTableSet)->Unit(benchmark::kMillisecond);

}  // namespace
