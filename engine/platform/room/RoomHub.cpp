/*
 * Carries frames between in-process transports and a RoomCore through one time-ordered packet
 * queue. A transport's call becomes a packet with a due time in schedule(); advance() pops the
 * packets that are due and hands them to deliver(), which feeds the core or fills the link's
 * inbox, and flush() puts the core's answers back on the same queue. Frames move only while the
 * owner calls advance() or step(), but a client's close and dropLink() reach the core at once. Hub
 * and transport share each Link, whose generation tells packets of the current opening from
 * leftovers of an earlier one.
 */
#include "engine/platform/room/RoomHub.h"

#include <algorithm>
#include <cstdio>

namespace engine {

// Owned jointly by the hub and the transport, so the transport can still poll the inbox after the
// hub is gone. The hub pointer is null from then on.
struct RoomHub::Link {
    RoomHub* hub = nullptr;
    int id = 0;
    RoomLinkOptions options;
    enum class State { Idle, Opening, Open, Closed } state = State::Idle;
    // Zero while the core holds no connection for this link: before the Opened packet arrives,
    // after a close or drop, and after the server ended it.
    RoomCore::ConnectionId connection = 0;
    // Raised by each open, close and drop, and stamped on packets. The first opening is 1, closing
    // makes it 2 and reopening 3, so a frame still queued from opening 1 no longer matches and is
    // discarded.
    uint32_t generation = 0;
    bool serverEnded = false;  // the server said its last word; the client's frames go nowhere
    // Due time of the latest reliable message in this direction; schedule() lets no later reliable
    // one fall due before it.
    double lastReliableToServer = 0.0;
    double lastReliableToClient = 0.0;
    std::vector<RoomTransportEvent> inbox;
};

class HubTransport final : public RoomTransport {
public:
    explicit HubTransport(std::shared_ptr<RoomHub::Link> link) : m_link(std::move(link)) {}
    ~HubTransport() override { close(); }

