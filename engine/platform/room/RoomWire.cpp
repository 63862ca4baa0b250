/*
 * Turns room messages into byte frames and back, with one Writer and one Reader that mirror each
 * other. Both walk a message through its own fields() template, so that single list fixes the byte
 * order for encoding and decoding alike. The kind byte ahead of the fields is the message's index
 * in its variant. The writer appends to the caller's vector; the reader moves a pointer through
 * the frame and, at the first failure, keeps the reason and uses up the rest, so later reads do
 * nothing. Any change to a put overload needs the same change in its get partner.
 */
#include "engine/platform/room/RoomWire.h"

#include <cstring>
#include <type_traits>

namespace engine {
namespace {

template <class T>
inline constexpr bool kIsEnum = std::is_enum_v<T>;

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}

    // Called from a record's fields(). The comma fold runs left to right, so the arguments' order
    // is their order on the wire.
    template <class... T>
    void operator()(const T&... values) {
        (put(values), ...);
    }

    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    template <class T>
    void little(T v) {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        // Going through the unsigned type keeps the shifts on plain bits for negative numbers too:
        // int32_t 258 is written as 02 01 00 00, and -2 as FE FF FF FF.
        U u = static_cast<U>(v);
        uint8_t bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
        raw(bytes, sizeof(T));
    }

    void put(bool v) { little<uint8_t>(v ? 1 : 0); }
    void put(uint8_t v) { little(v); }
    void put(int32_t v) { little(v); }
    void put(uint32_t v) { little(v); }
    void put(int64_t v) { little(v); }
    // The bit pattern is sent as an integer, with no rounding or text form: 1.0f is 0x3F800000 and
    // goes out as 00 00 80 3F.
    void put(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        little(u);
    }
    void put(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        little(u);
    }
    template <class E>
        requires kIsEnum<E>
    void put(E v) {
        little(static_cast<uint8_t>(v));
    }
    void length(size_t n) { little(static_cast<uint32_t>(n)); }
    // No terminator is written, so a text may hold zero bytes. "hi" takes six bytes: 02 00 00 00,
    // then the two letters.
    void put(const std::string& s) {
        length(s.size());
        raw(s.data(), s.size());
    }
    void put(const Vector3& v) { (*this)(v.x, v.y, v.z); }
    void put(const Quaternion& q) { (*this)(q.x, q.y, q.z, q.w); }
    // The kind byte is the enumerator's own number, so renumbering RoomValue::Kind changes the
    // protocol. Lists and maps recurse through put, and each nested value carries its own kind
    // byte.
    void put(const RoomValue& v) {
        little(static_cast<uint8_t>(v.kind()));
        switch (v.kind()) {
        case RoomValue::Kind::Null: break;
        case RoomValue::Kind::Bool: put(v.asBool()); break;
        case RoomValue::Kind::Int: put(v.asInt()); break;
        case RoomValue::Kind::Float: put(v.asFloat()); break;
        case RoomValue::Kind::String: put(v.asString()); break;
        case RoomValue::Kind::List:
            length(v.asList().size());
            for (const auto& item : v.asList()) put(item);
            break;
        case RoomValue::Kind::Map:
            length(v.asMap().size());
            for (const auto& [k, item] : v.asMap()) {
                put(k);
                put(item);
            }
            break;
        }
    }
    // Same layout as a Map value without the kind byte. A null value is still written, as one kind
    // byte after its key, so a removal reaches the other end.
    void put(const RoomProperties& p) {
        length(p.size());
        for (const auto& [k, v] : p.entries()) {
            put(k);
            put(v);
        }
    }
    template <class T>
    void put(const std::vector<T>& items) {
        length(items.size());
        for (const auto& item : items) put(item);
    }
    template <class T>
        requires requires(T& t, Writer& w) { t.fields(w); }
    // fields() is not const because the reader fills records through it. Casting const away is
    // sound here since the put overloads take their arguments by const reference or by value and
    // change nothing.
    void put(const T& record) {
        const_cast<T&>(record).fields(*this);
    }

private:
    std::vector<uint8_t>& m_out;
};

