// The room service: one transform-state message encoded and decoded, and messages relayed by the
// in-process hub from one client to the others of a room.

#include "engine/platform/room/RoomHub.h"
#include "engine/platform/room/RoomWire.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

// One client's tick: the state of its kart.
void BM_RoomStateEncodeDecode(benchmark::State& state) {
    const RoomClientMessage sync = cmsg::Sync{
        12.5, {{1001, Vector3(120.5f, 3.0f, -40.25f), Quaternion(0.92f, 0.0f, 0.38f, 0.0f), Vector3(0.0f, 0.0f, 31.0f)}}};
    std::vector<uint8_t> frame;
    // Clearing a vector keeps its capacity, so a message of up to 128 bytes is encoded in each
    // pass without growing the buffer.
    frame.reserve(128);
    // Declared outside the loop, so each decode writes into the same message object.
    RoomClientMessage out = cmsg::Sync{};
    for (auto _ : state) {
        frame.clear();
        RoomWire::encode(sync, frame);
        const bool ok = RoomWire::decode(frame, out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RoomStateEncodeDecode);

// A relayed room event: sent by one client of a four-player room, through the hub's core, to the
// three others, dispatched there. Reported per relayed (received) message.
void BM_RoomHubRelay(benchmark::State& state) {
    RoomHub::Options options;
    options.keepLog = false;
    RoomHub hub(options);
    // The hub advances just through the run and step calls below, so each setup stage gets a run
    // before the one that depends on it: connect, then create the room, then join it.
    for (int i = 0; i < 4; ++i) hub.addClient("P" + std::to_string(i), RoomLinkOptions{0.01, 0.0, 0.0}).connect();
    hub.run(0.2, 0.01);
    RoomOptions room;
    room.capacity = 4;
    hub.client(0).createRoom("r", room);
    hub.run(0.2, 0.01);
    for (int i = 1; i < 4; ++i) hub.client(i).joinRoom("r");
    hub.run(0.2, 0.01);
    const RoomValue content(int32_t{7});
    const int perStep = 16;
    for (auto _ : state) {
        // The 16 events are shared out evenly, four to each client, before a single step moves
        // them.
        for (int k = 0; k < perStep; ++k) hub.client(k % 4).raiseEvent(4, content, {});
        hub.step(0.02);
    }
    // Each event reaches the three other clients, so an iteration counts 16 * 3 = 48 items.
    state.SetItemsProcessed(state.iterations() * perStep * 3);
}
BENCHMARK(BM_RoomHubRelay);

}  // namespace

#ifdef KART_ROOMSERVER
#include "engine/platform/room/NetRoomClient.h"
#include "engine/platform/room/RoomService.h"
#include "tests/engine/room/RoomServerProcess.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

// A monotonic clock in seconds. Send and receive times can be subtracted because all the clients
// run in this one process.
double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The server's resident memory in KiB, from /proc.
long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        in.ignore(4096, '\n');
    }
    return 0;
}

// Every relayed message's latency (its content carries the send time), and the reliable events'
// sequence numbers per sender.
class LatencyListener : public RoomListener {
public:
    // Not owned; it has to be set before the first event arrives, as onEvent uses it without a
    // check. All the listeners share one vector, which works without a lock as long as events are
    // dispatched on one thread.
    std::vector<double>* latencies = nullptr;
    std::map<int32_t, std::vector<int64_t>> reliable;
    void onEvent(uint8_t code, const RoomValue& content, int32_t sender) override {
        const auto& items = content.asList();
        // A message needs the send time at index 0 and a sequence number at index 1; anything
        // shorter is ignored.
        if (items.size() < 2) return;
        latencies->push_back(steadyNow() - items[0].asFloat());
        // Code 1 marks the reliable events. The state messages use code 2 and carry a plain 0 in
        // this place, so they count for latency alone.
        if (code == 1) reliable[sender].push_back(items[1].asInt());
    }
};

