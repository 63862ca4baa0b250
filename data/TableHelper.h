#pragma once
// The registry of loaded tables under integer keys, a singleton of the game's registry class:
//
//   class GameTableHelper : public TableHelper<GameTableHelper> {
//   public:
//       using TableHelper::load;
//       void load(const Crypto& crypto) override {
//           TableHelper::load(crypto);                          // empties the registry
//           load<CarTable>(eTable::Car, "Table/CarTable", crypto);
//       }
//   };
//
//   GameTableHelper::instance()->initialize(crypto);
//   const CarTable* cars = GameTableHelper::instance()->getTable<CarTable>(eTable::Car);
//
// Keys are int32 values (or enumerations of them) above 0. Misses are reported and give none:
// a key that was never registered logs "Failed getTable(), KEY is not found". Tables are
// owned by the registry and handed out read-only. Main thread only.

#include "data/Table.h"

#include "foundation/Crypto.h"
#include "foundation/Logx.h"
#include "foundation/NonMonoSingleton.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>

// A table key: an int32, or an enumeration over int32 such as eTable.
template <class K>
concept TableKey = std::is_same_v<K, int32_t> || (std::is_enum_v<K> && std::is_same_v<std::underlying_type_t<K>, int32_t>);

template <class T>
class TableHelper : public KorvaneHelper::NonMonoSingleton<T> {
public:
    virtual ~TableHelper() = default;

    // Loads the registry: calls load(crypto).
    virtual void initialize(const KorvaneHelper::Crypto& crypto) { load(crypto); }
    // Empties the registry; the game's registry then registers its tables.
    virtual void load(const KorvaneHelper::Crypto& /*crypto*/) { clear(); }

    // Creates a table of class B, loads it from `filename` with the pair and registers it under
    // `key`. Asserts "Invalid key KEY" and "Invalid filename". A key already registered is
    // logged ("Failed load(), KEY is already registered") and keeps its first table.
    template <class B, TableKey K>
    void load(K key, std::string_view filename, const KorvaneHelper::Crypto& crypto) {
        static_assert(std::is_base_of_v<ITable, B>, "registered tables implement ITable");
        const int32_t k = static_cast<int32_t>(key);
        KorvaneHelper::Logx::assert_(k > 0, "Invalid key {0}", k);
        KorvaneHelper::Logx::assert_(!filename.empty(), "Invalid filename");
        if (m_tables.contains(k)) {
            KorvaneHelper::Logx::error("Failed load(), {0} is already registered", k);
            return;
        }
        auto table = std::make_unique<B>();
        table->load(filename, crypto);
        m_tables.emplace(k, std::move(table));
    }

    // Whether a table is registered under the key (no log either way).
    template <TableKey K>
    bool hasTable(K key) const {
        return m_tables.contains(static_cast<int32_t>(key));
    }

    // The table under the key as a B; none when it is of another class. Asserts "Invalid key
    // KEY"; an unregistered key logs "Failed getTable(), KEY is not found" and gives none.
    template <class B = ITable, TableKey K>
    const B* getTable(K key) const {
        const int32_t k = static_cast<int32_t>(key);
        KorvaneHelper::Logx::assert_(k > 0, "Invalid key {0}", k);
        const auto it = m_tables.find(k);
        if (it == m_tables.end()) {
            KorvaneHelper::Logx::error("Failed getTable(), {0} is not found", k);
            return nullptr;
        }
        return dynamic_cast<const B*>(it->second.get());
    }

    // getTable(key)->getRow(row), as an R. Asserts "invalid key KEY" and "invalid row ROW".
    template <class R = TableRow, TableKey K>
    const R* getRow(K key, int32_t row) const {
        const int32_t k = static_cast<int32_t>(key);
        KorvaneHelper::Logx::assert_(k > 0, "invalid key {0}", k);
        KorvaneHelper::Logx::assert_(row > 0, "invalid row {0}", row);
        const ITable* table = getTable(k);
        if (!table) return nullptr;
        return dynamic_cast<const R*>(table->getRow(row));
    }

    // getTable(key)->existRow(row), with the two assertions of getRow.
    template <TableKey K>
    bool existRow(K key, int32_t row) const {
        const int32_t k = static_cast<int32_t>(key);
        KorvaneHelper::Logx::assert_(k > 0, "invalid key {0}", k);
        KorvaneHelper::Logx::assert_(row > 0, "invalid row {0}", row);
        const ITable* table = getTable(k);
        return table && table->existRow(row);
    }

    // The table's row count (0 for a key that was never registered). Asserts "Invalid key".
    template <TableKey K>
    int32_t getRowCount(K key) const {
        const ITable* table = getTable(key);
        return table ? table->rowCount() : 0;
    }

    // The table's (id, row) pairs in file order (none for an unregistered key).
    template <TableKey K>
    TableRowRange<TableRow> getRowEnumerator(K key) const {
        const ITable* table = getTable(key);
        return table ? table->getEnumerator() : TableRowRange<TableRow>();
    }

    int32_t tableCount() const { return static_cast<int32_t>(m_tables.size()); }
    void clear() { m_tables.clear(); }

protected:
    TableHelper() = default;

    std::unordered_map<int32_t, std::unique_ptr<ITable>> m_tables;
};
