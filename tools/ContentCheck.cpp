/*
 * Loads the game's tables, counts what goes wrong while they load, and then checks the loaded rows
 * against each other and against the settings, giving back a list of problems as data. loadTables
 * fills the registry and a report; loadProblems turns that report into problems, and check reads
 * the same registry afterwards, so loading has to come first. check builds one Checker, which
 * indexes row ids and group ids once, and hands it to a series of rule functions that append to
 * one shared problem list. References and enumeration cells are driven by two static lists of
 * columns, while the other rules are written out by hand. Loading changes the logger's level, the
 * debug flag and the current language for a while, and puts each of them back.
 */
#include "tools/ContentCheck.h"

#include "game/FormulaHelper.h"
#include "game/SoundIds.h"

#include "data/AIBattleRankTable.h"
#include "data/AIBattleSpeedTable.h"
#include "data/CarTable.h"
#include "data/ItemEnums.h"
#include "data/RaceEnums.h"
#include "data/eDay.h"
#include "data/eResource.h"
#include "data/eShopCategory.h"
#include "data/GameSettings.h"
#include "data/MultiplayerSettings.h"

#include "foundation/AES.h"
#include "foundation/Debugx.h"
#include "foundation/Logx.h"
#include "foundation/NumberParse.h"
#include "foundation/SystemHelper.h"

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <map>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

using KorvaneHelper::Logx;

// ---- problems and load reports ----

std::string ContentProblem::line() const {
    // Row id 0 stands for the table as a whole and an empty column for the row as a whole, and
    // both are left out. {"Item", 12, "m_nameId", "5 is not a String row"} gives "Item 12:
    // m_nameId 5 is not a String row"; with row 0 and no column the same text gives "Item: 5 is
    // not a String row".
    std::string out = table;
    if (rowId != 0) out += " " + std::to_string(rowId);
    out += ": ";
    if (!column.empty()) out += column + " ";
    out += text;
    return out;
}

// Sums the registry's tables and leaves out `languages`: those entries are further reads of the
// string table, and adding them would count its rows once more per language.
int64_t TableLoadReport::rowCount() const {
    int64_t rows = 0;
    for (const TableLoadResult& table : tables) rows += table.rowCount;
    return rows;
}

// Unlike the row count, this takes in the language reads too, so a string table that fails in just
// one language still makes the total non-zero.
int64_t TableLoadReport::failureCount() const {
    int64_t failures = 0;
    for (const TableLoadResult& table : tables) failures += table.failures;
    for (const TableLoadResult& table : languages) failures += table.failures;
    return failures;
}

// ---- the ids that layers above the tables name ----

// The race sounds. They belong to the race layer, which is not built yet; until it is, the
// list lives here. Keep it in step with the race sounds' enumeration once that exists.
const std::vector<std::pair<int32_t, std::string_view>>& ContentCheck::raceSoundIds() {
    // Built on the first call and handed out by reference from then on. checkFixedRows requires a
    // Sound row for each id and puts the name into the message when the row is absent, so a wrong
    // name here misleads the reader but does not change what is checked.
    static const std::vector<std::pair<int32_t, std::string_view>> ids = {
        {200, "BoostStart"},      {201, "BoostWind"},      {202, "Drift"},           {203, "TurboCasual"},
        {204, "TurboClassic"},    {205, "TurboMuscle"},    {206, "TurboSports"},     {207, "GearCasual"},
        {208, "GearClassic"},     {209, "GearMuscle"},     {210, "GearSports"},      {211, "Scratch"},
        {212, "CrashSmall"},      {213, "CrashBig"},       {214, "FallCar"},         {215, "AiExplosion"},
        {216, "GetCurrency"},     {217, "GetAlarm"},       {218, "GetItem"},         {219, "StartCount"},
        {220, "ReadyPowerBoost"}, {221, "BtnStartCasual"}, {222, "BtnStartClassic"}, {223, "BtnStartMuscle"},
        {224, "BtnStartSports"},  {225, "BoostPan"},       {226, "SplashOil"},       {227, "StartGo"},
        {228, "MissionClear"},    {229, "MissionFail"},
    };
    return ids;
}

// The tutorial steps. They belong to the race screens' layer, which is not built yet; until it
// is, the list lives here. Keep it in step with the tutorial steps' enumeration once that
// exists (its Last is BestRankDescription, 19, listed once).
const std::vector<std::pair<int32_t, std::string_view>>& ContentCheck::tutorialIds() {
    // The ids need not be consecutive (22 is followed by 100): checkFixedRows takes them one by
    // one and asks for a Tutorial row with that id.
    static const std::vector<std::pair<int32_t, std::string_view>> ids = {
        {1, "RpmDescription"},
        {2, "DriftDescription"},
        {3, "BoosterGaugeDescription"},
        {4, "BoosterButtonDescription"},
        {5, "RankResultWindow"},
        {6, "RewardResultWindow"},
        {7, "AreaRewardWindow"},
        {8, "CarAssembleWindow"},
        {9, "CarAssembleDescription"},
        {10, "CarAssembleNext"},
        {11, "CarInfoDescription"},
        {12, "CarInfoUpgrade"},
        {13, "UpgradeStart"},
        {14, "UpgradeComplete"},
        {15, "MoveToHome"},
        {16, "EnterCampaign"},
        {17, "EnterRaceStage"},
        {18, "RaceGoalDescription"},
        {19, "BestRankDescription"},
        {20, "SteerLeft"},
        {21, "SteerRight"},
        {22, "Drift2"},
        {100, "DriftHold"},
    };
    return ids;
}

// ---- loading ----

namespace {

// Counts the errors and exceptions of the engine log while it lives.
class ErrorCounter {
public:
    // The listener captures `this`, so the counter has to stay at one address while it is
    // registered. That is why copying is deleted, which also rules out moving, and why the
    // destructor removes the listener before the object goes away.
    ErrorCounter() {
        m_listener = engine::Log::addListener([this](const engine::LogMessage& message) {
            // Warnings and plain messages pass uncounted. The count takes in each error logged
            // while the object lives, whoever logged it, so a caller that wants the errors of one
            // step has to compare the total before and after it.
            if (message.type == engine::LogType::Error || message.type == engine::LogType::Exception) ++m_errors;
        });
    }
    ~ErrorCounter() { engine::Log::removeListener(m_listener); }
    ErrorCounter(const ErrorCounter&) = delete;
    ErrorCounter& operator=(const ErrorCounter&) = delete;

