#pragma once
// The ordered list of inventory records (the item inventory, the garage): lookups, stacking,
// counting and consumption. Every lookup answers the first matching record in list order, or
// none; lookups are linear scans (inventories are small).
//
//   LocalItems<LocalItem> items;
//   bool isNew = false;
//   items.add(5, type, 3, ItemGrade(0), true, isNew);        // stacks onto item 5 when owned
//   if (auto paid = items.use(Define::goldType, 120)) { ... }
//
// The list shares its records: answers hand out the records themselves. A negative count
// never adds items; counts saturate at the 64-bit limits instead of wrapping.
//
// Saved as an object with the one key m_items (the array of records); a null entry in that
// array does not read (see SharedRecord).

#include "server/framework/LocalItem.h"

#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KorvaneHelper {

namespace local_items_detail {

// a + b held to the 64-bit range.
inline int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace local_items_detail

template <class T>
class LocalItems {
    static_assert(std::derived_from<T, LocalItem>, "inventory records derive from LocalItem");

public:
    using Item = std::shared_ptr<T>;
    using Type = LocalItem::Type;
    using List = std::vector<Item>;

    LocalItems() = default;
    // Adopts the list.
    explicit LocalItems(List items) : m_items(std::move(items)) {}

    int32_t count() const { return static_cast<int32_t>(m_items.size()); }
    const List& getEnumerator() const { return m_items; }
    typename List::const_iterator begin() const { return m_items.begin(); }
    typename List::const_iterator end() const { return m_items.end(); }

    // The stacking add: with isStack, the count goes onto the first record of that item id
    // (whatever its type) when there is one; otherwise a new record is appended. isNew tells
    // whether a record was made by a stacking add. A negative count is logged and adds
    // nothing (none answered).
    Item add(int32_t id, Type type, int64_t count, ItemLevel level, ItemDurability durability, ItemGrade grade,
             bool isStack, bool& isNew) {
        Logx::assert_(id > 0, "invalid item id {0}", id);
        Logx::assert_(level.value >= 0, "invalid level {0}", level.value);
        Logx::assert_(durability.value >= 0, "invalid durability {0}", durability.value);
        isNew = false;
        if (count < 0) {
            Logx::error("Failed add item {0}, invalid count {1}", id, count);
            return nullptr;
        }
        if (isStack) {
            if (Item existing = find(id)) {
                existing->count(local_items_detail::saturatingAdd(existing->count(), count));
                return existing;
            }
            isNew = true;
        }
        Item made = LocalItem::create<T>(id, type, count, level, durability, grade);
        m_items.push_back(made);
        return made;
    }
    // The same with level 1 and durability 1.
    Item add(int32_t id, Type type, int64_t count, ItemGrade grade, bool isStack, bool& isNew) {
        return add(id, type, count, ItemLevel(1), ItemDurability(1), grade, isStack, isNew);
    }
    // Appends the record when isStack or when no record has its item id; otherwise logs
    // "Failed add item, Already exist item {0}" and leaves the list as it is.
    void add(Item item, bool isStack) {
        Logx::assert_(item != nullptr, "item is null");
        if (!item) return;
        if (!isStack && find(item->id())) {
            Logx::error("Failed add item, Already exist item {0}", typeText(item->type()));
            return;
        }
        m_items.push_back(std::move(item));
    }

