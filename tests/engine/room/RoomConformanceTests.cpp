// The room service's behaviour as every server driver must give it: matchmaking, rooms, actors,
// the master, events, the room cache, network objects, refusals, pausing and backing out.

#include "engine/core/Builder.h"
#include "engine/scene/Templates.h"
#include "tests/engine/room/RoomServerDriver.h"
#include "tests/engine/room/RoomTestSupport.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace room_test {
namespace {

using Lines = std::vector<std::string>;

// Records the calls its object receives (in the template of the network objects below).
class CallLog final : public Component {
public:
    // Static because the template builds the component and no test can hand it a pointer. The
    // copies of all peers write to this one list, so a call delivered on two peers gives two
    // lines. SetUp points it at the fixture's calls, and handlers write nothing while it is null.
    static inline std::vector<std::string>* sink = nullptr;
    void awake() override {
        auto* view = gameObject()->getComponent<NetworkView>();
        for (const char* name : {"init", "poke"}) {
            // The lambda copies the pointer in name, not the text. That holds after the loop
            // because it points at a string literal.
            view->setRpc(name, [this, view, name](const std::vector<RoomValue>& args, const RpcInfo& info) {
                // A line reads like "init 1001 from 1 'car json' 12": call, view id, sending
                // actor, then the arguments in order. Expectations compare the whole text, so a
                // change of format here breaks them.
                std::string line = std::string(name) + " " + std::to_string(view->viewId()) + " from " +
                                   std::to_string(info.sender);
                for (const auto& a : args) line += " " + text(a);
                if (sink) sink->push_back(line);
            });
        }
    }
};

using DriverFactory = std::function<std::unique_ptr<Driver>()>;

// The test parameter is a factory rather than a driver, so each test gets a server of its own and
// no rooms or actor numbers carry over from another test. The tests reach the server through the
// Driver interface and ask it where drivers may differ, as with serverLogsHere.
class RoomConformance : public testing_support::EngineTest, public ::testing::WithParamInterface<DriverFactory> {
protected:
    // Adding the template makes "Net/Box" known to the whole process. A service still has to
    // register the name for itself, which peer() does.
    void SetUp() override {
        EngineTest::SetUp();
        driver = GetParam()();
        CallLog::sink = &calls;
        Templates::add("Net/Box", Builder("Box").with<NetworkView>().with<CallLog>());
    }
    // Peers hold plain pointers to services obtained from the driver, so they go before it. The
    // sink is cleared because it is static and would otherwise point into a destroyed fixture.
    void TearDown() override {
        peers.clear();
        CallLog::sink = nullptr;
        driver.reset();
        EngineTest::TearDown();
    }

    // Makes a client without connecting it, for tests that watch the connection itself. The
    // recorder is added first, so it comes ahead of the listeners a test adds later.
    Peer& peer(const std::string& nick, RoomConnectSettings settings = {}) {
        auto p = std::make_unique<Peer>();
        p->service = &driver->add(nick, settings);
        p->service->addListener(p->recorder.get());
        p->service->registerNetworkTemplate("Net/Box");
        peers.push_back(std::move(p));
        return *peers.back();
    }
    // Connected and in the lobby, with the recorder emptied.
    Peer& lobbyPeer(const std::string& nick, RoomConnectSettings settings = {}) {
        // The lobby can be asked for once the connection is complete, hence a settle after each
        // step.
        Peer& p = peer(nick, settings);
        p->connect();
        driver->settle();
        p->joinLobby();
        driver->settle();
        EXPECT_TRUE(p->inLobby()) << nick;
        p.recorder->take();
        return p;
    }
    // Just "RaceMultiType" is listed for the lobby, so it is the property a random join can filter
    // on. The other two still reach those who join.
    static RoomOptions league(int type, uint8_t capacity = 4) {
        RoomOptions o;
        o.capacity = capacity;
        o.properties = {{"RaceMultiType", type}, {"EnemyCars", "[]"}, {"RaceId", 7}};
        o.lobbyKeys = {"RaceMultiType"};
        return o;
    }
    // A peer in a new room of its own.
    Peer& host(const std::string& nick, const std::string& room, const RoomOptions& options) {
        // The creator of a room is actor 1 and its master, which the expected lines and view ids
        // below rely on.
        Peer& p = lobbyPeer(nick);
        p->createRoom(room, options);
        driver->settle();
        EXPECT_TRUE(p->inRoom()) << nick;
        p.recorder->take();
        return p;
    }
    // Empties the joiner's own recorder only. Peers already in the room keep their "entered" lines
    // until a test takes them, and whatever the cache replays to the joiner's recorder is lost
    // here.
    Peer& joiner(const std::string& nick, const std::string& room) {
        Peer& p = lobbyPeer(nick);
        p->joinRoom(room);
        driver->settle();
        EXPECT_TRUE(p->inRoom()) << nick;
        p.recorder->take();
        return p;
    }
    // Keeps the order of the room's player list and does not sort, so comparisons with it check
    // the order too.
    static std::vector<int32_t> actors(const Peer& p) {
        std::vector<int32_t> out;
        for (const auto& pl : p->room()->players) out.push_back(pl.actor);
        return out;
    }
    void takeAll() {
        for (auto& p : peers) p->recorder->take();
        calls.clear();
    }

