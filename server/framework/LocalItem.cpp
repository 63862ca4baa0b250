/*
 * Creates, copies and spends one inventory record and tells its wear and expiry. The constructors
 * here draw fresh ids, whereas clone and the JSON reader start from a record without ids and draw
 * only what the copy or the text does not supply. Assertions report a bad value but do not stop
 * the call, so use and isEnough test the count again themselves.
 */
#include "server/framework/LocalItem.h"

#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"

#include "engine/core/Clock.h"

namespace KorvaneHelper {

LocalItem::LocalItem()
    : m_uuid(SystemHelper::getNewUuid()), m_uuid4(SystemHelper::getNewUuid2(4)), m_createTick(engine::Clock::nowTicks()) {}

LocalItem::LocalItem(int32_t id, Type type, int64_t count, ItemLevel level, ItemDurability durability, ItemGrade grade)
    : LocalItem() {
    Logx::assert_(id > 0, "invalid item id {0}", id);
    Logx::assert_(count >= 0, "invalid count {0}", count);
    Logx::assert_(level.value >= 0, "invalid level {0}", level.value);
    Logx::assert_(durability.value >= 0, "invalid durability {0}", durability.value);
    m_type = type;
    m_id = id;
    m_count = count;
    m_level = level.value;
    m_grade = grade.value;
    m_curDurability = durability.value;
    m_maxDurability = durability.value;
}

void LocalItem::curDurability(int32_t value) {
    Logx::assert_(value >= 0, "Invalid cur durability {0}", value);
    m_curDurability = value;
}

std::shared_ptr<LocalItem> LocalItem::clone() const {
    auto copy = makeForClone<LocalItem>();
    copyItemTo(*copy);
    return copy;
}

// m_uuid4 is not copied, so a clone keeps the one makeForClone drew. A field added to this class
// must be added here too, or clones lose its value.
void LocalItem::copyItemTo(LocalItem& target) const {
    target.m_uuid = m_uuid;
    target.m_createTick = m_createTick;
    target.m_id = m_id;
    target.m_type = m_type;
    target.m_count = m_count;
    target.m_level = m_level;
    target.m_grade = m_grade;
    target.m_expireTick = m_expireTick;
    target.m_curDurability = m_curDurability;
    target.m_maxDurability = m_maxDurability;
}

// Using 5 of 5 succeeds and leaves an empty record; using 6 of 5 changes nothing; using 0
// succeeds.
bool LocalItem::use(int64_t count) {
    Logx::assert_(count >= 0, "invalid count {0}", count);
    if (count < 0 || m_count < count) return false;
    m_count -= count;
    return true;
}

bool LocalItem::isEnough(int64_t count) const {
    Logx::assert_(count >= 0, "invalid count {0}", count);
    return count >= 0 && m_count >= count;
}

float LocalItem::getDurabilityPercent() const {
    if (m_maxDurability == 0) return 0.0f;
    // The casts keep the fraction: 30 of 40 gives 75, where integer division would give 0.
    return static_cast<float>(m_curDurability) / static_cast<float>(m_maxDurability) * 100.0f;
}

bool LocalItem::isExpired() const {
    if (m_expireTick == 0) return false;
    return !TimeHelper::isCoolTime(m_expireTick);
}

void LocalItem::drawMissingIds(const Json& in) {
    // Only the key's presence counts, so an id saved as an empty text is kept.
    if (!in.contains("m_uuid")) m_uuid = SystemHelper::getNewUuid();
    if (!in.contains("m_uuid4")) drawUuid4();
    if (!in.contains("m_createTick")) m_createTick = engine::Clock::nowTicks();
}

void LocalItem::drawUuid4() { m_uuid4 = SystemHelper::getNewUuid2(4); }

}  // namespace KorvaneHelper
