// The rooms' logic on its own: hellos, refusals by rule and by limit, and what a relay carries.

#include "engine/platform/room/RoomCore.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using Out = std::vector<RoomCore::Outgoing>;

// Drives the core directly, without services or a network. A test hands it a client message for a
// connection and then looks through out for the messages addressed to each connection.
class RoomCoreTest : public testing_support::EngineTest {
protected:
    // Opens a connection and gets it past the hello check. The reply is dropped, so tests see just
    // what their own steps produce.
    RoomCore::ConnectionId hello(const std::string& nick) {
        const auto id = core.open();
        core.receive(id, cmsg::Hello{kRoomProtocolVersion, "kart", "1", nick, ""}, out);
        out.clear();
        return id;
    }
    // A connection in room "r1" (created by the first one).
    RoomCore::ConnectionId member(const std::string& nick, RoomOptions options = {}) {
        // Actor numbers follow the order of calls: the first member creates the room as actor 1,
        // the next joins as 2. The options count only for the call that creates the room.
        const auto id = hello(nick);
        if (core.roomCount() == 0)
            core.receive(id, cmsg::CreateRoom{"r1", options}, out);
        else
            core.receive(id, cmsg::JoinRoom{"r1"}, out);
        EXPECT_TRUE(std::holds_alternative<smsg::Joined>(out.front().message));
        out.clear();
        return id;
    }
    // Gives the earliest message of type M for that connection, or null. The pointer leads into
    // out, so it must not be used after out is cleared or handed to the core again.
    template <class M>
    const M* first(RoomCore::ConnectionId to) const {
        for (const auto& o : out)
            if (o.to == to)
                if (auto* m = std::get_if<M>(&o.message)) return m;
        return nullptr;
    }
    // 0 stands for "not refused", so a test can also check that a request was accepted.
    int32_t refusedCode(RoomCore::ConnectionId to) const {
        const auto* r = first<smsg::Refused>(to);
        return r ? r->code : 0;
    }

    RoomCore core;
    // Cleared before a step whose replies matter, because first() would otherwise find an older
    // message.
    Out out;
};

TEST_F(RoomCoreTest, HellosAreCheckedBeforeAnythingElse) {
    struct Case {
        const char* name;
        RoomClientMessage first;
        const char* cause;
    };
    // In the broken nick, the byte C3 opens a two-byte UTF-8 character, but "(" can't be its
    // second byte.
    const std::vector<Case> cases = {
        {"no hello", cmsg::JoinLobby{}, "no hello"},
        {"other protocol", cmsg::Hello{99, "kart", "1", "Ann", ""}, "unsupported protocol 99"},
        {"control character in nick", cmsg::Hello{kRoomProtocolVersion, "kart", "1", "A\nn", ""}, "bad nick name"},
        {"broken UTF-8 nick", cmsg::Hello{kRoomProtocolVersion, "kart", "1", "\xC3(", ""}, "bad nick name"},
        {"overlong nick", cmsg::Hello{kRoomProtocolVersion, "kart", "1", std::string(33, 'a'), ""}, "bad nick name"},
        {"refused by the check", cmsg::Hello{kRoomProtocolVersion, "kart", "1", "Ann", "bad"}, "bad token"},
    };
    // Set before the loop, so it is in place for the other cases too. They still report their own
    // causes.
    core.setHelloCheck([](const cmsg::Hello& h) { return h.token == "bad" ? std::string("bad token") : std::string(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.clear();
        const auto id = core.open();
        core.receive(id, c.first, out);
        // The disconnect is the one reply, and the connection is closed at once. A refused client
        // gets no welcome first.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(std::get<smsg::Disconnect>(out[0].message).cause, c.cause);
        EXPECT_FALSE(core.isOpen(id));
        // Taking the list also empties it, so each pass finds one entry and not those of earlier
        // cases.
        const auto ended = core.takeEnded();
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].first, id);
    }
    out.clear();
    const auto ok = core.open();
    // Accented letters and emoji are fine in a nick. The rule is against control characters and
    // broken encoding, not against text beyond ASCII.
    core.receive(ok, cmsg::Hello{kRoomProtocolVersion, "kart", "1", "Änne 😀", ""}, out);
    EXPECT_NE(first<smsg::Welcome>(ok), nullptr);
}

