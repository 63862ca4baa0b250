#pragma once
// build/bin/roomserver as a child process, for the tests and the server benchmark.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace room_test {

// A roomserver process: started on an ephemeral loopback port with its own secret, stopped by
// SIGTERM.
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

}  // namespace room_test
