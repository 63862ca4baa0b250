#pragma once
// The content check of the game's data: loads every table of an asset folder as the game does,
// counting the reader failures of each load, and checks what was loaded: every id a row names
// resolves in its table, the rows that code reads by a fixed id are there, the player-level
// chain is sound, every card a draw can give has a count, and the debug switches ship off.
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

// One table load: the table, the rows it holds and the errors logged while it loaded.
struct TableLoadResult {
    eTable key{};
    std::string name;   // eTable name ("Car")
    std::string asset;  // "Table/CarTable"
    int32_t rowCount = 0;
    int64_t failures = 0;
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
    // id is reported; both are restored afterwards.
    static TableLoadReport loadTables(GameTableHelper& registry, const KorvaneHelper::Crypto& crypto,
                                      const LoadContext& context = {});

    // One problem per load that logged a failure.
    static std::vector<ContentProblem> loadProblems(const TableLoadReport& report);

    // Every problem of the loaded content, in rule order: the plain references, the item kinds,
    // the fixed rows, the player levels, the draws, the races, the debug settings.
    // The league rules take the room size of the shipped multiplayer settings.
    static std::vector<ContentProblem> check(const GameTableHelper& registry, const DebugSettings& debugSettings);
    static std::vector<ContentProblem> check(const GameTableHelper& registry, const DebugSettings& debugSettings,
                                             int32_t leagueRoomSize);

    // The race sounds (eSfxRace) and the tutorial steps (eTutorialId) that code asks the sound
    // and tutorial tables for, with their names.
    static const std::vector<std::pair<int32_t, std::string_view>>& raceSoundIds();
    static const std::vector<std::pair<int32_t, std::string_view>>& tutorialIds();
};