TEST_F(RoomCoreTest, AMalformedFrameEndsOnlyItsConnection) {
    const auto a = member("Ann");
    const auto b = member("Ben");
    const std::vector<uint8_t> junk = {13, 1, 2};
    core.receiveFrame(b, junk, out);
    EXPECT_EQ(std::get<smsg::Disconnect>(out.front().message).cause, "malformed message: truncated");
    EXPECT_FALSE(core.isOpen(b));
    EXPECT_TRUE(core.isOpen(a));
    // Ending the connection also takes its player out of the room, and the others are told as with
    // any other departure.
    EXPECT_NE(first<smsg::PlayerLeft>(a), nullptr);
}

TEST_F(RoomCoreTest, RequestsOverTheLimitsAreRefused) {
    RoomLimits l;
    const auto a = member("Ann");
    const std::string longName(l.nameBytes + 1, 'k');
    RoomProperties many;
    // The loop runs to l.properties inclusive, which makes one property more than allowed.
    for (size_t i = 0; i <= l.properties; ++i) many.set("p" + std::to_string(i), int32_t{1});
    const std::vector<std::pair<const char*, RoomClientMessage>> cases = {
        {"property name too long", cmsg::SetRoomProperties{{{longName, 1}}, RoomFlag::Keep, RoomFlag::Keep}},
        {"property too large", cmsg::SetRoomProperties{{{"big", std::string(l.propertyBytes, 'x')}}, RoomFlag::Keep, RoomFlag::Keep}},
        {"too many properties", cmsg::SetPlayerProperties{many}},
        {"too many call arguments", cmsg::Rpc{1001, "init", RoomReceivers::Others, false, std::vector<RoomValue>(9, RoomValue(1))}},
    };
    // The object has to exist, or the call with nine arguments could be refused for its unknown
    // view instead of its argument count.
    core.receive(a, cmsg::Instantiate{1001, "Car", Vector3(0), Quaternion(1, 0, 0, 0)}, out);
    out.clear();
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        out.clear();
        core.receive(a, message, out);
        EXPECT_EQ(refusedCode(a), RoomError::LimitExceeded);
    }
}

// A view id must lie in the sender's own range: for actor 1 that starts at 1001, and 1000 itself
// is refused. Requests that break a rule use up nothing, so the loop below can still take 1001.
TEST_F(RoomCoreTest, ObjectsNeedTheSendersOwnFreeViewIdsUpToTheLimit) {
    const auto a = member("Ann");
    const auto b = member("Ben");
    core.receive(b, cmsg::Instantiate{1001, "Car", Vector3(0), Quaternion(1, 0, 0, 0)}, out);
    EXPECT_EQ(refusedCode(b), RoomError::NotAllowed);  // actor 1's range
    out.clear();
    core.receive(a, cmsg::Instantiate{1000, "Car", Vector3(0), Quaternion(1, 0, 0, 0)}, out);
    EXPECT_EQ(refusedCode(a), RoomError::NotAllowed);  // no view 0 of an actor
    out.clear();
    core.receive(a, cmsg::Instantiate{1001, "Car", Vector3(0, NAN, 0), Quaternion(1, 0, 0, 0)}, out);
    EXPECT_EQ(refusedCode(a), RoomError::InvalidRequest);
    const size_t limit = core.limits().objectsPerActor;
    for (size_t i = 1; i <= limit; ++i) {
        out.clear();
        core.receive(a, cmsg::Instantiate{1000 + static_cast<int32_t>(i), "Car", Vector3(0), Quaternion(1, 0, 0, 0)}, out);
        ASSERT_NE(first<smsg::Instantiated>(b), nullptr) << i;
    }
    out.clear();
    // 1999 is in Ann's range and still free, so the object limit is what refuses it.
    core.receive(a, cmsg::Instantiate{1999, "Car", Vector3(0), Quaternion(1, 0, 0, 0)}, out);
    EXPECT_EQ(refusedCode(a), RoomError::LimitExceeded);
    out.clear();
    // Ann is at her limit here as well, yet the answer is NotAllowed: the id is checked before the
    // count.
    core.receive(a, cmsg::Instantiate{1001, "Car", Vector3(0), Quaternion(1, 0, 0, 0)}, out);
    EXPECT_EQ(refusedCode(a), RoomError::NotAllowed);  // in use
}