    // A running total that is never reset: loadTables reads it before and after each load and
    // keeps the difference. With 3 before and 5 after, that table has 2 failures.
    int64_t errors() const { return m_errors; }

private:
    // The handle that addListener returned, kept for the removal in the destructor.
    int m_listener = 0;
    int64_t m_errors = 0;
};

// Opens the logger fully and sets the debug flag; puts both back when it ends.
class FullLogging {
public:
    // The three old values are taken in the initializer list, before the body changes anything.
    // Taken later, they would be the values set here, and the destructor would restore those.
    FullLogging() : m_level(Logx::level()), m_filter(Logx::filter()), m_debug(KorvaneHelper::Debugx::isActive) {
        Logx::setLevel(Logx::eLevel::All);
        KorvaneHelper::Debugx::isActive = true;
    }
    ~FullLogging() {
        Logx::setLevel(m_level);
        // The filter was saved ahead of the constructor's setLevel call, so it comes back as it
        // was before this object existed, whatever happened to it in between.
        Logx::setFilter(m_filter);
        KorvaneHelper::Debugx::isActive = m_debug;
    }
    // A copy would restore the saved values a second time, at the end of its own life, and could
    // undo a level set after the original had ended.
    FullLogging(const FullLogging&) = delete;
    FullLogging& operator=(const FullLogging&) = delete;

private:
    Logx::eLevel m_level;
    std::string m_filter;
    bool m_debug;
};

// Turns the logger off while it lives, for the reads whose failures were reported once already.
class Silence {
public:
    // Made to be nested inside FullLogging: the level saved here is then the full one, and the end
    // of the scope brings that back, not the level from before the whole load.
    Silence() : m_level(Logx::level()) { Logx::setLevel(Logx::eLevel::Off); }
    ~Silence() { Logx::setLevel(m_level); }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    Logx::eLevel m_level;
};

// Any count but 1 takes the plural: 0 gives "0 failures", 1 gives "1 failure", 3 gives "3
// failures".
std::string plural(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The most cells a row of class R reads, in any language: the index a row read from more
// (empty) cells than any class reads stops at. Every reader moves past its cells whether they
// read or not, so the count does not depend on the content. Run silenced.
template <class R>
int32_t cellsReadBy() {
    using KorvaneHelper::eLanguage;
    using KorvaneHelper::LanguageHelper;
    // Static because the cells are handed to the row as a pointer and a length: they stay valid
    // for the call, and the 512 entries are made once for each row class, not once per language.
    static const std::vector<std::string_view> kEmptyCells(512);
    // The language is global state that the row classes may consult while they parse. It is saved
    // here and written back after the loop, since the rest of the load depends on it.
    const eLanguage current = LanguageHelper::language;
    int32_t most = 0;
    for (const eLanguage language : KorvaneHelper::SystemHelper::getEnumValues<eLanguage>()) {
        // None is a member of the enumeration but no language that a text could be read in.
        if (language == eLanguage::None) continue;
        LanguageHelper::language = language;
        R row;
        int32_t i = 0;
        // parse takes `i` by reference and moves it past each cell it handles, so starting from 0
        // it ends as the number of cells the row takes. The row itself is thrown away.
        row.parse(TableCells(kEmptyCells.data(), kEmptyCells.size()), i);
        // The largest count over the languages is kept, so a line is called too long when it
        // exceeds what the class takes in whichever language takes the most.
        most = std::max(most, i);
    }
    LanguageHelper::language = current;
    return most;
}

// The lines of the table's text with more than `cellsRead` cells, split as the table's reader
// splits them (a row line that is empty or has no TAB is skipped). None when the text is missing
// or does not decipher: the table's load reported that. Run silenced.
std::vector<LongTableLine> longLines(std::string_view asset, const KorvaneHelper::Crypto& crypto, int32_t cellsRead) {
    using KorvaneHelper::SystemHelper;
    std::vector<LongTableLine> found;
    const std::shared_ptr<engine::TextAsset> text = engine::Resources::load<engine::TextAsset>(asset);
    if (!text) return found;
    // An empty key means that the table is stored as plain text; otherwise the text is deciphered
    // first. The same key must be passed here as to the table's load, or the lines compared would
    // not be the lines that were loaded.
    const std::string plain = crypto.isEmpty() ? text->text() : KorvaneHelper::AES::Decode(text->text(), crypto, true);
    // A "\r\n" has to count as one line end. Taken as two, it would put an empty line between the
    // rows, and the line numbers worked out below would run to about double those in the file.
    const std::vector<std::string> lines = SystemHelper::fsplit(plain, {"\r\n", "\r", "\n"});
    for (size_t n = 0; n < lines.size(); ++n) {
        // Empty lines are passed over but still advance `n`, so the numbers reported match the
        // lines of the text.
        if (lines[n].empty()) continue;
        const std::vector<std::string> cells = SystemHelper::fsplit(lines[n], '\t');
        const bool isHeader = n == 0;
        // The header is exempt from this rule, so it is measured whatever its number of cells.
        if (!isHeader && cells.size() < 2) continue;
        // Exactly as many cells as the class reads is fine, and so are fewer. With cellsRead 5, a
        // line of 5 cells passes and a line of 6 is kept.
        if (cells.size() <= static_cast<size_t>(cellsRead)) continue;
        int32_t rowId = 0;
        // The header has no row id, and a first cell that is no number gives none either. Both are
        // stored as 0, which also overwrites whatever a failed parse may have left behind.
        if (isHeader || !KorvaneHelper::NumberParse::tryParseInt32(cells[0], rowId)) rowId = 0;
        found.push_back({static_cast<int32_t>(n + 1), rowId, static_cast<int32_t>(cells.size())});
    }
    return found;
}

}  // namespace

TableLoadReport ContentCheck::loadTables(GameTableHelper& registry, const KorvaneHelper::Crypto& crypto,
                                         const LoadContext& context) {
    // These two live for the whole function. The logger is opened before the counter starts, and
    // as locals end in reverse order, the counter stops listening before the old log level comes
    // back.
    const FullLogging logging;
    const ErrorCounter counter;
    // The callback is optional. A text is sent just before each load and an empty one just after
    // it, so a caller that prints log messages can say which table they belong to and stops doing
    // so between loads.
    const auto tell = [&](const std::string& text) {
        if (context) context(text);
    };

    TableLoadReport report;
    // Rows from an earlier load are dropped first, so the report describes this load alone.
    registry.clear();
    // forEachTable hands each table's class to the lambda as a type, carried by an empty tag
    // object. That is what lets one body call the typed load and probe the table's own row class.
    GameTableHelper::forEachTable(
        [&]<class B>(std::type_identity<B>, eTable key, std::string_view name, std::string_view asset) {
            TableLoadResult result;
            result.key = key;
            result.name = std::string(name);
            result.asset = std::string(asset);
            tell(result.name + " (" + result.asset + ")");
            // The counter runs across all the tables, so this table's share is the growth during
            // its own load.
            const int64_t before = counter.errors();
            registry.load<B>(key, asset, crypto);
            tell({});
            // Read before the probing below, so that anything logged by the probe could not be
            // charged to the table's load.
            result.failures = counter.errors() - before;
            result.rowCount = registry.getRowCount(key);
            // A table without rows is not probed: its cellsRead keeps its default and it gets no
            // long lines, and what went wrong with it shows in the failures alone.
            if (result.rowCount > 0) {
                // Lasts to the end of this block. The probe parses empty cells and longLines reads
                // the text again, and both can repeat messages; the logger has to be on again
                // before the next table loads.
                const Silence silence;
                result.cellsRead = cellsReadBy<typename B::Row>();
                result.longLines = longLines(asset, crypto, result.cellsRead);
            }
            report.tables.push_back(std::move(result));
        });

    using KorvaneHelper::eLanguage;
    using KorvaneHelper::LanguageHelper;
    // The registry has just read the string table in the current language, so the loop below
    // covers the others, one language at a time.
    const eLanguage current = LanguageHelper::language;
    for (const eLanguage language : KorvaneHelper::SystemHelper::getEnumValues<eLanguage>()) {
        if (language == eLanguage::None || language == current) continue;
        // Set before the string table is read, because the texts taken depend on the current
        // language.
        LanguageHelper::language = language;
        TableLoadResult result;
        result.key = eTable::String;
        result.name = "String";
        result.asset = "Table/StringTable";
        result.language = language;
        tell("String, language " + std::to_string(static_cast<int32_t>(language)));
        const int64_t before = counter.errors();
        // A separate table object for each language, dropped at the end of the pass. Loading into
        // the registry instead would leave it holding the texts of whichever language came last.
        StringTable strings;
        strings.load(result.asset, crypto);
        tell({});
        result.failures = counter.errors() - before;
        result.rowCount = strings.rowCount();
        // Kept apart from `tables` and carrying its language, which loadProblems needs in order to
        // name it.
        report.languages.push_back(std::move(result));
    }
    // Without this the program would go on in the last language tried.
    LanguageHelper::language = current;
    return report;
}

// Makes three passes, so the problems come out grouped: failed tables first, then failed
// languages, then lines that are too long. A table can appear in more than one group.
std::vector<ContentProblem> ContentCheck::loadProblems(const TableLoadReport& report) {
    std::vector<ContentProblem> problems;
    for (const TableLoadResult& table : report.tables) {
        if (table.failures == 0) continue;
        problems.push_back({table.name,
                            0,
                            {},
                            plural(table.failures, "failure", "failures") + " logged while loading " + table.asset});
    }
    for (const TableLoadResult& table : report.languages) {
        if (table.failures == 0) continue;
        // The language is an optional value that loadTables sets on each entry of `languages` and
        // leaves unset on those of `tables`. A report built by hand has to do the same, since it
        // is read here without a test.
        const std::string languageName = KorvaneHelper::SystemHelper::getEnumName(*table.language) + " (" +
                                         std::to_string(static_cast<int32_t>(*table.language)) + ")";
        problems.push_back({table.name,
                            0,
                            {},
                            plural(table.failures, "failure", "failures") + " logged while loading " + table.asset +
                                " in language " + languageName});
    }
    for (const TableLoadResult& table : report.tables) {
        // Shared by the messages of one table. With 5 cells read and a header of 6, the message
        // says that the header names 6 columns and the row class reads 5.
        const std::string reads = "the row class reads " + std::to_string(table.cellsRead);
        for (const LongTableLine& line : table.longLines) {
            if (line.line == 1) {
                problems.push_back({table.name,
                                    0,
                                    {},
                                    "the header names " + std::to_string(line.cells) + " columns, " + reads +
                                        ": a column it does not read shifts every later one"});
            } else {
                problems.push_back({table.name,
                                    line.rowId,
                                    {},
                                    "line " + std::to_string(line.line) + " has " + std::to_string(line.cells) +
                                        " cells, " + reads + ": a cell too many shifts every later one"});
            }
        }
    }
    return problems;
}

// ---- the check ----

namespace {

// What an id of a column names: a row of a table, or a group that rows of a table share.
enum class eGroup { None, CarExp, ItemRand, MultiPoint };

// `group` decides where an id is looked up: with None among the row ids of `table`, otherwise
// among the group ids collected from that table's rows. `table` is needed in both cases, since the
// message names it.
struct Target {
    eTable table{};
    eGroup group = eGroup::None;
};

constexpr Target rowOf(eTable table) { return {table, eGroup::None}; }
constexpr Target groupOf(eTable table, eGroup group) { return {table, group}; }

// Which ids of a column name nothing.
enum class eNone {
    // A negative id is then an ordinary id that is looked up and reported: -1 in such a column
    // gives "-1 is not a String row" when the column names String rows.
    Zero,         // 0
    // For columns where the data also writes a negative number for "none"; -1 passes there without
    // a lookup.
    NotPositive,  // 0 or less
};

// The values a column holds in a row: `get(r, out)` for a row that is an R.
using CellValues = std::function<void(const TableRow&, std::vector<int32_t>&)>;

// Turns a getter for one row class into a getter for any TableRow, so that columns of different
// tables fit in one list. The getter is copied into the closure. A row of another class adds no
// values, so a column listed under the wrong table would check nothing and say nothing.
template <class R, class F>
CellValues onRow(F get) {
    return [get](const TableRow& row, std::vector<int32_t>& out) {
        if (const auto* r = dynamic_cast<const R*>(&row)) get(*r, out);
    };
}

// One reference column: the table whose rows hold it, its name, what it names, and the ids a
// row holds in it (several for list columns).
struct Reference {
    // `table` must be the table whose rows are of the class the getter expects. The helpers below
    // take the two separately, and nothing ties them together at compile time.
    eTable table{};
    const char* column = "";
    Target target;
    eNone none = eNone::Zero;
    CellValues ids;
};

// A column of one int field.
template <class R>
Reference ref(eTable table, const char* column, int32_t R::*field, Target target, eNone none = eNone::Zero) {
    // The pointer to member is what gets stored, and the field is read from each row when the
    // check runs. Thus &ItemRow::m_nameId in the list adds one id for each item row.
    return {table, column, target, none,
            onRow<R>([field](const R& r, std::vector<int32_t>& out) { out.push_back(r.*field); })};
}

// A column whose ids `get(row, out)` appends.
template <class R, class F>
Reference refs(eTable table, const char* column, F get, Target target, eNone none = eNone::Zero) {
    return {table, column, target, none, onRow<R>(get)};
}

// The row id itself, where a table's ids are the ids of another table's rows.
template <class R>
Reference idIs(eTable table, Target target) {
    // For tables that extend another one row by row: with Car and Item, car 1001 is right when
    // item 1001 exists. The problem is reported under the column name "id".
    const auto id = [](const R& r, std::vector<int32_t>& out) { out.push_back(r.id()); };
    return refs<R>(table, "id", id, target);
}

using T = eTable;

// Every plain reference of the tables: (table, column, target).
const std::vector<Reference>& references() {
    // Built once, on first use. An entry here is enough to have a column checked, as
    // checkReferences walks the list without knowing any column. A table may have as many entries
    // as it has reference columns; its rows are walked once for each of them.
    static const std::vector<Reference> list = {
        // Items and what is built from them.
        ref<ItemRow>(T::Item, "m_nameId", &ItemRow::m_nameId, rowOf(T::String)),
        ref<ItemRow>(T::Item, "m_spriteId", &ItemRow::m_spriteId, rowOf(T::Resource)),
        ref<ItemRow>(T::Item, "m_bigSpriteId", &ItemRow::m_bigSpriteId, rowOf(T::Resource)),
        ref<ItemRewardRow>(T::ItemReward, "m_itemId", &ItemRewardRow::m_itemId, rowOf(T::Item)),
        ref<ItemBundlePackageRow>(T::ItemBundlePackage, "m_bundleId", &ItemBundlePackageRow::m_bundleId, rowOf(T::Item)),
        ref<ItemBundlePackageRow>(T::ItemBundlePackage, "m_itemId", &ItemBundlePackageRow::m_itemId, rowOf(T::Item)),
        idIs<ItemCardPackRow>(T::ItemCardPack, rowOf(T::Item)),
        ref<ItemCardPackRow>(T::ItemCardPack, "m_itemRandGroupId", &ItemCardPackRow::m_itemRandGroupId,
                             groupOf(T::ItemRand, eGroup::ItemRand)),
        idIs<ItemRandomRewardRow>(T::ItemRandomReward, rowOf(T::Item)),
        ref<ItemRandomRewardRow>(T::ItemRandomReward, "m_itemRandGroupId", &ItemRandomRewardRow::m_itemRandGroupId,
                                 groupOf(T::ItemRand, eGroup::ItemRand)),
        ref<ItemRandomRewardRow>(T::ItemRandomReward, "m_gradeMiniCardIconId", &ItemRandomRewardRow::m_gradeMiniCardIconId,
                                 rowOf(T::Resource)),
        ref<ItemRandRow>(T::ItemRand, "m_itemId", &ItemRandRow::m_itemId, rowOf(T::Item)),

        // Cars and what grows on them.
        idIs<CarRow>(T::Car, rowOf(T::Item)),
        ref<CarRow>(T::Car, "m_carCardId", &CarRow::m_carCardId, rowOf(T::Item)),
        ref<CarRow>(T::Car, "m_carExpGroupId", &CarRow::m_carExpGroupId, groupOf(T::CarExp, eGroup::CarExp)),
        ref<CarRow>(T::Car, "m_specialPartsEquipId", &CarRow::m_specialPartsEquipId, rowOf(T::SpecialPartsEquip)),
        ref<CarRow>(T::Car, "m_startRpmId", &CarRow::m_startRpmId, rowOf(T::StartRpm)),
        refs<CarRow>(T::Car, "m_custom.body", [](const CarRow& r, auto& out) { out.push_back(r.m_custom.m_bodyId); },
                     rowOf(T::Custom)),
        refs<CarRow>(T::Car, "m_custom.wheel", [](const CarRow& r, auto& out) { out.push_back(r.m_custom.m_wheelId); },
                     rowOf(T::Custom)),
        refs<CarRow>(T::Car, "m_custom.paint", [](const CarRow& r, auto& out) { out.push_back(r.m_custom.m_paintId); },
                     rowOf(T::Custom)),
        ref<CarRow>(T::Car, "m_modelId", &CarRow::m_modelId, rowOf(T::Resource)),
        ref<CarRow>(T::Car, "m_engineSfxId", &CarRow::m_engineSfxId, rowOf(T::Resource)),
        ref<PartsUpgradeRow>(T::PartsUpgrade, "m_partsItemId", &PartsUpgradeRow::m_partsItemId, rowOf(T::Item)),
        refs<PartsUpgradeRow>(T::PartsUpgrade, "m_materials",
                              [](const PartsUpgradeRow& r, auto& out) {
                                  // Each material adds its own id, so one row can give several
                                  // problems in this column. Unused places holding 0 are skipped
                                  // by the check, and an empty list adds nothing.
                                  for (const auto& material : r.m_materials) out.push_back(material.id);
                              },
                              rowOf(T::Item)),
        ref<PartsUpgradeRow>(T::PartsUpgrade, "m_nextId", &PartsUpgradeRow::m_nextId, rowOf(T::PartsUpgrade)),
        idIs<SpecialPartsRow>(T::SpecialParts, rowOf(T::Item)),
        ref<CustomRow>(T::Custom, "m_decalId", &CustomRow::m_decalId, rowOf(T::Decal), eNone::NotPositive),
        ref<DecalRow>(T::Decal, "m_spriteId", &DecalRow::m_spriteId, rowOf(T::Resource)),
        ref<DecalRow>(T::Decal, "m_textureId", &DecalRow::m_textureId, rowOf(T::Resource)),

        // Texts and resources.
        ref<ResourceRow>(T::Resource, "m_pathId", &ResourceRow::m_pathId, rowOf(T::Path), eNone::NotPositive),
        ref<ResourceRow>(T::Resource, "m_poolId", &ResourceRow::m_poolId, rowOf(T::Pool), eNone::NotPositive),
        ref<SoundRow>(T::Sound, "m_resourceId", &SoundRow::m_resourceId, rowOf(T::Resource)),

        // Races and the campaign.
        ref<ChapterRow>(T::Chapter, "m_nameId", &ChapterRow::m_nameId, rowOf(T::String)),
        ref<ChapterRow>(T::Chapter, "m_chapterBgId", &ChapterRow::m_chapterBgId, rowOf(T::Resource)),
        ref<ChapterRow>(T::Chapter, "m_regionBgId", &ChapterRow::m_regionBgId, rowOf(T::Resource)),
        ref<ChapterRow>(T::Chapter, "m_carIconId", &ChapterRow::m_carIconId, rowOf(T::Resource)),
        ref<ChapterRow>(T::Chapter, "m_characterIconId", &ChapterRow::m_characterIconId, rowOf(T::Resource)),
        ref<ChapterRow>(T::Chapter, "m_nextId", &ChapterRow::m_nextId, rowOf(T::Chapter)),
        ref<RaceRow>(T::Race, "m_chapterId", &RaceRow::m_chapterId, rowOf(T::Chapter)),
        ref<RaceRow>(T::Race, "m_mapId", &RaceRow::m_mapId, rowOf(T::Map)),
        ref<RaceRow>(T::Race, "m_modeNameId", &RaceRow::m_modeNameId, rowOf(T::String)),
        ref<RaceRow>(T::Race, "m_rivalAIBattleId", &RaceRow::m_rivalAIBattleId, rowOf(T::AIBattle)),
        ref<RaceRow>(T::Race, "m_extraAIGroupId", &RaceRow::m_extraAIGroupId, rowOf(T::ExtraAIGroup)),
        refs<RaceRow>(T::Race, "m_missions",
                      [](const RaceRow& r, auto& out) {
                          // The ids of a row's missions are appended in order, and each is looked
                          // up by itself, so one bad mission does not hide the next.
                          for (const auto& mission : r.m_missions) out.push_back(mission.id);
                      },
                      rowOf(T::Mission)),
        ref<RaceRow>(T::Race, "m_regionRewardId", &RaceRow::m_regionRewardId, rowOf(T::ItemReward), eNone::NotPositive),
        ref<RaceRow>(T::Race, "m_missionRewardId", &RaceRow::m_missionRewardId, rowOf(T::ItemReward)),
        ref<RaceRow>(T::Race, "m_raceEventId", &RaceRow::m_raceEventId, rowOf(T::RaceEvent)),
        ref<RaceRow>(T::Race, "m_raceObjectResourceId", &RaceRow::m_raceObjectResourceId, rowOf(T::Resource)),
        ref<RaceRow>(T::Race, "m_raceNormalBotResourceId", &RaceRow::m_raceNormalBotResourceId, rowOf(T::Resource)),
        ref<RaceRow>(T::Race, "m_roadStartFinishId", &RaceRow::m_roadStartFinishId, rowOf(T::Resource)),
        ref<RaceRow>(T::Race, "m_prevId", &RaceRow::m_prevId, rowOf(T::Race)),
        ref<RaceRow>(T::Race, "m_nextId", &RaceRow::m_nextId, rowOf(T::Race)),
        ref<MapRow>(T::Map, "m_sceneId", &MapRow::m_sceneId, rowOf(T::Resource)),
        ref<MapRow>(T::Map, "m_forwardRoadPathId", &MapRow::m_forwardRoadPathId, rowOf(T::Resource)),
        ref<MapRow>(T::Map, "m_backwardRoadPathId", &MapRow::m_backwardRoadPathId, rowOf(T::Resource)),
        ref<RaceEventRow>(T::RaceEvent, "m_characterBigId", &RaceEventRow::m_characterBigId, rowOf(T::Resource)),
        ref<RaceEventRow>(T::RaceEvent, "m_characterSmallId", &RaceEventRow::m_characterSmallId, rowOf(T::Resource)),
        ref<RaceEventRow>(T::RaceEvent, "m_characterNameId", &RaceEventRow::m_characterNameId, rowOf(T::String)),
        refs<RaceEventRow>(T::RaceEvent, "m_characterScriptIds",
                           [](const RaceEventRow& r, auto& out) {
                               for (int32_t id : r.m_characterScriptIds) out.push_back(id);
                           },
                           rowOf(T::String)),
        ref<RaceObjectRow>(T::RaceObject, "m_resourceId", &RaceObjectRow::m_resourceId, rowOf(T::Resource)),
        ref<RaceObjectRow>(T::RaceObject, "m_destroyResId", &RaceObjectRow::m_destroyResId, rowOf(T::Resource)),
        ref<RaceObjectRow>(T::RaceObject, "m_collisionSfxId", &RaceObjectRow::m_collisionSfxId, rowOf(T::Sound)),

        // Computer racers and the league.
        ref<AIBattleRow>(T::AIBattle, "m_carId", &AIBattleRow::m_carId, rowOf(T::Car)),
        ref<AIBattleRow>(T::AIBattle, "m_aiDifficultyId", &AIBattleRow::m_aiDifficultyId, rowOf(T::AIBattleDifficulty)),
        ref<AIBattleRow>(T::AIBattle, "m_customBodyId", &AIBattleRow::m_customBodyId, rowOf(T::Custom)),
        ref<AIBattleRow>(T::AIBattle, "m_customWheelId", &AIBattleRow::m_customWheelId, rowOf(T::Custom)),
        ref<AIBattleRow>(T::AIBattle, "m_customPaintsId", &AIBattleRow::m_customPaintsId, rowOf(T::Custom)),
        refs<ExtraAIGroupRow>(T::ExtraAIGroup, "m_aiBattleIds",
                              [](const ExtraAIGroupRow& r, auto& out) {
                                  for (int32_t id : r.m_aiBattleIds) out.push_back(id);
                              },
                              rowOf(T::AIBattle)),
        ref<AINormalRow>(T::AINormal, "m_modelId", &AINormalRow::m_modelId, rowOf(T::Resource)),
        ref<RaceMultiRow>(T::RaceMulti, "m_nameId", &RaceMultiRow::m_nameId, rowOf(T::String)),
        ref<RaceMultiRow>(T::RaceMulti, "m_iconId", &RaceMultiRow::m_iconId, rowOf(T::Resource)),
        ref<RaceMultiRow>(T::RaceMulti, "m_bgResourceId", &RaceMultiRow::m_bgResourceId, rowOf(T::Resource)),
        ref<RaceMultiRow>(T::RaceMulti, "m_gradeResourceId", &RaceMultiRow::m_gradeResourceId, rowOf(T::Resource)),
        ref<RaceMultiRow>(T::RaceMulti, "m_pointGroupId", &RaceMultiRow::m_pointGroupId,
                          groupOf(T::MultiPoint, eGroup::MultiPoint)),
        ref<MultiBotRow>(T::MultiBot, "m_resourceId", &MultiBotRow::m_resourceId, rowOf(T::Resource)),

        // Players, missions and their rewards.
        ref<GameSettingRow>(T::GameSetting, "m_defaultCarId", &GameSettingRow::m_defaultCarId, rowOf(T::Car)),
        refs<GameSettingRow>(T::GameSetting, "m_defaultPartsItem",
                             [](const GameSettingRow& r, auto& out) { out.push_back(r.m_defaultPartsItem.id); },
                             rowOf(T::Item)),
        ref<PlayerRow>(T::Player, "m_rewardId", &PlayerRow::m_rewardId, rowOf(T::ItemReward)),
        ref<PlayerRow>(T::Player, "m_nextId", &PlayerRow::m_nextId, rowOf(T::Player)),
        ref<MissionRow>(T::Mission, "m_missionStringId", &MissionRow::m_missionStringId, rowOf(T::String)),
        refs<DailyMissionRow>(T::DailyMission, "m_idValue2",
                              [](const DailyMissionRow& r, auto& out) { out.push_back(r.m_idValue2.id); },
                              rowOf(T::Mission)),
        ref<DailyMissionRow>(T::DailyMission, "m_rewardId", &DailyMissionRow::m_rewardId, rowOf(T::ItemReward)),
        refs<AchievementsRow>(T::Achievements, "m_idValue2",
                              [](const AchievementsRow& r, auto& out) { out.push_back(r.m_idValue2.id); },
                              rowOf(T::Mission)),
        ref<AchievementsRow>(T::Achievements, "m_rewardId", &AchievementsRow::m_rewardId, rowOf(T::ItemReward)),
        ref<AchievementsRow>(T::Achievements, "m_nextId", &AchievementsRow::m_nextId, rowOf(T::Achievements)),
        ref<DailyMissionClearRewardRow>(T::DailyMissionClearReward, "m_targetCarItemId",
                                        &DailyMissionClearRewardRow::m_targetCarItemId, rowOf(T::Item)),
        ref<DailyMissionClearRewardRow>(T::DailyMissionClearReward, "m_rewardId", &DailyMissionClearRewardRow::m_rewardId,
                                        rowOf(T::ItemReward)),
        ref<TutorialRow>(T::Tutorial, "m_descriptionTitleId", &TutorialRow::m_descriptionTitleId, rowOf(T::String),
                         eNone::NotPositive),
        ref<TutorialRow>(T::Tutorial, "m_descriptionBodyId", &TutorialRow::m_descriptionBodyId, rowOf(T::String)),
        ref<TutorialRow>(T::Tutorial, "m_expandResId", &TutorialRow::m_expandResId, rowOf(T::Resource), eNone::NotPositive),
        ref<TutorialRow>(T::Tutorial, "m_completeStringId", &TutorialRow::m_completeStringId, rowOf(T::String)),
        ref<TutorialRow>(T::Tutorial, "m_prevId", &TutorialRow::m_prevId, rowOf(T::Tutorial)),
        ref<TutorialRow>(T::Tutorial, "m_nextId", &TutorialRow::m_nextId, rowOf(T::Tutorial)),
        ref<TutorialSettingRow>(T::TutorialSetting, "m_raceId", &TutorialSettingRow::m_raceId, rowOf(T::Race)),
        ref<TutorialSettingRow>(T::TutorialSetting, "m_raceCarId", &TutorialSettingRow::m_raceCarId, rowOf(T::Car)),

        // The shop.
        ref<ShopRow>(T::Shop, "m_descId", &ShopRow::m_descId, rowOf(T::String)),
        ref<ShopRow>(T::Shop, "m_itemId", &ShopRow::m_itemId, rowOf(T::Item)),
        ref<ShopRow>(T::Shop, "m_iconSpriteId", &ShopRow::m_iconSpriteId, rowOf(T::Resource)),
        ref<ShopUpgradeRow>(T::ShopUpgrade, "m_itemId", &ShopUpgradeRow::m_itemId, rowOf(T::Item)),
        ref<ShopUpgradeRow>(T::ShopUpgrade, "m_iconSpriteId", &ShopUpgradeRow::m_iconSpriteId, rowOf(T::Resource)),
        ref<ShopMultiRow>(T::ShopMulti, "m_itemId", &ShopMultiRow::m_itemId, rowOf(T::Item)),
        ref<ShopMultiRow>(T::ShopMulti, "m_itemSpriteId", &ShopMultiRow::m_itemSpriteId, rowOf(T::Resource)),
        refs<ShopSettingRow>(T::ShopSetting, "m_lobbyShopFreeBgIds",
                             [](const ShopSettingRow& r, auto& out) {
                                 for (int32_t id : r.m_lobbyShopFreeBgIds) out.push_back(id);
                             },
                             rowOf(T::Resource)),
        ref<ShopPackageRow>(T::ShopPackage, "m_shopId", &ShopPackageRow::m_shopId, rowOf(T::Shop)),
        ref<ShopPackageRow>(T::ShopPackage, "m_nextBuyId", &ShopPackageRow::m_nextBuyId, rowOf(T::ShopPackage)),
        ref<ShopPackageRow>(T::ShopPackage, "m_completeRaceId", &ShopPackageRow::m_completeRaceId, rowOf(T::Race)),
    };
    return list;
}

// ---- the enumerations of the cells ----

using Enumeration = ContentCheck::Enumeration;

// An enumeration from its members as (E, name) pairs.
template <class E, size_t N>
Enumeration makeEnumeration(std::string_view name, std::string_view header,
                            const std::array<std::pair<E, std::string_view>, N>& items) {
    // The names are kept as views, not copies, so they must point to text that outlives the
    // enumeration. The macro below passes string literals, which do.
    Enumeration enumeration{name, header, {}};
    for (const auto& [value, member] : items) enumeration.members.emplace_back(static_cast<int32_t>(value), member);
    return enumeration;
}

// enumerationOf(std::type_identity<E>) for an enumeration declared in `header`, its members
// named in declared order (each checked against E by the compiler).
#define CONTENT_ENUMERATION(E, header, ...)                                                                          \
    const Enumeration& enumerationOf(std::type_identity<E>) {                                                        \
        static const Enumeration e = makeEnumeration(#E, header, std::array{KH_ENUM_LIST_FOR_EACH(E, __VA_ARGS__)}); \
        return e;                                                                                                    \
    }

// Each use makes one overload that is picked by the enumeration's type. A column of an enumeration
// without an overload does not compile, so a new enumeration column needs its members listed here
// first. The name is the text of the first argument, so a nested type shows up with its class in
// front, as in ItemTypeGradeRandRow::eRewardType.
CONTENT_ENUMERATION(eCar, "data/CarEnums.h", Casual, Classic, Muscle, Sports)
CONTENT_ENUMERATION(eParts, "data/CarEnums.h", Engine, Turbo, Tire, Nitro)
CONTENT_ENUMERATION(eStat, "data/CarEnums.h", None, Speed, Acceleration, Cornering, Nitro)
CONTENT_ENUMERATION(eCarGrade, "data/ItemEnums.h", None, C, B, A, S)
CONTENT_ENUMERATION(ePartsGrade, "data/ItemEnums.h", D, C, B, A, S)
CONTENT_ENUMERATION(eCardPack, "data/ItemCardPackTable.h", Free, Ads, Premium_1, Premium_8, Material_1, Material_8)
CONTENT_ENUMERATION(eRandomItem, "data/ItemRandomRewardTable.h", CarCard, Parts)
CONTENT_ENUMERATION(ItemTypeGradeRandRow::eRewardType, "data/ItemTypeGradeRandTable.h", CardPack, Random)
CONTENT_ENUMERATION(eCustom, "data/LocalCarCustom.h", None, Body, Wheel, Paint)
CONTENT_ENUMERATION(eCurrency, "data/eCurrency.h", None, Gold, Cash, Ads, Package, Free, Token, LeaguePoint)
CONTENT_ENUMERATION(eMission, "data/MissionTable.h", None, RaceFinish, RaceWinOverRival, Drift, RaceLength,
                    StartPerfect, StartGoodOver, AirTime, PerfectDrive, Boost, PowerBoost, OpenCardPack,
                    GetSpecialParts, GetMaterial, GetCarCard, UpgardeParts, EquipSpecialParts, LevelUpCar, AssembleCar,
                    UserLevel, DestroyNormalBot, RaceRanking, GetNitro, UseBoostPan)
CONTENT_ENUMERATION(eRaceType, "data/RaceEnums.h", None, Campaign, Gold, Material, CarCard, MultiBeginner, MultiPro,
                    Tutorial)
CONTENT_ENUMERATION(eRoadDrivingDirection, "data/RaceEnums.h", Forward, Backward)
CONTENT_ENUMERATION(eRaceObjectType, "data/RaceEnums.h", None, Obstacle, Item, Assist)
CONTENT_ENUMERATION(eRaceObjectEffect, "data/RaceEnums.h", NitroCharge, AddTime, Booster)
CONTENT_ENUMERATION(eShopCategory, "data/eShopCategory.h", None, Package, CardPack, Currency, Parts, Car)
CONTENT_ENUMERATION(eDay, "data/eDay.h", None, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday)
CONTENT_ENUMERATION(eTutorialCompleteType, "data/TutorialTable.h", None, OpenMsgBox, ShowToast)
CONTENT_ENUMERATION(AIBattleSpeedRow::eType, "data/AIBattleSpeedTable.h", None, Chase, SlowDown)
CONTENT_ENUMERATION(eAINormalDestroyType, "data/AINormalTable.h", Gold, Cash, Booster)

#undef CONTENT_ENUMERATION

// eItem names its members for SystemHelper already.
const Enumeration& enumerationOf(std::type_identity<eItem>) {
    // Goes through EnumList, so a member added there is accepted by the check without a second
    // list to keep up to date.
    static const Enumeration e = makeEnumeration("eItem", "data/ItemEnums.h", KorvaneHelper::EnumList<eItem>::items);
    return e;
}

// Picks the overload by an empty tag object. Each enumeration has one static object behind it, so
// the address returned is the same on every call; enumerations() relies on this when it compares
// pointers.
template <class E>
const Enumeration& enumerationOf() {
    return enumerationOf(std::type_identity<E>{});
}

// One enumeration column: the table whose rows hold it, its name, its enumeration, and the
// values a row holds in it (several for list and range columns).
struct EnumColumn {
    // `enumeration` points to one of the static objects above and is never owned. The three
    // builders below all set it, and the check follows it without a null test, so entries should
    // be made through them.
    eTable table{};
    const char* column = "";
    const Enumeration* enumeration = nullptr;
    CellValues values;
};

// A column of one enumeration field.
template <class R, class E>
requires std::is_enum_v<E> EnumColumn enumCell(eTable table, const char* column, E R::*field) {
    // The requirement on E also settles the choice between the two overloads: a list field would
    // otherwise fit this one too, with the whole vector as E.
    return {table, column, &enumerationOf<E>(), onRow<R>([field](const R& r, std::vector<int32_t>& out) {
                out.push_back(static_cast<int32_t>(r.*field));
            })};
}

// A list column of an enumeration (one cell, "," separated).
template <class R, class E>
requires std::is_enum_v<E> EnumColumn enumCell(eTable table, const char* column, std::vector<E> R::*field) {
    // Takes fields that are vectors. Every element is checked as a value of its own, and an empty
    // list passes.
    return {table, column, &enumerationOf<E>(), onRow<R>([field](const R& r, std::vector<int32_t>& out) {
                for (E value : r.*field) out.push_back(static_cast<int32_t>(value));
            })};
}

// A column of E values kept in ints, whose values `get(row, out)` appends.
template <class E, class R, class F>
EnumColumn enumValues(eTable table, const char* column, F get) {
    // An int field does not reveal its enumeration, so E is written out at the call, together with
    // the row class; the getter's type is deduced.
    return {table, column, &enumerationOf<E>(), onRow<R>(get)};
}

// Every enumeration column of the tables: the fields of an enumeration type, and the int
// fields that the row classes declare to hold an enumeration's values.
const std::vector<EnumColumn>& enumColumns() {
    using T = eTable;
    // One table column may appear twice with different enumerations, as the item grade does, when
    // what it means depends on another field. Each getter then adds a value just for the rows it
    // speaks for.
    static const std::vector<EnumColumn> list = {
        enumCell(T::Item, "m_mainType", &ItemRow::m_mainType),
        enumValues<eCarGrade, ItemRow>(T::Item, "m_grade",
                                       [](const ItemRow& r, std::vector<int32_t>& out) {
                                           // The same number means different grades for cars and
                                           // for parts. Cars and car cards are held against
                                           // eCarGrade here, parts and special parts against
                                           // ePartsGrade in the next entry, and an item of any
                                           // other main type has its grade checked by neither.
                                           if (r.m_mainType == eItem::Car || r.m_mainType == eItem::CarCard)
                                               out.push_back(r.m_grade);
                                       }),
        enumValues<ePartsGrade, ItemRow>(T::Item, "m_grade",
                                         [](const ItemRow& r, std::vector<int32_t>& out) {
                                             // The counterpart for parts. A new main type with a
                                             // grade has to be added to one of the two conditions,
                                             // or its grade goes unchecked.
                                             if (r.m_mainType == eItem::Parts || r.m_mainType == eItem::SpecialParts)
                                                 out.push_back(r.m_grade);
                                         }),
        enumCell(T::Car, "m_carType", &CarRow::m_carType),
        enumValues<eCarGrade, CarRow>(T::Car, "m_maxGrade",
                                      [](const CarRow& r, std::vector<int32_t>& out) { out.push_back(r.m_maxGrade); }),
        enumCell(T::CarExp, "m_upgradeStatsType", &CarExpRow::m_upgradeStatsType),
        enumCell(T::PartsUpgrade, "m_partsType", &PartsUpgradeRow::m_partsType),
        enumCell(T::PartsUpgrade, "m_upgradePriceType", &PartsUpgradeRow::m_upgradePriceType),
        enumCell(T::SpecialParts, "m_partsType", &SpecialPartsRow::m_partsType),
        enumCell(T::SpecialParts, "m_grade", &SpecialPartsRow::m_grade),
        enumCell(T::SpecialParts, "m_equipPriceType", &SpecialPartsRow::m_equipPriceType),
        enumCell(T::SpecialPartsEquip, "m_carType", &SpecialPartsEquipRow::m_carType),
        enumCell(T::Custom, "m_customType", &CustomRow::m_customType),
        enumCell(T::Custom, "m_buyType", &CustomRow::m_buyType),
        enumCell(T::Race, "m_raceType", &RaceRow::m_raceType),
        enumCell(T::Race, "m_entranceCarTypes", &RaceRow::m_entranceCarTypes),
        enumValues<eCarGrade, RaceRow>(T::Race, "m_entranceCarMaxGrades",
                                       [](const RaceRow& r, std::vector<int32_t>& out) {
                                           for (int32_t grade : r.m_entranceCarMaxGrades) out.push_back(grade);
                                       }),
        enumCell(T::Race, "m_roadDrivingDirection", &RaceRow::m_roadDrivingDirection),
        enumCell(T::RaceDaily, "m_raceType", &RaceDailyRow::m_raceType),
        enumCell(T::RaceDaily, "m_entranceCarMaxGrade", &RaceDailyRow::m_entranceCarMaxGrade),
        enumValues<eCarGrade, RaceMultiRow>(T::RaceMulti, "m_entranceCarMaxGrades",
                                            [](const RaceMultiRow& r, std::vector<int32_t>& out) {
                                                for (int32_t grade : r.m_entranceCarMaxGrades) out.push_back(grade);
                                            }),
        enumCell(T::RaceObject, "m_objectType", &RaceObjectRow::m_objectType),
        enumValues<eRaceObjectEffect, RaceObjectRow>(T::RaceObject, "m_effectType",
                                                     [](const RaceObjectRow& r, std::vector<int32_t>& out) {
                                                         // An obstacle is hit, not taken: no effect, 0.
                                                         if (r.m_objectType == eRaceObjectType::Obstacle &&
                                                             r.m_effectType == eRaceObjectEffect{})
                                                             return;
                                                         // An obstacle is let off for the value 0 alone: if
                                                         // it names some other effect, that value is checked
                                                         // like everyone else's. Rows that are no obstacles
                                                         // have to hold a member of the enumeration even when
                                                         // it is 0.
                                                         out.push_back(static_cast<int32_t>(r.m_effectType));
                                                     }),
        enumCell(T::Mission, "m_missionType", &MissionRow::m_missionType),
        enumCell(T::Shop, "m_shopCategory", &ShopRow::m_shopCategory),
        enumCell(T::Shop, "m_priceType", &ShopRow::m_priceType),
        enumCell(T::ShopUpgrade, "m_priceType", &ShopUpgradeRow::m_priceType),
        enumCell(T::ShopRandType, "m_shopCategory", &ShopRandTypeRow::m_shopCategory),
        enumCell(T::ShopRandType, "m_sellPriceTypes", &ShopRandTypeRow::m_sellPriceTypes),
        enumCell(T::ShopSale, "m_shopCategory", &ShopSaleRow::m_shopCategory),
        enumCell(T::ShopPackage, "m_days", &ShopPackageRow::m_days),
        enumCell(T::ShopMulti, "m_itemPriceType", &ShopMultiRow::m_itemPriceType),
        enumCell(T::Oil, "m_carType", &OilRow::m_carType),
        enumCell(T::Oil, "m_carMaxGrade", &OilRow::m_carMaxGrade),
        enumCell(T::ItemCarToken, "m_maxCarGrade", &ItemCarTokenRow::m_maxCarGrade),
        enumCell(T::ItemCardPack, "m_subType", &ItemCardPackRow::m_subType),
        enumCell(T::ItemRandomReward, "m_subType", &ItemRandomRewardRow::m_subType),
        enumCell(T::ItemRandType, "m_itemMainType", &ItemRandTypeRow::m_itemMainType),
        enumCell(T::ItemTypeGradeRand, "m_rewardType", &ItemTypeGradeRandRow::m_rewardType),
        enumCell(T::ItemTypeGradeRand, "m_itemType", &ItemTypeGradeRandRow::m_itemType),
        enumCell(T::Tutorial, "m_completeType", &TutorialRow::m_completeType),
        enumCell(T::AIBattleSpeed, "m_type", &AIBattleSpeedRow::m_type),
        enumValues<eRoadDrivingDirection, AINormalRow>(T::AINormal, "m_roadDrivingDirections",
                                                       [](const AINormalRow& r, std::vector<int32_t>& out) {
                                                           // The two ends of the range are checked as two
                                                           // values, so a bad range can give two problems. The
                                                           // numbers between them are not looked at.
                                                           out.push_back(r.m_roadDrivingDirections.min);
                                                           out.push_back(r.m_roadDrivingDirections.max);
                                                       }),
        enumCell(T::AINormal, "m_destroyObjectType", &AINormalRow::m_destroyObjectType),
    };
    return list;
}

// "an Item row", "a CarExp group".
std::string describe(const std::string& tableName, eGroup group) {
    // Table names begin with a capital, so capital vowels are enough here: "an AIBattle row", "a
    // Race row", "a CarExp group".
    const bool vowel = !tableName.empty() && std::string_view("AEIOU").find(tableName[0]) != std::string_view::npos;
    return std::string(vowel ? "an " : "a ") + tableName + (group == eGroup::None ? " row" : " group");
}

std::string itemTypeName(eItem type) { return KorvaneHelper::SystemHelper::getEnumName(type); }

// The loaded content, its ids indexed once, and the problems found so far.
class Checker {
public:
    // Both the registry and the problem list are held by reference and must outlive the checker.
    // Every table gets its name and an id set first, loaded or not, so later lookups by table find
    // an entry even for one that failed to load.
    Checker(const GameTableHelper& registry, std::vector<ContentProblem>& problems)
        : m_registry(registry), m_problems(problems) {
        GameTableHelper::forEachTable(
            [&]<class B>(std::type_identity<B>, eTable key, std::string_view name, std::string_view) {
                m_names[key] = std::string(name);
                std::unordered_set<int32_t>& ids = m_rows[key];
                const ITable* table = m_registry.getTable(key);
                if (!table) {
                    // Reported once here. From then on the rules see the table as having no rows,
                    // so the rules that walk it stay quiet; references from other tables into it
                    // are still reported, as none of its ids are known.
                    m_problems.push_back({std::string(name), 0, {}, "is not loaded"});
                    return;
                }
                m_loaded.insert(key);
                for (const auto& [id, row] : table->getEnumerator()) ids.insert(id);
            });
        // Has to come after the loop above: eachRow skips a table that is not yet in m_loaded, and
        // the groups would stay empty.
        eachRow<CarExpRow>(eTable::CarExp, [&](const CarExpRow& r) { m_groups[eGroup::CarExp].insert(r.m_groupId); });
        // Rows that share a group id add it once, and a group exists as soon as one row carries
        // it. Whether that row is active plays no part, which is why checkDraws looks at the
        // active entries separately.
        eachRow<ItemRandRow>(eTable::ItemRand,
                             [&](const ItemRandRow& r) { m_groups[eGroup::ItemRand].insert(r.m_groupId); });
        eachRow<MultiPointRow>(eTable::MultiPoint,
                               [&](const MultiPointRow& r) { m_groups[eGroup::MultiPoint].insert(r.m_groupId); });
    }

    // Throws for a key that forEachTable does not list, as no name was stored for it.
    const std::string& name(eTable table) const { return m_names.at(table); }

    // Answers from the id sets and does not ask the table, so a miss is silent. A table that is
    // not loaded has an empty set and holds nothing.
    bool has(eTable table, int32_t id) const {
        const auto it = m_rows.find(table);
        return it != m_rows.end() && it->second.contains(id);
    }
    // For a group target the group id alone decides, and the table in the target is not consulted.
    bool has(const Target& target, int32_t id) const {
        if (target.group == eGroup::None) return has(target.table, id);
        const auto it = m_groups.find(target.group);
        return it != m_groups.end() && it->second.contains(id);
    }

    // The row, without a miss message; none when absent.
    template <class R>
    const R* row(eTable table, int32_t id) const {
        // Ids of 0 or less give null without a lookup, so an optional reference can be passed
        // straight in: a race with m_extraAIGroupId 0 simply gets no group. The id is tested
        // before getRow, which is what keeps a miss quiet. Null also comes back when the row is
        // not an R, so callers test the result even after requireRow.
        if (id <= 0 || !has(table, id)) return nullptr;
        const ITable* t = m_registry.getTable(table);
        return t ? dynamic_cast<const R*>(t->getRow(id)) : nullptr;
    }

    template <class B>
    const B* table(eTable key) const {
        // Gives the typed table for its own search methods, and null when the table is not loaded
        // or is of another class.
        const ITable* t = isLoaded(key) ? m_registry.getTable(key) : nullptr;
        return t ? dynamic_cast<const B*>(t) : nullptr;
    }

    // f(row) for every row of the table that is an R, in file order.
    template <class R, class F>
    void eachRow(eTable key, F&& f) const {
        // Does nothing for a table that is not loaded. Calls can be nested, as checkDraws does,
        // and `f` may add problems, since these go to a list apart from the rows being walked.
        // With TableRow as R it visits the rows whatever their class.
        const ITable* t = isLoaded(key) ? m_registry.getTable(key) : nullptr;
        if (!t) return;
        for (const auto& [id, row] : t->getEnumerator()) {
            if (const auto* r = dynamic_cast<const R*>(row)) f(*r);
        }
    }

    // Looks the table's printed name up by key; the overload below takes the name as text, for
    // settings that are no table.
    void add(eTable table, int32_t rowId, std::string column, std::string text) {
        m_problems.push_back({name(table), rowId, std::move(column), std::move(text)});
    }
    void add(std::string table, int32_t rowId, std::string column, std::string text) {
        m_problems.push_back({std::move(table), rowId, std::move(column), std::move(text)});
    }

    // "no such row (why)" unless the row is there; whether it is.
    bool requireRow(eTable table, int32_t id, const std::string& why) {
        // The problem is filed under the id that is absent, so the message points at the row to
        // add. The result lets a caller leave out the checks on the row's fields when there is no
        // row.
        if (has(table, id)) return true;
        add(table, id, {}, "no such row (" + why + ")");
        return false;
    }

private:
    bool isLoaded(eTable key) const { return m_loaded.contains(key); }

    const GameTableHelper& m_registry;
    std::vector<ContentProblem>& m_problems;
    // Filled for each table in the constructor, before anything can be reported through add.
    std::map<eTable, std::string> m_names;
    // Sets of ids, so that the many reference lookups do not search the tables.
    std::map<eTable, std::unordered_set<int32_t>> m_rows;
    std::map<eGroup, std::unordered_set<int32_t>> m_groups;
    // Holds the tables that the registry returned; a table outside it counts as having no rows for
    // eachRow and table().
    std::set<eTable> m_loaded;
};

// ---- the rules ----

// Rows are looked up by ids from 1: a row under 0 or less is never found.
void checkRowIds(Checker& c) {
    // Goes through the tables by key alone, so a table added to forEachTable is covered without a
    // change here.
    GameTableHelper::forEachTable([&]<class B>(std::type_identity<B>, eTable key, std::string_view, std::string_view) {
        c.eachRow<TableRow>(key, [&](const TableRow& row) {
            if (row.id() <= 0) {
                // Filed under row 0, the whole table, and the offending id goes into the text: an
                // id of -3 in Item gives "Item: id -3 is not above 0", followed by the reason.
                c.add(key, 0, "id", std::to_string(row.id()) + " is not above 0: rows are looked up by ids from 1");
            }
        });
    });
}

// Every enumeration cell holds a member of its enumeration; each value outside it is reported
// once per row and column.
void checkEnumerations(Checker& c) {
    // One buffer serves all rows. The getters append to it, so it has to be cleared before each
    // row, or a row would be blamed for the values of the one before.
    std::vector<int32_t> values;
    for (const EnumColumn& column : enumColumns()) {
        c.eachRow<TableRow>(column.table, [&](const TableRow& row) {
            values.clear();
            column.values(row, values);
            // Made anew for each row and column: a list holding 9, 9 gives one problem, while the
            // same 9 in the next row gives another.
            std::set<int32_t> reported;
            for (int32_t value : values) {
                // The member test comes first, so valid values never enter the set. The insert
                // reports whether the value is new, which makes the test and the marking one step.
                if (column.enumeration->contains(value) || !reported.insert(value).second) continue;
                c.add(column.table, row.id(), column.column,
                      std::to_string(value) + " is not " + column.enumeration->describe());
            }
        });
    }
}

// Repeats within a row are not merged as they are for enumerations: a list that names the same
// absent id twice gives two problems.
void checkReferences(Checker& c) {
    std::vector<int32_t> ids;
    for (const Reference& reference : references()) {
        c.eachRow<TableRow>(reference.table, [&](const TableRow& row) {
            ids.clear();
            reference.ids(row, ids);
            for (int32_t id : ids) {
                // 0 means "none" in each column, and a negative id does so in the columns marked
                // NotPositive. As 0 always passes here, a field that must name something needs a
                // rule of its own, as in checkFixedRows.
                if (id == 0 || (reference.none == eNone::NotPositive && id < 0)) continue;
                if (c.has(reference.target, id)) continue;
                c.add(
                    reference.table, row.id(), reference.column,
                    std::to_string(id) + " is not " + describe(c.name(reference.target.table), reference.target.group));
            }
        });
    }
}

// Tables whose row ids are item ids of one kind: each row's item is of that kind, and each
// item of that kind has its row.
void checkItemKinds(Checker& c) {
    struct Kind {
        eTable table;
        eItem type;
    };
    // Each pair is checked in both directions by the loop below. A new table whose ids are item
    // ids needs a line here as well as an idIs entry in the reference list, which covers items
    // that do not exist.
    static constexpr std::array kinds{
        Kind{eTable::Car, eItem::Car},
        Kind{eTable::ItemCardPack, eItem::CardPack},
        Kind{eTable::ItemRandomReward, eItem::Random},
        Kind{eTable::SpecialParts, eItem::SpecialParts},
    };
    for (const Kind& kind : kinds) {
        c.eachRow<TableRow>(kind.table, [&](const TableRow& row) {
            // Null when the item does not exist. The reference list already reports that through
            // the table's idIs entry, so just the kind is judged here.
            const ItemRow* item = c.row<ItemRow>(eTable::Item, row.id());
            if (item && item->m_mainType != kind.type) {
                c.add(kind.table, row.id(), "id",
                      "is an item of main type " + itemTypeName(item->m_mainType) + ", not " + itemTypeName(kind.type));
            }
        });
        // The opposite direction: an item marked as a car, for instance, without a Car row of the
        // same id. Without it, such an item would pass every other rule, as nothing is wrong with
        // any row that does exist.
        c.eachRow<ItemRow>(eTable::Item, [&](const ItemRow& item) {
            if (item.m_mainType == kind.type && !c.has(kind.table, item.id())) {
                c.add(eTable::Item, item.id(), "m_mainType",
                      itemTypeName(kind.type) + " item without " + describe(c.name(kind.table), eGroup::None));
            }
        });
    }
    c.eachRow<CarRow>(eTable::Car, [&](const CarRow& car) {
        // Null for a card id of 0 and for an absent item. The latter is a reference problem, so it
        // is not reported twice.
        const ItemRow* card = c.row<ItemRow>(eTable::Item, car.m_carCardId);
        if (card && card->m_mainType != eItem::CarCard) {
            c.add(eTable::Car, car.id(), "m_carCardId",
                  std::to_string(car.m_carCardId) + " is an item of main type " + itemTypeName(card->m_mainType) +
                      ", not CarCard");
        }
    });
}

std::string dayName(int32_t day) {
    // Indexed by the day's number, so `day` must lie within 0 to 7. The one caller passes Monday
    // to Sunday. dayName(3) gives "Wednesday (3)".
    static constexpr std::array<const char*, 8> names{"None",     "Monday", "Tuesday",  "Wednesday",
                                                      "Thursday", "Friday", "Saturday", "Sunday"};
    return std::string(names[static_cast<size_t>(day)]) + " (" + std::to_string(day) + ")";
}

void checkFixedRows(Checker& c) {
    // The settings rows that code reads as row 1.
    for (eTable table : {eTable::GameSetting, eTable::ShopSetting, eTable::RaceSetting, eTable::TutorialSetting,
                         eTable::AIBattleLane, eTable::AIBattleSetting}) {
        c.requireRow(table, 1, "the game reads row 1");
    }
    // An absent row has been reported just above, and row() then gives null, so its fields are
    // passed over without a second message.
    if (const auto* setting = c.row<GameSettingRow>(eTable::GameSetting, 1)) {
        // The reference rule takes 0 for "no reference" and lets it pass. These fields must name
        // something, so 0 is refused here; any other bad id is left to the reference rule.
        if (setting->m_defaultCarId == 0)
            c.add(eTable::GameSetting, 1, "m_defaultCarId", "0 names no car (the car given at login)");
        if (setting->m_defaultPartsItem.id == 0)
            c.add(eTable::GameSetting, 1, "m_defaultPartsItem", "0 names no item (the item a new player owns)");
    }
    if (const auto* setting = c.row<TutorialSettingRow>(eTable::TutorialSetting, 1)) {
        if (setting->m_raceId == 0)
            c.add(eTable::TutorialSetting, 1, "m_raceId", "0 names no race (the tutorial's race)");
        if (setting->m_raceCarId == 0)
            c.add(eTable::TutorialSetting, 1, "m_raceCarId", "0 names no car (the car lent for the tutorial)");
    }

    // The campaign starts at chapter 1 with race 1.
    c.requireRow(eTable::Chapter, 1, "the campaign starts at chapter 1");
    // The three tests below are independent, so a wrong race 1 can give up to three problems in
    // one run, and they can be mended together.
    if (c.requireRow(eTable::Race, 1, "the first campaign race")) {
        const auto* race = c.row<RaceRow>(eTable::Race, 1);
        if (race && race->m_raceType != eRaceType::Campaign) {
            c.add(eTable::Race, 1, "m_raceType",
                  std::to_string(static_cast<int32_t>(race->m_raceType)) +
                      " is not Campaign (1): race 1 is the first campaign race");
        }
        if (race && race->m_chapterId != 1) {
            c.add(eTable::Race, 1, "m_chapterId", std::to_string(race->m_chapterId) + " is not chapter 1");
        }
        if (race && race->m_prevId != 0) {
            c.add(eTable::Race, 1, "m_prevId",
                  std::to_string(race->m_prevId) + ": the first campaign race has no previous race");
        }
    }

    // The tutorial race and its region reward.
    if (const auto* races = c.table<RaceTable>(eTable::Race)) {
        // The tutorial race is found by its type and not by a fixed id, so if there is none, there
        // is no row to name and the problem goes to the table.
        const RaceRow* tutorial = races->findTutorialRow();
        if (!tutorial) {
            c.add(eTable::Race, 0, {}, "no race of type Tutorial (999)");
        } else if (tutorial->m_regionRewardId <= 0) {
            // The test is for 0 or less because the reference list treats both as "no reward" for
            // this column; a positive id without a row is reported there.
            c.add(eTable::Race, tutorial->id(), "m_regionRewardId",
                  std::to_string(tutorial->m_regionRewardId) + ": the tutorial race needs a region reward");
        }
    }

    // The league modes.
    c.requireRow(eTable::RaceMulti, static_cast<int32_t>(eRaceMultiType::Beginner), "league mode Beginner");
    c.requireRow(eTable::RaceMulti, static_cast<int32_t>(eRaceMultiType::Pro), "league mode Pro");

    // The tutorial steps and the sounds that code names.
    for (const auto& [id, name] : ContentCheck::tutorialIds()) {
        // The step's name is part of the reason, so the message for an absent row tells which step
        // asked for it.
        c.requireRow(eTable::Tutorial, id, "tutorial step " + std::string(name));
    }
    for (const auto& [value, name] : KorvaneHelper::EnumList<eBgm>::items) {
        // None stands for no music and is the one member without a row; the effects below are
        // treated alike.
        if (value != eBgm::None) c.requireRow(eTable::Sound, static_cast<int32_t>(value), "eBgm " + std::string(name));
    }
    for (const auto& [value, name] : KorvaneHelper::EnumList<eSfx>::items) {
        if (value != eSfx::None) c.requireRow(eTable::Sound, static_cast<int32_t>(value), "eSfx " + std::string(name));
    }
    for (const auto& [id, name] : ContentCheck::raceSoundIds()) {
        c.requireRow(eTable::Sound, id, "race sound " + std::string(name));
    }

    // The resources that code loads by id: each with its folder; the UI windows, panels and
    // widgets are opened by their file names, which are the member names.
    for (const auto& [value, name] : KorvaneHelper::EnumList<eResource>::items) {
        if (value == eResource::None) continue;
        const int32_t id = static_cast<int32_t>(value);
        // Without the row there is no folder or file name to judge, so the next resource is taken.
        if (!c.requireRow(eTable::Resource, id, "eResource " + std::string(name))) continue;
        const auto* resource = c.row<ResourceRow>(eTable::Resource, id);
        if (!resource) continue;
        // The reference list accepts 0 or less here, as a resource in general may have no path.
        // One that code loads by id needs a folder, so the stricter test applies to these members.
        if (resource->m_pathId <= 0) {
            c.add(eTable::Resource, id, "m_pathId",
                  std::to_string(resource->m_pathId) + " names no Path row (eResource " + std::string(name) + ")");
        }
        // The UI resources are told by their number, as the ids from UIChapter to
        // UIMoreGamesWindow, both included. A UI member with an id outside that span would not
        // have its file name compared, and any other resource placed inside it would.
        const bool isUI = id >= static_cast<int32_t>(eResource::UIChapter) &&
                          id <= static_cast<int32_t>(eResource::UIMoreGamesWindow);
        if (isUI && resource->m_filename != name) {
            c.add(eTable::Resource, id, "m_filename",
                  "\"" + resource->m_filename + "\" is not the member name \"" + std::string(name) + "\"");
        }
    }

    // The free card pack, whose cool time the notifications follow.
    const int32_t kFreeCardPackShopId = GameSettings::instance().notification().freeCardPackShopItemId;
    if (c.requireRow(eTable::Shop, kFreeCardPackShopId, "the free card pack")) {
        const auto* shop = c.row<ShopRow>(eTable::Shop, kFreeCardPackShopId);
        if (shop && shop->m_shopCategory != eShopCategory::CardPack) {
            c.add(eTable::Shop, kFreeCardPackShopId, "m_shopCategory",
                  std::to_string(static_cast<int32_t>(shop->m_shopCategory)) +
                      " is not CardPack (2): the free card pack");
        }
        // The item id of the shop row is used directly as the id of the card pack, since those
        // rows share the ids of their items. When there is no shop row the lookup is not tried.
        const auto* pack = shop ? c.row<ItemCardPackRow>(eTable::ItemCardPack, shop->m_itemId) : nullptr;
        // At most one of the two branches reports. The second can read `shop` without a test,
        // because `pack` is set just when `shop` is.
        if (shop && !pack) {
            c.add(eTable::Shop, kFreeCardPackShopId, "m_itemId",
                  std::to_string(shop->m_itemId) + " is not an ItemCardPack row: the free card pack");
        } else if (pack && pack->m_subType != eCardPack::Free) {
            c.add(eTable::Shop, kFreeCardPackShopId, "m_itemId",
                  std::to_string(shop->m_itemId) + " is a card pack of sub type " +
                      std::to_string(static_cast<int32_t>(pack->m_subType)) + ", not Free (1)");
        }
    }

    // A default package for every weekday.
    if (const auto* packages = c.table<ShopPackageTable>(eTable::ShopPackage)) {
        // Counts through the days as numbers, both ends included, so it depends on Monday to
        // Sunday having consecutive values. Each day without a package gives its own problem.
        for (int32_t day = static_cast<int32_t>(eDay::Monday); day <= static_cast<int32_t>(eDay::Sunday); ++day) {
            if (!packages->findDefaultRow(static_cast<eDay>(day))) {
                c.add(eTable::ShopPackage, 0, {}, "no default package for " + dayName(day));
            }
        }
    }
}

// Player rows: the id is the level, the chain runs from level 1 to a next id of 0 without a
// cycle, and a level with a next level needs some experience to leave.
void checkPlayerLevels(Checker& c) {
    c.eachRow<PlayerRow>(eTable::Player, [&](const PlayerRow& player) {
        // The loop below uses m_nextId as the next level, and that holds just while the id and the
        // level are the same number.
        if (player.m_level != player.id()) {
            c.add(eTable::Player, player.id(), "m_level", std::to_string(player.m_level) + " is not the row id");
        }
        // The last level, whose next id is 0, is let off: there is nothing to reach from it.
        if (player.m_nextId != 0 && player.m_maxExp <= 0) {
            c.add(eTable::Player, player.id(), "m_maxExp",
                  std::to_string(player.m_maxExp) + ": a level with a next level needs experience above 0");
        }
    });
    // Without level 1 there is no start for the chain. The tests on the single rows above have
    // been made by then.
    if (!c.requireRow(eTable::Player, 1, "players start at level 1")) return;
    std::set<int32_t> seen;
    for (int32_t level = 1; level != 0;) {
        // The level is marked before its next id is tested, so a level that points to itself is
        // caught too. In 1, 2, 3 and back to 2, the problem is found at level 3, when 2 is already
        // in the set.
        seen.insert(level);
        const auto* player = c.row<PlayerRow>(eTable::Player, level);
        if (!player) return;  // a missing next level is reported with the references
        if (player->m_nextId != 0 && seen.contains(player->m_nextId)) {
            c.add(eTable::Player, level, "m_nextId",
                  std::to_string(player->m_nextId) + " goes back to an earlier level: the chain never ends");
            // Going on would walk the same levels for ever. As each pass adds a new level or
            // leaves, the loop ends after at most as many passes as there are rows.
            return;
        }
        // A next id of 0 ends the loop. Levels that the chain from 1 never reaches are not walked.
        level = player->m_nextId;
    }
}

// The draws of the card packs and random items: every card a draw can give gets a count. A
// card can be drawn when its grade's percentage is above 0, and a guaranteed one when it has a
// pack's guarantee grade. Its count comes from the count rows of its reward type (Random for
// random items drawn, CardPack otherwise), main type and grade whose count is at most the
// entry's largest count.
void checkDraws(Checker& c) {
    const auto* randTypes = c.table<ItemRandTypeTable>(eTable::ItemRandType);
    const auto* rands = c.table<ItemRandTable>(eTable::ItemRand);
    // Without these two tables no draw can be worked out. The checker's constructor has already
    // reported a table that is not loaded.
    if (!randTypes || !rands) return;

    // Shared by all packs and boxes, since several may draw from one group: a bad entry is
    // reported the first time it is met and not again for each source. The grade and the count
    // problem share the set, so an entry gives one problem at most.
    std::set<int32_t> reportedEntries;
    const auto checkGroup = [&](eTable source, int32_t sourceId, int32_t groupId, int32_t guaranteeGrade) {
        if (!c.has(Target{eTable::ItemRand, eGroup::ItemRand}, groupId)) return;  // a reference problem
        // The group exists, but the search can still come back empty, as the message about active
        // entries says. Such a group passes the reference rule, so it has to be caught here.
        const std::vector<const ItemRandRow*> entries = rands->findByGroup(groupId);
        if (entries.empty()) {
            c.add(source, sourceId, "m_itemRandGroupId", std::to_string(groupId) + " has no active ItemRand entry");
            return;
        }
        // Collected over the whole group, because one entry with a percentage is enough for the
        // group to be drawable.
        bool anyWeight = false;
        for (const ItemRandRow* entry : entries) {
            const ItemRow* item = c.row<ItemRow>(eTable::Item, entry->m_itemId);
            if (!item) continue;  // a reference problem
            const int32_t grade = item->m_grade;
            // Must come before the percentages are read: the grade less 1 is the index into them,
            // so grade 0 would read before the array and a grade above kGradeCount past its end. A
            // skipped entry does not count towards the group's weight either.
            if (grade < 1 || grade > ItemRandTypeRow::kGradeCount) {
                if (reportedEntries.insert(entry->id()).second) {
                    c.add(eTable::ItemRand, entry->id(), "m_itemId",
                          std::to_string(item->id()) + " has grade " + std::to_string(grade) +
                              ", outside the draw grades 1 to 6");
                }
                continue;
            }
            // Percentages are kept per main type and group, so two entries of one group can take
            // theirs from different rows. With no such row the entry weighs nothing.
            const ItemRandTypeRow* randType = randTypes->findRow(item->m_mainType, groupId);
            const bool weighs =
                randType && randType->m_gradePercentages[static_cast<size_t>(grade - 1)] > KorvaneHelper::Decimal();
            anyWeight = anyWeight || weighs;
            // A guarantee grade below 1 means no guarantee; the call for random items passes -1
            // for that.
            const bool guaranteed = guaranteeGrade >= 1 && grade == guaranteeGrade;
            // A card that can neither be drawn nor guaranteed never needs a count, so the absence
            // of one is no problem.
            if (!weighs && !guaranteed) continue;

            using eRewardType = ItemTypeGradeRandRow::eRewardType;
            const eRewardType rewardType =
                item->m_mainType == eItem::Random ? eRewardType::Random : eRewardType::CardPack;
            bool counted = false;
            c.eachRow<ItemTypeGradeRandRow>(eTable::ItemTypeGradeRand, [&](const ItemTypeGradeRandRow& count) {
                // Just the upper end of the entry's range matters: with a largest count of 5, a
                // row with count 3 will do and a row with count 10 will not. One fitting row is
                // enough.
                counted = counted || (count.m_rewardType == rewardType && count.m_itemType == item->m_mainType &&
                                      count.m_itemGrade == grade && count.m_itemCount <= entry->m_itemCounts.max);
            });
            if (!counted && reportedEntries.insert(entry->id()).second) {
                c.add(eTable::ItemRand, entry->id(), "m_itemCounts",
                      "item " + std::to_string(item->id()) + " (" + itemTypeName(item->m_mainType) + ", grade " +
                          std::to_string(grade) + ") has no ItemTypeGradeRand row of reward type " +
                          (rewardType == eRewardType::Random ? "Random" : "CardPack") + " with a count of at most " +
                          std::to_string(entry->m_itemCounts.max));
            }
        }
        // Reported for the pack or box and not for the entries, so each source using such a group
        // gets its own message. This holds even when a guaranteed card exists.
        if (!anyWeight) {
            c.add(source, sourceId, "m_itemRandGroupId",
                  std::to_string(groupId) + ": no entry of the group has a grade percentage above 0");
        }
    };
    c.eachRow<ItemCardPackRow>(eTable::ItemCardPack, [&](const ItemCardPackRow& pack) {
        checkGroup(eTable::ItemCardPack, pack.id(), pack.m_itemRandGroupId, pack.m_guaranteeGrade);
    });
    c.eachRow<ItemRandomRewardRow>(eTable::ItemRandomReward, [&](const ItemRandomRewardRow& box) {
        // Random items carry no guarantee grade, so a card counts for them by its percentage
        // alone.
        checkGroup(eTable::ItemRandomReward, box.id(), box.m_itemRandGroupId, -1);
    });
}

// The races the server draws by kind and grade, and the rows a finished race reads by rank:
// every daily kind (gold, material, car card) has two races for each car grade, since the
// day's races take one of each grade and avoid the day before's while another of the grade
// exists (with one race, the grade has no race every other day); every daily race has its
// reward-refresh price; both league
// modes have races; every finishing rank of a race has its gold share; every rank of a full
// league room has its points, and there are bots for every seat but the player's.
void checkRaces(Checker& c, int32_t leagueRoomSize) {
    constexpr std::array<eRaceType, 3> dailyTypes = {eRaceType::Gold, eRaceType::Material, eRaceType::CarCard};
    constexpr std::array<eCarGrade, 4> grades = {eCarGrade::C, eCarGrade::B, eCarGrade::A, eCarGrade::S};
    const auto isDaily = [&](eRaceType type) {
        return std::find(dailyTypes.begin(), dailyTypes.end(), type) != dailyTypes.end();
    };
    const auto gradeName = [](int32_t grade) {
        // A number that is none of the four grades is printed as it is, since the grade comes from
        // a cell and may be anything.
        switch (static_cast<eCarGrade>(grade)) {
            case eCarGrade::C: return std::string("C");
            case eCarGrade::B: return std::string("B");
            case eCarGrade::A: return std::string("A");
            case eCarGrade::S: return std::string("S");
            default: return std::to_string(grade);
        }
    };

    constexpr int32_t kDailyRacesPerGrade = 2;
    // The key takes the first grade of a race's list, so a race open to several grades counts for
    // one of them: a Gold race listing B and A adds one to (Gold, B).
    std::map<std::pair<eRaceType, int32_t>, int32_t> dailyGrades;  // races by (kind, first entrance grade)
    std::set<eRaceType> kinds;
    // Gathered before the races are walked, because each daily race is looked up in it by the same
    // pair of kind and grade.
    std::set<std::pair<eRaceType, int32_t>> refreshPrices;
    c.eachRow<RaceDailyRow>(eTable::RaceDaily, [&](const RaceDailyRow& daily) {
        refreshPrices.insert({daily.m_raceType, static_cast<int32_t>(daily.m_entranceCarMaxGrade)});
    });
    std::set<int32_t> goldRanks;
    c.eachRow<RaceGoldRewardRateRow>(eTable::RaceGoldRewardRate,
                                     [&](const RaceGoldRewardRateRow& rate) { goldRanks.insert(rate.m_rank); });

    c.eachRow<RaceRow>(eTable::Race, [&](const RaceRow& race) {
        kinds.insert(race.m_raceType);
        if (isDaily(race.m_raceType)) {
            // The first element is read in the other branch, which an empty list does not have.
            // Such a race counts for no grade, so the total for its kind may come out short below
            // as well.
            if (race.m_entranceCarMaxGrades.empty()) {
                c.add(eTable::Race, race.id(), "m_entranceCarMaxGrades", "is empty: a daily race is drawn by its grade");
            } else {
                const int32_t grade = race.m_entranceCarMaxGrades.front();
                ++dailyGrades[{race.m_raceType, grade}];
                if (!refreshPrices.contains({race.m_raceType, grade})) {
                    c.add(eTable::Race, race.id(), "m_entranceCarMaxGrades",
                          "no RaceDaily row for (" + raceTypeName(race.m_raceType) + ", " + gradeName(grade) +
                              "): its reward refresh has no price");
                }
            }
        }
        // The player, the rival if there is one, and the extra racers of the group. A race with a
        // rival and a group of 2 has 1 + 1 + 2 = 4 racers. An absent group adds none.
        int32_t racers = 1 + (race.m_rivalAIBattleId > 0 ? 1 : 0);
        if (const auto* extras = c.row<ExtraAIGroupRow>(eTable::ExtraAIGroup, race.m_extraAIGroupId))
            racers += extras->aiBattleIdCount();
        for (int32_t rank = 1; rank <= racers; ++rank) {
            // Stops at the first rank without a share, so a race gives one problem here however
            // many ranks are missing. With shares for ranks 1 to 3, a race of 4 reports rank 4.
            if (goldRanks.contains(rank)) continue;
            c.add(eTable::Race, race.id(), {},
                  std::to_string(racers) + " racers, but no RaceGoldRewardRate row for rank " + std::to_string(rank));
            break;
        }
    });
    for (eRaceType type : dailyTypes) {
        for (eCarGrade grade : grades) {
            // Looked up with find, as a kind and grade without a single race has no entry; that
            // counts as 0 and is reported like any other shortage.
            const auto it = dailyGrades.find({type, static_cast<int32_t>(grade)});
            const int32_t count = it == dailyGrades.end() ? 0 : it->second;
            if (count >= kDailyRacesPerGrade) continue;
            c.add(eTable::Race, 0, {},
                  std::to_string(count) + " " + raceTypeName(type) + (count == 1 ? " race" : " races") +
                      " whose first entrance grade is " + gradeName(static_cast<int32_t>(grade)) + ", " +
                      std::to_string(kDailyRacesPerGrade) +
                      " needed (the day's races take one of each grade, and not the day before's while another "
                      "exists)");
        }
    }
    for (eRaceType type : {eRaceType::MultiBeginner, eRaceType::MultiPro}) {
        // `kinds` holds the types of all the races, so one race of the type is enough.
        if (!kinds.contains(type)) c.add(eTable::Race, 0, {}, "no " + raceTypeName(type) + " race for its league mode");
    }

    c.eachRow<RaceMultiRow>(eTable::RaceMulti, [&](const RaceMultiRow& mode) {
        // The ranks of this mode's own points group. The table is walked again for each mode, as
        // modes can use different groups.
        std::set<int32_t> ranks;
        c.eachRow<MultiPointRow>(eTable::MultiPoint, [&](const MultiPointRow& point) {
            if (point.m_groupId == mode.m_pointGroupId) ranks.insert(point.m_rank);
        });
        // Every rank up to the room size needs a row, and the first gap is reported alone. A group
        // that does not exist at all is reported for rank 1.
        for (int32_t rank = 1; rank <= leagueRoomSize; ++rank) {
            if (ranks.contains(rank)) continue;
            c.add(eTable::RaceMulti, mode.id(), "m_pointGroupId",
                  std::to_string(mode.m_pointGroupId) + " has no MultiPoint row for rank " + std::to_string(rank) +
                      " (a room holds " + std::to_string(leagueRoomSize) + ")");
            break;
        }
    });
    int32_t bots = 0;
    c.eachRow<MultiBotRow>(eTable::MultiBot, [&](const MultiBotRow&) { ++bots; });
    // One seat is the player's: a room of 8 needs 7 bots, and a room of 1 needs none.
    if (bots < leagueRoomSize - 1) {
        c.add(eTable::MultiBot, 0, {},
              std::to_string(bots) + " bots cannot fill the " + std::to_string(leagueRoomSize - 1) +
                  " computer seats of a league room");
    }
}

// The racing cars' tuning in the shipped settings against the car and AI tables: every active
// car's top grade has a ramp maximum, the ramp has a curve, the stats the formulas read are
// above 0, the top speeds stay where the tracks can be driven, and the AI speed corrections
// are fractions (a percent written as a multiplier would double a rival's speed).
std::string fmtNumber(float value) {
    // %g prints up to six significant digits and drops trailing zeros, so 60.0 becomes "60" and
    // 0.25 stays "0.25". The size passed along keeps the text within the buffer.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

void checkRacingCars(Checker& c, const GameSettings& settings) {
    // The messages below spell these limits out as text, so a change here has to be made there
    // too: 20 to 80 for the speeds, and -50 to 50 for the correction of 0.5.
    constexpr float kMinTopSpeed = 20.0f;
    constexpr float kMaxTopSpeed = 80.0f;
    constexpr float kMaxCorrection = 0.5f;
    const auto& acceleration = settings.race().formula.acceleration;
    const float speedWeight = settings.race().formula.maxSpeed.realMaxSpeedWeight;
    if (acceleration.accelerationCurve.length() == 0) {
        c.add("GameSettings", 0, "accelerationCurve", "has no keys: the acceleration ramp would stay at 0");
    }
    // An empty result means that the speed is fine, and callers test for that. With a weight of
    // 0.5, a stat of 120 gives 60 and passes, while a stat of 200 gives 100 and is reported.
    const auto topSpeedProblem = [&](float stat) -> std::string {
        const float top = speedWeight * stat;
        if (top >= kMinTopSpeed && top <= kMaxTopSpeed) return {};
        return "gives a top speed of " + fmtNumber(top) + " (realMaxSpeedWeight " + fmtNumber(speedWeight) +
               "), outside 20 to 80";
    };
    c.eachRow<CarRow>(eTable::Car, [&](const CarRow& car) {
        const CarStats stats = car.defaultStat();
        const std::pair<const char*, float> named[] = {{"m_defaultStat.speed", stats.speed},
                                                       {"m_defaultStat.acceleration", stats.acceleration},
                                                       {"m_defaultStat.cornering", stats.cornering},
                                                       {"m_defaultStat.nitro", stats.nitro}};
        for (const auto& [column, value] : named) {
            // Written as "not above 0" so that a value that is not a number is reported as well; a
            // plain test for 0 or less would let it through. All cars are tested, active or not.
            if (!(value > 0.0f)) c.add(eTable::Car, car.id(), column, fmtNumber(value) + " is not above 0");
        }
        // A grade outside eCarGrade is the enumeration rule's problem.
        const bool isGrade = car.m_maxGrade >= static_cast<int32_t>(eCarGrade::C) && car.m_maxGrade <= static_cast<int32_t>(eCarGrade::S);
        // From here on just active cars with a grade from C to S are judged. An inactive car may
        // still be unfinished, and for a grade outside the range a missing ramp entry would be a
        // second message about the same cell.
        if (!car.isActive() || !isGrade) return;
        const bool hasGrade = std::any_of(acceleration.gradeAccelerations.begin(), acceleration.gradeAccelerations.end(),
                                          [&](const auto& entry) { return static_cast<int32_t>(entry.maxCarGrade) == car.m_maxGrade; });
        // A car's top grade must appear among the settings' entries by value; their order does not
        // matter.
        if (!hasGrade) {
            c.add(eTable::Car, car.id(), "m_maxGrade",
                  std::to_string(car.m_maxGrade) + " has no gradeAccelerations entry in GameSettings: the ramp would end at 0");
        }
        if (std::string p = topSpeedProblem(stats.speed); !p.empty()) c.add(eTable::Car, car.id(), "m_defaultStat.speed", p);
        // The speed is checked at both ends of a car's growth, since a car that starts within the
        // limits can leave them once it is fully upgraded.
        const float maxStat = FormulaHelper::calcMaxStat(car.id(), eStat::Speed);
        if (std::string p = topSpeedProblem(maxStat); !p.empty()) {
            // The helper's text begins with a verb, so it can follow the stat here and also stand
            // by itself after the column name in the check above.
            c.add(eTable::Car, car.id(), "m_upgradeMaxStat.speed", "the fully upgraded speed " + fmtNumber(maxStat) + " " + p);
        }
    });
    const auto fractionProblem = [&](float value) -> std::string {
        // The value is an addition to 1: 0.1 means 10 % faster and passes. A 1.1 written as a
        // multiplier comes out as "110 %" and is refused.
        if (value >= -kMaxCorrection && value <= kMaxCorrection) return {};
        return fmtNumber(value * 100.0f) + " % is not an addition within -50 to 50 (100 would double the speed)";
    };
    // The start grid: a race of N cars takes entry N - 1 of startPositions, with N places.
    const auto& grid = settings.race().startPositions;
    c.eachRow<RaceRow>(eTable::Race, [&](const RaceRow& race) {
        // League races are left out, as their field is not made of the rival and the extra racers
        // counted below.
        if (race.isMulti()) return;
        int32_t racers = 1 + (race.m_rivalAIBattleId > 0 ? 1 : 0);
        if (const auto* extras = c.row<ExtraAIGroupRow>(eTable::ExtraAIGroup, race.m_extraAIGroupId))
            racers += extras->aiBattleIdCount();
        // The size is tested first, so the entry is read just when it exists. The count starts at
        // 1 for the player, so the index does not go below 0. Four racers use entry 3, which must
        // have at least 4 places; more are accepted.
        const bool covered = static_cast<size_t>(racers) <= grid.size() &&
                             grid[static_cast<size_t>(racers - 1)].LanePositions.size() >= static_cast<size_t>(racers);
        if (!covered) {
            c.add(eTable::Race, race.id(), {},
                  std::to_string(racers) + " racers, but GameSettings' startPositions has no grid of " + std::to_string(racers) +
                      " places (" + std::to_string(grid.size()) + " entries)");
        }
    });
    // Both kinds of AI correction go through the same limit, so a percentage is judged alike
    // whether it comes from the rank or from the speed table.
    c.eachRow<AIBattleRankRow>(eTable::AIBattleRank, [&](const AIBattleRankRow& row) {
        if (std::string p = fractionProblem(row.statsSpeedAIPercent()); !p.empty())
            c.add(eTable::AIBattleRank, row.id(), "m_statsSpeedAIPercent", p);
    });
    c.eachRow<AIBattleSpeedRow>(eTable::AIBattleSpeed, [&](const AIBattleSpeedRow& row) {
        if (std::string p = fractionProblem(row.speedPercent()); !p.empty())
            c.add(eTable::AIBattleSpeed, row.id(), "m_speedPercent", p);
    });
}

void checkDebugSettings(Checker& c, const DebugSettings& debugSettings) {
    // These settings are no table, so the problem goes in under a plain name and row 0.
    if (debugSettings.m_isDebug)
        c.add("DebugSettings", 0, "m_isDebug", "is true: the shipped settings keep the debug switches off");
}

}  // namespace

std::vector<ContentProblem> ContentCheck::check(const GameTableHelper& registry, const DebugSettings& debugSettings) {
    // Takes the room size from the multiplayer settings; the overload below lets a caller give
    // another one.
    return check(registry, debugSettings, MultiplayerSettings::instance().MaxPlayersInRoom());
}

std::vector<ContentProblem> ContentCheck::check(const GameTableHelper& registry, const DebugSettings& debugSettings,
                                                int32_t leagueRoomSize) {
    // Declared before the checker, which keeps a reference to it. Making the checker already adds
    // the problems of tables that are not loaded, so those come first.
    std::vector<ContentProblem> problems;
    Checker checker(registry, problems);
    // No rule needs the outcome of another, as each looks things up in the index made above. The
    // order of the calls sets the order of the problems, with the general rules ahead of those
    // about particular rows.
    checkRowIds(checker);
    checkEnumerations(checker);
    checkReferences(checker);
    checkItemKinds(checker);
    checkFixedRows(checker);
    checkPlayerLevels(checker);
    checkDraws(checker);
    checkRaces(checker, leagueRoomSize);
    checkRacingCars(checker, GameSettings::instance());
    checkDebugSettings(checker, debugSettings);
    return problems;
}

// ---- the enumerations ----

bool ContentCheck::Enumeration::contains(int32_t value) const {
    // Compares numbers and not names, so two members sharing a value count as the same.
    return std::any_of(members.begin(), members.end(), [&](const auto& member) { return member.first == value; });
}

std::string ContentCheck::Enumeration::describe() const {
    // Enumeration names can begin with a small "e", so small vowels count here, unlike for tables.
    // The result reads like "an eX value (A 1, B 2)", with the members in the order they were
    // listed.
    const bool vowel = !name.empty() && std::string_view("AEIOUaeiou").find(name[0]) != std::string_view::npos;
    std::string out = std::string(vowel ? "an " : "a ") + std::string(name) + " value (";
    for (size_t k = 0; k < members.size(); ++k) {
        if (k > 0) out += ", ";
        out += std::string(members[k].second) + " " + std::to_string(members[k].first);
    }
    return out + ")";
}

std::vector<const ContentCheck::Enumeration*> ContentCheck::enumerations() {
    std::vector<const Enumeration*> list;
    for (const EnumColumn& column : enumColumns()) {
        // Several columns share an enumeration, and comparing addresses is enough to drop the
        // repeats because there is one object for each. The result keeps the order of first use,
        // leaves out enumerations that no column holds, and points to static objects that callers
        // must not delete.
        if (std::find(list.begin(), list.end(), column.enumeration) == list.end()) list.push_back(column.enumeration);
    }
    return list;
}
