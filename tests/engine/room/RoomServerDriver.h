#pragma once
// The conformance driver on the real server: build/bin/roomserver on an ephemeral loopback port,
// clients over WebSocket, time passing for real.

#include "engine/platform/room/NetRoomClient.h"
#include "tests/engine/room/RoomServerProcess.h"
#include "tests/engine/room/RoomTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace room_test {

// Counts what its link delivers, so that the driver knows when everything has settled.
class CountingTransport final : public RoomTransport {
public:
    CountingTransport(std::unique_ptr<RoomTransport> inner, size_t& counter) : m_inner(std::move(inner)), m_counter(counter) {}
    void open() override { m_inner->open(); }
    void close() override { m_inner->close(); }
    void send(std::vector<uint8_t> frame, bool reliable) override {
        ++m_counter;
        m_inner->send(std::move(frame), reliable);
    }
    void poll(std::vector<RoomTransportEvent>& out) override {
        const size_t before = out.size();
        m_inner->poll(out);
        m_counter += out.size() - before;
    }
    double serverTime() const override { return m_inner->serverTime(); }

private:
    std::unique_ptr<RoomTransport> m_inner;
    size_t& m_counter;
};

class ServerDriver final : public Driver {
public:
    explicit ServerDriver(const std::string& binary) : server(binary) {}
    ~ServerDriver() override {
        services.clear();
        EXPECT_EQ(server.stop(), 0) << server.log();
    }
    RoomService& add(const std::string& nick, const RoomConnectSettings& settings) override {
        RoomConnectSettings s = settings;
        if (s.token.empty()) s.token = server.token;
        NetRoomClient::Endpoint endpoint{"127.0.0.1", server.port, "/"};
        auto link = std::make_unique<CountingTransport>(std::make_unique<NetRoomClient>(endpoint), traffic);
        services.push_back(std::make_unique<RoomService>(std::move(link), s));
        services.back()->setNickName(nick);
        return *services.back();
    }
    // Dispatches every client until nothing has moved for a while.
    void settle() override {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        auto quietSince = start;
        size_t seen = traffic;
        while (clock::now() - start < std::chrono::seconds(30)) {  // sanitizer builds are slow
            for (auto& s : services) s->dispatch();
            if (traffic != seen) {
                seen = traffic;
                quietSince = clock::now();
            } else if (clock::now() - quietSince > std::chrono::milliseconds(120)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    std::optional<size_t> rooms() override { return std::nullopt; }
    bool serverLogsHere() const override { return false; }

    ServerProcess server;
    size_t traffic = 0;
    std::vector<std::unique_ptr<RoomService>> services;
};

}  // namespace room_test
