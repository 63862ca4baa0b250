#pragma once
// The base of every data-table row, with the cell readers that row classes parse with.
//
//   class SoundRow : public TableRow {
//   public:
//       void parse(TableCells cells, int32_t& i) override {
//           TableRow::parse(cells, i);            // the id, cell 0
//           m_resourceId = toInt(cells, i);
//           m_isLoop = toBool(cells, i);
//           m_volume = toFloat(cells, i);
//       }
//       int32_t m_resourceId = 0;
//       bool m_isLoop = false;
//       float m_volume = 0.0f;
//       KH_FIELDS_WITH_BASE(SoundRow, TableRow, m_resourceId, m_isLoop, m_volume)
//   };
//
// Every reader takes the row's cells and the index of the next cell, reads that cell (the
// value readers of IdValue and the like read two or three) and moves the index past what it
// read. Numbers are read in the invariant culture (NumberParse). A cell that does not read
// logs, while logging is active, "id ID, value : CELL, column INDEX, WHY" and gives 0, the
// empty list or false; the row goes on loading. A cell past the end of the line counts as
// such a failure too ("missing cell"); the text reader gives the empty text for it.
//
// Rows name their columns with a field list (Fields.h) in declared order, the id first, so
// that tools can print a row by field names.

#include "foundation/Decimal.h"
#include "foundation/Fields.h"
#include "foundation/IdValue.h"
#include "foundation/MinMax.h"
#include "foundation/NumberParse.h"

#include "engine/core/Types.h"

#include <concepts>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The cells of one line, as views into the table's text.
using TableCells = std::span<const std::string_view>;

namespace table_cell {

// A list piece or a typed cell converted to T: the integer, float and decimal rules of the
// table cells, an enumeration through its underlying integer. Floats are not cut here.
template <class T>
KorvaneHelper::NumberParse::Result parse(std::string_view text, T& out) {
    using KorvaneHelper::NumberParse;
    if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> value{};
        const NumberParse::Result result = parse(text, value);
        out = static_cast<T>(value);
        return result;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return NumberParse::tryParseInt32(text, out);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return NumberParse::tryParseInt64(text, out);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        int64_t wide = 0;
        NumberParse::Result result = NumberParse::tryParseInt64(text, wide);
        if (result && !std::in_range<T>(wide)) result.error = NumberParse::eError::Overflow;
        out = result ? static_cast<T>(wide) : T{};
        return result;
    } else if constexpr (std::is_same_v<T, float>) {
        return NumberParse::tryParseFloat(text, out);
    } else if constexpr (std::is_same_v<T, double>) {
        return NumberParse::tryParseDouble(text, out);
    } else if constexpr (std::is_same_v<T, KorvaneHelper::Decimal>) {
        return NumberParse::tryParseDecimal(text, out);
    } else {
        static_assert(sizeof(T) == 0, "table cells convert to integers, floats, decimals and enumerations");
    }
}

}  // namespace table_cell

class TableRow {
public:
    TableRow() = default;
    virtual ~TableRow() = default;

    int32_t id() const { return m_id; }

    // Reads the row from `cells`, starting at index `i`, and moves `i` past every cell read.
    // The base reads the id; row classes call it first, then read their fields in order.
    // Asserts "cells is null" for a row without cells.
    virtual void parse(TableCells cells, int32_t& i);

