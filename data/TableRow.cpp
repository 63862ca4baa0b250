/*
 * Turns the text cells of one table line into typed values. The readers get their cell from
 * takeCell, directly or through toType and toList, and it moves the caller's index on even when
 * the cell is missing, so later fields stay on their own columns. Missing cells and unreadable
 * numbers go to reportFailure, which names the row by m_id; parse therefore has to read the id
 * before a row class reads its fields. Readers of several cells call the simple ones one statement
 * at a time, because column order is all that ties a value to its cell.
 */
#include "data/TableRow.h"

#include "foundation/Logx.h"

#include <array>
#include <cctype>
#include <cmath>

using KorvaneHelper::Decimal;
using KorvaneHelper::Logx;
using KorvaneHelper::NumberParse;

namespace {

constexpr const char* kMissingCell = "missing cell";

// Gives -1 for a character outside the three ranges, which parseHtmlColor tests as a negative
// digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The colour is packed with red in the top byte and alpha in the lowest: 0xFFA500FF is red 255,
// green 165, blue 0, alpha 255.
struct NamedColor {
    std::string_view name;
    uint32_t rgba;
};

// The names accepted besides the hexadecimal forms, with the usual web values.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"black", 0x000000FF},     {"white", 0xFFFFFFFF},  {"red", 0xFF0000FF},     {"green", 0x008000FF},
    {"blue", 0x0000FFFF},      {"yellow", 0xFFFF00FF}, {"cyan", 0x00FFFFFF},    {"magenta", 0xFF00FFFF},
    {"aqua", 0x00FFFFFF},      {"fuchsia", 0xFF00FFFF}, {"lime", 0x00FF00FF},   {"grey", 0x808080FF},
    {"gray", 0x808080FF},      {"silver", 0xC0C0C0FF}, {"maroon", 0x800000FF},  {"olive", 0x808000FF},
    {"navy", 0x000080FF},      {"purple", 0x800080FF}, {"teal", 0x008080FF},    {"orange", 0xFFA500FF},
    {"brown", 0xA52A2AFF},     {"darkblue", 0x0000A0FF}, {"lightblue", 0xADD8E6FF},
}};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal sizes are what keep b[k] in range below.
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        // std::tolower is undefined for negative values other than EOF, and char may be signed,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
    }
    return true;
}

// Each byte is shifted down, masked and scaled to 0..1: 0x008000FF gives 0, 128 / 255 (about
// 0.502), 0 and 1.
engine::Color fromRgba(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
}

}  // namespace

void TableRow::parse(TableCells cells, int32_t& i) {
    if (cells.empty()) {
        Logx::assert_(false, "cells is null");
        return;
    }
    // While this read runs, m_id still holds its former value, so a bad id cell in a new row is
    // logged under id 0.
    m_id = toInt(cells, i);
}

bool TableRow::takeCell(TableCells cells, int32_t& i, std::string_view& cell) const {
    // The index moves before the range check, so a missing cell uses up its column too; `cell` is
    // left as it was in that case.
    const int32_t column = i++;
    if (column < 0 || static_cast<size_t>(column) >= cells.size()) {
        reportFailure({}, column, kMissingCell);
        return false;
    }
    cell = cells[static_cast<size_t>(column)];
    return true;
}

void TableRow::reportFailure(std::string_view cell, int32_t column, std::string_view description) const {
    if (!Logx::isActive()) return;
    Logx::error("id {0}, value : {1}, column {2}, {3}", m_id, cell, column, description);
}

int32_t TableRow::toInt(TableCells cells, int32_t& i) const { return toType<int32_t>(cells, i); }

int64_t TableRow::toLong(TableCells cells, int32_t& i) const { return toType<int64_t>(cells, i); }

float TableRow::toFloat(TableCells cells, int32_t& i) const {
    // Kept because toType moves `i` past the cell that the failure below must name.
    const int32_t column = i;
    const float x = toType<float>(cells, i);
    // Each step in its own precision; the small addend lifts values whose float lies just
    // below the written hundredths (0.53f is 0.52999997) over the cut.
    const float sum = x + 0.000001f;
    const float product = sum * 100.0f;
    if (!std::isfinite(product)) {
        // A cell above about 3.4e36 in magnitude: the product overflows the float. (A cell
        // that did not read is 0 here, so the cell at `column` exists.)
        reportFailure(cells[static_cast<size_t>(column)], column,
                      NumberParse::Result{NumberParse::eError::Overflow}.description());
        return 0.0f;
    }
    // The cut goes toward zero: 1.999 has a product near 199.9, cut to 199 and returned as 1.99.
    const double cut = std::trunc(static_cast<double>(product));
    return static_cast<float>(cut) / 100.0f;
}

