#pragma once
// The text table (key String 8): the game's texts by id and by code, in one language.
//
// Columns: id, the code (a name such as "common_grade_rare", read as it is), then one text
// column per language in eLanguage order (Kr first, It last). A row keeps only the text of the
// language current when it loads (LanguageHelper::language), with every backslash-n pair of
// the cell turned into a line feed.

#include "data/Table.h"

#include <string>
#include <string_view>
#include <unordered_map>

class StringRow : public TableRow {
public:
    // Reads the id and the code, skips one cell per language before the current one, then
    // reads the text. A row without the current language's column logs "Failed parse string
    // table, id ID, code CODE" and the reason as errors and keeps the empty text.
    void parse(TableCells cells, int32_t& i) override;

    const std::string& code() const { return m_code; }
    const std::string& text() const { return m_text; }

    std::string m_code;
    std::string m_text;

    KH_FIELDS_WITH_BASE(StringRow, TableRow, m_code, m_text)
};

class StringTable : public Table<StringRow> {
public:
    // The text of the row with that code (codes compare exactly). Asserts "Null string code"
    // for an empty code; an unknown code logs "Failed find string code CODE". Both give the
    // empty text.
    const std::string& getString(std::string_view code) const;

protected:
    // Indexes the rows by code; of rows sharing a code, the first in the file answers.
    void loadDone() override;

private:
    // Keys are views of the rows' own codes.
    std::unordered_map<std::string_view, const StringRow*> m_rowsByCode;
};