// Holds only pointers into the frame, so the frame's bytes must outlive it. An empty m_error means
// success, which is why every reason given to fail() must be a non-empty text.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    template <class... T>
    void operator()(T&... values) {
        (get(values), ...);
    }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    size_t remaining() const { return static_cast<size_t>(m_end - m_p); }
    void fail(const char* why) {
        // The first reason wins; whatever goes wrong afterwards is only a consequence of it.
        if (m_error.empty()) m_error = why;
        m_p = m_end;
    }

    // On failure v keeps its old value, so callers that use v regardless set it beforehand.
    template <class T>
    bool little(T& v) {
        if (!ok()) return false;
        if (remaining() < sizeof(T)) {
            fail("truncated");
            return false;
        }
        using U = std::make_unsigned_t<T>;
        U u = 0;
        // The inner cast widens the byte before the shift; as a plain int, a shift of 32 or more
        // for a 64-bit value would be undefined.
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(m_p[i]) << (8 * i));
        m_p += sizeof(T);
        v = static_cast<T>(u);
        return true;
    }

    void get(bool& v) {
        uint8_t b = 0;
        if (!little(b)) return;
        if (b > 1) fail("bad bool");
        v = b != 0;
    }
    void get(uint8_t& v) { little(v); }
    void get(int32_t& v) { little(v); }
    void get(uint32_t& v) { little(v); }
    void get(int64_t& v) { little(v); }
    void get(float& v) {
        uint32_t u = 0;
        if (little(u)) std::memcpy(&v, &u, 4);
    }
    void get(double& v) {
        uint64_t u = 0;
        if (little(u)) std::memcpy(&v, &u, 8);
    }
    template <class E>
        requires kIsEnum<E>
    void get(E& v) {
        uint8_t b = 0;
        if (!little(b)) return;
        // The out-of-range number is still stored below, but the reader has failed by then and
        // decode returns false.
        if (b > maxEnum(v)) fail("bad enum");
        v = static_cast<E>(b);
    }
    // The argument only selects the overload by its type. A new wire enum needs an overload here
    // to compile, and a new enumerator needs its limit raised, or the reader refuses it.
    static uint8_t maxEnum(RoomReceivers) { return 2; }
    static uint8_t maxEnum(RoomCache) { return 2; }
    static uint8_t maxEnum(RoomFlag) { return 2; }

    // A count of items, each at least `minItemBytes` long: never more than the bytes left allow.
    bool count(size_t& n, size_t minItemBytes) {
        uint32_t c = 0;
        if (!little(c)) return false;
        // The product is taken in 64 bits so that a huge count cannot wrap. With 20 bytes left and
        // 5 bytes an item, a count of 4 passes and 5 is refused, before anything is allocated for
        // the items.
        if (static_cast<uint64_t>(c) * minItemBytes > remaining()) {
            fail("length beyond the frame");
            return false;
        }
        n = c;
        return true;
    }
    void get(std::string& s) {
        size_t n = 0;
        if (!count(n, 1)) return;
        s.assign(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
    }
    void get(Vector3& v) { (*this)(v.x, v.y, v.z); }
    void get(Quaternion& q) { (*this)(q.x, q.y, q.z, q.w); }
    void get(RoomValue& v) { value(v, 0); }
    // depth counts the lists and maps around this value, 0 for the outermost. Only containers are
    // checked against the limit: if it were 2, [[1]] would pass and [[[1]]] would fail, as the
    // third list sits at depth 2.
    void value(RoomValue& v, int depth) {
        uint8_t kind = 0;
        if (!little(kind)) return;
        switch (static_cast<RoomValue::Kind>(kind)) {
        case RoomValue::Kind::Null: v = RoomValue(); break;
        case RoomValue::Kind::Bool: {
            bool b = false;
            get(b);
            v = RoomValue(b);
            break;
        }
        case RoomValue::Kind::Int: {
            int64_t i = 0;
            get(i);
            v = RoomValue(i);
            break;
        }
        case RoomValue::Kind::Float: {
            double d = 0;
            get(d);
            v = RoomValue(d);
            break;
        }
        case RoomValue::Kind::String: {
            std::string s;
            get(s);
            v = RoomValue(std::move(s));
            break;
        }
        case RoomValue::Kind::List: {
            if (depth >= kMaxRoomValueDepth) return fail("nested too deep");
            size_t n = 0;
            if (!count(n, 1)) return;
            RoomValue::List items(n);
            // After a failure the remaining calls return at their first read, so the loop needs no
            // check of its own.
            for (auto& item : items) value(item, depth + 1);
            v = RoomValue::list(std::move(items));
            break;
        }
        case RoomValue::Kind::Map: {
            if (depth >= kMaxRoomValueDepth) return fail("nested too deep");
            size_t n = 0;
            // The smallest entry is an empty key, 4 bytes of length, plus a null value, 1 byte of
            // kind.
            if (!count(n, 5)) return;
            RoomValue::Map entries(n);
            for (auto& [k, item] : entries) {
                get(k);
                value(item, depth + 1);
            }
            v = RoomValue::map(std::move(entries));
            break;
        }
        default: fail("unknown value kind");
        }
    }
    void get(RoomProperties& p) {
        size_t n = 0;
        if (!count(n, 5)) return;
        auto& entries = p.mutableEntries();
        // The message may be one decoded earlier and reused; entries left in it would be taken for
        // duplicates below.
        entries.clear();
        for (size_t i = 0; i < n && ok(); ++i) {
            std::string key;
            RoomValue v;
            get(key);
            get(v);
            // Checked before storing, so a key or value cut short never becomes an entry.
            if (!ok()) return;
            if (p.contains(key)) return fail("duplicate property");
            if (v.isNull()) {
                entries.emplace_back(std::move(key), RoomValue());  // a removal in a change list
                continue;
            }
            entries.emplace_back(std::move(key), std::move(v));
        }
    }
    template <class T>
    void get(std::vector<T>& items) {
        size_t n = 0;
        if (!count(n, 1)) return;
        items.clear();
        // Clearing first makes each element start from its defaults, while the vector keeps its
        // capacity.
        items.resize(n);
        for (auto& item : items) {
            get(item);
            if (!ok()) return;
        }
    }
    template <class T>
        requires requires(T& t, Reader& r) { t.fields(r); }
    void get(T& record) {
        record.fields(*this);
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
    std::string m_error;
};

template <class V>
void encodeVariant(const V& message, std::vector<uint8_t>& out) {
    Writer w(out);
    // The order of the alternatives in the variant is part of the protocol: inserting one in the
    // middle renumbers those after it. Ping is index 1, so a Ping is the byte 01 followed by the 8
    // bytes of its double.
    w.little(static_cast<uint8_t>(message.index()));
    std::visit([&](const auto& m) { w.put(m); }, message);
}

// Refusals up to the kind check leave `out` untouched. A later one may leave it switched to the
// new kind and partly filled, so its content counts only when this returns true.
template <class V>
bool decodeVariant(std::span<const uint8_t> frame, V& out, std::string* error, size_t maxBytes) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (frame.size() > maxBytes) return refuse("message too large");
    if (frame.empty()) return refuse("empty frame");
    const size_t kind = frame[0];
    if (kind >= std::variant_size_v<V>) return refuse("unknown message kind");
    Reader r(frame.subspan(1));
    [&]<size_t... I>(std::index_sequence<I...>) {
        // A message of the kind already held is read over it, reusing its storage.
        ((kind == I ? (r.get(out.index() == I ? std::get<I>(out) : out.template emplace<I>()), true) : false) || ...);
    }(std::make_index_sequence<std::variant_size_v<V>>{});
    if (!r.ok()) return refuse(r.error());
    // An extra field from a newer peer is refused, not skipped, so both ends must agree on the
    // exact layout.
    if (r.remaining() != 0) return refuse("trailing bytes");
    return true;
}