// 50 rooms of 4 clients on roomserver over loopback; each client sends 15 state-sized unreliable
// messages and 1 reliable event a second for 20 seconds. Reports the relay latency's p50 and p99,
// the reliable events lost and the server's memory at the start and the end of the run.
void BM_RoomServerLoopback(benchmark::State& state) {
    const int rooms = 50, perRoom = 4;
    const double seconds = 20.0;
    for (auto _ : state) {
        room_test::ServerProcess server(KART_ROOMSERVER);
        if (!server.port) {
            state.SkipWithError("roomserver did not start");
            return;
        }
        std::vector<std::unique_ptr<RoomService>> clients;
        std::vector<std::unique_ptr<LatencyListener>> listeners;
        std::vector<double> latencies;
        // 200 clients * 16 messages * 3 receivers * 20 seconds = 192,000 samples, reserved so that
        // the vector need not grow while latencies are being taken.
        latencies.reserve(static_cast<size_t>(rooms * perRoom * 16 * 3 * seconds));
        RoomConnectSettings settings;
        settings.token = server.token;
        for (int i = 0; i < rooms * perRoom; ++i) {
            auto link = std::make_unique<NetRoomClient>(NetRoomClient::Endpoint{"127.0.0.1", server.port, "/"});
            clients.push_back(std::make_unique<RoomService>(std::move(link), settings));
            listeners.push_back(std::make_unique<LatencyListener>());
            listeners.back()->latencies = &latencies;
            clients.back()->addListener(listeners.back().get());
            clients.back()->setNickName("P" + std::to_string(i));
            clients.back()->connect();
        }
        // Dispatches every client on this thread until the condition holds or the limit in seconds
        // has passed. It does not tell the caller which of the two happened.
        auto pumpUntil = [&](auto done, double limit) {
            const double end = steadyNow() + limit;
            while (!done() && steadyNow() < end) {
                for (auto& c : clients) c->dispatch();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        };
        auto all = [&](auto pred) { return std::all_of(clients.begin(), clients.end(), [&](auto& c) { return pred(*c); }); };
        pumpUntil([&] { return all([](RoomService& c) { return c.isConnectedAndReady(); }); }, 10.0);
        // Clients are grouped by room, and the first of each group creates it: client 12 creates
        // room3, and clients 13 to 15 join it later. The wait below lets the rooms exist before
        // anyone joins.
        for (int r = 0; r < rooms; ++r) clients[r * perRoom]->createRoom("room" + std::to_string(r), RoomOptions{});
        pumpUntil([&] {
            for (int r = 0; r < rooms; ++r)
                if (!clients[r * perRoom]->inRoom()) return false;
            return true;
        }, 10.0);
        for (int r = 0; r < rooms; ++r)
            for (int k = 1; k < perRoom; ++k) clients[r * perRoom + k]->joinRoom("room" + std::to_string(r));
        pumpUntil([&] { return all([](RoomService& c) { return c.inRoom(); }); }, 10.0);
        // Also catches the earlier stages running out of time, since a client that did not
        // connect, or whose room was not created, is not in a room here.
        if (!all([](RoomService& c) { return c.inRoom(); })) {
            state.SkipWithError("not every client joined its room");
            return;
        }
        // Starts the measurement with no samples but keeps the reserved capacity.
        latencies.clear();
        const double start = steadyNow();
        const long memoryStart = residentKiB(server.pid);
        long memoryMid = 0;
        std::vector<double> nextState(clients.size()), nextEvent(clients.size());
        for (size_t i = 0; i < clients.size(); ++i) {
            // Spreads the state messages over one sending interval of 1/15 s in 15 steps, so the
            // clients do not all send at once. Client 7 starts about 31 ms in.
            nextState[i] = start + (i % 15) / 225.0;
            // Spreads the reliable events over one second in steps of 10 ms; with 200 clients, two
            // share each step.
            nextEvent[i] = start + (i % 100) / 100.0;
        }
        std::vector<int64_t> sentReliable(clients.size(), 0);
        const RoomValue::List pose(10, RoomValue(1.5));
        while (steadyNow() - start < seconds) {
            const double now = steadyNow();
            // Zero means not sampled yet, so the reading is taken on the first pass after the
            // halfway point.
            if (!memoryMid && now - start > seconds / 2) memoryMid = residentKiB(server.pid);
            for (size_t i = 0; i < clients.size(); ++i) {
                if (now >= nextState[i]) {
                    // Advances from the planned time, not from now, so a late pass does not lower
                    // the average rate. A client that has fallen behind catches up by one message
                    // per pass.
                    nextState[i] += 1.0 / 15.0;
                    // The time is read once at the top of the pass, so the latency also includes
                    // the work for the clients before this one, and on the receiving side the wait
                    // until the next dispatch.
                    clients[i]->raiseEvent(2, RoomValue::list({RoomValue(now), RoomValue(int64_t{0}), RoomValue::list(pose)}),
                                           {RoomReceivers::Others, RoomCache::None, false});
                }
                if (now >= nextEvent[i]) {
                    nextEvent[i] += 1.0;
                    // Numbers run from 0 for each sender, which lets the check below compare a
                    // received number with its position.
                    clients[i]->raiseEvent(1, RoomValue::list({RoomValue(now), RoomValue(sentReliable[i]++)}), {});
                }
                clients[i]->dispatch();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The condition is never true, so this dispatches for the full second and lets messages
        // still on their way arrive before they are counted.
        pumpUntil([] { return false; }, 1.0);
        const long memoryEnd = residentKiB(server.pid);
        // Every reliable event of every sender reached each of the other three, in order.
        int64_t lost = 0;
        for (int r = 0; r < rooms; ++r)
            for (int k = 0; k < perRoom; ++k)
                for (int j = 0; j < perRoom; ++j) {
                    if (j == k) continue;
                    const size_t sender = static_cast<size_t>(r * perRoom + j);
                    // Sender number j + 1 is read as the room's client j, so the check relies on
                    // numbers that follow this order, with the creator as 1.
                    const auto& got = listeners[static_cast<size_t>(r * perRoom + k)]->reliable[j + 1];
                    lost += sentReliable[sender] - static_cast<int64_t>(got.size());
                    // Adds one for each number out of place, on top of those missing. If number 5
                    // of 20 is lost, 1 is missing and the 14 after it are shifted, giving 15; zero
                    // means complete and in order.
                    for (size_t n = 0; n < got.size(); ++n)
                        if (got[n] != static_cast<int64_t>(n)) ++lost;
                }
        std::sort(latencies.begin(), latencies.end());
        // Needs the sorted vector. It takes the sample at the rounded-down position: of 1,001
        // samples, p99 is the one at index 990. An empty run gives 0.
        auto pct = [&](double p) { return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(p * (latencies.size() - 1))]; };
        state.counters["relayed"] = static_cast<double>(latencies.size());
        state.counters["p50_ms"] = pct(0.50) * 1000.0;
        state.counters["p99_ms"] = pct(0.99) * 1000.0;
        state.counters["reliable_lost"] = static_cast<double>(lost);
        state.counters["rss_start_kib"] = static_cast<double>(memoryStart);
        state.counters["rss_mid_kib"] = static_cast<double>(memoryMid);
        state.counters["rss_end_kib"] = static_cast<double>(memoryEnd);
        // The clients go first, while the listeners they were given and the server still exist.
        clients.clear();
        server.stop();
    }
}
// One iteration already holds 20 seconds of traffic, so the count is fixed instead of being left
// to the library.
BENCHMARK(BM_RoomServerLoopback)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
#endif