    std::unique_ptr<Driver> driver;
    // Held by unique_ptr so that the Peer references the tests keep stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::string> calls;
};

// The first two lines both come from connect(). Reaching the master server does not enter the
// lobby, which has to be asked for.
TEST_P(RoomConformance, ConnectingReportsConnectedThenMasterThenLobby) {
    Peer& p = peer("Ann");
    ASSERT_TRUE(p->connect());
    driver->settle();
    ASSERT_TRUE(p->joinLobby());
    driver->settle();
    EXPECT_EQ(p.recorder->take(), (Lines{"connected", "master server", "joined lobby"}));
    EXPECT_TRUE(p->inLobby());
}

// One existing room and one seeker. The capacity is the one the seeker asks for, and 0 accepts a
// room of any size.
struct MatchCase {
    const char* name;
    std::function<void(RoomOptions&)> room;  // the existing room, changed from league(1)
    int type;                                 // the seeker's wanted "RaceMultiType"
    uint8_t capacity;
    bool joins;
    // Closing is done on the running room with setRoomOpen, not through the options it is created
    // with.
    bool roomClosed = false;
};

// Each refused case differs from the matching one in a single respect where it can. For "full",
// the room has one seat, taken by its host, and the seeker also asks for capacity 1, so the
// missing seat is what refuses it and not a capacity mismatch.
TEST_P(RoomConformance, RandomJoinMatchesOnlyOpenVisibleRoomsWithASeatAndEqualListedProperties) {
    const std::vector<MatchCase> cases = {
        {"matching room", [](RoomOptions&) {}, 1, 4, true},
        {"any capacity asked", [](RoomOptions&) {}, 1, 0, true},
        {"other league type", [](RoomOptions&) {}, 2, 4, false},
        {"capacity differs", [](RoomOptions&) {}, 1, 3, false},
        {"invisible", [](RoomOptions& o) { o.visible = false; }, 1, 4, false},
        {"full", [](RoomOptions& o) { o.capacity = 1; }, 1, 1, false},
        {"not lobby-listed", [](RoomOptions& o) { o.lobbyKeys.clear(); }, 1, 4, false},
        {"closed", [](RoomOptions&) {}, 1, 4, false, true},
    };
    int n = 0;
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        RoomOptions options = league(1);
        c.room(options);
        const std::string name = "room-" + std::to_string(n++);
        Peer& h = host("H" + name, name, options);
        if (c.roomClosed) {
            h->setRoomOpen(false);
            driver->settle();
        }
        Peer& s = lobbyPeer("S" + name);
        s->joinRandomRoom({{"RaceMultiType", c.type}}, c.capacity);
        driver->settle();
        if (c.joins) {
            // A successful join takes the seeker out of the lobby before it reports the room. A
            // failed one leaves it there, so it can try again without a new joinLobby().
            EXPECT_EQ(s.recorder->take(), (Lines{"left lobby", "joined room"}));
            ASSERT_TRUE(s->inRoom());
            EXPECT_EQ(s->room()->name, name);
            EXPECT_EQ(s->room()->properties.find("RaceId")->asInt(), 7);
            EXPECT_EQ(h.recorder->take(), (Lines{"entered 2 S" + name}));
        } else {
            EXPECT_EQ(s.recorder->take(), (Lines{"join random failed 32760"}));
            EXPECT_TRUE(s->inLobby());
        }
        // Leave nothing behind for the next case.
        for (Peer* p : {&h, &s})
            if ((*p)->inRoom()) (*p)->leaveRoom();
        driver->settle();
        // A room left over from one case could satisfy a later one: the first case's room has type
        // 1 and capacity 4, which is just what the "closed" case seeks. A driver that gives no
        // count passes this check.
        ASSERT_EQ(driver->rooms().value_or(0), 0u);
    }
}

