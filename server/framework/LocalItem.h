#pragma once
// One inventory record of the player: an item of the item table with its kind, its count and
// a few values of its own, under a unique id. Cars are records too (LocalCar derives from it).
//
//   auto gold = std::make_shared<LocalItem>(1, Define::goldType, 500, ItemLevel(1), ItemDurability(1), ItemGrade(0));
//   if (gold->use(120)) { ... }                              // 380 left
//
// Level, durability and grade are all 32-bit numbers; they are passed as ItemLevel,
// ItemDurability and ItemGrade so that two of them cannot change places unnoticed.
//
// Saved by its field list (m_uuid first). A record read from JSON keeps the saved ids; ids
// and the creation moment are drawn only for keys the text lacks.

#include "server/framework/LocalItemsJson.h"

#include "data/ItemTable.h"

#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KorvaneHelper {

struct ItemLevel {
    int32_t value = 0;
    constexpr explicit ItemLevel(int32_t v) : value(v) {}
};
struct ItemDurability {
    int32_t value = 0;
    constexpr explicit ItemDurability(int32_t v) : value(v) {}
};
struct ItemGrade {
    int32_t value = 0;
    constexpr explicit ItemGrade(int32_t v) : value(v) {}
};

class LocalItem {
public:
    using SharedInLists = void;  // see SharedRecord (LocalItemsJson.h)

    // The kind of an item (the table's ItemType: main and sub).
    using Type = ItemType;

    // Made without ids: the reader that fills the record next gives it the ids the text holds
    // (or draws them, see drawMissingIds).
    struct UnsetIds {};

    // New uuid, uuid4 and creation moment; every other field 0.
    LocalItem();
    // Asserts the id (above 0), count, level and durability (0 or more) and goes on; both
    // durabilities take `durability`; never expires.
    LocalItem(int32_t id, Type type, int64_t count, ItemLevel level, ItemDurability durability, ItemGrade grade);
    explicit LocalItem(UnsetIds) {}
    virtual ~LocalItem() = default;

    LocalItem(const LocalItem&) = default;
    LocalItem& operator=(const LocalItem&) = default;

    // A T (default-constructed) with the values set, no assertions.
    template <class T>
    static std::shared_ptr<T> create(int32_t id, Type type, int64_t count, ItemLevel level, ItemDurability durability,
                                     ItemGrade grade) {
        static_assert(std::derived_from<T, LocalItem>, "inventory records derive from LocalItem");
        auto item = std::make_shared<T>();
        item->m_id = id;
        item->m_type = type;
        item->m_count = count;
        item->m_level = level.value;
        item->m_grade = grade.value;
        item->m_curDurability = durability.value;
        item->m_maxDurability = durability.value;
        return item;
    }

    const std::string& uuid() const { return m_uuid; }
    const std::string& uuid4() const { return m_uuid4; }
    int64_t createTick() const { return m_createTick; }
    int32_t id() const { return m_id; }
    const Type& type() const { return m_type; }
    int64_t count() const { return m_count; }
    void count(int64_t value) { m_count = value; }
    int32_t level() const { return m_level; }
    void level(int32_t value) { m_level = value; }
    int32_t grade() const { return m_grade; }
    void grade(int32_t value) { m_grade = value; }
    int64_t expireTick() const { return m_expireTick; }
    void expireTick(int64_t value) { m_expireTick = value; }
    int32_t maxDurability() const { return m_maxDurability; }
    int32_t curDurability() const { return m_curDurability; }
    // A negative value is asserted ("Invalid cur durability {0}") and stored all the same.
    void curDurability(int32_t value);

    // The highest grade the record can reach: 0 for a plain item.
    virtual int32_t maxGrade() const { return 0; }
    // A new record of the same class with the same uuid, creation moment and values; its
    // uuid4 is its own.
    virtual std::shared_ptr<LocalItem> clone() const;

    // Subtracts `count` when at least that many are owned. A negative count is asserted and
    // refused (false, nothing changes).
    bool use(int64_t count);
    // At least `count` owned; false for a negative count (asserted).
    bool isEnough(int64_t count) const;
    bool isEmpty() const { return m_count == 0; }
    bool isEqual(const Type& type) const { return m_type == type; }
    // Current durability over the maximum, in percent; 0 when the maximum is 0.
    float getDurabilityPercent() const;
    void repair() { m_curDurability = m_maxDurability; }
    // False when the record never expires (0); otherwise once the expiry moment has passed.
    bool isExpired() const;

    // Draws the ids and the creation moment that the object `in` has no key for, as the
    // default constructor would have drawn them.
    void drawMissingIds(const Json& in);

    KH_FIELDS(LocalItem, m_uuid, m_uuid4, m_createTick, m_id, m_type, m_count, m_level, m_grade, m_expireTick,
              m_curDurability, m_maxDurability)

protected:
    // Copies every field but m_uuid4 into `target`.
    void copyItemTo(LocalItem& target) const;
    // A new T for a clone: no uuid drawn (the copy overwrites it), its own uuid4.
    template <class T>
    static std::shared_ptr<T> makeForClone() {
        auto made = std::make_shared<T>(UnsetIds{});
        made->drawUuid4();
        return made;
    }

    std::string m_uuid;
    std::string m_uuid4;
    int64_t m_createTick = 0;
    int32_t m_id = 0;
    Type m_type;
    int64_t m_count = 0;
    int32_t m_level = 0;
    int32_t m_grade = 0;
    int64_t m_expireTick = 0;
    int32_t m_curDurability = 0;
    int32_t m_maxDurability = 0;

private:
    void drawUuid4();
};

// A shared inventory record: as the record, or null. Reading makes the record without drawing
// ids, then draws only those the text lacks.
template <class T>
    requires std::derived_from<T, LocalItem>
struct JsonCodec<std::shared_ptr<T>> : SharedPointerWrites<T> {
    static bool read(const Json& in, std::shared_ptr<T>& value) {
        if (in.is_null()) {
            value.reset();
            return true;
        }
        auto made = std::make_shared<T>(LocalItem::UnsetIds{});
        if (!JsonHelper::read(in, *made)) return false;
        made->drawMissingIds(in);
        value = std::move(made);
        return true;
    }
};

}  // namespace KorvaneHelper
