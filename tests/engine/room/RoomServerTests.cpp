// The room server's refusals, each with its reason, while the rooms of others go on unharmed.

#include "tests/engine/room/RoomServerDriver.h"
#include "tests/support/EngineTest.h"
#include "tools/roomserver/RoomToken.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <ctime>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#ifdef KART_ROOMSERVER

namespace room_test {
namespace {

using Clock = std::chrono::steady_clock;

class RoomServerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        driver = std::make_unique<ServerDriver>(KART_ROOMSERVER);
        ASSERT_NE(driver->server.port, 0) << driver->server.log();
        std::ifstream in(driver->server.dir + "/secret");
        std::getline(in, secret);
    }
    void TearDown() override {
        driver.reset();
        EngineTest::TearDown();
    }

    // Two players in a room, to show that a refusal elsewhere leaves them alone.
    void startBystanders() {
        a = &driver->add("Ann", {});
        b = &driver->add("Ben", {});
        a->addListener(&aLog);
        b->addListener(&bLog);
        a->connect();
        b->connect();
        driver->settle();
        a->createRoom("calm", RoomOptions{});
        driver->settle();
        b->joinRoom("calm");
        driver->settle();
        ASSERT_TRUE(b->inRoom());
    }
    void expectBystandersUnharmed() {
        bLog.take();
        a->raiseEvent(1, RoomValue("still here"), {});
        driver->settle();
        EXPECT_EQ(bLog.take(), (std::vector<std::string>{"event 1 from 1 'still here'"}));
        EXPECT_TRUE(a->inRoom());
    }
    // A raw link, polled until it closes or `seconds` pass; the causes and frames it got.
    struct Outcome {
        bool opened = false;
        std::string closed;
        std::vector<RoomServerMessage> messages;
    };
    Outcome pump(NetRoomClient& link, double seconds, const std::function<void()>& each = {}) {
        Outcome o;
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until && o.closed.empty()) {
            if (each) each();
            std::vector<RoomTransportEvent> events;
            link.poll(events);
            for (auto& e : events) {
                if (e.type == RoomTransportEvent::Type::Opened) o.opened = true;
                if (e.type == RoomTransportEvent::Type::Closed) o.closed = e.cause;
                if (e.type == RoomTransportEvent::Type::Frame) {
                    RoomServerMessage m;
                    if (RoomWire::decode(e.frame, m)) o.messages.push_back(m);
                }
            }
            for (RoomService* s : {a, b})
                if (s) s->dispatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return o;
    }
    static std::string disconnectCause(const Outcome& o) {
        for (const auto& m : o.messages)
            if (auto* d = std::get_if<smsg::Disconnect>(&m)) return d->cause;
        return "";
    }
    NetRoomClient::Endpoint endpoint() const { return {"127.0.0.1", driver->server.port, "/"}; }
    static std::vector<uint8_t> hello(const std::string& token, uint32_t protocol = kRoomProtocolVersion) {
        return RoomWire::encode(RoomClientMessage(cmsg::Hello{protocol, "kart", "1", "X", token}));
    }

    std::unique_ptr<ServerDriver> driver;
    std::string secret;
    RoomService* a = nullptr;
    RoomService* b = nullptr;
    Recorder aLog, bLog;
};

TEST_F(RoomServerTest, HellosWithBadTokensOrAnotherProtocolAreRefusedWithTheirReason) {
    startBystanders();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"garbage token", hello("not a token"), "bad token"},
        {"expired token", hello(roomserver::makeToken("tester", now - 10, secret)), "expired token"},
        {"foreign token", hello(roomserver::makeToken("tester", now + 3600, "another server's secret")), "bad token"},
        {"tampered token", hello(roomserver::makeToken("tester", now + 3600, secret) + "0"), "bad token"},
        {"other protocol", hello(driver->server.token, 7), "unsupported protocol 7"},
        {"no hello first", RoomWire::encode(RoomClientMessage(cmsg::JoinLobby{})), "no hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetRoomClient link(endpoint());
        link.open();
        bool sent = false;
        Outcome o = pump(link, 3.0, [&] {
            if (!sent) {
                std::vector<RoomTransportEvent> events;
                link.poll(events);
                for (auto& e : events)
                    if (e.type == RoomTransportEvent::Type::Opened) {
                        link.send(c.frame, true);
                        sent = true;
                    }
            }
        });
        EXPECT_TRUE(sent);
        EXPECT_EQ(disconnectCause(o), c.cause);
        EXPECT_NE(o.closed, "");
    }
    expectBystandersUnharmed();
}

TEST_F(RoomServerTest, AConnectionThatNeverSaysHelloIsClosedAfterFiveSeconds) {
    NetRoomClient link(endpoint());
    link.open();
    const auto start = Clock::now();
    Outcome o = pump(link, 8.0);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(o.opened);
    EXPECT_EQ(disconnectCause(o), "no hello in time");
    EXPECT_GT(waited, 4.5);
}

TEST_F(RoomServerTest, RandomBytesInsteadOfAHandshakeAreRefused) {
    startBystanders();
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), driver->server.port});
    std::mt19937 rng(5);
    std::vector<uint8_t> junk(4096);
    for (auto& byte : junk) byte = static_cast<uint8_t>(rng());
    junk[0] = 'X';
    boost::system::error_code ec;
    boost::asio::write(socket, boost::asio::buffer(junk), ec);
    std::vector<uint8_t> answer(65536);
    size_t total = 0;
    while (!ec) total += socket.read_some(boost::asio::buffer(answer), ec);  // until the server closes
    EXPECT_TRUE(ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) << ec.message();
    expectBystandersUnharmed();
    EXPECT_NE(driver->server.log().find("refused: bad handshake"), std::string::npos) << driver->server.log();
}

