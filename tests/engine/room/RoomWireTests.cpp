// The room codec: every message kind survives a round trip, and malformed frames are refused
// cleanly (the seeded mutation test runs under the sanitizers too).

#include "engine/platform/room/RoomWire.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace engine;

// Checks RoomWire::encode and RoomWire::decode from both sides: valid messages must survive the
// trip, and damaged frames must be refused with a set reason. Small builders make the awkward
// values that clientSamples and serverSamples place in their messages. Those two lists feed the
// round trips, the field checks and the seeded mutations, and their order matters because some
// tests pick a sample by its index. The last tests look at RoomValue and RoomProperties by
// themselves, without the codec.
RoomValue nested(int depth) {
    RoomValue v(int32_t{1});
    // Even steps wrap in a list and odd steps in a map, so nested(4) is a map of a list of a map
    // of a list of 1, and both container kinds count towards the depth.
    for (int i = 0; i < depth; ++i) v = (i % 2) ? RoomValue::map({{"k", v}}) : RoomValue::list({v});
    return v;
}

// Covers scalars, a string with quotes in it, a list mixing a negative 64-bit integer with a
// string and a null, and a value four levels deep, which is as deep as event content may go in the
// test of malformed frames.
RoomProperties sampleProperties() {
    return {{"RaceMultiType", 1},
            {"EnemyCars", "[{\"botId\":3}]"},
            {"Ratio", 0.25},
            {"On", true},
            {"List", RoomValue::list({RoomValue(int64_t{-5}), RoomValue("x"), RoomValue()})},
            {"Deep", nested(4)}};
}

RoomOptions sampleOptions() {
    RoomOptions o;
    o.capacity = 4;
    // open and visible differ, so a decoder that swapped the two flags would fail the comparison
    // with sampleOptions() further down.
    o.open = false;
    o.visible = true;
    o.properties = sampleProperties();
    o.lobbyKeys = {"RaceMultiType"};
    o.masterOnlyEvents = {0, 3};
    o.allowCloseConnection = true;
    return o;
}

// One sample per client message kind, in the order of the kind bytes: Destroy stands at index 13
// and its frame begins with 13. Tests fetch Sync as [15] and SetRoomProperties as [8], so a sample
// added before those moves them, and the std::get that follows would then throw.
std::vector<RoomClientMessage> clientSamples() {
    // The components are exact in binary floating point, which lets the field test compare this
    // state with == and no tolerance.
    const RoomSyncEntry state{1001, Vector3(1.5f, -2, 3), Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Vector3(0, 0, 30)};
    // The name in Hello has four letters but five bytes in UTF-8, so its length on the wire has to
    // count bytes.
    return {
        cmsg::Hello{1, "kart", "1.0.3", "Änne", "tok.sig"},
        cmsg::Ping{12.5},
        cmsg::JoinLobby{},
        cmsg::LeaveLobby{},
        cmsg::JoinRandom{{{"RaceMultiType", 2}}, 4},
        cmsg::CreateRoom{"4f3c-guid", sampleOptions()},
        cmsg::JoinRoom{"4f3c-guid"},
        cmsg::LeaveRoom{},
        cmsg::SetRoomProperties{{{"Master", "Ann"}, {"Gone", RoomValue()}}, RoomFlag::False, RoomFlag::True},
        cmsg::SetPlayerProperties{{{"LocalCar", "{}"}}},
        cmsg::RaiseEvent{4, RoomValue(int32_t{17}), RoomReceivers::Master, RoomCache::Add, false},
        cmsg::Instantiate{1002, "Car/Kart", Vector3(1, 2, 3), Quaternion(0, 1, 0, 0)},
        cmsg::Rpc{1002, "initPlayer", RoomReceivers::Others, true, {RoomValue("json"), RoomValue(int32_t{5})}},
        cmsg::Destroy{1002},
        cmsg::CloseConnection{3},
        cmsg::Sync{3.25, {state, state}},
    };
}