// The failed search leaves Ann in the lobby, as the "left lobby" line of her later create shows.
TEST_P(RoomConformance, RandomJoinWithNoRoomAtAllFailsWithNoMatchAndTheSeekerCanCreateOne) {
    Peer& a = lobbyPeer("Ann");
    a->joinRandomRoom({{"RaceMultiType", 1}}, 4);
    driver->settle();
    EXPECT_EQ(a.recorder->take(), (Lines{"join random failed 32760"}));
    a->createRoom("r1", league(1));
    driver->settle();
    EXPECT_EQ(a.recorder->take(), (Lines{"left lobby", "created room", "joined room"}));
    Peer& b = lobbyPeer("Ben");
    b->joinRandomRoom({{"RaceMultiType", 1}}, 4);
    driver->settle();
    ASSERT_TRUE(b->inRoom());
    EXPECT_EQ(b->room()->name, "r1");
    // "EnemyCars" is not listed for the lobby, yet a player inside the room can read it.
    EXPECT_EQ(b->room()->properties.find("EnemyCars")->asString(), "[]");
}

// The room's name and properties would suit Ben. The differing gameVersion alone hides it, from
// the random join and from the join by name.
TEST_P(RoomConformance, OtherAppVersionsNeverMeet) {
    host("Ann", "r1", league(1));
    RoomConnectSettings other;
    other.gameVersion = "2";
    Peer& b = lobbyPeer("Ben", other);
    b->joinRandomRoom({{"RaceMultiType", 1}}, 4);
    b->joinRoom("r1");  // refused locally: the random join is pending
    driver->settle();
    // One line for two requests: a locally refused join calls no listener.
    EXPECT_EQ(b.recorder->take(), (Lines{"join random failed 32760"}));
    b->joinRoom("r1");
    driver->settle();
    // The code is the one for a missing room, so Ben does not learn that the name exists under
    // another version.
    EXPECT_EQ(b.recorder->take(), (Lines{"join failed " + std::to_string(RoomError::RoomMissing)}));
}

// Cid stays in the lobby through four refusals, so each request starts from the same state.
// Capacity 2 makes Ann and Ben fill the room.
TEST_P(RoomConformance, NamedJoinsAndCreatesFailWithTheirCodes) {
    Peer& a = host("Ann", "r1", league(1, 2));
    joiner("Ben", "r1");
    Peer& c = lobbyPeer("Cid");
    c->createRoom("r1", league(1));
    driver->settle();
    EXPECT_EQ(c.recorder->take(), (Lines{"create failed " + std::to_string(RoomError::RoomExists)}));
    c->joinRoom("r1");
    driver->settle();
    EXPECT_EQ(c.recorder->take(), (Lines{"join failed " + std::to_string(RoomError::RoomFull)}));
    c->joinRoom("nowhere");
    driver->settle();
    EXPECT_EQ(c.recorder->take(), (Lines{"join failed " + std::to_string(RoomError::RoomMissing)}));
    // Closed first, then Ben leaves. With his seat free, the closed room is the one reason left to
    // refuse Cid.
    a->setRoomOpen(false);
    driver->settle();
    // Ben is peers[1], since peers are stored in the order they were made.
    peers[1]->service->leaveRoom();
    driver->settle();
    c->joinRoom("r1");
    driver->settle();
    EXPECT_EQ(c.recorder->take(), (Lines{"join failed " + std::to_string(RoomError::RoomClosed)}));
    EXPECT_TRUE(c->inLobby());
}

// Ben's number 2 is free again when Dan joins, but Dan gets 4. Numbers are handed out by a rising
// count, so one that was seen earlier can't come to mean another player.
TEST_P(RoomConformance, ActorNumbersRiseAndAreNeverReusedAndPlayersAreListedInOrder) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    Peer& c = joiner("Cid", "r1");
    EXPECT_EQ(b->localActor(), 2);
    b->leaveRoom();
    driver->settle();
    Peer& d = joiner("Dan", "r1");
    EXPECT_EQ(d->localActor(), 4);
    EXPECT_EQ(actors(d), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(actors(a), (std::vector<int32_t>{1, 3, 4}));
    // Ann's recorder was last emptied in host(), so this is her whole history of the room.
    EXPECT_EQ(a.recorder->take(), (Lines{"entered 2 Ben", "entered 3 Cid", "left 2", "entered 4 Dan"}));
    EXPECT_EQ(c->room()->findPlayer(4)->nick, "Dan");
}

