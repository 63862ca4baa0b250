/*
 * Builds AI opponents from table rows, decides whether a car may enter a race, and screens what
 * the league room hands over before a handler uses it. The enemy list and the kept-enemy lookup
 * both pass through isValidEnemy, which starts with isValidLeagueCar; the kept-player lookup calls
 * the latter directly. Nothing is stored here: rows come from the data tables and the room is
 * fetched from the game server on each call. Callers' outputs such as the enemy list, the league
 * mode and the reward granter are written only after their checks have passed.
 */
#include "server/RaceProtocol.h"

#include "server/GameServer.h"
#include "server/LocalAddItemActor.h"

#include "data/AIBattleDifficultyTable.h"
#include "data/AIBattleTable.h"
#include "data/CarTable.h"
#include "data/DebugSettings.h"
#include "data/ItemRewardTable.h"
#include "data/ItemTable.h"
#include "data/MultiBotTable.h"
#include "data/MultiplayerSettings.h"
#include "data/PartsUpgradeTable.h"
#include "data/RaceSettingTable.h"
#include "data/RaceTable.h"

#include "foundation/Logx.h"

#include <algorithm>
#include <cmath>
#include <set>

using KorvaneHelper::Logx;

namespace {

// Both ends are inclusive: with a top of 100, 100.0 passes and 100.5 fails. A top of 0 lets only a
// stat of zero through, and NaN or infinity fails whatever the top.
bool isFiniteStat(float value, int32_t top) { return std::isfinite(value) && value >= 0.0f && value <= static_cast<float>(top); }

}  // namespace

RaceProtocol::Enemy RaceProtocol::createEnemy(int32_t aiBattleId, eLocalCar carType) {
    Enemy enemy;
    const AIBattleRow* aiBattle = findRow<AIBattleTable>(eTable::AIBattle, aiBattleId);
    // The AI battle's car id is the key in both the car and the item table. The conditionals keep
    // a missing AI battle row from being dereferenced before the joint test below.
    const CarRow* carRow = aiBattle ? findRow<CarTable>(eTable::Car, aiBattle->carId()) : nullptr;
    const ItemRow* itemRow = aiBattle ? findRow<ItemTable>(eTable::Item, aiBattle->carId()) : nullptr;
    if (!aiBattle || !carRow || !itemRow) {
        Logx::error("Failed createEnemy, AI battle {0} lacks its AI battle, car or item row", aiBattleId);
        return enemy;
    }
    enemy.aiBattleDifficultyId = aiBattle->aiDifficultyId();
    enemy.localCar = LocalCar::create(*aiBattle, *carRow, *itemRow, carType);
    return enemy;
}

bool RaceProtocol::isEnaleEntranceCar(int32_t raceId, const LocalCar& localCar) {
    // The override answers before any lookup, so with it on even a race id or car without a row is
    // let in.
    if (DebugSettings::instance().race().isIgnoreEntranceCarCondition) return true;
    const RaceRow* raceRow = findRow<RaceTable>(eTable::Race, raceId);
    const CarRow* carRow = findRow<CarTable>(eTable::Car, localCar.id());
    if (!raceRow || !carRow) return false;
    return isEnableEntranceCar(*raceRow, localCar.maxGrade(), carRow->carType());
}

bool RaceProtocol::isEnableEntranceCar(const RaceRow& raceRow, int32_t maxGrade, eCar carType) {
    return raceRow.isEnableEntranceCarType(carType) && raceRow.isEnableEntranceCarMaxGrade(maxGrade);
}

void RaceProtocol::assignBotIds(std::vector<Enemy>& enemies) {
    const MultiBotTable* bots = getTable<MultiBotTable>(eTable::MultiBot);
    const std::vector<const MultiBotRow*> rows = bots ? bots->findRowsRandom() : std::vector<const MultiBotRow*>{};
    if (rows.size() < enemies.size()) Logx::warn("{0} enemies but {1} bot rows: the others get no bot", enemies.size(), rows.size());
    // With 3 rows and 5 enemies, enemies 0 to 2 take the row ids and enemies 3 and 4 get 0, which
    // isValidEnemy accepts as having no bot. A missing table counts as no rows.
    for (size_t i = 0; i < enemies.size(); ++i) enemies[i].botId = i < rows.size() ? rows[i]->id() : 0;
}