TEST_F(RoomCoreTest, TheRoomCacheStopsAtItsEntryLimit) {
    RoomCore::Options options;
    options.limits.cacheEntries = 3;
    // Must come before member(), because replacing the core drops its connections and rooms.
    core = RoomCore(options);
    const auto a = member("Ann");
    for (int i = 0; i < 3; ++i) core.receive(a, cmsg::RaiseEvent{1, RoomValue(i), RoomReceivers::Others, RoomCache::Add, true}, out);
    EXPECT_EQ(refusedCode(a), 0);
    core.receive(a, cmsg::RaiseEvent{1, RoomValue(9), RoomReceivers::Others, RoomCache::Add, true}, out);
    EXPECT_EQ(refusedCode(a), RoomError::LimitExceeded);
    // The refused event was not stored. Rooms are looked up by app, version and name, and "kart"
    // and "1" are the values hello() sends.
    EXPECT_EQ(core.cacheEntries("kart", "1", "r1"), 3u);
}

TEST_F(RoomCoreTest, RelaysCarryTheSenderTheCoreKnowsAndItsClock) {
    const auto a = member("Ann");
    const auto b = member("Ben");
    core.setTime(42.5);
    core.receive(b, cmsg::RaiseEvent{7, RoomValue("hi"), RoomReceivers::Others, RoomCache::None, false}, out);
    const auto* e = first<smsg::Event>(a);
    ASSERT_NE(e, nullptr);
    // The event Ben sends has no sender field. The core fills in 2 from the connection it came
    // through, so a client can't speak for another actor.
    EXPECT_EQ(e->sender, 2);
    EXPECT_EQ(e->serverTime, 42.5);
    EXPECT_FALSE(out.front().reliable);
    // States of views the sender does not own are not relayed.
    out.clear();
    core.receive(a, cmsg::Instantiate{1001, "Car", Vector3(0), Quaternion(1, 0, 0, 0)}, out);
    out.clear();
    core.receive(b, cmsg::Sync{1.0, {{1001, Vector3(5), Quaternion(1, 0, 0, 0), Vector3(0)}}}, out);
    // Ben's state for Ann's object is dropped without even a refusal to him.
    EXPECT_TRUE(out.empty());
    core.receive(a, cmsg::Sync{1.0, {{1001, Vector3(5), Quaternion(1, 0, 0, 0), Vector3(0)}}}, out);
    const auto* s = first<smsg::SyncRelay>(b);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sender, 1);
    // The relay is stamped with the core's clock, 42.5, and not with the 1.0 in Ann's message.
    EXPECT_EQ(s->serverTime, 42.5);
}

TEST_F(RoomCoreTest, MatchmakingPicksAmongMatchingRoomsBySeed) {
    // Builds a core with four equal rooms and returns, in order, the names that twelve seekers
    // were put into. Capacity 16 holds a host and all twelve, so no room can fill up and narrow
    // the choice.
    auto picks = [](uint64_t seed) {
        RoomCore::Options options;
        options.seed = seed;
        RoomCore c(options);
        Out o;
        RoomOptions room;
        room.capacity = 16;
        for (int i = 0; i < 4; ++i) {
            const auto id = c.open();
            c.receive(id, cmsg::Hello{kRoomProtocolVersion, "kart", "1", "H", ""}, o);
            c.receive(id, cmsg::CreateRoom{"r" + std::to_string(i), room}, o);
        }
        std::string names;
        for (int i = 0; i < 12; ++i) {
            o.clear();
            const auto id = c.open();
            c.receive(id, cmsg::Hello{kRoomProtocolVersion, "kart", "1", "S", ""}, o);
            // With no properties and capacity 0 nothing is filtered out, and the pick among the
            // four rooms rests on the seed.
            c.receive(id, cmsg::JoinRandom{{}, 0}, o);
            for (const auto& x : o)
                if (auto* j = std::get_if<smsg::Joined>(&x.message)) names += j->name + " ";
        }
        return names;
    };
    EXPECT_EQ(picks(3), picks(3));
    // These checks depend on what the generator yields for seeds 3 and 4. A different way of
    // drawing may need other seeds, even if it is just as random.
    EXPECT_NE(picks(3), picks(4));
    const std::string spread = picks(3);
    for (const char* r : {"r0 ", "r1 ", "r2 ", "r3 "}) EXPECT_NE(spread.find(r), std::string::npos) << r;
}

}  // namespace