// With actors 1, 2 and 3, the master's leaving passes the role to 2. The others hear of the
// departure before the new master, so a listener told "master 2" already knows that 1 has gone.
TEST_P(RoomConformance, TheLowestActorLeftBecomesMaster) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    Peer& c = joiner("Cid", "r1");
    EXPECT_TRUE(a->isMasterClient());
    takeAll();
    a->leaveRoom();
    driver->settle();
    EXPECT_EQ(b.recorder->take(), (Lines{"left 1", "master 2"}));
    EXPECT_EQ(c.recorder->take(), (Lines{"left 1", "master 2"}));
    EXPECT_TRUE(b->isMasterClient());
    c->leaveRoom();  // not the master: no switch
    driver->settle();
    EXPECT_EQ(b.recorder->take(), (Lines{"left 3"}));
    EXPECT_TRUE(b->isMasterClient());
}

// Leaving is reported as two steps, and the second is the same "master server" line that a new
// connection gives. The lobby must be joined again before the next search there.
TEST_P(RoomConformance, LeavingReturnsToTheMasterServerOutsideTheLobby) {
    Peer& a = host("Ann", "r1", league(1));
    a->leaveRoom();
    driver->settle();
    EXPECT_EQ(a.recorder->take(), (Lines{"left room", "master server"}));
    EXPECT_EQ(a->state(), RoomService::State::ConnectedToMaster);
    EXPECT_FALSE(a->inLobby());
    EXPECT_EQ(a->room(), nullptr);
    EXPECT_EQ(driver->rooms().value_or(0), 0u);
    a->joinLobby();
    driver->settle();
    EXPECT_EQ(a.recorder->take(), (Lines{"joined lobby"}));
}

TEST_P(RoomConformance, PropertiesKeepTheirOrderAndChangesReachEveryone) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    // Drops the "entered 2 Ben" line, so both recorders can be compared with the same expected
    // lines.
    a.recorder->take();
    b->setLocalPlayerProperties({{"LocalCar", "{\"m_uuid\":5}"}});
    a->setRoomProperties({{"Master", "Ann"}});
    driver->settle();
    // Those who make a change are told of it like the others: Ben hears his own player property
    // and Ann her own room property.
    const Lines expected = {"player props 2 LocalCar='{\"m_uuid\":5}'", "room props Master='Ann'"};
    EXPECT_EQ(a.recorder->take(), expected);
    EXPECT_EQ(b.recorder->take(), expected);
    std::vector<std::string> keys;
    for (const auto& [k, v] : b->room()->properties.entries()) keys.push_back(k);
    // A key added later goes after the ones from creation, which keep the order league() gave
    // them.
    EXPECT_EQ(keys, (std::vector<std::string>{"RaceMultiType", "EnemyCars", "RaceId", "Master"}));
    EXPECT_EQ(a->room()->findPlayer(2)->properties.find("LocalCar")->asString(), "{\"m_uuid\":5}");
    // A late joiner sees both.
    Peer& c = joiner("Cid", "r1");
    EXPECT_EQ(c->room()->findPlayer(2)->properties.size(), 1u);
    EXPECT_EQ(c->room()->properties.find("Master")->asString(), "Ann");
}

// Who should hear one event. The host is actor 1 and master, the sender is actor 2, another member
// is actor 3, and the late joiner enters after the event was delivered.
struct EventCase {
    const char* name;
    RoomReceivers receivers;
    RoomCache cache;
    bool toMaster, toSender, toOther, toLateJoiner;
};

// The sender is deliberately not the master, so receiving as master and receiving as sender can be
// told apart.
TEST_P(RoomConformance, EventsReachTheirReceiversAndTheCacheReachesLateJoiners) {
    const std::vector<EventCase> cases = {
        {"others", RoomReceivers::Others, RoomCache::None, true, false, true, false},
        {"all", RoomReceivers::All, RoomCache::None, true, true, true, false},
        {"master", RoomReceivers::Master, RoomCache::None, true, false, false, false},
        {"others cached", RoomReceivers::Others, RoomCache::Add, true, false, true, true},
        {"all cached", RoomReceivers::All, RoomCache::Add, true, true, true, true},
    };
    int n = 0;
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string room = "r" + std::to_string(n++);
        Peer& m = host("M" + room, room, league(1));
        Peer& s = joiner("S" + room, room);
        Peer& o = joiner("O" + room, room);
        takeAll();
        s->raiseEvent(4, RoomValue(int32_t{9}), {c.receivers, c.cache, true});
        driver->settle();
        const std::string line = "event 4 from 2 9";
        EXPECT_EQ(m.recorder->has(line), c.toMaster);
        EXPECT_EQ(s.recorder->has(line), c.toSender);
        EXPECT_EQ(o.recorder->has(line), c.toOther);
        // Joins by hand because joiner() empties the recorder, and a replayed event would go with
        // it.
        Peer& late = lobbyPeer("L" + room);
        late->joinRoom(room);
        driver->settle();
        EXPECT_EQ(late.recorder->has(line), c.toLateJoiner);
        for (Peer* p : {&m, &s, &o, &late}) (*p)->leaveRoom();
        driver->settle();
    }
}

