/*
 * Carries the game's half of the lockstep exchange over one socket. Outgoing records gather in
 * m_out through queue and leave together in flush; incoming bytes go through m_reader, and the
 * room events cut from them wait in m_events until the transport polls. The caller alternates
 * awaitStep, which blocks until a Step record, with endFrame, which closes the frame with Done.
 * Once end has run, both return false.
 */
#include "app/LockstepLink.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

// Holds nothing but the link, so transports of one link share its queue and its events: whichever
// polls first takes them.
class LockstepTransport final : public engine::RoomTransport {
public:
    explicit LockstepTransport(std::shared_ptr<LockstepLink> link) : m_link(std::move(link)) {}
    void open() override { m_link->queue(lockstep::Kind::Open); }
    void close() override { m_link->queue(lockstep::Kind::Close); }
    void send(std::vector<uint8_t> frame, bool reliable) override { m_link->queue(lockstep::Kind::Send, frame, true, reliable); }
    void poll(std::vector<engine::RoomTransportEvent>& out) override {
        for (auto& e : m_link->m_events) out.push_back(std::move(e));
        m_link->m_events.clear();
    }
    double serverTime() const override { return m_link->serverTime(); }

private:
    std::shared_ptr<LockstepLink> m_link;
};

LockstepLink::LockstepLink(int fd) : m_fd(fd) {}

LockstepLink::~LockstepLink() {
    flush();  // the last words of the room link (a close) still reach the hub
    if (m_fd >= 0) ::close(m_fd);
}

// The link must already be owned by a shared_ptr, otherwise shared_from_this throws.
std::unique_ptr<engine::RoomTransport> LockstepLink::transport() {
    return std::make_unique<LockstepTransport>(shared_from_this());
}

// The first reason stays, and an empty one means the hub closed the link. Undelivered events are
// dropped, but m_out is kept for the destructor's flush.
void LockstepLink::end(std::string failure) {
    if (m_ended) return;
    m_ended = true;
    m_failure = std::move(failure);
    m_events.clear();
}

// The reliable flag travels as a byte ahead of the data: a reliable 3-byte message gets length 5
// (kind, flag, 3 bytes).
void LockstepLink::queue(lockstep::Kind kind, const std::vector<uint8_t>& data, bool withReliable, bool reliable) {
    if (m_writeFailed) return;
    lockstep::appendRecord(m_out, kind, data.data(), data.size(),
                           withReliable ? std::optional<uint8_t>(reliable ? 1 : 0) : std::nullopt);
}

bool LockstepLink::flush() {
    if (m_writeFailed) return false;
    size_t done = 0;
    while (done < m_out.size()) {
        // A send may take only part: of 100 bytes with 60 taken, the next starts at 60.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(m_fd, m_out.data() + done, m_out.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_writeFailed = true;
            m_out.clear();
            end(std::string("cannot write to the hub: ") + std::strerror(errno));
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_out.clear();
    return true;
}

bool LockstepLink::endFrame() {
    if (m_ended) return false;
    queue(lockstep::Kind::Done);
    return flush();
}

// Records already buffered are used up before the socket is read again, so bytes that arrived
// behind a Step serve the next call.
bool LockstepLink::awaitStep() {
    using lockstep::Kind;
    using engine::RoomTransportEvent;
    while (!m_ended) {
        lockstep::Record record;
        const auto result = m_reader.next(record);
        if (result == lockstep::RecordReader::Result::Malformed) {
            end("a record of a length out of bounds");
            break;
        }
        if (result == lockstep::RecordReader::Result::Record) {
            switch (record.kind) {
            case Kind::Opened: m_events.push_back({RoomTransportEvent::Type::Opened, {}, {}}); break;
            case Kind::Frame: m_events.push_back({RoomTransportEvent::Type::Frame, std::move(record.payload), {}}); break;
            case Kind::Closed:
                m_events.push_back({RoomTransportEvent::Type::Closed, {}, std::string(record.payload.begin(), record.payload.end())});
                break;
            case Kind::Step:
                if (const std::optional<double> t = lockstep::stepTime(record)) {
                    m_serverTime = *t;
                    return true;
                }
                end("a step record of the wrong size");
                break;
            // The game's own kinds land here too: an Open from the hub is reported as kind 11.
            default: end("a record of unknown kind " + std::to_string(static_cast<int>(record.kind))); break;
            }
            continue;
        }
        uint8_t buffer[65536];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            end(std::string("cannot read from the hub: ") + std::strerror(errno));
        } else if (n == 0) {
            // End of stream is a normal close only between records; leftover bytes mean one was
            // cut short.
            end(m_reader.isEmpty() ? std::string() : std::string("the hub closed the link inside a record"));
        } else {
            m_reader.feed(buffer, static_cast<size_t>(n));
        }
    }
    return false;
}