Decimal TableRow::toDecimal(TableCells cells, int32_t& i) const { return toType<Decimal>(cells, i); }

bool TableRow::toBool(TableCells cells, int32_t& i) const { return toInt(cells, i) != 0; }

std::string TableRow::toString(TableCells cells, int32_t& i, bool isReplaceNewLine) const {
    std::string_view cell;
    if (!takeCell(cells, i, cell)) return {};
    if (!isReplaceNewLine || cell.empty()) return std::string(cell);
    // The search is for two characters, a backslash and an n, not for a line feed.
    size_t at = cell.find("\\n");
    if (at == std::string_view::npos) return std::string(cell);
    std::string text;
    text.reserve(cell.size());
    size_t start = 0;
    for (; at != std::string_view::npos; at = cell.find("\\n", start)) {
        text.append(cell.substr(start, at - start));
        text.push_back('\n');
        start = at + 2;
    }
    // Adds the text after the last pair; substr accepts a start equal to the size, so a cell
    // ending in a pair adds nothing here.
    text.append(cell.substr(start));
    return text;
}

bool TableRow::parseHtmlColor(std::string_view text, engine::Color& out) {
    if (!text.empty() && text.front() == '#') {
        const std::string_view hex = text.substr(1);
        // Besides rejecting other forms, this keeps the loop below within the eight digits.
        if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
        std::array<int, 8> digits{};
        for (size_t k = 0; k < hex.size(); ++k) {
            digits[k] = hexValue(hex[k]);
            if (digits[k] < 0) return false;
        }
        // Alpha starts at 255 and is overwritten only by the four- and eight-digit forms.
        std::array<int, 4> channels{0, 0, 0, 255};
        if (hex.size() <= 4) {
            for (size_t k = 0; k < hex.size(); ++k) channels[k] = digits[k] * 17;  // "F" stands for "FF"
        } else {
            // Two digits make one channel: "#FF8000" gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128
            // and 0.
            for (size_t k = 0; k < hex.size() / 2; ++k) channels[k] = digits[2 * k] * 16 + digits[2 * k + 1];
        }
        out = {static_cast<float>(channels[0]) / 255.0f, static_cast<float>(channels[1]) / 255.0f,
               static_cast<float>(channels[2]) / 255.0f, static_cast<float>(channels[3]) / 255.0f};
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (equalsIgnoreCase(text, named.name)) {
            out = fromRgba(named.rgba);
            return true;
        }
    }
    return false;
}

engine::Color TableRow::toHtmlColor(TableCells cells, int32_t& i) const {
    std::string_view cell;
    const bool present = takeCell(cells, i, cell);
    engine::Color color;
    if (present && parseHtmlColor(cell, color)) return color;
    // A missing cell was already logged by takeCell, so only a present cell with bad text is
    // logged here.
    if (present && Logx::isActive()) Logx::error("Failed toHtmlColor {0}", cell);
    return engine::Color::white();
}

KorvaneHelper::IdValue TableRow::toIdValue(TableCells cells, int32_t& i) const {
    KorvaneHelper::IdValue value;
    // A failed id gives 0 but still moves `i`, so the value is read from its own column.
    value.id = toInt(cells, i);
    value.value = toInt(cells, i);
    return value;
}

KorvaneHelper::IdValue2 TableRow::toIdValue2(TableCells cells, int32_t& i) const {
    KorvaneHelper::IdValue2 value;
    value.id = toInt(cells, i);
    value.value01 = toInt(cells, i);
    value.value02 = toInt(cells, i);
    return value;
}

KorvaneHelper::IdValueCount TableRow::toIdValueCount(TableCells cells, int32_t& i) const {
    KorvaneHelper::IdValueCount value;
    value.id = toInt(cells, i);
    value.value = toInt(cells, i);
    value.count = toInt(cells, i);
    return value;
}

KorvaneHelper::IdValueD2 TableRow::toIdValueD2(TableCells cells, int32_t& i) const {
    KorvaneHelper::IdValueD2 value;
    value.id = toInt(cells, i);
    value.value01 = toDecimal(cells, i);
    value.value02 = toDecimal(cells, i);
    return value;
}

KorvaneHelper::iMinMax TableRow::toiMinMax(TableCells cells, char separator, int32_t& i) const {
    // One bad piece empties the whole list, so the good pieces before it are lost too.
    return KorvaneHelper::iMinMax(toList<int32_t>(cells, separator, i));
}

KorvaneHelper::fMinMax TableRow::tofMinMax(TableCells cells, char separator, int32_t& i) const {
    // toList skips the cut that toFloat makes: 1.999 stays 1.999 here.
    return KorvaneHelper::fMinMax(toList<float>(cells, separator, i));
}
