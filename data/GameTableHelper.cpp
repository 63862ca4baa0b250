/*
 * Loads the game's tables one after another and answers lookups on them. Each load's messages are
 * held back, then written again with the table's name and asset in front, and a table that
 * reported errors leaves one failure record. The lookups fetch a table by key and then a row, and
 * a missing table or row ends in an empty text, null or 0. Resource paths and oil charge times
 * chain two tables, the first row supplying the key for the second.
 */
#include "data/GameTableHelper.h"

#include "data/HeldReadMessages.h"

#include "foundation/FileHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Log.h"

using KorvaneHelper::Logx;

namespace {

// Misses return a reference to this object, which outlives the call; a local or temporary string
// would dangle.
const std::string kEmpty;

}  // namespace

void GameTableHelper::load(const KorvaneHelper::Crypto& crypto) {
    TableHelper::load(crypto);
    m_loadFailures.clear();
    bool isLoggerActive = true;
    forEachTable([&]<class B>(std::type_identity<B>, eTable key, std::string_view name, std::string_view asset) {
        std::vector<engine::LogCapture::Entry> said;
        {
            // This scope ends the hold before the lines are written again below, so the entries
            // and the logger state must be copied out first.
            const HeldReadMessages held;
            load<B>(key, asset, crypto);
            said = held.entries();
            isLoggerActive = held.wasLoggerActive();
        }
        const std::string context = std::string(name) + " (" + std::string(asset) + "): ";
        TableLoadFailure failure{std::string(name), std::string(asset), {}, 0};
        for (const engine::LogCapture::Entry& entry : said) {
            const std::string line = context + entry.text;
            // Only failures raise the count, and only the first sets the message: a warning
            // followed by two errors gives count 2 and the first error's line. This runs even with
            // the logger off, as the summary below needs it.
            if (isFailure(entry.type) && failure.count++ == 0) failure.message = line;
            if (isLoggerActive) engine::Log::write(entry.type, line);
        }
        if (failure.count > 0) m_loadFailures.push_back(std::move(failure));
    });
    // With the logger on, these lines were already written in the loop. With three failed tables,
    // the first message gains " (3 tables failed to load)".
    if (!isLoggerActive && !m_loadFailures.empty()) {
        std::string line = m_loadFailures.front().message;
        if (m_loadFailures.size() > 1) line += " (" + std::to_string(m_loadFailures.size()) + " tables failed to load)";
        engine::Log::error(line);
    }
}

const std::string& GameTableHelper::getString(int32_t id) const {
    const StringTable* table = getTable<StringTable>(eTable::String);
    const StringRow* row = table ? table->getRow(id) : nullptr;
    if (!row) {
        Logx::error("Failed getString, Invalid string id {0}", id);
        return kEmpty;
    }
    return row->text();
}

const std::string& GameTableHelper::getString(std::string_view code) const {
    const StringTable* table = getTable<StringTable>(eTable::String);
    // Only a missing table is handled here, without a log line; an unknown code is left to the
    // table.
    return table ? table->getString(code) : kEmpty;
}

std::string GameTableHelper::getResourcePath(int32_t resourceId) const {
    Logx::assert_(resourceId > 0, "Invalid resource id {0}", resourceId);
    const ResourceTable* resources = getTable<ResourceTable>(eTable::Resource);
    const ResourceRow* row = resources ? resources->getRow(resourceId) : nullptr;
    if (!row) return {};
    if (row->pathId() <= 0) return row->filename();
    const PathTable* paths = getTable<PathTable>(eTable::Path);
    const PathRow* pathRow = paths ? paths->getRow(row->pathId()) : nullptr;
    // A missing path row gives the empty text, not the bare file name, which would look like a
    // resource without a folder.
    if (!pathRow) return {};
    return KorvaneHelper::FileHelper::combine(pathRow->path(), row->filename());
}

std::string GameTableHelper::getResourceName(int32_t resourceId) const {
    const ResourceTable* resources = getTable<ResourceTable>(eTable::Resource);
    const ResourceRow* row = resources ? resources->getRow(resourceId) : nullptr;
    if (!row) return {};
    const std::string& filename = row->filename();
    const size_t slash = filename.find_last_of('/');
    // "UI/Shop/Window" has its last slash at index 7, so the name starts at 8: "Window".
    return slash == std::string::npos ? filename : filename.substr(slash + 1);
}

int32_t GameTableHelper::getUserMaxExp(int32_t level) const {
    const PlayerTable* players = getTable<PlayerTable>(eTable::Player);
    const PlayerRow* row = players ? players->getRow(level) : nullptr;
    return row ? row->maxExp() : 0;
}

const CarExpRow* GameTableHelper::findCarExpRow(int32_t carExpGroupId, int32_t currentCarGrade) const {
    const CarExpTable* table = getTable<CarExpTable>(eTable::CarExp);
    return table ? table->findRow(carExpGroupId, currentCarGrade) : nullptr;
}

int32_t GameTableHelper::findOilChargeTime(int32_t carId, int32_t usedOil) const {
    const CarTable* cars = getTable<CarTable>(eTable::Car);
    const CarRow* car = cars ? cars->getRow(carId) : nullptr;
    if (!car) return 0;
    const OilTable* oils = getTable<OilTable>(eTable::Oil);
    if (!oils) return 0;
    // The car's max grade selects the charge time, so a car's current grade has no effect.
    const int64_t chargeTime = oils->findChargeTime(car->carType(), static_cast<eCarGrade>(car->maxGrade()));
    return static_cast<int32_t>(static_cast<int64_t>(usedOil) * chargeTime);
}