// The counterpart for messages from the server. The field test takes Joined from index 6, so the
// order here is fixed in the same way as that of the client samples.
std::vector<RoomServerMessage> serverSamples() {
    const RoomPlayerInfo ann{1, "Ann", {{"LocalCar", "{}"}}};
    const RoomSyncEntry state{2001, Vector3(4, 5, 6), Quaternion(1, 0, 0, 0), Vector3(1, 0, 0)};
    return {
        smsg::Welcome{100.0},
        smsg::Pong{1.0, 101.0},
        smsg::Refused{10, RoomError::NotAllowed, "no"},
        smsg::JoinedLobby{},
        smsg::LeftLobby{},
        smsg::JoinFailed{4, RoomError::NoMatchFound, "no match found"},
        smsg::Joined{true, "r1", sampleOptions(), {ann, {2, "Ben", {}}}, 2, 1},
        smsg::Left{},
        smsg::PlayerEntered{ann},
        smsg::PlayerLeft{3},
        smsg::MasterSwitched{2},
        smsg::RoomPropertiesChanged{1, {{"Master", "Ann"}}, RoomFlag::False, RoomFlag::Keep},
        smsg::PlayerPropertiesChanged{2, {{"LocalCar", "{}"}}},
        smsg::Event{2, 3, RoomValue::map({{"a", RoomValue(1.5)}}), 7.0},
        smsg::Instantiated{1, 1001, "Car/Kart", Vector3(1, 2, 3), Quaternion(1, 0, 0, 0), 8.0},
        smsg::RpcCall{1, 1001, "initBot", {RoomValue("bot")}, 9.0},
        smsg::Destroyed{1001},
        smsg::SyncRelay{2, 10.0, 10.05, {state}},
        smsg::Disconnect{"idle"},
    };
}

template <class M>
std::vector<uint8_t> reencode(const std::vector<uint8_t>& frame, bool& ok) {
    // Decodes as the variant M and encodes the result again. A refused frame gives an empty
    // vector, so the caller's comparison with the original frame fails along with its check of ok.
    M decoded;
    std::string error;
    ok = RoomWire::decode(frame, decoded, &error);
    return ok ? RoomWire::encode(decoded) : std::vector<uint8_t>{};
}

TEST(RoomWire, EveryClientAndServerKindRoundTrips) {
    const auto clients = clientSamples();
    // A kind added to the variant without a sample stops the test here, before a gap in the
    // coverage can go unnoticed.
    ASSERT_EQ(clients.size(), std::variant_size_v<RoomClientMessage>);
    for (const auto& m : clients) {
        SCOPED_TRACE(RoomWire::name(m));
        const auto frame = RoomWire::encode(m);
        bool ok = false;
        // Compares bytes rather than fields. This shows that decode keeps whatever encode wrote,
        // but not that encode wrote every field; the next test looks at the fields themselves.
        EXPECT_EQ(reencode<RoomClientMessage>(frame, ok), frame);
        EXPECT_TRUE(ok);
    }
    const auto servers = serverSamples();
    ASSERT_EQ(servers.size(), std::variant_size_v<RoomServerMessage>);
    for (const auto& m : servers) {
        SCOPED_TRACE(RoomWire::name(m));
        const auto frame = RoomWire::encode(m);
        bool ok = false;
        EXPECT_EQ(reencode<RoomServerMessage>(frame, ok), frame);
        EXPECT_TRUE(ok);
    }
}

TEST(RoomWire, DecodedFieldsEqualTheSentOnes) {
    RoomServerMessage out;
    // Index 6 is Joined, which nests options, players and their properties in one message.
    ASSERT_TRUE(RoomWire::decode(RoomWire::encode(serverSamples()[6]), out));
    const auto& joined = std::get<smsg::Joined>(out);
    EXPECT_TRUE(joined.created);
    EXPECT_EQ(joined.name, "r1");
    EXPECT_EQ(joined.room, sampleOptions());
    ASSERT_EQ(joined.players.size(), 2u);
    EXPECT_EQ(joined.players[0].properties.find("LocalCar")->asString(), "{}");
    EXPECT_EQ(joined.localActor, 2);

    RoomClientMessage in;
    ASSERT_TRUE(RoomWire::decode(RoomWire::encode(clientSamples()[15]), in));
    const auto& sync = std::get<cmsg::Sync>(in);
    EXPECT_EQ(sync.ownerTime, 3.25);
    EXPECT_EQ(sync.states[1], (RoomSyncEntry{1001, Vector3(1.5f, -2, 3), Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Vector3(0, 0, 30)}));
}

TEST(RoomWire, DecodingOverAHeldMessageOfTheSameKindLeavesNothingOfIt) {
    // out is used for all four decodes, so each one starts from a variant that already holds
    // something. If decode appended to the held containers, the one-state Sync would come out with
    // three states, and the empty SetRoomProperties would keep the earlier changes.
    RoomClientMessage out;
    ASSERT_TRUE(RoomWire::decode(RoomWire::encode(clientSamples()[15]), out));  // two states
    const RoomClientMessage shorter = cmsg::Sync{4.0, {{7, Vector3(1), Quaternion(1, 0, 0, 0), Vector3(0)}}};
    ASSERT_TRUE(RoomWire::decode(RoomWire::encode(shorter), out));
    EXPECT_EQ(RoomWire::encode(out), RoomWire::encode(shorter));
    ASSERT_TRUE(RoomWire::decode(RoomWire::encode(clientSamples()[8]), out));  // properties with a removal
    ASSERT_TRUE(RoomWire::decode(RoomWire::encode(RoomClientMessage(cmsg::SetRoomProperties{})), out));
    EXPECT_TRUE(std::get<cmsg::SetRoomProperties>(out).changes.empty());
}

