#pragma once
// The records of the lockstep link between a game (kart --lockstep FD) and the room hub that
// drives it, over one stream socket. Each record is a 32-bit little-endian length (of what
// follows), a kind byte and the kind's payload.
//
// The hub's side sends the frame's deliveries and then its word to step:
//   Opened | Frame <room message bytes> | Closed <cause text> ... Step <server time, f64 LE>
// The game runs one frame and answers with what its room link did in it, then Done:
//   Open | Close | Send <reliable byte> <room message bytes> ... Done
// Header-only: the game and the test support that runs games both use it.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

enum class Kind : uint8_t {
    // hub → game
    Opened = 1,
    Frame = 2,
    Closed = 3,
    Step = 4,
    // game → hub
    Open = 11,
    Close = 12,
    Send = 13,
    Done = 14,
};

// A record's length is at most this (a room message is at most 64 KiB).
inline constexpr uint32_t kMaxRecordBytes = 1u << 20;

struct Record {
    Kind kind = Kind::Done;
    std::vector<uint8_t> payload;
};

inline void appendRecord(std::vector<uint8_t>& out, Kind kind, const uint8_t* data = nullptr, size_t size = 0,
                         std::optional<uint8_t> lead = std::nullopt) {
    const uint32_t length = static_cast<uint32_t>(1 + (lead ? 1 : 0) + size);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.push_back(static_cast<uint8_t>(kind));
    if (lead) out.push_back(*lead);
    if (size) out.insert(out.end(), data, data + size);
}

inline void appendText(std::vector<uint8_t>& out, Kind kind, const std::string& text) {
    appendRecord(out, kind, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline void appendStep(std::vector<uint8_t>& out, double serverTime) {
    uint64_t bits = 0;
    std::memcpy(&bits, &serverTime, sizeof bits);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    appendRecord(out, Kind::Step, bytes, sizeof bytes);
}

inline std::optional<double> stepTime(const Record& r) {
    if (r.kind != Kind::Step || r.payload.size() != 8) return std::nullopt;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(r.payload[i]) << (8 * i);
    double t = 0.0;
    std::memcpy(&t, &bits, sizeof t);
    return t;
}

// Cuts the bytes read from a stream into whole records, in order.
class RecordReader {
public:
    enum class Result { Record, NeedMore, Malformed };

    void feed(const uint8_t* data, size_t size) { m_buffer.insert(m_buffer.end(), data, data + size); }
    // No bytes of a record wait for the rest of it.
    bool isEmpty() const { return m_buffer.size() == m_offset; }

    Result next(Record& out) {
        const size_t available = m_buffer.size() - m_offset;
        if (available < 4) return compactAnd(Result::NeedMore);
        const uint8_t* p = m_buffer.data() + m_offset;
        const uint32_t length = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        if (length < 1 || length > kMaxRecordBytes) return Result::Malformed;
        if (available < 4 + static_cast<size_t>(length)) return compactAnd(Result::NeedMore);
        out.kind = static_cast<Kind>(p[4]);
        out.payload.assign(p + 5, p + 4 + length);
        m_offset += 4 + static_cast<size_t>(length);
        return Result::Record;
    }

private:
    Result compactAnd(Result r) {
        if (m_offset > 0) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
            m_offset = 0;
        }
        return r;
    }

    std::vector<uint8_t> m_buffer;
    size_t m_offset = 0;
};

}  // namespace lockstep