// A message type without a line in the list below still compiles and gets this general version, so
// add one for each new message.
template <class T>
const char* shortName() {
    return "";
}

// #T takes the name without its namespace, so cmsg::Ping is reported as "Ping".
#define KART_ROOM_NAME(ns, T) \
    template <>               \
    const char* shortName<ns::T>() { return #T; }
KART_ROOM_NAME(cmsg, Hello)
KART_ROOM_NAME(cmsg, Ping)
KART_ROOM_NAME(cmsg, JoinLobby)
KART_ROOM_NAME(cmsg, LeaveLobby)
KART_ROOM_NAME(cmsg, JoinRandom)
KART_ROOM_NAME(cmsg, CreateRoom)
KART_ROOM_NAME(cmsg, JoinRoom)
KART_ROOM_NAME(cmsg, LeaveRoom)
KART_ROOM_NAME(cmsg, SetRoomProperties)
KART_ROOM_NAME(cmsg, SetPlayerProperties)
KART_ROOM_NAME(cmsg, RaiseEvent)
KART_ROOM_NAME(cmsg, Instantiate)
KART_ROOM_NAME(cmsg, Rpc)
KART_ROOM_NAME(cmsg, Destroy)
KART_ROOM_NAME(cmsg, CloseConnection)
KART_ROOM_NAME(cmsg, Sync)
KART_ROOM_NAME(smsg, Welcome)
KART_ROOM_NAME(smsg, Pong)
KART_ROOM_NAME(smsg, Refused)
KART_ROOM_NAME(smsg, JoinedLobby)
KART_ROOM_NAME(smsg, LeftLobby)
KART_ROOM_NAME(smsg, JoinFailed)
KART_ROOM_NAME(smsg, Joined)
KART_ROOM_NAME(smsg, Left)
KART_ROOM_NAME(smsg, PlayerEntered)
KART_ROOM_NAME(smsg, PlayerLeft)
KART_ROOM_NAME(smsg, MasterSwitched)
KART_ROOM_NAME(smsg, RoomPropertiesChanged)
KART_ROOM_NAME(smsg, PlayerPropertiesChanged)
KART_ROOM_NAME(smsg, Event)
KART_ROOM_NAME(smsg, Instantiated)
KART_ROOM_NAME(smsg, RpcCall)
KART_ROOM_NAME(smsg, Destroyed)
KART_ROOM_NAME(smsg, SyncRelay)
KART_ROOM_NAME(smsg, Disconnect)
#undef KART_ROOM_NAME

}  // namespace

