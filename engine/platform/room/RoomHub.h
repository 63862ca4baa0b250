#pragma once
// The in-process room server: a RoomCore behind simulated links, on a clock that its owner
// advances. Each link has its latency, a seeded jitter and a loss rate for unreliable messages;
// reliable messages are never lost and keep their order (jitter only delays them). Links can be
// dropped at once or at a scheduled time, which the other players see as the player leaving.
//
// Run by a test (several clients in one process) or inside one game for an offline room. With the
// same seeds and the same calls, the hub's log is the same byte for byte.

#include "engine/platform/room/RoomCore.h"
#include "engine/platform/room/RoomService.h"
#include "engine/platform/room/RoomTransport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace engine {

struct RoomLinkOptions {
    double latency = 0.02;  // one way, seconds
    double jitter = 0.0;    // up to this much more, uniformly
    double loss = 0.0;      // chance that an unreliable message is lost
};

class RoomHub {
public:
    struct Options {
        uint64_t seed = 1;             // jitter and loss
        RoomCore::Options core;        // matchmaking's seed and the limits
        bool keepLog = true;
    };

    RoomHub();
    explicit RoomHub(Options options);
    ~RoomHub();
    RoomHub(const RoomHub&) = delete;
    RoomHub& operator=(const RoomHub&) = delete;

    // A transport over a new link (its number in `linkId`). Links outlive the hub safely: once
    // the hub is gone they are closed.
    std::unique_ptr<RoomTransport> connectLink(const RoomLinkOptions& options = {}, int* linkId = nullptr);
    // A client over a new link, kept by the hub and dispatched by step().
    RoomService& addClient(const std::string& nick, const RoomLinkOptions& options = {},
                           const RoomConnectSettings& settings = {});
    RoomService& client(size_t index) { return *m_clients[index].service; }
    int clientLink(size_t index) const { return m_clients[index].link; }
    size_t clientCount() const { return m_clients.size(); }

    // Moves the clock on, delivering every message that falls due on the way, in time order.
    void advance(double seconds);
    // advance(), then dispatch() of every client the hub keeps.
    void step(double seconds);
    // Steps of `stepSeconds` until `seconds` have passed.
    void run(double seconds, double stepSeconds = 1.0 / 60.0);

    // Ends a link now or at a time: the server closes its connection with the cause, and the
    // client learns of it with the same cause.
    void dropLink(int linkId, const std::string& cause);
    void scheduleDrop(int linkId, double atTime, const std::string& cause);

    double now() const { return m_now; }
    RoomCore& core() { return m_core; }
    const std::vector<std::string>& log() const { return m_log; }
    std::string logText() const;
    // Messages delivered and lost so far, over all links.
    uint64_t delivered() const { return m_delivered; }
    uint64_t lost() const { return m_lost; }

    struct Link;

private:
    struct Packet {
        double due = 0.0;
        uint64_t seq = 0;
        int link = 0;
        uint32_t generation = 0;  // the link's opening it belongs to
        enum class Type { ToServer, ToClient, Opened, Drop } type = Type::ToServer;
        std::vector<uint8_t> frame;
        bool reliable = true;
        std::string cause;
    };
    struct Later {
        bool operator()(const Packet& a, const Packet& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct Client {
        int link = 0;
        std::unique_ptr<RoomService> service;
    };

    friend class HubTransport;
    void clientOpen(Link& link);
    void clientClose(Link& link);
    void clientSend(Link& link, std::vector<uint8_t> frame, bool reliable);
    void schedule(Link& link, Packet::Type type, std::vector<uint8_t> frame, bool reliable);
    void deliver(Packet& packet);
    void flush(std::vector<RoomCore::Outgoing>& out);
    void closeLink(Link& link, const std::string& cause, bool tellServer);
    void note(const std::string& line);
    double delay(const Link& link);

    Options m_options;
    RoomCore m_core;
    std::mt19937_64 m_random;
    double m_now = 0.0;
    uint64_t m_seq = 0;
    uint64_t m_delivered = 0;
    uint64_t m_lost = 0;
    std::vector<Packet> m_queue;  // a heap by (due, seq)
    std::map<int, std::shared_ptr<Link>> m_links;
    std::map<RoomCore::ConnectionId, int> m_linkOfConnection;
    int m_nextLink = 1;
    std::vector<Client> m_clients;
    std::vector<std::string> m_log;
    std::vector<RoomCore::Outgoing> m_out;
    std::vector<uint8_t> m_encodeBuffer;
};

}  // namespace engine
