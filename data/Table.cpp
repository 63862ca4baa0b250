#include "data/Table.h"

#include "foundation/AES.h"
#include "foundation/Debugx.h"
#include "foundation/TypeName.h"

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <cstring>

using KorvaneHelper::Logx;

namespace {

// The lines of a text, ended by CR LF, CR or LF. The next CR and the next LF are each found
// with one memchr and kept until the cursor passes them, so the text is scanned once.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    // The next line; false after the last one. A text ended by a line end has no empty line
    // after it.
    bool next(std::string_view& line) {
        if (m_at == std::string_view::npos) return false;
        const size_t cr = find('\r', m_nextCr);
        const size_t lf = find('\n', m_nextLf);
        const size_t end = std::min(cr, lf);
        if (end == std::string_view::npos) {
            line = m_text.substr(m_at);
            m_at = std::string_view::npos;
            return true;
        }
        line = m_text.substr(m_at, end - m_at);
        m_at = (end == cr && lf == cr + 1) ? cr + 2 : end + 1;
        if (m_at >= m_text.size()) m_at = std::string_view::npos;
        return true;
    }

private:
    // The first `c` at or after the cursor, found again only when the kept one is behind it.
    size_t find(char c, size_t& kept) const {
        if (kept != std::string_view::npos && (kept == kUnknown || kept < m_at)) {
            const void* hit = std::memchr(m_text.data() + m_at, c, m_text.size() - m_at);
            kept = hit ? static_cast<size_t>(static_cast<const char*>(hit) - m_text.data()) : std::string_view::npos;
        }
        return kept;
    }

    static constexpr size_t kUnknown = std::string_view::npos - 1;

    std::string_view m_text;
    size_t m_at = 0;
    size_t m_nextCr = kUnknown;
    size_t m_nextLf = kUnknown;
};

// The line's cells, cut at TAB, empty cells kept.
void splitCells(std::string_view line, std::vector<std::string_view>& cells) {
    cells.clear();
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    cells.push_back(line.substr(start));
}

