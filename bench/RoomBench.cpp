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
    frame.reserve(128);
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
        for (int k = 0; k < perStep; ++k) hub.client(k % 4).raiseEvent(4, content, {});
        hub.step(0.02);
    }
    state.SetItemsProcessed(state.iterations() * perStep * 3);
}
BENCHMARK(BM_RoomHubRelay);

}  // namespace
