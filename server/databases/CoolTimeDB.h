#pragma once
// Named waiting times, found by uuid.

#include "server/framework/LocalDB.h"
#include "server/records/LocalCoolTime.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CoolTimeDB : public KorvaneHelper::LocalDB {
public:
    using CoolTime = std::shared_ptr<LocalCoolTime>;

    const std::vector<CoolTime>& coolTimes() const { return m_coolTimes; }

    // The cool time of that uuid; none for the empty uuid or no match.
    CoolTime find(const std::string& uuid) const;
    // The cool time of that uuid (appended under that uuid when there is none; a fresh uuid
    // when the given one is empty), started to end `seconds` from now.
    CoolTime create(const std::string& uuid, int32_t seconds);
    // A new cool time with a fresh uuid, started and appended.
    CoolTime create(int32_t seconds);
    // Its end ticks; 0 when not found.
    int64_t getCoolTime(const std::string& uuid) const;
    static bool isCoolTime(const CoolTime& localCoolTime) { return localCoolTime && localCoolTime->isCoolTime(); }
    bool isCoolTime(const std::string& coolTimeUuid) const { return isCoolTime(find(coolTimeUuid)); }
    // Each given uuid that is found, with its end ticks; a repeated uuid is listed once.
    std::map<std::string, int64_t> parseCollTime(const std::vector<std::string>& coolTimeUuids) const;

    KH_FIELDS_WITH_BASE(CoolTimeDB, KorvaneHelper::LocalDB, m_coolTimes)

private:
    std::vector<CoolTime> m_coolTimes;
};
