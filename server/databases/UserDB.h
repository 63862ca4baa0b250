#pragma once
// The player: level and experience, last login, tutorial progress, free oil refills and the
// review prompt's state.

#include "server/framework/LocalDB.h"

#include "foundation/Fields.h"
#include "foundation/LevelExp.h"

#include <cstdint>
#include <string>
#include <vector>

enum class eTutorialStatus : int32_t { None = 0, Progress = 1, Complete = 2 };

class UserDB : public KorvaneHelper::LocalDB {
public:
    const KorvaneHelper::LevelExp& levelExp() const { return m_levelExp; }
    KorvaneHelper::LevelExp& levelExp() { return m_levelExp; }
    int64_t lastLoginTime() const { return m_lastLoginTime; }
    eTutorialStatus tutorialStatus() const { return m_tutorialStatus; }
    void tutorialStatus(eTutorialStatus value) { m_tutorialStatus = value; }
    int32_t freeOilChargeCount() const { return m_freeOilChargeCount; }
    void freeOilChargeCount(int32_t value) { m_freeOilChargeCount = value; }
    bool isOpenedReview() const { return m_isOpenedReview; }
    void isOpenedReview(bool value) { m_isOpenedReview = value; }
    const std::vector<int32_t>& showReviewChapterIds() const { return m_showReviewChapterIds; }

    // Level 1, experience 0, last login now, the game setting's free oil refills.
    void initialize(const std::string& name) override;

    void setLastLoginTime();
    // Back to the game setting's free refills (unchanged without game-setting row 1).
    void setFreeOilChargeCount();
    // Last login now, and the tutorial one step further.
    void checkLogin();
    // None -> Progress -> Complete; Complete stays.
    void checkTutorialStatus();
    // Whether this login is the first after today's reset moment (midnight plus
    // dailyResetTime seconds): the last login lies before it and now after it. False before
    // the first login.
    bool isNextDayLogin(int32_t dailyResetTime) const;
    bool isShowReviewChapterIds(int32_t chapterId) const;
    void addShowReviewChapterId(int32_t chapterId);

    KH_FIELDS_WITH_BASE(UserDB, KorvaneHelper::LocalDB, m_levelExp, m_lastLoginTime, m_tutorialStatus,
                        m_freeOilChargeCount, m_isOpenedReview, m_showReviewChapterIds)

private:
    KorvaneHelper::LevelExp m_levelExp;
    int64_t m_lastLoginTime = 0;
    eTutorialStatus m_tutorialStatus = eTutorialStatus::None;
    int32_t m_freeOilChargeCount = 0;
    bool m_isOpenedReview = false;
    std::vector<int32_t> m_showReviewChapterIds;
};