TEST_P(RoomConformance, CachedEventsAreReplayedToJoinersInOrderAndRemovedOnRequest) {
    Peer& a = host("Ann", "r1", league(1));
    a->raiseEvent(1, "first", {RoomReceivers::Others, RoomCache::Add, true});
    a->raiseEvent(2, "second", {RoomReceivers::Others, RoomCache::Add, true});
    a->raiseEvent(3, "not kept", {RoomReceivers::Others, RoomCache::None, true});
    // The second event with code 1 is added beside the first and does not replace it, so Ben's
    // replay below has both, with code 2 between them.
    a->raiseEvent(1, "again", {RoomReceivers::Others, RoomCache::Add, true});
    driver->settle();
    Peer& b = lobbyPeer("Ben");
    b->joinRoom("r1");
    driver->settle();
    EXPECT_EQ(b.recorder->take(),
              (Lines{"left lobby", "joined room", "event 1 from 1 'first'", "event 2 from 1 'second'", "event 1 from 1 'again'"}));
    // Removal goes by event code here: with null content, one request takes out both "first" and
    // "again" and leaves the event with code 2.
    a->raiseEvent(1, RoomValue(), {RoomReceivers::Others, RoomCache::Remove, true});
    driver->settle();
    EXPECT_EQ(b.recorder->take(), Lines{});  // removal is not an event
    Peer& c = lobbyPeer("Cid");
    c->joinRoom("r1");
    driver->settle();
    EXPECT_EQ(c.recorder->take(), (Lines{"left lobby", "joined room", "event 2 from 1 'second'"}));
}

// Covers what is replayed to Cid: the objects and the buffered calls, each call after the object
// it belongs to. "poke" is sent unbuffered and so is missing from his replay.
TEST_P(RoomConformance, ObjectsAndBufferedCallsReachALateJoinerInOrder) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    NetworkView* car = a->instantiate("Net/Box", Vector3(1, 2, 3), Quaternion(1, 0, 0, 0));
    ASSERT_NE(car, nullptr);
    // View ids are the actor number times 1000 plus a count from 1, so actor 1 starts at 1001 and
    // actor 2 at 2001. Clients can number their objects without asking the server.
    EXPECT_EQ(car->viewId(), 1001);
    EXPECT_TRUE(car->isMine());
    a->rpc(car, "init", RoomReceivers::Others, true, {RoomValue("car json"), RoomValue(int32_t{12})});
    a->rpc(car, "poke", RoomReceivers::Others, false, {RoomValue("once")});
    NetworkView* bot = b->instantiate("Net/Box", Vector3(0), Quaternion(1, 0, 0, 0));
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->viewId(), 2001);
    // Lets Ben's object reach Ann before a call is made on it.
    driver->settle();
    b->rpc(bot, "init", RoomReceivers::All, true, {RoomValue("bot json")});
    driver->settle();
    // Ben's "init" appears twice because it goes to All: once on his own object and once on Ann's
    // copy. Ann's calls go to Others and so are logged once each, by Ben's copy.
    EXPECT_EQ(calls, (Lines{"init 1001 from 1 'car json' 12", "poke 1001 from 1 'once'", "init 2001 from 2 'bot json'",
                            "init 2001 from 2 'bot json'"}));
    NetworkView* copy = b->findView(1001);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isMine());
    EXPECT_EQ(copy->ownerActor(), 1);
    EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));

    calls.clear();
    // joiner() is fine here although it empties the recorder, because calls are logged in a
    // separate list.
    Peer& c = joiner("Cid", "r1");
    EXPECT_EQ(c->viewCount(), 2u);
    EXPECT_EQ(calls, (Lines{"init 1001 from 1 'car json' 12", "init 2001 from 2 'bot json'"}));
}

