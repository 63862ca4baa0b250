#pragma once
// Fixture of the server tests: a clean engine with the log captured, the logger on and the
// debug flag off, a memory preference store as the shared one, and helpers to make a server
// on a scene object, probe handlers and small test databases.

#include "server/framework/LocalServer.h"

#include "foundation/Debugx.h"
#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include "tests/support/EngineTest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace server_tests {

using KorvaneHelper::C2S;
using KorvaneHelper::LocalDB;
using KorvaneHelper::LocalProtocol;
using KorvaneHelper::LocalServer;
using KorvaneHelper::S2C;

// Two database key pairs (the same IV, different keys).
inline const KorvaneHelper::Crypto kPair{"AAECAwQFBgcICQoLDA0ODw==", "EBESExQVFhcYGRobHB0eHw=="};
inline const KorvaneHelper::Crypto kOtherPair{"AAECAwQFBgcICQoLDA0ODw==", "ICEiIyQlJicoKSorLC0uLw=="};

// A small database: a number, a text and a list.
class TestDB : public LocalDB {
public:
    int32_t m_value = 0;
    std::string m_note = "default";
    std::vector<int32_t> m_list;

    void initialize(const std::string& name) override {
        LocalDB::initialize(name);
        m_value = 1;
    }
    void checkValid() override { ++checkValidCalls; }
    int32_t checkValidCalls = 0;

    KH_FIELDS_WITH_BASE(TestDB, LocalDB, m_value, m_note, m_list)
};

class OtherDB : public LocalDB {
public:
    int64_t m_count = 0;
    KH_FIELDS_WITH_BASE(OtherDB, LocalDB, m_count)
};

struct ProbeRequest : C2S {
    int32_t m_value = 0;
    ProbeRequest() = default;
    explicit ProbeRequest(int32_t pid, int32_t value = 0) : m_value(value) { m_pid = pid; }
    KH_PACKET(ProbeRequest, C2S, m_value)
};

struct ProbeAnswer : S2C {
    int32_t m_value = 0;
    KH_PACKET(ProbeAnswer, S2C, m_value)
};

struct OtherAnswer : S2C {
    KH_PACKET(OtherAnswer, S2C)
};

// A handler that runs the test's function.
class ProbeProtocol : public LocalProtocol {
public:
    using Body = std::function<void(std::shared_ptr<C2S>, Callback)>;
    explicit ProbeProtocol(Body body) : m_body(std::move(body)) {}
    void process(std::shared_ptr<C2S> c2s, Callback callback) override { m_body(std::move(c2s), std::move(callback)); }

private:
    Body m_body;
};

// A server whose databases are the test's (names and types), recording its hooks in `events`
// with the number of committed saves at that moment.
class TestServer : public LocalServer {
public:
    static inline std::vector<std::pair<std::string, bool>> dbSetup;  // name, is a TestDB (else OtherDB)
    static inline engine::MemoryPreferenceStore* store = nullptr;

    std::vector<std::string> events;

    void initDBs() override {
        LocalServer::initDBs();
        for (const auto& [name, isTest] : dbSetup) {
            if (isTest) {
                addDB<TestDB>(name);
            } else {
                addDB<OtherDB>(name);
            }
        }
    }
    void openErrorMsgBox(int32_t error, const KorvaneHelper::Args&, const std::string& errorText) override {
        events.push_back("box " + std::to_string(error) + " " + errorText + saves());
    }
    void saveIosRestoreDatas(int32_t pid) override { events.push_back("ios " + std::to_string(pid) + saves()); }
    std::string saves() const { return store ? " @" + std::to_string(store->committedSaves()) : std::string(); }
};

class ServerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        KorvaneHelper::Debugx::isActive = false;
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        m_store = store.get();
        engine::PreferenceStore::setShared(std::move(store));
        TestServer::store = m_store;
        TestServer::dbSetup = {{"A", true}, {"B", true}, {"C", false}};
    }
    void TearDown() override {
        TestServer::store = nullptr;
        engine::PreferenceStore::resetShared();
        KorvaneHelper::Debugx::isActive = false;
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        EngineTest::TearDown();
    }

    // A server component on its own object, woken, initialised with `crypto`.
    template <class T = TestServer>
    T* makeServer(const KorvaneHelper::Crypto& crypto = {}) {
        engine::GameObject* go = engine::GameObject::create("Server", false);
        T* server = go->addComponent<T>();
        go->setActive(true);
        server->initialize(crypto);
        return server;
    }

    bool loggedContaining(engine::LogType type, const std::string& part) const {
        for (const auto& l : logs()) {
            if (l.type == type && l.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    engine::MemoryPreferenceStore& store() { return *m_store; }

private:
    engine::MemoryPreferenceStore* m_store = nullptr;
};

}  // namespace server_tests
