// servertool: the on-device server's own command line, over the real preference store.
//
//   servertool [--data DIR] dump [NAME]   loads the databases as the game does, then prints each
//                                         stored database (or NAME) as one line of JSON, deciphered
//   servertool [--data DIR] check         loads them as the game does and says whether they were
//                                         created, loaded or fell back (naming the database and why)
//   servertool [--data DIR] send          reads lines {"protocol": ID, "request": {...}} from stdin,
//                                         runs each through the server with its save points, and
//                                         prints each answer as one line of JSON with its error code
//
// The asset folder is found as the game finds it; --data points the save folder elsewhere. The
// log goes to stderr. A line that cannot be sent (not JSON, an unknown id, a request of the wrong
// shape) gives one error line on stderr and is not run; a protocol whose handler is not built
// yet answers {"protocol": ID, "notBuilt": "<handler>"}. Exit status: 0 on success, 1 on any
// failure (a usage error, a line that could not be sent, a load that failed).
#include "server/GameServer.h"

#include "data/AESSettings.h"
#include "data/GameTableHelper.h"

#include "foundation/AES.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/AppFolders.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

void usage(std::ostream& out = std::cerr) {
    out << "usage:\n"
           "  servertool [--data DIR] dump [NAME]   print each stored database (or NAME) as one line of JSON\n"
           "  servertool [--data DIR] check         say whether the databases were created, loaded or fell back\n"
           "  servertool [--data DIR] send          run request lines {\"protocol\": ID, \"request\": {...}} from stdin\n"
           "  servertool --help\n"
           "--data DIR: the save folder (default: the game's). Exit status 0 on success, 1 on any failure.\n";
}

// The server as the game starts it: the store of the save folder, the tables (the databases'
// first-start contents and repairs read them), the database key pair of the shipped cipher
// settings, then the databases.
GameServer* startServer() {
    engine::PreferenceStore::setShared(std::make_unique<engine::SqlitePreferenceStore>(engine::AppFolders::preferencesFile()));
    if (!AESSettings::isAssetLoaded()) {
        std::cerr << "servertool: the asset folder " << engine::AppFolders::assetFolder().string() << " has no readable "
                  << AESSettings::assetPath() << "\n";
        return nullptr;
    }
    GameTableHelper::instance()->initialize(AESSettings::instance().table);
    engine::GameObject* go = engine::GameObject::create("GameServer", false);
    GameServer* server = go->addComponent<GameServer>();
    go->setActive(true);
    server->initialize(AESSettings::instance().db);
    return server;
}

int dump(GameServer& server, const std::optional<std::string>& only) {
    const engine::PreferenceStore& store = engine::PreferenceStore::shared();
    const KorvaneHelper::Crypto& crypto = server.crypto();
    bool found = false;
    for (const std::string& name : server.dbNames()) {
        if (only && *only != name) continue;
        found = true;
        const std::string stored = store.getString(name);
        const std::string plain = crypto.isEmpty() ? stored : KorvaneHelper::AES::Decode(stored, crypto, true);
        const std::optional<Json> node = JsonHelper::parse(plain);
        if (!node) {
            std::cerr << "servertool: the stored database " << name << " does not read\n";
            return kFailed;
        }
        std::cout << JsonHelper::dump(*node) << "\n";
    }
    if (!found) {
        std::cerr << "servertool: no database named " << *only << "\n";
        return kFailed;
    }
    return kOk;
}

int check(GameServer& server) {
    const auto& report = server.loadReport();
    std::cout << "databases " << report.describe() << "\n";
    return report.outcome == KorvaneHelper::LocalServer::eLoadOutcome::FellBack || !report.isWritten ? kFailed : kOk;
}

int send(GameServer& server) {
    const auto& table = GameServer::protocolTable();
    int status = kOk;
    std::string line;
    for (int64_t number = 1; std::getline(std::cin, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const auto fail = [&](const std::string& why) {
            std::cerr << "servertool: line " << number << ": " << why << "\n";
            status = kFailed;
        };
        Json message;
        try {
            message = Json::parse(line);
        } catch (const Json::exception&) {
            fail("not JSON");
            continue;
        }
        if (!message.is_object() || !message.contains("protocol") || !message["protocol"].is_number_integer()) {
            fail("not {\"protocol\": ID, \"request\": {...}}");
            continue;
        }
        const int64_t id = message["protocol"].get<int64_t>();
        if (id < 0 || id >= static_cast<int64_t>(table.size())) {
            fail("unknown protocol id " + std::to_string(id));
            continue;
        }
        const GameServer::ProtocolEntry& entry = table[static_cast<size_t>(id)];
        const Json request = message.contains("request") ? message["request"] : Json::object();
        if (!request.is_object()) {
            fail("the request of protocol " + std::to_string(id) + " (" + std::string(entry.name) + ") is not an object");
            continue;
        }
        if (!entry.readRequest) {
            std::cout << JsonHelper::dump(Json{{"protocol", id}, {"notBuilt", GameServer::handlerName(entry)}}) << "\n";
            continue;
        }
        std::shared_ptr<KorvaneHelper::C2S> c2s = entry.readRequest(request);
        if (!c2s) {
            fail("the request does not read as the request of protocol " + std::to_string(id) + " (" + std::string(entry.name) + ")");
            continue;
        }
        bool answered = false;
        server.request<KorvaneHelper::S2C>(c2s, [&](std::shared_ptr<KorvaneHelper::S2C> s2c) {
            answered = true;
            Json out{{"protocol", id}, {"error", s2c->error()}};
            out["answer"] = JsonHelper::parse(s2c->packetJson()).value_or(Json());
            std::cout << JsonHelper::dump(out) << "\n";
        });
        if (!answered) std::cout << JsonHelper::dump(Json{{"protocol", id}, {"answer", nullptr}}) << "\n";
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setSink([](engine::LogType type, std::string_view text) {
        std::cerr << engine::logTypeName(type) << ": " << text << "\n";
    });
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Warn);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            usage(std::cout);
            return kOk;
        }
        if (args[i] == "--data") {
            if (i + 1 >= args.size()) {
                usage();
                return kFailed;
            }
            engine::AppFolders::setPersistentDataFolder(args[++i]);
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.empty()) {
        usage();
        return kFailed;
    }
    const std::string command = rest[0];
    if (!(command == "dump" && rest.size() <= 2) && !(command == "check" && rest.size() == 1) &&
        !(command == "send" && rest.size() == 1)) {
        usage();
        return kFailed;
    }

    GameServer* server = startServer();
    if (!server) return kFailed;
    int status = kOk;
    if (command == "dump") {
        status = dump(*server, rest.size() == 2 ? std::optional<std::string>(rest[1]) : std::nullopt);
    } else if (command == "check") {
        status = check(*server);
    } else {
        status = send(*server);
    }
    // Quitting saves what the requests left marked, as the game does.
    engine::Runtime::instance().quit();
    engine::PreferenceStore::resetShared();
    return status;
}
