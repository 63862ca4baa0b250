/*
 * Keeps waiting times in one list and finds them by a linear search on uuid. Creating either
 * restarts the record already listed under a uuid or appends a new one, while the queries only
 * read.
 */
#include "server/databases/CoolTimeDB.h"

CoolTimeDB::CoolTime CoolTimeDB::find(const std::string& uuid) const {
    if (uuid.empty()) return nullptr;
    for (const CoolTime& coolTime : m_coolTimes) {
        if (coolTime->uuid() == uuid) return coolTime;
    }
    return nullptr;
}

CoolTimeDB::CoolTime CoolTimeDB::create(const std::string& uuid, int32_t seconds) {
    CoolTime coolTime = find(uuid);
    if (!coolTime) {
        // find answers none for the empty uuid, so each such call appends another record; a known
        // uuid skips this and is restarted in place.
        coolTime = uuid.empty() ? std::make_shared<LocalCoolTime>() : std::make_shared<LocalCoolTime>(uuid);
        m_coolTimes.push_back(coolTime);
    }
    coolTime->create(seconds);
    return coolTime;
}

CoolTimeDB::CoolTime CoolTimeDB::create(int32_t seconds) {
    auto coolTime = std::make_shared<LocalCoolTime>();
    coolTime->create(seconds);
    m_coolTimes.push_back(coolTime);
    return coolTime;
}

int64_t CoolTimeDB::getCoolTime(const std::string& uuid) const {
    const CoolTime coolTime = find(uuid);
    return coolTime ? coolTime->coolTime() : 0;
}

std::map<std::string, int64_t> CoolTimeDB::parseCollTime(const std::vector<std::string>& coolTimeUuids) const {
    std::map<std::string, int64_t> found;
    for (const std::string& uuid : coolTimeUuids) {
        // An unknown uuid gets no entry, where getCoolTime would answer 0.
        if (const CoolTime coolTime = find(uuid)) found[uuid] = coolTime->coolTime();
    }
    return found;
}
