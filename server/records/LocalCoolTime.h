#pragma once
// A named waiting time: a uuid given at construction and the end moment (local-clock ticks;
// 0 for none). The cool-time database holds them.

#include "server/framework/LocalItemsJson.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <string>
#include <utility>

class LocalCoolTime {
public:
    using SharedInLists = void;  // see KorvaneHelper::SharedRecord

    LocalCoolTime();
    // A cool time named by a uuid the caller keeps (no end moment yet).
    explicit LocalCoolTime(std::string uuid) : m_uuid(std::move(uuid)) {}

    const std::string& uuid() const { return m_uuid; }
    int64_t coolTime() const { return m_coolTime; }

    // Ends `second` seconds from now.
    void create(int32_t second);
    // False with no end moment; otherwise true until the end moment has passed.
    bool isCoolTime() const;

    KH_FIELDS(LocalCoolTime, m_uuid, m_coolTime)

private:
    std::string m_uuid;
    int64_t m_coolTime = 0;
};
