// The hub's simulated links: latency, jitter, loss, drops, and runs that repeat byte for byte.

#include "tests/engine/room/RoomTestSupport.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace room_test {
namespace {

class CountingListener : public RoomListener {
public:
    std::vector<int64_t> reliable, unreliable;
    void onEvent(uint8_t code, const RoomValue& content, int32_t) override {
        (code == 1 ? reliable : unreliable).push_back(content.asInt());
    }
};

class RoomHubTest : public testing_support::EngineTest {
protected:
    // Ann hosts "r1", Ben joins it; both recorded.
    void meet(RoomHub& hub, const RoomLinkOptions& annLink, const RoomLinkOptions& benLink) {
        ann = &hub.addClient("Ann", annLink);
        ben = &hub.addClient("Ben", benLink);
        ann->addListener(&annLog);
        ben->addListener(&benLog);
        ann->connect();
        ben->connect();
        hub.run(1.0);
        RoomOptions o;
        o.capacity = 4;
        ann->createRoom("r1", o);
        hub.run(1.0);
        ben->joinRoom("r1");
        hub.run(1.0);
        ASSERT_TRUE(ann->inRoom());
        ASSERT_TRUE(ben->inRoom());
        annLog.take();
        benLog.take();
    }
    RoomService* ann = nullptr;
    RoomService* ben = nullptr;
    Recorder annLog, benLog;
};

TEST_F(RoomHubTest, JitterNeverReordersReliableMessages) {
    RoomHub hub;
    const RoomLinkOptions link{0.05, 0.2, 0.0};
    meet(hub, link, link);
    CountingListener got;
    ben->addListener(&got);
    for (int i = 0; i < 200; ++i) {
        ann->raiseEvent(1, RoomValue(int32_t{i}), {});
        ann->raiseEvent(2, RoomValue(int32_t{i}), {RoomReceivers::Others, RoomCache::None, false});
        hub.step(0.005);
    }
    hub.run(2.0);
    ASSERT_EQ(got.reliable.size(), 200u);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(got.reliable[i], i);
    // The unreliable ones all arrive (no loss) but jitter lets them pass each other.
    ASSERT_EQ(got.unreliable.size(), 200u);
    EXPECT_FALSE(std::is_sorted(got.unreliable.begin(), got.unreliable.end()));
    ben->removeListener(&got);
}

TEST_F(RoomHubTest, LossHitsOnlyUnreliableMessages) {
    RoomHub hub(RoomHub::Options{7, {}, true});
    const RoomLinkOptions link{0.02, 0.01, 0.3};
    meet(hub, link, link);
    CountingListener got;
    ben->addListener(&got);
    for (int i = 0; i < 300; ++i) {
        ann->raiseEvent(1, RoomValue(int32_t{i}), {});
        ann->raiseEvent(2, RoomValue(int32_t{i}), {RoomReceivers::Others, RoomCache::None, false});
        hub.step(0.01);
    }
    hub.run(1.0);
    ASSERT_EQ(got.reliable.size(), 300u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(got.reliable[i], i);
    // Lost on either hop: about half get through (0.7 × 0.7).
    EXPECT_GT(got.unreliable.size(), 100u);
    EXPECT_LT(got.unreliable.size(), 200u);
    EXPECT_GT(hub.lost(), 0u);
    ben->removeListener(&got);
}

TEST_F(RoomHubTest, LatencyDelaysDeliveryByTheLinksOneWayTimes) {
    RoomHub hub;
    meet(hub, RoomLinkOptions{0.1, 0.0, 0.0}, RoomLinkOptions{0.05, 0.0, 0.0});
    ann->raiseEvent(1, RoomValue(int32_t{1}), {});
    hub.step(0.14);
    EXPECT_TRUE(benLog.lines.empty());
    hub.step(0.02);  // 0.1 up, 0.05 down
    EXPECT_EQ(benLog.take(), (std::vector<std::string>{"event 1 from 1 1"}));
}

TEST_F(RoomHubTest, AScheduledLinkDropGivesItsCausePlayerLeftAndAMasterSwitch) {
    RoomHub hub;
    meet(hub, RoomLinkOptions{}, RoomLinkOptions{});
    RoomService& cid = hub.addClient("Cid");
    Recorder cidLog;
    cid.addListener(&cidLog);
    cid.connect();
    hub.run(0.5);
    cid.joinRoom("r1");
    hub.run(0.5);
    annLog.take();
    benLog.take();
    cidLog.take();
    hub.scheduleDrop(hub.clientLink(0), hub.now() + 1.0, "link lost");
    hub.run(0.9);
    EXPECT_TRUE(ann->inRoom());
    hub.run(0.5);
    EXPECT_EQ(annLog.take(), (std::vector<std::string>{"disconnected: link lost"}));
    EXPECT_EQ(benLog.take(), (std::vector<std::string>{"left 1", "master 2"}));
    EXPECT_EQ(cidLog.take(), (std::vector<std::string>{"left 1", "master 2"}));
    EXPECT_TRUE(ben->isMasterClient());
    EXPECT_FALSE(ann->isConnected());
    // Messages sent on a dropped link go nowhere; a reconnect is a new player.
    ann->raiseEvent(1, RoomValue(), {});
    ann->connect();
    hub.run(0.5);
    ann->joinRoom("r1");
    hub.run(0.5);
    EXPECT_EQ(ann->localActor(), 4);
    EXPECT_EQ(benLog.take(), (std::vector<std::string>{"entered 4 Ann"}));
    cid.removeListener(&cidLog);
}

TEST_F(RoomHubTest, AnAttachedClientIsDispatchedInTheFramesInputPhase) {
    RoomHub hub;
    auto service = std::make_unique<RoomService>(hub.connectLink());
    Recorder log;
    service->addListener(&log);
    service->attachToFrame();
    service->connect();
    hub.advance(0.1);
    EXPECT_TRUE(log.lines.empty());  // nothing is dispatched between frames
    frame();
    hub.advance(0.1);
    frame();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"connected", "master server"}));
    service.reset();  // detaches from the frame
    frame();
}