TEST_P(RoomConformance, NetworkDestroyRemovesTheObjectEverywhereAndFromTheCache) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    NetworkView* box = a->instantiate("Net/Box", Vector3(0), Quaternion(1, 0, 0, 0));
    // The buffered call gives the cache something beyond the object itself, so Cid's empty log
    // below shows that both were removed.
    a->rpc(box, "init", RoomReceivers::Others, true, {RoomValue(1)});
    driver->settle();
    ASSERT_NE(b->findView(1001), nullptr);
    // Another client's object may not be destroyed by a non-master.
    EXPECT_FALSE(b->networkDestroy(b->findView(1001)));
    EXPECT_TRUE(a->networkDestroy(box));
    driver->settle();
    frame();
    EXPECT_EQ(a->viewCount(), 0u);
    EXPECT_EQ(b->viewCount(), 0u);
    calls.clear();
    Peer& c = joiner("Cid", "r1");
    EXPECT_EQ(c->viewCount(), 0u);
    EXPECT_TRUE(calls.empty());
}

// Ben leaves three things behind: an object, a buffered call on it and a cached event. None of
// them may reach Cid, who joins after him.
TEST_P(RoomConformance, ALeaversObjectsAndCacheGoAndEmptyRoomsAreRemoved) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    NetworkView* box = b->instantiate("Net/Box", Vector3(0), Quaternion(1, 0, 0, 0));
    b->rpc(box, "init", RoomReceivers::Others, true, {RoomValue(1)});
    b->raiseEvent(5, "kept", {RoomReceivers::Others, RoomCache::Add, true});
    driver->settle();
    ASSERT_EQ(a->viewCount(), 1u);
    b->leaveRoom();
    driver->settle();
    frame();
    EXPECT_EQ(a->viewCount(), 0u);
    // The leaver's own service drops its objects too, not just the copies on the others.
    EXPECT_EQ(b->viewCount(), 0u);
    Peer& c = lobbyPeer("Cid");
    // Joined by hand so that a wrongly replayed "event 5" would still be in the recorder.
    c->joinRoom("r1");
    driver->settle();
    EXPECT_EQ(c.recorder->take(), (Lines{"left lobby", "joined room"}));
    EXPECT_EQ(c->viewCount(), 0u);
    a->leaveRoom();
    c->leaveRoom();
    driver->settle();
    EXPECT_EQ(driver->rooms().value_or(0), 0u);
}

TEST_P(RoomConformance, MasterOnlyEventsAndConnectionClosingAreRefusedToOthers) {
    RoomOptions options = league(1);
    // Event codes that only the master may raise in this room. Ben's attempt with code 3 goes to
    // the server, which drops it, while his closeConnection() already fails in his own service.
    options.masterOnlyEvents = {0, 3};
    options.allowCloseConnection = true;
    Peer& m = host("Ann", "r1", options);
    Peer& b = joiner("Ben", "r1");
    Peer& c = joiner("Cid", "r1");
    takeAll();
    b->raiseEvent(3, RoomValue(), {RoomReceivers::All, RoomCache::None, true});
    EXPECT_FALSE(b->closeConnection(3));  // refused here already
    driver->settle();
    EXPECT_EQ(m.recorder->take(), Lines{});
    EXPECT_EQ(c.recorder->take(), Lines{});
    // The server's log can be checked only with a driver whose server logs in this process.
    if (driver->serverLogsHere()) {
        EXPECT_TRUE(logged(LogType::Warning, "Room service: actor 2 may not raise event 3 (master client only)"));
    }

    m->raiseEvent(3, RoomValue(), {RoomReceivers::All, RoomCache::None, true});
    driver->settle();
    EXPECT_EQ(m.recorder->take(), (Lines{"event 3 from 1 null"}));
    // Ben's recorder was not emptied after his refused attempt. A single line therefore also shows
    // that his own event, sent to All, did not come back to him.
    EXPECT_EQ(b.recorder->take(), (Lines{"event 3 from 1 null"}));

    EXPECT_TRUE(m->closeConnection(3));
    driver->settle();
    // The event line is still there because Cid's recorder was last taken before the master raised
    // it.
    EXPECT_EQ(c.recorder->take(), (Lines{"event 3 from 1 null", "disconnected: connection closed by the master client"}));
    EXPECT_EQ(c->state(), RoomService::State::Disconnected);
    EXPECT_EQ(b.recorder->take(), (Lines{"left 3"}));
    if (driver->serverLogsHere()) {
        EXPECT_TRUE(logged(LogType::Info, "Room service: master actor 1 closed the connection of actor 3 in room r1"));
    }
    EXPECT_TRUE(logged(LogType::Info, "Room service: closing the connection of actor 3"));
}