TEST_F(RoomServerTest, ATenMegabyteMessageClosesOnlyItsConnection) {
    startBystanders();
    NetRoomClient link(endpoint());
    link.open();
    bool sent = false;
    Outcome o = pump(link, 5.0, [&] {
        if (sent) return;
        std::vector<RoomTransportEvent> events;
        link.poll(events);
        for (auto& e : events)
            if (e.type == RoomTransportEvent::Type::Opened) {
                link.send(hello(driver->server.token), true);
                link.send(std::vector<uint8_t>(10 * 1024 * 1024, 7), true);
                sent = true;
            }
    });
    EXPECT_NE(o.closed, "");
    expectBystandersUnharmed();
    EXPECT_NE(driver->server.log().find("refused: message too large"), std::string::npos) << driver->server.log();
}

TEST_F(RoomServerTest, AFloodIsDroppedThenDisconnectedAfterFiveSecondsOverTheRate) {
    startBystanders();
    RoomService& flooder = driver->add("Flo", {});
    Recorder floLog;
    flooder.addListener(&floLog);
    flooder.connect();
    driver->settle();
    flooder.joinRoom("calm");
    driver->settle();
    ASSERT_TRUE(flooder.inRoom());
    bLog.take();
    const auto start = Clock::now();
    size_t sent = 0;
    while (flooder.isConnected() && Clock::now() - start < std::chrono::seconds(9)) {
        for (int i = 0; i < 20; ++i, ++sent) flooder.raiseEvent(9, RoomValue(int32_t{1}), {});
        for (auto& s : driver->services) s->dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    driver->settle();
    const double lasted = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(flooder.isConnected());
    EXPECT_TRUE(floLog.has("disconnected: rate limit exceeded"));
    EXPECT_GT(lasted, 5.0);
    // What got through: the burst and the allowed rate, far less than was sent.
    size_t relayed = 0;
    for (const auto& line : bLog.lines)
        if (line.rfind("event 9", 0) == 0) ++relayed;
    EXPECT_GT(relayed, 400u);
    EXPECT_LT(relayed, sent / 2);
    EXPECT_TRUE(bLog.has("left 3"));
    expectBystandersUnharmed();
}

TEST_F(RoomServerTest, TheConnectionOverTheLimitIsRefusedAsServerFull) {
    // Two of the connections are players in a room, which goes on relaying once the server is full.
    startBystanders();
    const size_t limit = RoomLimits{}.connections - 2;
    std::vector<std::unique_ptr<NetRoomClient>> links;
    size_t opened = 0;
    for (size_t i = 0; i < limit; ++i) {
        links.push_back(std::make_unique<NetRoomClient>(endpoint(), 1000.0));
        links.back()->open();
    }
    const auto until = Clock::now() + std::chrono::seconds(20);
    std::vector<bool> open(limit, false);
    while (opened < limit && Clock::now() < until) {
        for (size_t i = 0; i < limit; ++i) {
            std::vector<RoomTransportEvent> events;
            links[i]->poll(events);
            for (auto& e : events)
                if (e.type == RoomTransportEvent::Type::Opened && !open[i]) {
                    open[i] = true;
                    ++opened;
                    links[i]->send(hello(driver->server.token), true);
                }
        }
        for (auto& s : driver->services) s->dispatch();  // the players answer the server's pings
    }
    ASSERT_EQ(opened, limit);
    NetRoomClient extra(endpoint());
    extra.open();
    Outcome o = pump(extra, 5.0, [&] {
        for (auto& l : links) {
            std::vector<RoomTransportEvent> events;
            l->poll(events);
        }
        for (auto& s : driver->services) s->dispatch();
    });
    EXPECT_EQ(disconnectCause(o), "server full");
    EXPECT_NE(o.closed, "");
    expectBystandersUnharmed();
    EXPECT_TRUE(b->inRoom());
}

TEST_F(RoomServerTest, TheClientsClockFollowsTheServersByPing) {
    startBystanders();
    const auto start = Clock::now();
    const double before = a->serverTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    driver->settle();
    const double after = a->serverTime();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(before, 0.0);
    // The estimate moves with the local clock, give or take the corrections of the pings between.
    EXPECT_NEAR(after - before, elapsed, 0.02);
    // Both clients read the same clock, give or take the loopback's round trip.
    EXPECT_NEAR(a->serverTime(), b->serverTime(), 0.01);
}

TEST_F(RoomServerTest, SigtermStopsTheServerWithExitCodeZero) {
    startBystanders();
    EXPECT_EQ(driver->server.stop(), 0);
    driver->settle();
    EXPECT_FALSE(a->isConnected());
}

// The command line: help on stdout with status 0, every wrong use a message on stderr and 1.
TEST(RoomServerCommandLine, HelpSucceedsAndWrongUseFailsWithStatusOne) {
    auto run = [](const std::string& args, std::string& out) {
        FILE* p = popen((std::string(KART_ROOMSERVER) + " " + args + " 2>/dev/null").c_str(), "r");
        out.clear();
        char buf[256];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        const int status = p ? pclose(p) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    EXPECT_EQ(run("--help", out), 0);
    EXPECT_NE(out.find("roomserver serve --listen"), std::string::npos) << out;
    const char* wrong[] = {"", "serve", "serve --listen", "token --user u --ttl 10", "frobnicate --secret-file /dev/null",
                           "serve --listen 127.0.0.1:99999 --secret-file /nonexistent"};
    for (const char* args : wrong) {
        EXPECT_EQ(run(args, out), 1) << args;
        EXPECT_EQ(out, "") << args;
    }
}

}  // namespace
}  // namespace room_test

#endif
