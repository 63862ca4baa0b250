/*
 * Resolves string codes to text in the one language picked while rows are parsed. The base load
 * runs parse per row, then loadDone builds the index getString searches, so another language needs
 * a new load.
 */
#include "data/StringTable.h"

#include "foundation/LanguageHelper.h"
#include "foundation/Logx.h"

using KorvaneHelper::Logx;

namespace {

// Misses return a reference to this, so it must outlive every call.
const std::string kEmpty;

}  // namespace

void StringRow::parse(TableCells cells, int32_t& i) {
    TableRow::parse(cells, i);
    m_code = toString(cells, i, false);
    const int32_t language = static_cast<int32_t>(KorvaneHelper::LanguageHelper::language);
    // With i at 2 after id and code, language 3 gives column 5, so the row needs six cells.
    const int64_t column = static_cast<int64_t>(i) + language;
    if (language < 0 || column >= static_cast<int64_t>(cells.size())) {
        // Reported without the exception path: a short row must not end the game at start-up.
        if (Logx::isActive()) {
            Logx::error("Failed parse string table, id {0}, code {1}", m_id, m_code);
            Logx::error("the row has {0} cells, no text column {1} for the language {2}", static_cast<int64_t>(cells.size()),
                        column, language);
        }
        m_text.clear();
        i = static_cast<int32_t>(cells.size());
        return;
    }
    i = static_cast<int32_t>(column);
    m_text = toString(cells, i, true);
}

void StringTable::loadDone() {
    // The old keys view codes of rows load has already destroyed.
    m_rowsByCode.clear();
    m_rowsByCode.reserve(m_rows.size());
    for (const TableEntry& entry : m_rows) {
        const auto* row = static_cast<const StringRow*>(entry.row.get());
        // The key views the heap-held row's code, so it stays valid while the row lives.
        m_rowsByCode.try_emplace(row->code(), row);
    }
}

const std::string& StringTable::getString(std::string_view code) const {
    if (code.empty()) {
        Logx::assert_(false, "Null string code");
        return kEmpty;
    }
    const auto it = m_rowsByCode.find(code);
    if (it == m_rowsByCode.end()) {
        Logx::error("Failed find string code {0}", code);
        return kEmpty;
    }
    return it->second->text();
}
