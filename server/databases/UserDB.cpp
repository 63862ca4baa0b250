/*
 * Keeps the player's login moment, free oil refills, tutorial step and review-prompt chapters.
 * checkLogin stamps the login and moves the tutorial on, while isNextDayLogin judges by the stamp
 * still stored. Ask isNextDayLogin before checkLogin or setLastLoginTime, because afterwards the
 * previous login moment is gone.
 */
#include "server/databases/UserDB.h"

#include "server/databases/DatabaseTables.h"

#include "foundation/DateTime.h"

#include "engine/core/Clock.h"

#include <algorithm>

using KorvaneHelper::DateTime;

void UserDB::initialize(const std::string& name) {
    LocalDB::initialize(name);
    m_levelExp = KorvaneHelper::LevelExp(1, 0);
    setLastLoginTime();
    setFreeOilChargeCount();
}

void UserDB::setLastLoginTime() { m_lastLoginTime = engine::Clock::nowTicks(); }

void UserDB::setFreeOilChargeCount() {
    if (const GameSettingRow* setting = db_tables::gameSetting()) m_freeOilChargeCount = setting->m_freeOilChargeCount;
}

void UserDB::checkLogin() {
    setLastLoginTime();
    checkTutorialStatus();
}

void UserDB::checkTutorialStatus() {
    switch (m_tutorialStatus) {
        case eTutorialStatus::None: m_tutorialStatus = eTutorialStatus::Progress; break;
        case eTutorialStatus::Progress: m_tutorialStatus = eTutorialStatus::Complete; break;
        default: break;
    }
}

// With dailyResetTime 3600 the reset falls at 01:00: a last login yesterday at 23:00 gives false
// at 00:30 and true at 02:00. A call exactly on the reset moment gives false.
bool UserDB::isNextDayLogin(int32_t dailyResetTime) const {
    if (m_lastLoginTime == 0) return false;
    const DateTime now(engine::Clock::nowTicks());
    const int64_t todayReset = now.date().addSeconds(dailyResetTime).ticks();
    return m_lastLoginTime < todayReset && now.ticks() > todayReset;
}

bool UserDB::isShowReviewChapterIds(int32_t chapterId) const {
    return std::find(m_showReviewChapterIds.begin(), m_showReviewChapterIds.end(), chapterId) !=
           m_showReviewChapterIds.end();
}

void UserDB::addShowReviewChapterId(int32_t chapterId) {
    if (!isShowReviewChapterIds(chapterId)) m_showReviewChapterIds.push_back(chapterId);
}