// league() does not set allowCloseConnection, so even the master is refused and Ben stays.
TEST_P(RoomConformance, ClosingConnectionsNeedsARoomThatAllowsIt) {
    Peer& m = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    EXPECT_FALSE(m->closeConnection(2));
    driver->settle();
    EXPECT_TRUE(b->inRoom());
}

// Pausing stops delivery to listeners, not receiving: the messages are counted as held and come
// out in their order of arrival after the resume.
TEST_P(RoomConformance, PausedDispatchHoldsMessagesInOrderUntilResumed) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    b->setDispatchPaused(true);
    for (int i = 0; i < 3; ++i) a->raiseEvent(4, RoomValue(int32_t{i}), {});
    driver->settle();
    EXPECT_EQ(b.recorder->take(), Lines{});
    EXPECT_EQ(b->heldMessages(), 3u);
    b->setDispatchPaused(false);
    driver->settle();
    EXPECT_EQ(b.recorder->take(), (Lines{"event 4 from 1 0", "event 4 from 1 1", "event 4 from 1 2"}));
}

// A listener that pauses dispatch when it hears event 0, as a scene change does.
class PauseOnStart : public RoomListener {
public:
    explicit PauseOnStart(RoomService& s) : service(s) {}
    void onEvent(uint8_t code, const RoomValue&, int32_t) override {
        if (code == 0) service.setDispatchPaused(true);
    }
    RoomService& service;
};

// Both events are sent before the settle, so the pause falls between them. The second is held
// although it was raised before dispatch was paused.
TEST_P(RoomConformance, PausingInsideACallbackStopsTheRestOfTheDispatch) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    PauseOnStart pause(*b.service);
    b->addListener(&pause);
    a->raiseEvent(0, RoomValue(), {});
    a->raiseEvent(4, RoomValue(int32_t{1}), {});
    driver->settle();
    EXPECT_EQ(b.recorder->take(), (Lines{"event 0 from 1 null"}));
    b->setDispatchPaused(false);
    driver->settle();
    EXPECT_EQ(b.recorder->take(), (Lines{"event 4 from 1 1"}));
    // The listener is a local, while the service lives until TearDown. It must be removed before
    // it goes out of scope.
    b->removeListener(&pause);
}

// Capacity 16 makes room for ten players: Ann, Ben and eight more senders.
TEST_P(RoomConformance, TooManyHeldMessagesDisconnectWithALoggedCause) {
    // Several senders, each within a server's burst allowance.
    Peer& a = host("Ann", "r1", league(1, 16));
    Peer& b = joiner("Ben", "r1");
    std::vector<Peer*> senders = {&a};
    for (int i = 0; i < 8; ++i) senders.push_back(&joiner("S" + std::to_string(i), "r1"));
    takeAll();
    b->setDispatchPaused(true);
    const size_t limit = b->limits().dispatchQueue;
    // The rounded-up share passes the limit in total. With a limit of 4096 and nine senders, each
    // raises 455 + 1 = 456 events, 4104 altogether.
    const size_t each = limit / senders.size() + 1;
    ASSERT_LT(each, 500u);
    for (Peer* s : senders)
        for (size_t i = 0; i < each; ++i) (*s)->raiseEvent(4, RoomValue(int32_t{1}), {});
    driver->settle();
    EXPECT_EQ(b->state(), RoomService::State::Disconnected) << b->heldMessages() << " held";
    // None of the held events is delivered on the way out; the listener hears just the cause.
    EXPECT_EQ(b.recorder->take(), (Lines{"disconnected: too many messages held while dispatch was paused"}));
    // The number is written out in the expected text, so a change of the dispatchQueue limit has
    // to be made here as well.
    EXPECT_TRUE(logged(LogType::Error, "Room service: more than 4096 messages held while dispatch is paused; disconnecting"));
    EXPECT_TRUE(a.recorder->has("left 2"));
}