LeagueRoom* RaceProtocol::leagueRoom() {
    GameServer* server = GameServer::getInstance();
    return server ? server->leagueRoom() : nullptr;
}

bool RaceProtocol::tryGetEnemyCars(std::vector<Enemy>& enemyCars, const std::string& playerCarUuid) {
    LeagueRoom* room = leagueRoom();
    // Reading into a local leaves the caller's list as it was when the room has none. A list that
    // the checks empty completely still returns true.
    std::vector<Enemy> read;
    if (!room || !room->tryGetEnemyCars(read)) return false;
    checkEnemyCars(read, playerCarUuid);
    enemyCars = std::move(read);
    return true;
}

bool RaceProtocol::tryGetMultiType(eRaceMultiType& multiType) {
    LeagueRoom* room = leagueRoom();
    eRaceMultiType read = eRaceMultiType::None;
    if (!room || !room->tryGetMultiType(read)) return false;
    if (read != eRaceMultiType::Beginner && read != eRaceMultiType::Pro) {
        Logx::error("Ignored the room's RaceMultiType {0}", static_cast<int32_t>(read));
        return false;
    }
    multiType = read;
    return true;
}

void RaceProtocol::saveCars() {
    if (LeagueRoom* room = leagueRoom()) room->saveCars();
}

std::shared_ptr<RaceProtocol::Enemy> RaceProtocol::findSavedEnemyCar(const std::string& uuid) {
    LeagueRoom* room = leagueRoom();
    std::shared_ptr<Enemy> enemy = room ? room->findSavedEnemyCar(uuid) : nullptr;
    std::string field;
    // An unknown uuid skips this test and gives none without a message; only an entry that exists
    // and fails is logged.
    if (enemy && !isValidEnemy(*enemy, field)) {
        Logx::error("Ignored the kept enemy car {0}: invalid {1}", uuid, field);
        return nullptr;
    }
    return enemy;
}

std::shared_ptr<LeagueRoom::Player> RaceProtocol::findSavedPlayerCar(const std::string& uuid) {
    LeagueRoom* room = leagueRoom();
    std::shared_ptr<LeagueRoom::Player> player = room ? room->findSavedPlayerCar(uuid) : nullptr;
    // Preset because a player without a car stops the condition before isValidLeagueCar can name a
    // field.
    std::string field = "localCar";
    if (player && (!player->localCar || !isValidLeagueCar(*player->localCar, field))) {
        Logx::error("Ignored the kept player car {0}: invalid {1}", uuid, field);
        return nullptr;
    }
    return player;
}

void RaceProtocol::checkEnemyCars(std::vector<Enemy>& enemyCars, const std::string& playerCarUuid) {
    const int32_t maxPlayers = MultiplayerSettings::instance().MaxPlayersInRoom();
    // A room of 4 leaves 3 enemies. The clamp at 0 matters because a negative number cast to
    // size_t would become a huge limit.
    const size_t maxEnemies = static_cast<size_t>(std::max(0, maxPlayers - 1));
    std::set<std::string> uuids;
    // Seeding the set with the player's own uuid makes an enemy carrying it count as a duplicate.
    if (!playerCarUuid.empty()) uuids.insert(playerCarUuid);
    std::vector<Enemy> kept;
    for (size_t i = 0; i < enemyCars.size(); ++i) {
        Enemy& enemy = enemyCars[i];
        std::string field;
        // Must come first: it proves that localCar is set, which the uuid test below dereferences.
        if (!isValidEnemy(enemy, field)) {
            Logx::error("Dropped enemy car {0} of the room: invalid {1}", i, field);
            continue;
        }
        // insert reports false when the uuid is already in the set, so the first holder stays and
        // later ones are dropped.
        if (!uuids.insert(enemy.localCar->uuid()).second) {
            Logx::error("Dropped enemy car {0} of the room: invalid m_uuid (shared)", i);
            continue;
        }
        // Tested last so that invalid and duplicate entries use up no place. With a limit of 3 and
        // five entries of which only the second is invalid, the first, third and fourth are kept
        // and the fifth is dropped.
        if (kept.size() >= maxEnemies) {
            Logx::error("Dropped enemy car {0} of the room: more than {1} enemies", i, maxEnemies);
            continue;
        }
        kept.push_back(std::move(enemy));
    }
    enemyCars = std::move(kept);
}