TEST(RoomWire, IntegersAreLittleEndian) {
    const auto frame = RoomWire::encode(RoomClientMessage(cmsg::Destroy{0x01020304}));
    // The kind byte 13 comes first, then the four id bytes from the lowest, 0x04, to the highest,
    // 0x01.
    EXPECT_EQ(frame, (std::vector<uint8_t>{13, 0x04, 0x03, 0x02, 0x01}));
}

struct Malformed {
    const char* name;
    std::vector<uint8_t> frame;
    const char* error;
};

TEST(RoomWire, MalformedFramesAreRefusedWithTheirReason) {
    // head is taken by value, so extending it leaves the caller's frame as it was.
    auto with = [](std::vector<uint8_t> head, std::initializer_list<uint8_t> tail) {
        head.insert(head.end(), tail);
        return head;
    };
    const auto destroy = RoomWire::encode(RoomClientMessage(cmsg::Destroy{7}));
    // The length bytes read as 0xFFFFFFF0 with a single byte behind them. The length must be
    // checked against what is left of the frame before it is used to read or allocate.
    const std::vector<uint8_t> joinRoomHuge = {6, 0xF0, 0xFF, 0xFF, 0xFF, 'a'};
    // Event content: a list in a list ... five deep.
    auto deep = RoomWire::encode(RoomClientMessage(cmsg::RaiseEvent{1, nested(4), RoomReceivers::All, RoomCache::None, true}));
    auto tooDeep = RoomWire::encode(RoomClientMessage(cmsg::RaiseEvent{1, nested(5), RoomReceivers::All, RoomCache::None, true}));
    RoomClientMessage ok;
    // Four levels are accepted and five refused below, which pins the limit from both sides.
    ASSERT_TRUE(RoomWire::decode(deep, ok));
    // Each frame breaks one rule at the point where decoding should stop. In {13, 7, 0} only two
    // of the four id bytes are there; 7 stands where a bool is read, 9 where an enum is read and
    // 42 where the kind of the event's content is read.
    const std::vector<Malformed> cases = {
        {"empty", {}, "empty frame"},
        {"unknown kind", {200}, "unknown message kind"},
        {"trailing bytes", with(destroy, {0}), "trailing bytes"},
        {"cut short", {13, 7, 0}, "truncated"},
        {"length beyond the frame", joinRoomHuge, "length beyond the frame"},
        {"nested too deep", tooDeep, "nested too deep"},
        {"bad bool", {5, 0, 0, 0, 0, 4, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "bad bool"},
        {"bad enum", {10, 1, 0, 9, 0, 0, 1}, "bad enum"},
        {"unknown value kind", {10, 1, 42, 0, 0, 1}, "unknown value kind"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        RoomClientMessage out;
        std::string error;
        EXPECT_FALSE(RoomWire::decode(c.frame, out, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(RoomWire, FramesOverTheLimitAreRefusedBeforeReading) {
    // 70 * 1024 is 71680 characters, which puts the frame above the default limit. Passing
    // frame.size() as the limit lets the same frame through, so a frame exactly at the limit is
    // accepted.
    cmsg::JoinRoom join{std::string(70 * 1024, 'x')};
    const auto frame = RoomWire::encode(RoomClientMessage(join));
    RoomClientMessage out;
    std::string error;
    EXPECT_FALSE(RoomWire::decode(frame, out, &error));
    EXPECT_EQ(error, "message too large");
    EXPECT_TRUE(RoomWire::decode(frame, out, &error, frame.size()));
}

TEST(RoomWire, DuplicatePropertyKeysAreRefused) {
    cmsg::SetPlayerProperties set;
    // Writes the entries directly, because set() would replace the first "a" instead of adding a
    // second one.
    set.changes.mutableEntries() = {{"a", RoomValue(1)}, {"a", RoomValue(2)}};
    RoomClientMessage out;
    std::string error;
    EXPECT_FALSE(RoomWire::decode(RoomWire::encode(RoomClientMessage(set)), out, &error));
    EXPECT_EQ(error, "duplicate property");
}

// Mutations of valid frames: each either fails cleanly or decodes to a message that encodes back
// to the very frame decoded.
template <class M>
void mutate(const std::vector<std::vector<uint8_t>>& frames, uint64_t seed, int rounds, int& decoded, int& refused) {
    // The engine's output is fixed by the standard, and plain remainders are used in place of
    // library distributions, whose results may differ between implementations. A failing round can
    // therefore be repeated from its seed, as long as the samples stay the same.
    std::mt19937_64 rng(seed);
    // Gives an index from 0 to n - 1, or 0 for n == 0, where the remainder would be a division by
    // zero.
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    for (int round = 0; round < rounds; ++round) {
        std::vector<uint8_t> f = frames[pick(frames.size())];
        switch (rng() % 5) {
        // The new size is below the old one, so at least one byte goes and the frame may become
        // empty.
        case 0: f.resize(pick(f.size())); break;  // cut
        case 1:                                   // flipped bits
            for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n && !f.empty(); ++i)
                f[pick(f.size())] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 2:  // extended
            for (int i = 0, n = 1 + static_cast<int>(rng() % 16); i < n; ++i) f.push_back(static_cast<uint8_t>(rng()));
            break;
        case 3:  // a huge length written somewhere
            if (f.size() >= 5) {
                // at runs from 1 to size - 4, so the kind byte stays and the four bytes written
                // below fit; with five bytes the only choice is 1.
                const size_t at = 1 + pick(f.size() - 4);
                const uint32_t len = 0xFFFFFFF0u - static_cast<uint32_t>(rng() % 64);
                for (int k = 0; k < 4; ++k) f[at + k] = static_cast<uint8_t>(len >> (8 * k));
            }
            break;
        case 4:  // list kinds spliced in: deep nesting
            if (f.size() >= 2) {
                const size_t at = 1 + pick(f.size() - 1);
                std::vector<uint8_t> nest;
                // Each round adds a list header with a count of 1, so spliced in front of a value,
                // n headers wrap it n levels deeper. With up to 12 of them the nesting limit is
                // often passed.
                for (int k = 0, n = 1 + static_cast<int>(rng() % 12); k < n; ++k)
                    nest.insert(nest.end(), {static_cast<uint8_t>(RoomValue::Kind::List), 1, 0, 0, 0});
                f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), nest.begin(), nest.end());
            }
            break;
        }
        M out;
        if (!RoomWire::decode(f, out)) {
            ++refused;
            continue;
        }
        ++decoded;
        const auto again = RoomWire::encode(out);
        M twice;
        // A mutated frame that decodes must give a message whose encoding is stable: decoding it
        // and encoding once more yields the same bytes. A failed ASSERT returns from this function
        // only, which has to be void for that, hence the counters passed by reference.
        ASSERT_TRUE(RoomWire::decode(again, twice)) << "round " << round;
        ASSERT_EQ(RoomWire::encode(twice), again) << "round " << round;
    }
}

TEST(RoomWire, SeededMutationsOfValidFramesFailCleanlyOrRoundTrip) {
    std::vector<std::vector<uint8_t>> clientFrames, serverFrames;
    for (const auto& m : clientSamples()) clientFrames.push_back(RoomWire::encode(m));
    for (const auto& m : serverSamples()) serverFrames.push_back(RoomWire::encode(m));
    // Both calls add to the same two counters, so the bounds below apply to the 40000 rounds
    // together.
    int decoded = 0, refused = 0;
    mutate<RoomClientMessage>(clientFrames, 20261228, 20000, decoded, refused);
    mutate<RoomServerMessage>(serverFrames, 8122620, 20000, decoded, refused);
    // Both outcomes happen: the test exercises the refusals and the accepted mutations alike.
    EXPECT_GT(decoded, 1000);
    EXPECT_GT(refused, 10000);
}

TEST(RoomValue, PropertiesKeepFirstSetOrderAndNullRemoves) {
    RoomProperties p;
    p.set("b", 1);
    p.set("a", 2);
    // Setting "b" again changes its value in place, so it stays ahead of "a".
    p.set("b", 3);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.entries()[0].first, "b");
    EXPECT_EQ(p.entries()[0].second.asInt(), 3);
    // The null removes "b" and the new key goes to the end, leaving "a", "c".
    p.merge({{"b", RoomValue()}, {"c", "x"}});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.entries()[0].first, "a");
    EXPECT_EQ(p.entries()[1].first, "c");
}

TEST(RoomValue, ReadsOfTheWrongKindGiveTheFallback) {
    const RoomValue text("7");
    // The text "7" is not parsed as a number, while an integer does read as a float on the next
    // line.
    EXPECT_EQ(text.asInt(-1), -1);
    EXPECT_EQ(RoomValue(int32_t{7}).asFloat(), 7.0);
    EXPECT_TRUE(RoomValue(int32_t{7}).asString().empty());
    EXPECT_EQ(nested(4).depth(), 4);
    EXPECT_EQ(RoomValue(1.0).depth(), 0);
}

}  // namespace