    // ---- cell readers ----
    int32_t toInt(TableCells cells, int32_t& i) const;
    int64_t toLong(TableCells cells, int32_t& i) const;
    // The float cut to hundredths: trunc((x + 0.000001) × 100) / 100, the sum and the product
    // in single precision, the cut in double, the division in single (1.999 reads as 1.99,
    // 0.53 as 0.53). A cell whose product is no finite float (beyond about ±3.4e36) is a
    // failure ("number out of range") and reads 0.
    float toFloat(TableCells cells, int32_t& i) const;
    KorvaneHelper::Decimal toDecimal(TableCells cells, int32_t& i) const;
    // toInt of the cell, true when not 0 ("true" is no integer and reads as false).
    bool toBool(TableCells cells, int32_t& i) const;
    // The cell as it is; with `isReplaceNewLine` every backslash-n pair becomes a line feed.
    std::string toString(TableCells cells, int32_t& i, bool isReplaceNewLine = false) const;
    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (alpha opaque when absent) or a colour name
    // (see parseHtmlColor). Anything else logs "Failed toHtmlColor TEXT" and gives white.
    engine::Color toHtmlColor(TableCells cells, int32_t& i) const;
    // Two integer cells.
    KorvaneHelper::IdValue toIdValue(TableCells cells, int32_t& i) const;
    // Three integer cells.
    KorvaneHelper::IdValue2 toIdValue2(TableCells cells, int32_t& i) const;
    KorvaneHelper::IdValueCount toIdValueCount(TableCells cells, int32_t& i) const;
    // One integer cell and two decimal cells.
    KorvaneHelper::IdValueD2 toIdValueD2(TableCells cells, int32_t& i) const;

    // The cell cut at `separator`, each piece converted (floats are not cut to hundredths).
    // A piece that does not convert (an empty cell is one empty piece) is logged for the
    // cell and gives the empty list.
    template <class T>
    std::vector<T> toList(TableCells cells, char separator, int32_t& i) const {
        std::vector<T> list;
        const int32_t column = i;
        std::string_view cell;
        if (!takeCell(cells, i, cell)) return list;
        size_t start = 0;
        for (;;) {
            const size_t end = cell.find(separator, start);
            const std::string_view piece = cell.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            T value{};
            const KorvaneHelper::NumberParse::Result result = table_cell::parse(piece, value);
            if (!result) {
                reportFailure(cell, column, result.description());
                list.clear();
                return list;
            }
            list.push_back(value);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return list;
    }

    // The same pieces as a set.
    template <class T>
    std::set<T> toHashSet(TableCells cells, char separator, int32_t& i) const {
        const std::vector<T> list = toList<T>(cells, separator, i);
        return std::set<T>(list.begin(), list.end());
    }

    // The cell converted to T: a text as it is, a bool as toBool, numbers and enumerations by
    // the cell rules (a float uncut).
    template <class T>
    T toType(TableCells cells, int32_t& i) const {
        if constexpr (std::is_same_v<T, std::string>) {
            return toString(cells, i, false);
        } else if constexpr (std::is_same_v<T, bool>) {
            return toBool(cells, i);
        } else {
            const int32_t column = i;
            std::string_view cell;
            if (!takeCell(cells, i, cell)) return T{};
            T value{};
            const KorvaneHelper::NumberParse::Result result = table_cell::parse(cell, value);
            if (!result) {
                reportFailure(cell, column, result.description());
                return T{};
            }
            return value;
        }
    }

    // From toList<int32_t>: one piece gives (v, v), two or more (first, second), none (0, 0).
    KorvaneHelper::iMinMax toiMinMax(TableCells cells, char separator, int32_t& i) const;
    KorvaneHelper::fMinMax tofMinMax(TableCells cells, char separator, int32_t& i) const;

    // A colour in HTML notation, or one of the names black, white, red, green, blue, yellow,
    // cyan, magenta, aqua, fuchsia, lime, grey, gray, silver, maroon, olive, navy, purple,
    // teal, orange, brown, darkblue and lightblue (any letter case). False for anything else.
    static bool parseHtmlColor(std::string_view text, engine::Color& out);

    int32_t m_id = 0;

    KH_FIELDS(TableRow, m_id)

protected:
    // The cell at `i` (and `i` moved past it); false, logged as a missing cell, past the end.
    bool takeCell(TableCells cells, int32_t& i, std::string_view& cell) const;
    // "id ID, value : CELL, column INDEX, WHY", while logging is active.
    void reportFailure(std::string_view cell, int32_t column, std::string_view description) const;
};
