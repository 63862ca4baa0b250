#pragma once
// Data tables: a tab-separated text asset loaded once into rows keyed by integer id, read only
// afterwards.
//
//   class SoundTable : public Table<SoundRow> {};
//
//   SoundTable table;
//   table.load("Table/SoundTable", crypto);              // enciphered unless the pair is empty
//   const SoundRow* row = table.getRow(3);                // none (logged) when there is no row 3
//   for (int32_t id : table.getIds()) { ... }             // file order
//
// The asset: the whole text, when the key pair is not empty, is the Base64 ciphertext of
// AES::Decode; the plain text is lines ended by CR LF, CR or LF. The first line is a header
// and never read. Every later line is a row of cells separated by TAB (empty cells count); a
// line that is empty or has no TAB is skipped. Cell 0 is the row id; the row class reads the
// rest (TableRow). Rows keep file order.
//
// Failures are reported and the load goes on: a missing asset ("text is null, not found
// PATH"), a text that does not decipher with the pair, or deciphers to something that is not
// UTF-8 text ("PATH does not decipher with the key pair", the table stays empty), and, while
// Debugx::isActive, a duplicated id ("PATH duplicated id ID"; the first row with that id
// stays, the later one is dropped). What a row's reader reports is given with its line number
// ("line 3: id 9, value : yes, column 6, ..."); a cell it quotes shows at most about 80
// characters, with its control bytes escaped (\x1B).
//
// Rows belong to the table and are handed out as const pointers; the table never changes
// after its load. Main thread only.

#include "data/TableRow.h"

#include "foundation/Crypto.h"
#include "foundation/Logx.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// One row of a table under its id.
struct TableEntry {
    int32_t id = 0;
    std::unique_ptr<TableRow> row;
};

// The (id, row) pairs of a table in file order, each row as an R.
template <class R>
class TableRowRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<int32_t, const R*>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        iterator() = default;
        explicit iterator(const TableEntry* at) : m_at(at) {}
        value_type operator*() const { return {m_at->id, static_cast<const R*>(m_at->row.get())}; }
        iterator& operator++() {
            ++m_at;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const iterator&, const iterator&) = default;

    private:
        const TableEntry* m_at = nullptr;
    };

    TableRowRange() = default;
    TableRowRange(const TableEntry* first, const TableEntry* last) : m_first(first), m_last(last) {}

    iterator begin() const { return iterator(m_first); }
    iterator end() const { return iterator(m_last); }
    size_t size() const { return static_cast<size_t>(m_last - m_first); }
    bool empty() const { return m_first == m_last; }

private:
    const TableEntry* m_first = nullptr;
    const TableEntry* m_last = nullptr;
};

// A loaded table, whatever its row class.
class ITable {
public:
    virtual ~ITable() = default;

    // Loads the asset at the resource path with the key pair (the load procedure above).
    virtual void load(std::string_view filename, const KorvaneHelper::Crypto& crypto) = 0;
    // The row with that id; none, logged as "Failed TABLE getRow(), ID is not found", when
    // there is none. Asserts "Invalid row ID" for an id not above 0 (and still looks it up).
    virtual const TableRow* getRow(int32_t row) const = 0;
    // The same lookup, the row as an R (none when it is no R); the miss is logged as "Failed
    // getRow(), ID is not found".
    template <class R>
    const R* getRow(int32_t row) const {
        return dynamic_cast<const R*>(getRowForCast(row));
    }
    // Whether the id is present; asserts "Invalid row ID" as getRow does.
    virtual bool existRow(int32_t row) const = 0;
    virtual int32_t rowCount() const = 0;
    // Every id, ascending.
    virtual std::vector<int32_t> getSortIds() const = 0;
    // The (id, row) pairs in file order.
    virtual TableRowRange<TableRow> getEnumerator() const = 0;

protected:
    // getRow for getRow<R>, with its own miss message.
    virtual const TableRow* getRowForCast(int32_t row) const = 0;
};

// The row storage and the load procedure shared by every Table<T>.
class TableBase : public ITable {
public:
    using ITable::getRow;

    TableBase() = default;
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;

    void load(std::string_view filename, const KorvaneHelper::Crypto& crypto) override;
    const TableRow* getRow(int32_t row) const override;
    bool existRow(int32_t row) const override;
    int32_t rowCount() const override { return static_cast<int32_t>(m_rows.size()); }
    std::vector<int32_t> getSortIds() const override;
    TableRowRange<TableRow> getEnumerator() const override;

    // Every id in file order.
    std::vector<int32_t> getIds() const;
    // getIds() reversed (file order backwards, not a descending sort).
    std::vector<int32_t> getReverseIds() const;
    // The greatest id; 0 for an empty table.
    int32_t getLastRowId() const;
    // The id at a uniformly drawn position of getIds() (engine::Random). An empty table is
    // asserted ("Failed getRandId(), TABLE is empty") and gives 0.
    int32_t getRandId() const;