    void open() override {
        if (m_link->hub)
            m_link->hub->clientOpen(*m_link);
        else
            m_link->inbox.push_back({RoomTransportEvent::Type::Closed, {}, "no server"});
    }
    void close() override {
        if (m_link->hub) m_link->hub->clientClose(*m_link);
    }
    void send(std::vector<uint8_t> frame, bool reliable) override {
        if (m_link->hub) m_link->hub->clientSend(*m_link, std::move(frame), reliable);
    }
    void poll(std::vector<RoomTransportEvent>& out) override {
        for (auto& e : m_link->inbox) out.push_back(std::move(e));
        m_link->inbox.clear();
    }
    double serverTime() const override { return m_link->hub ? m_link->hub->now() : 0.0; }

private:
    std::shared_ptr<RoomHub::Link> m_link;
};

RoomHub::RoomHub() : RoomHub(Options{}) {}

RoomHub::RoomHub(Options options) : m_options(options), m_core(options.core), m_random(options.seed) {}

RoomHub::~RoomHub() {
    m_clients.clear();  // their links close while the hub still serves them
    for (auto& [id, link] : m_links) {
        if (link->state == Link::State::Open || link->state == Link::State::Opening)
            link->inbox.push_back({RoomTransportEvent::Type::Closed, {}, "server gone"});
        // A transport may outlive the hub. With a null pointer its calls stop at the transport
        // instead of reaching a destroyed hub.
        link->hub = nullptr;
    }
}

std::unique_ptr<RoomTransport> RoomHub::connectLink(const RoomLinkOptions& options, int* linkId) {
    auto link = std::make_shared<Link>();
    link->hub = this;
    link->id = m_nextLink++;
    link->options = options;
    // Entries stay until the hub is destroyed and numbers are not reused, so packets and
    // m_linkOfConnection can refer to a link by number even after it closed.
    m_links[link->id] = link;
    if (linkId) *linkId = link->id;
    return std::make_unique<HubTransport>(link);
}

RoomService& RoomHub::addClient(const std::string& nick, const RoomLinkOptions& options,
                                const RoomConnectSettings& settings) {
    Client c;
    auto transport = connectLink(options, &c.link);
    c.service = std::make_unique<RoomService>(std::move(transport), settings);
    c.service->setNickName(nick);
    m_clients.push_back(std::move(c));
    // Growing the vector moves its Client entries, but the service itself sits behind a
    // unique_ptr, so references returned earlier stay valid.
    return *m_clients.back().service;
}

void RoomHub::note(const std::string& line) {
    if (!m_options.keepLog) return;
    char time[32];
    std::snprintf(time, sizeof time, "%.6f ", m_now);
    m_log.push_back(time + line);
}

std::string RoomHub::logText() const {
    std::string text;
    for (const auto& line : m_log) text += line + '\n';
    return text;
}

double RoomHub::delay(const Link& link) {
    // The top 53 bits scaled by 2^-53 give a number from 0 up to but not including 1. With latency
    // 0.02, jitter 0.01 and a draw of 0.5 the delay is 0.025. A number is drawn even when jitter
    // is zero.
    const double unit = static_cast<double>(m_random() >> 11) * 0x1.0p-53;
    return link.options.latency + link.options.jitter * unit;
}

void RoomHub::schedule(Link& link, Packet::Type type, std::vector<uint8_t> frame, bool reliable) {
    double due = m_now + delay(link);
    if (reliable) {
        double& last = type == Packet::Type::ToServer ? link.lastReliableToServer : link.lastReliableToClient;
        // With one message due at 1.029 and the next drawn as 1.025, the second is raised to
        // 1.029. The tie is then settled by seq, which keeps sending order.
        due = std::max(due, last);  // jitter delays a reliable message, it never passes an earlier one
        last = due;
    }
    Packet p;
    p.due = due;
    p.seq = m_seq++;
    p.link = link.id;
    p.generation = link.generation;
    p.type = type;
    p.frame = std::move(frame);
    p.reliable = reliable;
    m_queue.push_back(std::move(p));
    std::push_heap(m_queue.begin(), m_queue.end(), Later{});
}

void RoomHub::clientOpen(Link& link) {
    if (link.state == Link::State::Opening || link.state == Link::State::Open) return;
    // Raised before schedule(), so that the Opened packet carries the new generation and passes
    // the check in deliver().
    ++link.generation;
    link.state = Link::State::Opening;
    link.serverEnded = false;
    link.inbox.clear();
    if (m_options.keepLog) note("link " + std::to_string(link.id) + " opening");
    schedule(link, Packet::Type::Opened, {}, true);
}

void RoomHub::clientClose(Link& link) {
    if (link.state != Link::State::Open && link.state != Link::State::Opening) return;
    if (m_options.keepLog) note("link " + std::to_string(link.id) + " closed by the client");
    if (link.connection) {
        m_out.clear();
        m_core.setTime(m_now);
        m_core.close(link.connection, RoomCore::kClientDisconnected, m_out);
        // Erased before flush(), so whatever the core addressed to this connection is skipped
        // while messages to the other players still go out.
        m_linkOfConnection.erase(link.connection);
        link.connection = 0;
        flush(m_out);
    }
    link.state = Link::State::Closed;
    ++link.generation;
    link.inbox.clear();
}

void RoomHub::clientSend(Link& link, std::vector<uint8_t> frame, bool reliable) {
    if (link.state != Link::State::Open || link.serverEnded) return;
    // The random draw happens only for unreliable frames on links with loss, so changing these
    // options also shifts the later draws that jitter uses.
    if (!reliable && link.options.loss > 0.0 &&
        static_cast<double>(m_random() >> 11) * 0x1.0p-53 < link.options.loss) {
        ++m_lost;
        if (m_options.keepLog) note("link " + std::to_string(link.id) + " lost " + RoomWire::clientKindName(frame.empty() ? 255 : frame[0]));
        return;
    }
    schedule(link, Packet::Type::ToServer, std::move(frame), reliable);
}

void RoomHub::flush(std::vector<RoomCore::Outgoing>& out) {
    for (auto& o : out) {
        auto it = m_linkOfConnection.find(o.to);
        if (it == m_linkOfConnection.end()) continue;
        Link& link = *m_links[it->second];
        if (!o.reliable && link.options.loss > 0.0 &&
            static_cast<double>(m_random() >> 11) * 0x1.0p-53 < link.options.loss) {
            ++m_lost;
            if (m_options.keepLog) note("link " + std::to_string(link.id) + " lost " + RoomWire::name(o.message));
            continue;
        }
        std::vector<uint8_t> frame;
        RoomWire::encode(o.message, frame);
        schedule(link, Packet::Type::ToClient, std::move(frame), o.reliable);
    }
    out.clear();
    // Taken after the messages are queued: a connection's last messages need its
    // m_linkOfConnection entry, which is erased here.
    for (const auto& [connection, cause] : m_core.takeEnded()) {
        auto it = m_linkOfConnection.find(connection);
        if (it == m_linkOfConnection.end()) continue;
        Link& link = *m_links[it->second];
        if (m_options.keepLog) note("link " + std::to_string(link.id) + " ended by the server: " + cause);
        // The link's state stays Open, so frames already on their way to the client still arrive,
        // while clientSend() refuses new ones.
        link.serverEnded = true;
        link.connection = 0;
        m_linkOfConnection.erase(it);
    }
}

void RoomHub::closeLink(Link& link, const std::string& cause, bool tellServer) {
    if (link.state != Link::State::Open && link.state != Link::State::Opening) return;
    if (m_options.keepLog) note("link " + std::to_string(link.id) + " dropped: " + cause);
    if (tellServer && link.connection) {
        m_out.clear();
        m_core.setTime(m_now);
        m_core.close(link.connection, cause, m_out);
        m_linkOfConnection.erase(link.connection);
        link.connection = 0;
        flush(m_out);
    }
    link.state = Link::State::Closed;
    ++link.generation;
    // Put straight into the inbox without link delay, so the client sees it at its next poll,
    // after the events already waiting there.
    link.inbox.push_back({RoomTransportEvent::Type::Closed, {}, cause});
}

void RoomHub::dropLink(int linkId, const std::string& cause) {
    auto it = m_links.find(linkId);
    if (it != m_links.end()) closeLink(*it->second, cause, true);
}

void RoomHub::scheduleDrop(int linkId, double atTime, const std::string& cause) {
    auto it = m_links.find(linkId);
    if (it == m_links.end()) return;
    Packet p;
    p.due = atTime;
    p.seq = m_seq++;
    p.link = linkId;
    p.type = Packet::Type::Drop;
    p.cause = cause;
    m_queue.push_back(std::move(p));
    std::push_heap(m_queue.begin(), m_queue.end(), Later{});
}

void RoomHub::deliver(Packet& p) {
    auto it = m_links.find(p.link);
    if (it == m_links.end()) return;
    Link& link = *it->second;
    // Handled before the generation check because scheduleDrop() stamps none: the drop hits
    // whichever opening is live at that time, and closeLink() ignores a link that is not open.
    if (p.type == Packet::Type::Drop) {
        closeLink(link, p.cause, true);
        return;
    }
    if (p.generation != link.generation) return;  // sent on an earlier opening of the link
    switch (p.type) {
    case Packet::Type::Opened:
        if (link.state != Link::State::Opening) return;
        link.state = Link::State::Open;
        link.connection = m_core.open();
        m_linkOfConnection[link.connection] = link.id;
        if (m_options.keepLog) note("link " + std::to_string(link.id) + " open");
        link.inbox.push_back({RoomTransportEvent::Type::Opened, {}, {}});
        break;
    case Packet::Type::ToServer:
        if (link.state != Link::State::Open || !link.connection) return;
        ++m_delivered;
        if (m_options.keepLog) note("link " + std::to_string(link.id) + " > " + RoomWire::clientKindName(p.frame.empty() ? 255 : p.frame[0]) +
             " " + std::to_string(p.frame.size()));
        m_out.clear();
        m_core.setTime(m_now);
        m_core.receiveFrame(link.connection, p.frame, m_out);
        flush(m_out);
        break;
    case Packet::Type::ToClient:
        if (link.state != Link::State::Open) return;
        ++m_delivered;
        if (m_options.keepLog) note("link " + std::to_string(link.id) + " < " + RoomWire::serverKindName(p.frame.empty() ? 255 : p.frame[0]) +
             " " + std::to_string(p.frame.size()));
        link.inbox.push_back({RoomTransportEvent::Type::Frame, std::move(p.frame), {}});
        break;
    case Packet::Type::Drop: break;
    }
}

void RoomHub::advance(double seconds) {
    const double until = m_now + std::max(0.0, seconds);
    while (!m_queue.empty() && m_queue.front().due <= until) {
        std::pop_heap(m_queue.begin(), m_queue.end(), Later{});
        Packet p = std::move(m_queue.back());
        m_queue.pop_back();
        // A drop may be scheduled for a time already past; the maximum keeps the clock from
        // running backwards. Answers queued by deliver() are delivered in this same loop if they
        // fall due by the end time.
        m_now = std::max(m_now, p.due);
        deliver(p);
    }
    m_now = until;
    m_core.setTime(m_now);
}

void RoomHub::step(double seconds) {
    advance(seconds);
    for (auto& c : m_clients) c.service->dispatch();
}

void RoomHub::run(double seconds, double stepSeconds) {
    // Rounds to the nearest whole number of steps, at least one. With steps of 1/60, 0.04 seconds
    // is 2.4 steps and runs 2; zero seconds still runs one. stepSeconds must be above zero.
    const int steps = std::max(1, static_cast<int>(seconds / stepSeconds + 0.5));
    for (int i = 0; i < steps; ++i) step(stepSeconds);
}

}  // namespace engine
