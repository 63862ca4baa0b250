/*
 * Stores the end moment of a waiting time and tells whether it still runs; 0 skips the clock
 * check.
 */
#include "server/records/LocalCoolTime.h"

#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"

LocalCoolTime::LocalCoolTime() : m_uuid(KorvaneHelper::SystemHelper::getNewUuid()) {}

void LocalCoolTime::create(int32_t second) { m_coolTime = KorvaneHelper::TimeHelper::getCoolTime(second); }

bool LocalCoolTime::isCoolTime() const { return m_coolTime != 0 && KorvaneHelper::TimeHelper::isCoolTime(m_coolTime); }
