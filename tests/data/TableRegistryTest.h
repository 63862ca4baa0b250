#pragma once
// Fixture of the tests that read tables through the game's registry: every table of the
// repository's sources (plain), some replaced by the test's own rows, loaded into the
// registry; and a row parsed from one line of cells.

#include "data/GameTableHelper.h"

#include "foundation/Crypto.h"

#include "tests/data/DataTableTest.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace data_tests {

class TableRegistryTest : public DataTableTest {
protected:
    // Loads the registry from the sources, with the tables named (by asset stem) replaced by
    // the given rows under a header line.
    void loadRegistry(const std::map<std::string, std::string>& rows) {
        for (const auto& entry : std::filesystem::directory_iterator(repositoryAssets() / "tables")) {
            if (entry.path().extension() != ".tsv") continue;
            const std::string stem = entry.path().stem().string();
            const auto it = rows.find(stem);
            writeAsset("Table/" + stem + ".txt", it != rows.end() ? "header\n" + it->second : readFile(entry.path()));
        }
        registry().initialize(KorvaneHelper::Crypto::empty());
    }

    // A table of its own, loaded from rows under a header line.
    template <class T>
    void loadTable(T& table, const std::string& rows) {
        writeAsset("Table/Own.txt", "header\n" + rows);
        table.load("Table/Own", KorvaneHelper::Crypto::empty());
    }

    // A row read from one TAB-separated line, the id first.
    template <class R>
    static R parseRow(const std::string& line, int32_t* cellsRead = nullptr) {
        std::vector<std::string_view> cells;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            cells.emplace_back(std::string_view(line).substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        R row;
        int32_t i = 0;
        row.parse(TableCells(cells), i);
        if (cellsRead) *cellsRead = i;
        return row;
    }

    static GameTableHelper& registry() { return *GameTableHelper::instance(); }

private:
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace data_tests
