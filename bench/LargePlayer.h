/*
 * Writes the repository's tables to a scratch folder, loads them into the registry and starts a
 * game server on a given preference store. startServer does all of this in one call, while
 * fillLargePlayer is a separate step that needs the loaded tables and a started server. The
 * runtime, the shared store, the registry and the resource root are process-wide, so a new start
 * replaces what the previous benchmark set up. A benchmark with its own assets must therefore set
 * its root after startServer.
 */
#pragma once
// The large player of the protocol benchmarks (40 cars, 300 items, 80 shop goods, 40
// achievements, 20 campaign races) on the repository's tables, and the server it plays on.
#include "server/GameServer.h"

#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/RaceTable.h"
#include "data/ShopTable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/storage/PreferenceStore.h"

#include "foundation/Logx.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace large_player {

namespace fs = std::filesystem;

// The path stays the same for the whole process, so other fixtures can find the folder by calling
// this again.
inline fs::path scratch() { return fs::temp_directory_path() / ("kart-protocol-bench-" + std::to_string(::getpid())); }

// Rewrites one table's text (by file stem) before it is loaded; a benchmark's own fixture rows.
using TableEdit = std::function<void(const std::string& stem, std::string& rows)>;

// The repository's tables as plain assets of a scratch folder, loaded into the registry.
inline void loadTables(const TableEdit& edit = {}) {
    const fs::path root = scratch();
    // An existing folder is no error, so a second start in the same process simply overwrites the
    // tables.
    fs::create_directories(root / "assets" / "Table");
    for (const auto& entry : fs::directory_iterator(fs::path(KART_SOURCE_DIR) / "assets" / "tables")) {
        if (entry.path().extension() != ".tsv") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string rows = text.str();
        // An empty std::function throws when called, and the default argument is one.
        if (edit) edit(entry.path().stem().string(), rows);
        // The stem is kept and the extension changes: X.tsv is written as X.txt.
        std::ofstream(root / "assets" / "Table" / (entry.path().stem().string() + ".txt"), std::ios::binary) << rows;
    }
    // The root must point at the new files before the registry reads them.
    engine::Resources::setRootFolder(root);
    GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
}

inline GameServer* startServer(std::unique_ptr<engine::PreferenceStore> store, const TableEdit& edit = {}) {
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    // The store is in place before the server is created and initialized.
    engine::PreferenceStore::setShared(std::move(store));
    loadTables(edit);
    // Created inactive, so the component is attached before the object wakes.
    engine::GameObject* go = engine::GameObject::create("GameServer", false);
    GameServer* server = go->addComponent<GameServer>();
    go->setActive(true);
    server->initialize({});
    return server;
}

// Fills the databases to the large player's size.
inline void fillLargePlayer(GameServer& server) {
    auto cars = server.getDB<CarDB>("Car");
    auto items = server.getDB<ItemDB>("Item");
    auto shop = server.getDB<ShopDB>("Shop");
    auto missions = server.getDB<MissionDB>("Mission");
    auto campaign = server.getDB<CampaignDB>("Campaign");
    const auto* carTable = GameTableHelper::instance()->getTable<CarTable>(eTable::Car);
    const auto carRows = carTable->findRowsLinq([](const CarRow&) { return true; });
    // The modulo starts over when the rows run out, so models repeat; with 15 rows, i = 15 takes
    // row 0 again. The table must not be empty, or the modulo divides by zero.
    for (int i = 0; cars->cars().count() < 40; ++i) {
        const CarRow& row = *carRows[static_cast<size_t>(i) % carRows.size()];
        auto car = LocalCar::create(row, 0);
        cars->cars().add(car, true);
        // Makes the first car added the current one if none is set yet.
        if (cars->isEmptyCurrentCar()) cars->currentCarUuid(car->uuid());
    }
    const auto* itemTable = GameTableHelper::instance()->getTable<ItemTable>(eTable::Item);
    const auto materials = itemTable->findRowsLinq([](const ItemRow& r) {
        return r.mainType() == eItem::Material || r.mainType() == eItem::SpecialParts;
    });
    bool isNew = false;
    // Ends on the number of stored items, not on i. The amounts cycle from 1 to 7, and at least
    // one matching row is required.
    for (int i = 0; items->items().count() < 300; ++i) {
        const ItemRow& row = *materials[static_cast<size_t>(i) % materials.size()];
        items->items().add(row.id(), row.getType(), 1 + i % 7, KorvaneHelper::ItemGrade(row.grade()), false, isNew);
    }
    const auto* shopTable = GameTableHelper::instance()->getTable<ShopTable>(eTable::Shop);
    const auto shopRows = shopTable->findRowsLinq([](const ShopRow&) { return true; });
    // No wrap-around here: asking for the same row again would find the existing item and not
    // raise the count, so the loop also stops at the last row.
    for (size_t i = 0; i < shopRows.size() && shop->shopItems().count() < 80; ++i) {
        shop->findOrCreateShopItem(shopRows[i]->m_shopCategory, shopRows[i]->id());
    }
    missions->createAchievementMissions();
    const auto* raceTable = GameTableHelper::instance()->getTable<RaceTable>(eTable::Race);
    for (const RaceRow* row : raceTable->findRowsLinq([](const RaceRow& r) { return r.m_raceType == eRaceType::Campaign; })) {
        if (campaign->campaign().races().size() >= 20) break;
        campaign->campaign().addRace(*row);
    }
    // Saved once at the end, when all databases have been filled.
    server.saveUsedDBs();
}

}  // namespace large_player
