#pragma once
// The content check of the game's data: loads every table of an asset folder as the game does,
// counting the reader failures of each load and the lines with more cells than the row class
// reads, and checks what was loaded: every row id is above 0, every enumeration cell holds a
// member of its enumeration, every id a row names resolves in its table, the rows that code
// reads by a fixed id are there, the player-level chain is sound, every card a draw can give
// has a count, every daily race kind has two races of each grade, and the debug switches ship
// off.
//
//   GameTableHelper& registry = *GameTableHelper::instance();
//   const TableLoadReport loads = ContentCheck::loadTables(registry, AESSettings::instance().table);
//   std::vector<ContentProblem> problems = ContentCheck::loadProblems(loads);
//   for (ContentProblem& p : ContentCheck::check(registry, DebugSettings::instance())) problems.push_back(p);
//   for (const ContentProblem& p : problems) std::cerr << p.line() << '\n';
//
// A problem names its table (by its eTable name), row and column:
//   "Car 101: m_carCardId 5001 is not an Item row"
// A reference of 0 names nothing and passes; so does one of 0 or less in the columns where 0 or
// less means none (path, pool, decal, region reward, tutorial title and panel).

#include "data/DebugSettings.h"
#include "data/GameTableHelper.h"
#include "data/eTable.h"

#include "foundation/Crypto.h"
#include "foundation/LanguageHelper.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ContentProblem {
    std::string table;   // the table's name in eTable ("Car"), or the settings record's name
    int32_t rowId = 0;   // 0 when the problem is the whole table's
    std::string column;  // the field ("m_carCardId"); empty when it is not one column's
    std::string text;    // what is wrong ("5001 is not an Item row")

    // "TABLE[ ROW]: [COLUMN ]TEXT".
    std::string line() const;
    bool operator==(const ContentProblem&) const = default;
};

// A line of a table with more cells than its row class reads: a column inserted before the
// last one the class reads shifts every later cell into the wrong field without a failure.
struct LongTableLine {
    int32_t line = 0;   // 1 is the header
    int32_t rowId = 0;  // the id cell as an integer; 0 when it is none (and for the header)
    int32_t cells = 0;
    bool operator==(const LongTableLine&) const = default;
};

// One table load: the table, the rows it holds and the errors logged while it loaded.
struct TableLoadResult {
    eTable key{};
    std::string name;   // eTable name ("Car")
    std::string asset;  // "Table/CarTable"
    int32_t rowCount = 0;
    int64_t failures = 0;
    // The most cells a row of the table's class reads, in any language (the text row reads up
    // to its language's column), and the lines of the text, the header with them, that hold
    // more. Counted for the registry's loads of tables with rows.
    int32_t cellsRead = 0;
    std::vector<LongTableLine> longLines;
    // For the extra loads of the text table in the languages other than the current one.
    std::optional<KorvaneHelper::eLanguage> language;
};

struct TableLoadReport {
    std::vector<TableLoadResult> tables;     // every table of the registry, in load order
    std::vector<TableLoadResult> languages;  // the text table in each other language

    int64_t rowCount() const;
    int64_t failureCount() const;
};

class ContentCheck {
public:
    ContentCheck() = delete;

    // Told the table being loaded ("Car (Table/CarTable)", "String, language 2") before each
    // load, and the empty text after it, so that a log sink can put it in front of the load's
    // messages.
    using LoadContext = std::function<void(const std::string& context)>;

    // Empties the registry and loads every table of GameTableHelper::forEachTable into it, one
    // at a time, with the pair, as the game's start-up does; then loads the text table once in
    // every other language (into a table of its own), since every language's column must
    // read. Counts the errors and exceptions logged during each load. For the load the logger
    // is opened fully and the debug flag is set, so that every bad cell and every duplicated
    // id is reported; both are restored afterwards. Then reads the text of each table with
    // rows once more, silently, for the lines with more cells than its row class reads.
    static TableLoadReport loadTables(GameTableHelper& registry, const KorvaneHelper::Crypto& crypto,
                                      const LoadContext& context = {});

    // One problem per load that logged a failure, then one per line with more cells than its
    // row class reads:
    //   "Mission 1: line 2 has 4 cells, MissionTable reads 3: ..."
    static std::vector<ContentProblem> loadProblems(const TableLoadReport& report);

    // Every problem of the loaded content, in rule order: the row ids, the enumeration cells,
    // the plain references, the item kinds, the fixed rows, the player levels, the draws, the
    // races, the debug settings.
    // The league rules take the room size of the shipped multiplayer settings.
    static std::vector<ContentProblem> check(const GameTableHelper& registry, const DebugSettings& debugSettings);
    static std::vector<ContentProblem> check(const GameTableHelper& registry, const DebugSettings& debugSettings,
                                             int32_t leagueRoomSize);

    // The race sounds (eSfxRace) and the tutorial steps (eTutorialId) that code asks the sound
    // and tutorial tables for, with their names.
    static const std::vector<std::pair<int32_t, std::string_view>>& raceSoundIds();
    static const std::vector<std::pair<int32_t, std::string_view>>& tutorialIds();

    // The enumerations whose values table cells hold, each with the header that declares it
    // and its members (value, name) as declared there. An enumeration cell holding a value
    // that is not a member is a problem:
    //   "Car 101: m_carType 99 is not an eCar value (Casual 1, Classic 2, Muscle 3, Sports 4)"
    struct Enumeration {
        std::string_view name;    // "eCar"; a row class's own enumeration as "AIBattleSpeedRow::eType"
        std::string_view header;  // "data/CarEnums.h"
        std::vector<std::pair<int32_t, std::string_view>> members;

        bool contains(int32_t value) const;
        // "an eCar value (Casual 1, Classic 2, Muscle 3, Sports 4)".
        std::string describe() const;
    };
    static std::vector<const Enumeration*> enumerations();
};
