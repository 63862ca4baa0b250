/*
 * Draws the daily races from the race table and answers lookups on the drawn set. findRaces checks
 * the refresh time first, and both isClear overloads go through it, so these calls can replace the
 * whole set; the const lookups read whatever was drawn last. A redraw collects the old race ids
 * before it drops the entries, and drawRaces leaves those ids out.
 */
#include "server/databases/DailyRaceDB.h"

#include "server/databases/DatabaseTables.h"

#include "data/ItemEnums.h"
#include "data/RaceTable.h"

#include "foundation/DateTime.h"
#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Clock.h"

#include <algorithm>

using KorvaneHelper::DateTime;
using KorvaneHelper::Logx;

namespace {

// One entry is drawn per type listed here, in this order; getRaceIds and findRace walk the entries
// in the same order.
constexpr eRaceType kDailyTypes[] = {eRaceType::Gold, eRaceType::Material, eRaceType::CarCard};
// The order matters: races are stored in it, and the first one found becomes the type's selected
// race.
constexpr eCarGrade kGrades[] = {eCarGrade::C, eCarGrade::B, eCarGrade::A, eCarGrade::S};

}  // namespace

const DailyRaceDB::RaceTypeData* DailyRaceDB::findRaceTypeData(eRaceType raceType) const {
    for (const RaceTypeData& data : m_raceTypeDatas) {
        if (data.raceType == raceType) return &data;
    }
    return nullptr;
}

const std::vector<DailyRaceDB::Race>* DailyRaceDB::findRaces(eRaceType raceType) {
    if (isNeedRefreshRace()) refreshRaces();
    const RaceTypeData* data = findRaceTypeData(raceType);
    // The pointer leads into m_raceTypeDatas, so the next refresh invalidates it; use it before
    // another call that may refresh.
    return data ? &data->races : nullptr;
}

DailyRaceDB::Race DailyRaceDB::findRace(int32_t raceId) const {
    for (const RaceTypeData& data : m_raceTypeDatas) {
        for (const Race& race : data.races) {
            if (race->id() == raceId) return race;
        }
    }
    return nullptr;
}

std::vector<int32_t> DailyRaceDB::getRaceIds() const {
    std::vector<int32_t> ids;
    for (const RaceTypeData& data : m_raceTypeDatas) {
        for (const Race& race : data.races) ids.push_back(race->id());
    }
    return ids;
}

bool DailyRaceDB::isNeedRefreshRace() const {
    const int64_t now = engine::Clock::nowTicks();
    // With a refresh time 20 hours ahead all three tests fail and the races stay; at 30 hours
    // ahead the last test holds and they are drawn anew.
    return m_refreshTime == 0 || now >= m_refreshTime || m_refreshTime > now + DateTime::kTicksPerDay;
}

void DailyRaceDB::refreshRaces() {
    m_refreshTime = KorvaneHelper::TimeHelper::calcDailyCoolTime(db_tables::dailyResetTime());
    // Must come before the clear, or the list would be empty and the same races could be drawn
    // again.
    const std::vector<int32_t> yesterdayIds = getRaceIds();
    m_raceTypeDatas.clear();
    for (eRaceType raceType : kDailyTypes) m_raceTypeDatas.push_back(drawRaces(raceType, yesterdayIds));
}

DailyRaceDB::RaceTypeData DailyRaceDB::drawRaces(eRaceType raceType, const std::vector<int32_t>& yesterdayIds) const {
    RaceTypeData data;
    data.raceType = raceType;
    const RaceTable* table = record_tables::table<RaceTable>(eTable::Race);
    std::vector<const RaceRow*> rows = table ? table->findRows(raceType) : std::vector<const RaceRow*>{};
    // The ids cover all types, and they are those of the last draw, however many days ago that
    // was.
    std::erase_if(rows, [&](const RaceRow* row) {
        return std::find(yesterdayIds.begin(), yesterdayIds.end(), row->id()) != yesterdayIds.end();
    });
    // The search below takes the first match, so this shuffle is what makes the pick random within
    // a grade.
    KorvaneHelper::SystemHelper::shuffle(rows);
    for (eCarGrade grade : kGrades) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const RaceRow* row) {
            const std::vector<int32_t>& grades = row->m_entranceCarMaxGrades;
            // Only the first listed grade counts: a row listing B and then A can fill the B place
            // but not the A place.
            return !grades.empty() && grades.front() == static_cast<int32_t>(grade);
        });
        if (found == rows.end()) {
            Logx::error("Failed find DailyRace {0}", static_cast<int32_t>(grade));
            // The other grades are still drawn, so a type can end up with fewer races than there
            // are grades.
            continue;
        }
        data.races.push_back(std::make_shared<LocalDailyRace>((*found)->id(), raceType, (*found)->m_missions));
    }
    // The races are in kGrades order, so this selects the C race, or the B race when no C row was
    // found.
    data.selectRaceId = data.races.empty() ? 0 : data.races.front()->id();
    return data;
}

bool DailyRaceDB::isClear(eRaceType raceType) {
    const std::vector<Race>* races = findRaces(raceType);
    if (!races) return true;
    // all_of is true for an empty list, so an entry whose draw found nothing counts as clear.
    return std::all_of(races->begin(), races->end(), [](const Race& race) { return race->isReceivedRegionReward(); });
}

bool DailyRaceDB::isClear(eRaceType raceType, int32_t maxRewardRefreshCount) {
    const std::vector<Race>* races = findRaces(raceType);
    if (!races) return true;
    return std::all_of(races->begin(), races->end(), [&](const Race& race) {
        return race->isReceivedRegionReward() && race->isMaxRewardRefreshCount(maxRewardRefreshCount);
    });
}

int32_t DailyRaceDB::getSelectRaceId(eRaceType raceType) const {
    const RaceTypeData* data = findRaceTypeData(raceType);
    return data ? data->selectRaceId : 0;
}

void DailyRaceDB::setSelectRaceId(eRaceType raceType, int32_t raceId) {
    // No refresh happens here, so the type's entry must already have been drawn; otherwise the
    // assertion below is reached.
    for (RaceTypeData& data : m_raceTypeDatas) {
        if (data.raceType == raceType) {
            data.selectRaceId = raceId;
            return;
        }
    }
    Logx::assert_(false, "Failed setSelectRaceId, raceType {0}, raceId {1}", static_cast<int32_t>(raceType), raceId);
}