// Whether a deciphered text is text: valid UTF-8 with no control byte other than TAB, CR and
// LF. A wrong key pair now and then gives a padding that checks out; what it deciphers to is
// noise, which this tells from a table.
bool isText(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char c = *at;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
            ++at;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (static_cast<size_t>(end - at) < length) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((at[k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (at[k] & 0x3F);
        }
        const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

constexpr size_t kMaxEcho = 80;

// A text as a message shows it: control bytes as \xNN, and at most `maxSize` bytes of it, cut
// at a character boundary and followed by "... (N bytes)".
std::string echoText(std::string_view cell, size_t maxSize) {
    std::string out;
    size_t at = 0;
    while (at < cell.size()) {
        const auto c = static_cast<unsigned char>(cell[at]);
        size_t length = 1;
        if (c >= 0xC0) length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        length = std::min(length, cell.size() - at);
        std::string piece;
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            piece = escaped;
        } else {
            piece.assign(cell.substr(at, length));
        }
        if (out.size() + piece.size() > maxSize) {
            out += "... (" + std::to_string(cell.size()) + " bytes)";
            return out;
        }
        out += piece;
        at += length;
    }
    return out;
}

bool needsEcho(std::string_view cell) {
    if (cell.size() > kMaxEcho) return true;
    return std::any_of(cell.begin(), cell.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// A message a row's reader logged, as the table reports it: "line N: " in front, every cell of
// the row that it quotes in its echo form, and any other control byte escaped.
std::string rowMessage(std::string_view text, int64_t lineNumber, std::span<const std::string_view> cells) {
    std::string message(text);
    std::vector<std::string_view> quoted;
    for (const std::string_view cell : cells) {
        if (!cell.empty() && needsEcho(cell)) quoted.push_back(cell);
    }
    // The longest first, so that a cell inside another is not cut out of it.
    std::sort(quoted.begin(), quoted.end(), [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    for (const std::string_view cell : quoted) {
        const std::string echo = echoText(cell, kMaxEcho);
        for (size_t at = message.find(cell); at != std::string::npos; at = message.find(cell, at + echo.size())) {
            message.replace(at, cell.size(), echo);
        }
    }
    return "line " + std::to_string(lineNumber) + ": " + echoText(message, std::string::npos);
}

}  // namespace

void TableBase::load(std::string_view filename, const KorvaneHelper::Crypto& crypto) {
    m_rows.clear();
    m_rowIndex.clear();
    if (filename.empty()) {
        Logx::assert_(false, "filename is null or empty");
        loadDone();
        return;
    }
    const std::shared_ptr<engine::TextAsset> asset = engine::Resources::load<engine::TextAsset>(filename);
    if (!asset) {
        Logx::assert_(false, "text is null, not found {0}", filename);
        loadDone();
        return;
    }
    if (crypto.isEmpty()) {
        parseText(asset->text(), filename);
    } else {
        const std::string plain = KorvaneHelper::AES::Decode(asset->text(), crypto, true);
        if ((plain.empty() && !asset->text().empty()) || !isText(plain)) {
            // A wrong key pair (or a plain asset where a ciphertext belongs).
            Logx::error("{0} does not decipher with the key pair", filename);
        } else {
            parseText(plain, filename);
        }
    }
    loadDone();
}

void TableBase::parseText(std::string_view text, std::string_view filename) {
    if (text.empty()) {
        // The line splitter's report of an empty text.
        Logx::assert_(false, "src is null");
        return;
    }
    std::vector<std::string_view> cells;
    cells.reserve(32);
    LineReader lines(text);
    std::string_view line;
    lines.next(line);  // the header
    int64_t lineNumber = 1;
    while (lines.next(line)) {
        ++lineNumber;
        if (line.empty()) continue;
        splitCells(line, cells);
        if (cells.size() < 2) continue;
        std::unique_ptr<TableRow> row = createRow();
        int32_t i = 0;
        {
            // What the row's reader says is given again with the line it is on, and with the
            // cells it quotes cut short and their control bytes escaped.
            std::vector<engine::LogCapture::Entry> said;
            {
                const engine::LogCapture capture;
                row->parse(TableCells(cells.data(), cells.size()), i);
                said = capture.entries();
            }
            for (const engine::LogCapture::Entry& entry : said) {
                engine::Log::write(entry.type, rowMessage(entry.text, lineNumber, cells));
            }
        }
        const int32_t id = row->id();
        const auto [it, inserted] = m_rowIndex.try_emplace(id, static_cast<uint32_t>(m_rows.size()));
        if (!inserted) {
            if (KorvaneHelper::Debugx::isActive) Logx::error("{0} duplicated id {1}", filename, id);
            continue;
        }
        m_rows.push_back({id, std::move(row)});
    }
}

const TableEntry* TableBase::findEntry(int32_t row) const {
    const auto it = m_rowIndex.find(row);
    return it == m_rowIndex.end() ? nullptr : &m_rows[it->second];
}

const TableRow* TableBase::getRow(int32_t row) const {
    Logx::assert_(row > 0, "Invalid row {0}", row);
    if (const TableEntry* entry = findEntry(row)) return entry->row.get();
    if (Logx::isActive()) Logx::error("Failed {0} getRow(), {1} is not found", tableName(), row);
    return nullptr;
}

const TableRow* TableBase::getRowForCast(int32_t row) const {
    Logx::assert_(row > 0, "Invalid row {0}", row);
    if (const TableEntry* entry = findEntry(row)) return entry->row.get();
    Logx::error("Failed getRow(), {0} is not found", row);
    return nullptr;
}

bool TableBase::existRow(int32_t row) const {
    Logx::assert_(row > 0, "Invalid row {0}", row);
    return m_rowIndex.contains(row);
}

std::vector<int32_t> TableBase::getIds() const {
    std::vector<int32_t> ids;
    ids.reserve(m_rows.size());
    for (const TableEntry& entry : m_rows) ids.push_back(entry.id);
    return ids;
}

std::vector<int32_t> TableBase::getSortIds() const {
    std::vector<int32_t> ids = getIds();
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int32_t> TableBase::getReverseIds() const {
    std::vector<int32_t> ids = getIds();
    std::reverse(ids.begin(), ids.end());
    return ids;
}

int32_t TableBase::getLastRowId() const {
    if (m_rows.empty()) return 0;
    int32_t last = m_rows.front().id;
    for (const TableEntry& entry : m_rows) last = std::max(last, entry.id);
    return last;
}

int32_t TableBase::getRandId() const {
    if (m_rows.empty()) {
        if (Logx::isActive()) Logx::assert_(false, "Failed getRandId(), {0} is empty", tableName());
        return 0;
    }
    const int32_t at = engine::Random::range(0, static_cast<int32_t>(m_rows.size()));
    return m_rows[static_cast<size_t>(at)].id;
}

TableRowRange<TableRow> TableBase::getEnumerator() const {
    return TableRowRange<TableRow>(m_rows.data(), m_rows.data() + m_rows.size());
}

std::string TableBase::tableName() const {
    // The class's own name, without the namespaces around it.
    const std::string full = KorvaneHelper::typeName(typeid(*this));
    size_t start = 0;
    int depth = 0;
    for (size_t k = 0; k + 1 < full.size(); ++k) {
        if (full[k] == '<') ++depth;
        if (full[k] == '>') --depth;
        if (depth == 0 && full[k] == ':' && full[k + 1] == ':') start = k + 2;
    }
    return full.substr(start);
}