// Stops at the first failure, so failedField names one field even when several are wrong; on
// success it is left alone.
bool RaceProtocol::isValidLeagueCar(const LocalCar& car, std::string& failedField) {
    if (car.uuid().empty()) {
        failedField = "m_uuid";
        return false;
    }
    const CarRow* carRow = findRow<CarTable>(eTable::Car, car.id());
    if (!carRow || !carRow->isActive()) {
        failedField = "m_id";
        return false;
    }
    if (car.grade() < 0 || car.grade() > carRow->maxGrade()) {
        failedField = "m_grade";
        return false;
    }
    const PartsUpgradeTable* upgrades = getTable<PartsUpgradeTable>(eTable::PartsUpgrade);
    const RaceSettingRow* setting = findRow<RaceSettingTable>(eTable::RaceSetting, 1);
    for (const LocalCarParts& parts : car.parts()) {
        const auto type = static_cast<int32_t>(parts.type());
        // Has to precede the uses below, where the same number picks the part's top level and,
        // cast to eStat, its gauge top.
        if (type < 1 || type > 4) {
            failedField = "m_parts.m_type";
            return false;
        }
        // Missing data narrows the range: without the upgrade table only level 0 passes, and
        // without the race-setting row the gauge top is 0.
        const int32_t topLevel = upgrades ? upgrades->findMaxPartsLevel(parts.type(), carRow->maxGrade()) : 0;
        if (parts.level() < 0 || parts.level() > topLevel) {
            failedField = "m_parts.m_level";
            return false;
        }
        const int32_t top = setting ? setting->getMaxUIStat(static_cast<eStat>(type)) : 0;
        // One field name covers the three stats of a part, so the log does not tell which of them
        // failed.
        if (!isFiniteStat(parts.defaultStat(), top) || !std::isfinite(parts.additionalStat()) ||
            !isFiniteStat(parts.stat(), top)) {
            failedField = "m_parts.m_defaultStat";
            return false;
        }
    }
    return true;
}

bool RaceProtocol::isValidEnemy(const Enemy& enemy, std::string& failedField) {
    if (!enemy.localCar) {
        failedField = "localCar";
        return false;
    }
    if (!isValidLeagueCar(*enemy.localCar, failedField)) return false;
    if (!findRow<AIBattleDifficultyTable>(eTable::AIBattleDifficulty, enemy.aiBattleDifficultyId)) {
        failedField = "aiBattleDifficultyId";
        return false;
    }
    const MultiBotTable* bots = getTable<MultiBotTable>(eTable::MultiBot);
    // Bot id 0 passes even when the bot table is missing; another id needs both the table and its
    // row.
    if (enemy.botId != 0 && (!bots || !bots->findRow(enemy.botId))) {
        failedField = "botId";
        return false;
    }
    return true;
}

eProtocolError RaceProtocol::prepareReward(GameProtocol& protocol, int32_t rewardId, bool isOpenCardPack,
                                           std::shared_ptr<LocalAddItemActor>& actor, int32_t& count) {
    const ItemRewardRow* reward = findRow<ItemRewardTable>(eTable::ItemReward, rewardId);
    if (!reward) {
        Logx::error("Failed find item reward row {0}", rewardId);
        return eProtocolError::FailedFindRow;
    }
    auto prepared = std::make_shared<LocalAddItemActor>();
    const eProtocolError error = prepared->prepare(protocol, reward->m_itemId, reward->m_itemCount, isOpenCardPack);
    // Leaving here keeps both actor and count unchanged, so the caller never sees a count without
    // a prepared granter.
    if (error != eProtocolError::None) return error;
    actor = std::move(prepared);
    count = reward->m_itemCount;
    return eProtocolError::None;
}