    // The first record of that type gets `durability` onto its current durability (or as it,
    // when that was below 0), held to the 32-bit maximum; with none, a new record is appended.
    Item repair(int32_t id, Type type, ItemLevel level, ItemDurability durability, ItemGrade grade) {
        if (Item existing = find(type)) {
            const int32_t current = existing->curDurability();
            if (current < 0) {
                existing->curDurability(durability.value);
            } else {
                const int64_t sum = static_cast<int64_t>(current) + durability.value;
                existing->curDurability(static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max())));
            }
            return existing;
        }
        Item made = LocalItem::create<T>(id, type, 1, level, durability, grade);
        m_items.push_back(made);
        return made;
    }

    // None for the empty uuid.
    Item find(std::string_view uuid) const {
        if (uuid.empty()) return nullptr;
        return find([&](const T& item) { return item.uuid() == uuid; });
    }
    Item find(const char* uuid) const { return uuid ? find(std::string_view(uuid)) : nullptr; }
    Item find(const std::string& uuid) const { return find(std::string_view(uuid)); }
    Item find(const Type& type) const {
        return find([&](const T& item) { return item.isEqual(type); });
    }
    Item find(int32_t itemId) const {
        return find([&](const T& item) { return item.id() == itemId; });
    }
    template <class F>
        requires std::predicate<F&, const T&>
    Item find(F&& compare) const {
        for (const Item& item : m_items) {
            if (compare(*item)) return item;
        }
        return nullptr;
    }

    // A new list of every record of that type, in list order.
    LocalItems finds(const Type& type) const { return LocalItems(findList(type)); }
    List findList(const Type& type) const {
        return findList([&](const T& item) { return item.isEqual(type); });
    }
    template <class F>
        requires std::predicate<F&, const T&>
    List findList(F&& compare) const {
        List found;
        for (const Item& item : m_items) {
            if (compare(*item)) found.push_back(item);
        }
        return found;
    }

    void forEach(const std::function<void(const Item&)>& callback) const {
        Logx::assert_(static_cast<bool>(callback), "callback is null");
        if (!callback) return;
        for (const Item& item : m_items) callback(item);
    }

    // Removes the first record of that type.
    void remove(const Type& type) {
        const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const Item& item) { return item->isEqual(type); });
        if (it != m_items.end()) m_items.erase(it);
    }
    void removeAll(const Type& type) {
        std::erase_if(m_items, [&](const Item& item) { return item->isEqual(type); });
    }

    // Subtracts useCount from the first matching record when it holds that many, and answers
    // it; none otherwise (nothing changes). useCount is asserted above 0; 0 succeeds, a
    // negative count is refused.
    Item use(const Type& type, int64_t useCount) { return useFrom(find(type), useCount); }
    Item use(int32_t itemId, int64_t useCount) { return useFrom(find(itemId), useCount); }
    Item use(std::string_view uuid, int64_t useCount) { return useFrom(find(uuid), useCount); }

    // As use; `item` is the first matching record, also when it holds too few.
    bool tryUse(const Type& type, int64_t useCount, Item& item) {
        item = find(type);
        return useFrom(item, useCount) != nullptr;
    }
    bool tryUse(int32_t itemId, int64_t useCount, Item& item) {
        item = find(itemId);
        return useFrom(item, useCount) != nullptr;
    }

    // The first matching record's count; 0 when none.
    int64_t getCount(const Type& type) const { return countOf(find(type)); }
    int64_t getCount(int32_t itemId) const { return countOf(find(itemId)); }
    int64_t getCount(std::string_view uuid) const { return countOf(find(uuid)); }
    // The counts of every record of that type added up, held to the 64-bit range.
    int64_t getAllCount(const Type& type) const {
        int64_t sum = 0;
        for (const Item& item : m_items) {
            if (item->isEqual(type)) sum = local_items_detail::saturatingAdd(sum, item->count());
        }
        return sum;
    }

    // False when no record matches or needCount is negative (asserted); else whether the
    // first match holds needCount.
    bool isEnough(const Type& type, int64_t needCount) const { return enoughIn(find(type), needCount); }
    bool isEnough(int32_t itemId, int64_t needCount) const { return enoughIn(find(itemId), needCount); }

    bool isFirst(std::string_view uuid) const { return isEqual(uuid, 0); }
    bool isLast(std::string_view uuid) const { return isEqual(uuid, count() - 1); }
    // Whether the record at index has that uuid; false for an index outside the list.
    bool isEqual(std::string_view uuid, int32_t index) const {
        if (index < 0 || index >= count()) return false;
        return m_items[static_cast<size_t>(index)]->uuid() == uuid;
    }
    // The record after (before) the first record with that uuid; none when the uuid is not
    // found or its record is the last (first).
    Item getNext(std::string_view uuid) const {
        const int32_t at = indexOf(uuid);
        if (at < 0 || at + 1 >= count()) return nullptr;
        return m_items[static_cast<size_t>(at + 1)];
    }
    Item getPrev(std::string_view uuid) const {
        const int32_t at = indexOf(uuid);
        if (at <= 0) return nullptr;
        return m_items[static_cast<size_t>(at - 1)];
    }

    // By item id, ascending (equal ids in no defined order).
    void sortById() {
        std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a->id() < b->id(); });
    }

    // A new list of a clone of every record, in order; two records of one item id are both
    // copied.
    LocalItems clone() const {
        List copies;
        copies.reserve(m_items.size());
        for (const Item& item : m_items) copies.push_back(std::static_pointer_cast<T>(item->clone()));
        return LocalItems(std::move(copies));
    }

    KH_FIELDS(LocalItems, m_items)

private:
    static std::string typeText(const Type& type) {
        return "(" + std::to_string(type.main) + ", " + std::to_string(type.sub) + ")";
    }
    static int64_t countOf(const Item& item) { return item ? item->count() : 0; }
    static Item useFrom(const Item& item, int64_t useCount) {
        Logx::assert_(useCount > 0, "invalid item useCount {0}", useCount);
        if (!item || useCount < 0 || item->count() < useCount) return nullptr;
        item->count(item->count() - useCount);
        return item;
    }
    static bool enoughIn(const Item& item, int64_t needCount) {
        Logx::assert_(needCount >= 0, "invalid item need count {0}", needCount);
        if (!item || needCount < 0) return false;
        return item->count() >= needCount;
    }
    int32_t indexOf(std::string_view uuid) const {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->uuid() == uuid) return static_cast<int32_t>(i);
        }
        return -1;
    }

    List m_items;
};

}  // namespace KorvaneHelper