// A small match with jitter and loss; returns the hub's log and every client's callbacks.
std::string scenario(uint64_t hubSeed, uint64_t coreSeed) {
    RoomHub::Options options;
    options.seed = hubSeed;
    options.core.seed = coreSeed;
    RoomHub hub(options);
    const RoomLinkOptions link{0.03, 0.05, 0.2};
    std::vector<std::unique_ptr<Recorder>> logs;
    for (int i = 0; i < 6; ++i) {
        RoomService& s = hub.addClient("P" + std::to_string(i), link);
        logs.push_back(std::make_unique<Recorder>());
        s.addListener(logs.back().get());
        s.connect();
    }
    hub.run(0.5);
    RoomOptions o;
    o.capacity = 3;
    o.properties = {{"RaceMultiType", 1}};
    o.lobbyKeys = {"RaceMultiType"};
    hub.client(0).createRoom("a", o);
    hub.client(1).createRoom("b", o);
    hub.run(0.5);
    for (int i = 2; i < 6; ++i) hub.client(i).joinRandomRoom({{"RaceMultiType", 1}}, 3);
    hub.run(0.5);
    for (int t = 0; t < 30; ++t) {
        for (size_t i = 0; i < hub.clientCount(); ++i)
            if (hub.client(i).inRoom())
                hub.client(i).raiseEvent(static_cast<uint8_t>(t % 3), RoomValue(int32_t{t}),
                                         {RoomReceivers::All, RoomCache::None, t % 2 == 0});
        hub.step(0.02);
    }
    hub.scheduleDrop(hub.clientLink(0), hub.now() + 0.1, "gone");
    hub.run(1.0);
    std::string all = hub.logText();
    for (const auto& l : logs)
        for (const auto& line : l->lines) all += line + '\n';
    return all;
}

TEST_F(RoomHubTest, TheSameSeedsGiveByteIdenticalLogs) {
    const std::string first = scenario(11, 5);
    EXPECT_EQ(first, scenario(11, 5));
    EXPECT_NE(first, scenario(12, 5));  // other jitter and loss
    EXPECT_NE(first.find("dropped: gone"), std::string::npos);
}

}  // namespace
}  // namespace room_test
