#pragma once
// Fixture of the game-library tests that read tables: a test writes the few tables it needs
// (TAB-separated rows under a header line) into the scratch asset folder and loads them into
// the game's registry; tables it does not write load empty, and the load's reports of them are
// cleared.

#include "data/GameTableHelper.h"

#include "foundation/Crypto.h"

#include "tests/game/GameTest.h"

#include <map>
#include <string>

namespace game_tests {

class GameTableTest : public GameTest {
protected:
    // Loads the registry with the tables named by asset stem ("CarTable") holding the rows.
    void loadTables(const std::map<std::string, std::string>& rows) {
        for (const auto& [stem, text] : rows) writeAsset("Table/" + stem + ".txt", "header\n" + text);
        GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
        clearLogs();
    }

    // A string row with the same text in every language column.
    static std::string stringRow(int32_t id, const std::string& code, const std::string& text) {
        std::string line = std::to_string(id) + "\t" + code;
        for (int i = 0; i < 17; ++i) line += "\t" + text;
        return line + "\n";
    }
};

}  // namespace game_tests