    // The table class's name without its namespaces, as the messages give it ("CarTable").
    std::string tableName() const;

protected:
    // A new row of the table's row class.
    virtual std::unique_ptr<TableRow> createRow() const = 0;
    // Called once at the end of load, also when the load failed; for a table's own indexes.
    virtual void loadDone() {}

    const TableRow* getRowForCast(int32_t row) const override;
    // The entry of an id; none when absent. No message.
    const TableEntry* findEntry(int32_t row) const;

    // The rows in file order, and the position of each id among them.
    std::vector<TableEntry> m_rows;
    std::unordered_map<int32_t, uint32_t> m_rowIndex;

private:
    void parseText(std::string_view text, std::string_view filename);
};

// A table of rows of class T (a TableRow with a default constructor).
template <class T>
class Table : public TableBase {
    static_assert(std::is_base_of_v<TableRow, T>, "table rows derive from TableRow");
    static_assert(std::is_default_constructible_v<T>, "table rows have a default constructor");

public:
    using Row = T;
    using TableBase::getRow;

    const T* getRow(int32_t row) const override { return static_cast<const T*>(TableBase::getRow(row)); }

    // The row with the greatest id, as an R; none for an empty table.
    template <class R = T>
    const R* getLastRow() const {
        if (m_rows.empty()) return nullptr;
        const TableEntry* last = findEntry(getLastRowId());
        return last ? dynamic_cast<const R*>(last->row.get()) : nullptr;
    }

    // Every row in file order.
    std::vector<const T*> toList() const {
        std::vector<const T*> rows;
        rows.reserve(m_rows.size());
        for (const TableEntry& entry : m_rows) rows.push_back(static_cast<const T*>(entry.row.get()));
        return rows;
    }
    // Every row that is an R, in file order.
    template <class R>
    std::vector<const R*> toList() const {
        std::vector<const R*> rows;
        rows.reserve(m_rows.size());
        for (const TableEntry& entry : m_rows) {
            if (const R* row = dynamic_cast<const R*>(entry.row.get())) rows.push_back(row);
        }
        return rows;
    }

    // callback(id, row) for every row that is an R, in file order; asserts "callback is null".
    template <class R = T>
    void forEach(const std::type_identity_t<std::function<void(int32_t, const R&)>>& callback) const {
        if (!callback) {
            KorvaneHelper::Logx::assert_(false, "callback is null");
            return;
        }
        for (const TableEntry& entry : m_rows) {
            if (const R* row = asRow<R>(entry)) callback(entry.id, *row);
        }
    }

    // The first row in file order for which the predicate holds; none when none does.
    // Asserts "callback is null".
    template <class R = T>
    const R* findRow(const std::type_identity_t<std::function<bool(const R&)>>& callback) const {
        if (!callback) {
            KorvaneHelper::Logx::assert_(false, "callback is null");
            return nullptr;
        }
        return findFirst<R>(callback);
    }
    // The same search; a missing predicate finds nothing.
    template <class R = T>
    const R* findRowLinq(const std::type_identity_t<std::function<bool(const R&)>>& callback) const {
        if (!callback) return nullptr;
        return findFirst<R>(callback);
    }
    // Every row for which the predicate holds, in file order.
    template <class R = T>
    std::vector<const R*> findRowsLinq(const std::type_identity_t<std::function<bool(const R&)>>& callback) const {
        std::vector<const R*> rows;
        if (!callback) return rows;
        for (const TableEntry& entry : m_rows) {
            const R* row = asRow<R>(entry);
            if (row && callback(*row)) rows.push_back(row);
        }
        return rows;
    }

    // A new list of the rows ordered by id ascending; equal ids keep their order.
    template <class R = T>
    static std::vector<const R*> sortIdByAscending(std::vector<const R*> rows) {
        std::stable_sort(rows.begin(), rows.end(), [](const R* a, const R* b) { return a->id() < b->id(); });
        return rows;
    }

protected:
    std::unique_ptr<TableRow> createRow() const override { return std::make_unique<T>(); }

private:
    template <class R>
    static const R* asRow(const TableEntry& entry) {
        if constexpr (std::is_base_of_v<R, T>) {
            return static_cast<const R*>(static_cast<const T*>(entry.row.get()));
        } else {
            return dynamic_cast<const R*>(entry.row.get());
        }
    }

    template <class R>
    const R* findFirst(const std::function<bool(const R&)>& callback) const {
        for (const TableEntry& entry : m_rows) {
            const R* row = asRow<R>(entry);
            if (row && callback(*row)) return row;
        }
        return nullptr;
    }
};