TEST_P(RoomConformance, LeavingDuringACreateLeavesOnceItCompletesAndFreesTheRoom) {
    Peer& a = lobbyPeer("Ann");
    a->createRoom("r1", league(1));
    // There is no settle after createRoom(), so the create is still pending. leaveRoom() accepts
    // that and takes effect once the create completes, without "created room" or "joined room"
    // being reported.
    EXPECT_TRUE(a->leaveRoom());
    driver->settle();
    EXPECT_EQ(a.recorder->take(), (Lines{"left room", "master server"}));
    EXPECT_FALSE(a->inRoom());
    EXPECT_EQ(driver->rooms().value_or(0), 0u);
    // Nobody is held in a room its master backed out of.
    Peer& b = lobbyPeer("Ben");
    // This search would match league(1), so the failure shows that the room is gone.
    b->joinRandomRoom({{"RaceMultiType", 1}}, 4);
    driver->settle();
    EXPECT_EQ(b.recorder->take(), (Lines{"join random failed 32760"}));
}

TEST_P(RoomConformance, LeavingDuringARandomJoinLeavesOnceItCompletes) {
    Peer& h = host("Ann", "r1", league(1));
    Peer& b = lobbyPeer("Ben");
    b->joinRandomRoom({{"RaceMultiType", 1}}, 4);
    b->leaveRoom();
    driver->settle();
    EXPECT_EQ(b.recorder->take(), (Lines{"left room", "master server"}));
    // The join did complete on the server, so the host sees Ben come and go although Ben himself
    // never hears "joined room".
    EXPECT_EQ(h.recorder->take(), (Lines{"entered 2 Ben", "left 2"}));
    EXPECT_EQ(actors(h), (std::vector<int32_t>{1}));
}

TEST_P(RoomConformance, UnregisteredTemplatesAndNonFinitePosesMakeNothing) {
    Peer& a = host("Ann", "r1", league(1));
    Peer& b = joiner("Ben", "r1");
    // Templates is shared by the process, so Ben's side could build the object. What stops it is
    // that his service has not registered the name.
    Templates::add("Net/Secret", Builder("Secret").with<NetworkView>());
    a->registerNetworkTemplate("Net/Secret");  // the other side does not know it
    ASSERT_NE(a->instantiate("Net/Secret", Vector3(0), Quaternion(1, 0, 0, 0)), nullptr);
    // A position that is not finite is refused at the sender, so there is neither a local object
    // nor a message.
    EXPECT_EQ(a->instantiate("Net/Box", Vector3(NAN, 0, 0), Quaternion(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(b->instantiate("Net/Unknown", Vector3(0), Quaternion(1, 0, 0, 0)), nullptr);
    driver->settle();
    EXPECT_EQ(b->viewCount(), 0u);
    EXPECT_TRUE(logged(LogType::Error,
                       "Room service: actor 1 instantiated Net/Secret, which is not a registered network template; nothing made"));
}

// The listener is added twice and removes itself during its first call. One call in total shows
// that the second add had no effect.
TEST_P(RoomConformance, ListenersAreKeptOnceAndMayRemoveThemselvesWhileCalled) {
    Peer& a = peer("Ann");
    struct Once : RoomListener {
        RoomService* s = nullptr;
        int calls = 0;
        void onConnected() override {
            ++calls;
            s->removeListener(this);
        }
    } once;
    once.s = a.service;
    a->addListener(&once);
    a->addListener(&once);
    a->connect();
    driver->settle();
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(a.recorder->take(), (Lines{"connected", "master server"}));  // the walk went on past the removal
    a->disconnect();
    a->connect();
    driver->settle();
    // The second connect reports to listeners again, but this one stayed removed. It is no longer
    // registered when it goes out of scope, so no removeListener() is needed at the end.
    EXPECT_EQ(once.calls, 1);
}

#ifdef KART_ROOMSERVER
// Built only when KART_ROOMSERVER is defined, as its value is handed to the driver. Without it the
// tests run on the hub alone.
INSTANTIATE_TEST_SUITE_P(Server, RoomConformance,
                         ::testing::Values(DriverFactory([] { return std::unique_ptr<Driver>(new ServerDriver(KART_ROOMSERVER)); })),
                         [](const ::testing::TestParamInfo<DriverFactory>&) { return std::string("Loopback"); });
#endif

// The last argument names the parameter, since a factory has no readable value. A test is then
// called, for example, Hub/RoomConformance.OtherAppVersionsNeverMeet/InProcess.
INSTANTIATE_TEST_SUITE_P(Hub, RoomConformance,
                         ::testing::Values(DriverFactory([] { return std::unique_ptr<Driver>(new HubDriver()); })),
                         [](const ::testing::TestParamInfo<DriverFactory>&) { return std::string("InProcess"); });

}  // namespace
}  // namespace room_test