// A buffer reused for another frame must be cleared first: two frames in a row would be refused by
// decode as trailing bytes.
void RoomWire::encode(const RoomClientMessage& message, std::vector<uint8_t>& out) { encodeVariant(message, out); }
void RoomWire::encode(const RoomServerMessage& message, std::vector<uint8_t>& out) { encodeVariant(message, out); }

std::vector<uint8_t> RoomWire::encode(const RoomClientMessage& message) {
    std::vector<uint8_t> out;
    encode(message, out);
    return out;
}

std::vector<uint8_t> RoomWire::encode(const RoomServerMessage& message) {
    std::vector<uint8_t> out;
    encode(message, out);
    return out;
}

bool RoomWire::decode(std::span<const uint8_t> frame, RoomClientMessage& out, std::string* error, size_t maxBytes) {
    return decodeVariant(frame, out, error, maxBytes);
}

bool RoomWire::decode(std::span<const uint8_t> frame, RoomServerMessage& out, std::string* error, size_t maxBytes) {
    return decodeVariant(frame, out, error, maxBytes);
}

// Encodes into a scratch vector and counts, so it cannot drift from the real format, at the cost
// of a full encoding. Null gives 1, the text "hi" gives 1 + 4 + 2 = 7.
size_t RoomWire::encodedSize(const RoomValue& value) {
    std::vector<uint8_t> out;
    Writer(out).put(value);
    return out.size();
}

const char* RoomWire::name(const RoomClientMessage& message) {
    return std::visit([](const auto& m) { return shortName<std::decay_t<decltype(m)>>(); }, message);
}

const char* RoomWire::name(const RoomServerMessage& message) {
    return std::visit([](const auto& m) { return shortName<std::decay_t<decltype(m)>>(); }, message);
}

namespace {
// Works from the bare number, with no message at hand. For client messages 4 gives "JoinRandom",
// while 16, one past the last, matches nothing and keeps "unknown".
template <class V>
const char* kindName(uint8_t kind) {
    const char* result = "unknown";
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((kind == I ? (result = shortName<std::variant_alternative_t<I, V>>(), true) : false) || ...);
    }(std::make_index_sequence<std::variant_size_v<V>>{});
    return result;
}
}  // namespace

const char* RoomWire::clientKindName(uint8_t kind) { return kindName<RoomClientMessage>(kind); }
const char* RoomWire::serverKindName(uint8_t kind) { return kindName<RoomServerMessage>(kind); }

}  // namespace engine
