// roomserver: the room service's server for development, tests and LAN play.
//
//   roomserver serve --listen 127.0.0.1:PORT [--port-file P] --secret-file S
//   roomserver token --secret-file S --user U --ttl SECONDS
//
// PORT 0 takes a free port; --port-file receives the port once the server listens. SIGTERM and
// SIGINT stop the server with exit code 0.

#include "tools/roomserver/RoomServer.h"
#include "tools/roomserver/RoomToken.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  roomserver serve --listen HOST:PORT [--port-file FILE] --secret-file FILE\n"
    "      serves rooms on HOST:PORT (port 0: any free port, written to the port file once\n"
    "      listening); SIGTERM or SIGINT stops it with status 0\n"
    "  roomserver token --secret-file FILE --user USER --ttl SECONDS\n"
    "      prints a sign-in token for USER, valid for SECONDS, under the server's secret\n"
    "  roomserver --help\n"
    "Errors go to stderr with status 1.\n";

int usage() {
    std::cerr << kUsage;
    return 1;
}

// Reads the whole file in binary and strips trailing line breaks, so a secret saved with a final
// newline equals one saved without. Other whitespace stays part of the secret. A file that cannot
// be opened, or holds nothing but line breaks, gives false.
bool readSecret(const std::string& path, std::string& secret) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    secret = text.str();
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    return !secret.empty();
}

// Nine digits at most keep the value within 999999999, which fits even a 32-bit long, so the stol
// and stoll calls on checked text cannot throw.
bool allDigits(const std::string& s) { return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    std::map<std::string, std::string> options;
    // Arguments are taken in pairs of "--key value"; a key without a value ends in the usage text.
    // A repeated key keeps its last value, and unknown keys are stored but not reported.
    for (int i = 2; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key.rfind("--", 0) != 0 || i + 1 >= argc) return usage();
        options[key] = argv[i + 1];
    }
    std::string secret;
    if (!options.count("--secret-file") || !readSecret(options["--secret-file"], secret)) {
        std::cerr << "roomserver: a non-empty --secret-file is required\n";
        return 1;
    }

    if (command == "token") {
        // Indexing the map with a missing "--ttl" inserts an empty string, which allDigits
        // refuses, so no separate count check is needed.
        if (!options.count("--user") || !allDigits(options["--ttl"])) return usage();
        const std::string user = options["--user"];
        // The dot separates the token's fields, so it is kept out of the user.
        if (user.empty() || user.find('.') != std::string::npos) {
            std::cerr << "roomserver: the user may not be empty or hold '.'\n";
            return 1;
        }
        std::cout << roomserver::makeToken(user, static_cast<int64_t>(std::time(nullptr)) + std::stoll(options["--ttl"]), secret)
                  << "\n";
        return 0;
    }
    if (command != "serve" || !options.count("--listen")) return usage();

    const std::string listen = options["--listen"];
    // The last colon splits host from port, so a host may hold colons itself: "::1:8080" gives
    // "::1" and 8080.
    const size_t colon = listen.rfind(':');
    // The digit check comes before stol in the chain, and the 65535 limit keeps the later cast to
    // uint16_t from wrapping.
    if (colon == std::string::npos || !allDigits(listen.substr(colon + 1)) || std::stol(listen.substr(colon + 1)) > 65535)
        return usage();
    roomserver::ServerConfig config;
    config.host = listen.substr(0, colon);
    config.port = static_cast<uint16_t>(std::stol(listen.substr(colon + 1)));
    config.secret = secret;
    config.seed = static_cast<uint64_t>(std::time(nullptr));

    boost::asio::io_context io;
    roomserver::RoomServer server(io, config);
    std::string error;
    if (!server.start(error)) {
        std::cerr << "roomserver: " << error << "\n";
        return 1;
    }
    // Installed before the port is announced: a SIGTERM right after it still stops cleanly.
    boost::asio::signal_set signals(io, SIGTERM, SIGINT);
    // The handler runs inside io.run() below, while the server and io it captures by reference are
    // still alive. io.stop() makes run() return even if other work is still pending.
    signals.async_wait([&](const boost::system::error_code&, int) {
        server.stop();
        io.stop();
    });
    if (options.count("--port-file")) {
        const std::string path = options["--port-file"];
        // The port is written under a temporary name and then renamed, so a process waiting for
        // the final name does not find a half-written file.
        const std::string partial = path + ".partial";
        {
            // The inner scope closes and flushes the stream before the rename.
            std::ofstream out(partial);
            out << server.port() << "\n";
        }
        std::error_code ec;
        std::filesystem::rename(partial, path, ec);
        if (ec) {
            std::cerr << "roomserver: cannot write " << path << "\n";
            return 1;
        }
    }
    // The port comes from the server because config.port may be 0. std::endl flushes, so a process
    // reading this through a pipe sees the line before run() blocks.
    std::cout << "roomserver: listening on " << config.host << ":" << server.port() << std::endl;
    io.run();
    std::cout << "roomserver: stopped" << std::endl;
    return 0;
}
