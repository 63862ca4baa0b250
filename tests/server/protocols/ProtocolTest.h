#pragma once
// Fixture of the protocol tests: the repository's tables with a case's tables replaced by its
// own rows, an in-memory preference store, a fake clock at Wednesday 2024-01-03 12:00 (local),
// a seeded random generator and a GameServer on its own object. stored() runs a save point
// and gives the nine stored values, so a test can show that an answer left them as they were.

#include "server/GameProtocol.h"
#include "server/GameServer.h"
#include "server/PlayerDatabases.h"

#include "tests/data/TableRegistryTest.h"

#include "data/DebugSettings.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include "foundation/DateTime.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace protocol_tests {

using KorvaneHelper::DateTime;

class ProtocolTest : public data_tests::TableRegistryTest {
public:
    using Stored = std::array<std::string, 9>;

    void SetUp() override {
        TableRegistryTest::SetUp();
        m_clock = std::make_shared<engine::FakeClock>(DateTime(2024, 1, 3, 12, 0, 0).ticks());
        engine::Clock::setSource(m_clock);
        engine::Random::seed(20240103);
        auto store = std::make_unique<engine::MemoryPreferenceStore>();
        m_store = store.get();
        engine::PreferenceStore::setShared(std::move(store));
        DebugSettings::resetInstance();
    }
    void TearDown() override {
        DebugSettings::resetInstance();
        engine::PreferenceStore::resetShared();
        TableRegistryTest::TearDown();
    }

public:
    // Loads the tables (the named ones replaced by these rows) and starts the server on them;
    // once a test.
    void start(const std::map<std::string, std::string>& rows = {}) {
        loadRegistry(rows);
        engine::GameObject* go = engine::GameObject::create("GameServer", false);
        server = go->addComponent<GameServer>();
        go->setActive(true);
        server->initialize({});
        server->saveUsedDBs();
        clearLogs();
    }

    // Sends one request and answers the typed answer (none when it did not answer).
    template <class S, class C>
    std::shared_ptr<S> send(std::shared_ptr<C> c2s) {
        std::shared_ptr<S> answer;
        int32_t calls = 0;
        server->request<S>(std::move(c2s), [&](std::shared_ptr<S> s2c) {
            ++calls;
            answer = std::move(s2c);
        });
        EXPECT_LE(calls, 1) << "answered once";
        return answer;
    }
    template <class C, class S, class F>
    std::shared_ptr<S> sendWith(F&& fill) {
        auto c2s = std::make_shared<C>();
        fill(*c2s);
        return send<S>(c2s);
    }

    // A save point of all nine (a test may have changed any of them directly), then the nine
    // stored values in eDB order.
    Stored stored() {
        for (int32_t i = 0; i < kDBCount; ++i) server->getDB<KorvaneHelper::LocalDB>(dbName(static_cast<eDB>(i)));
        server->saveUsedDBs();
        Stored values;
        for (int32_t i = 0; i < kDBCount; ++i) values[i] = m_store->getString(dbName(static_cast<eDB>(i)));
        return values;
    }

    // The server's own database (marked used).
    template <class T>
    std::shared_ptr<T> db(eDB which) {
        return server->getDB<T>(dbName(which));
    }
    ItemDB& items() { return *db<ItemDB>(eDB::Item); }
    CarDB& cars() { return *db<CarDB>(eDB::Car); }
    UserDB& user() { return *db<UserDB>(eDB::User); }

    void setItem(int32_t itemId, int64_t count) {
        const ItemRow* row = GameTableHelper::instance()->getRow<ItemRow>(eTable::Item, itemId);
        ASSERT_NE(row, nullptr) << itemId;
        auto found = items().items().find(itemId);
        if (found) {
            found->count(count);
            return;
        }
        bool isNew = false;
        items().items().add(itemId, row->getType(), count, KorvaneHelper::ItemGrade(row->m_grade), true, isNew);
    }
    int64_t itemCount(int32_t itemId) { return items().items().getCount(itemId); }
    std::shared_ptr<LocalCar> addCar(int32_t carId) { return GameProtocol::createLocalCar(cars(), carId); }

    // The debug switches, read by the next DebugSettings::instance().
    void setDebug(const std::string& json) {
        writeAsset("Settings/DebugSettings.json", json);
        DebugSettings::resetInstance();
    }
    void setNow(const DateTime& moment) { m_clock->setLocalTicks(moment.ticks()); }

    GameServer* server = nullptr;
    std::shared_ptr<engine::FakeClock> m_clock;
    engine::MemoryPreferenceStore* m_store = nullptr;
};

}  // namespace protocol_tests
