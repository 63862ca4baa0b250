#pragma once
// The conformance driver on the real server: build/bin/roomserver on an ephemeral loopback port,
// clients over WebSocket, time passing for real.

#include "engine/platform/room/NetRoomClient.h"
#include "tests/engine/room/RoomTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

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

// A roomserver process for one test.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& binary) {
        char pattern[] = "/tmp/kart-roomserver-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return;
        dir = made;
        std::ofstream(dir + "/secret") << "test secret " << ::getpid() << "\n";
        const std::string portFile = dir + "/port";
        std::vector<std::string> args = {binary, "serve", "--listen", "127.0.0.1:0", "--port-file", portFile,
                                         "--secret-file", dir + "/secret"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string logFile = dir + "/log";
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && pid && port == 0; ++i) {
            std::ifstream in(portFile);
            if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FILE* p = popen((binary + " token --secret-file " + dir + "/secret --user tester --ttl 3600").c_str(), "r");
        if (p) {
            char line[512] = {};
            if (fgets(line, sizeof line, p)) token = line;
            pclose(p);
            while (!token.empty() && token.back() == '\n') token.pop_back();
        }
    }
    // Stops the server; its exit code (-1 when it did not exit normally).
    int stop() {
        if (!pid) return exitCode;
        ::kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = 0;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode;
    }
    std::string log() const {
        std::ifstream in(dir + "/log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    ~ServerProcess() {
        stop();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::string dir;
    pid_t pid = 0;
    int exitCode = -1;
    uint16_t port = 0;
    std::string token;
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
        while (clock::now() - start < std::chrono::seconds(5)) {
            for (auto& s : services) s->dispatch();
            if (traffic != seen) {
                seen = traffic;
                quietSince = clock::now();
            } else if (clock::now() - quietSince > std::chrono::milliseconds(40)) {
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
