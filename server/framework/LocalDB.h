#pragma once
// Base of every player database. Its two fields come first in the database's JSON:
// m_isUsed (set whenever the server hands the database out, cleared once it is saved; false in
// every stored value) and m_name (the registry key, which is also the preference key).
//
//   struct ItemDB : KorvaneHelper::LocalDB {
//       std::vector<LocalItem> m_items;
//       void initialize(const std::string& name) override { LocalDB::initialize(name); ... }
//       KH_FIELDS_WITH_BASE(ItemDB, KorvaneHelper::LocalDB, m_items)
//   };

#include "foundation/Fields.h"

#include <string>

namespace KorvaneHelper {

class LocalDB {
public:
    LocalDB() = default;
    LocalDB(const LocalDB&) = default;
    LocalDB(LocalDB&&) = default;
    LocalDB& operator=(const LocalDB&) = default;
    LocalDB& operator=(LocalDB&&) = default;
    virtual ~LocalDB() = default;

    bool isUsed() const { return m_isUsed; }
    void setIsUsed(bool isUsed) { m_isUsed = isUsed; }
    const std::string& name() const { return m_name; }

    // Called once, when the database is created for the first time; the base stores the name.
    virtual void initialize(const std::string& name) { m_name = name; }
    // Called after a stored database is loaded, to repair or complete it; the base does nothing.
    virtual void checkValid() {}

    KH_FIELDS(LocalDB, m_isUsed, m_name)

protected:
    bool m_isUsed = false;
    std::string m_name;

    friend class LocalServer;
};

}  // namespace KorvaneHelper
