// The start-up's cloud restore offer: the store damaged or not, signed in or not, a cloud save
// or none, OK or Cancel, the load succeeding or failing; and no offer at the next start.
#include "app/GameScenes.h"
#include "app/GamesStartUpPlatform.h"
#include "app/InitializeApp.h"

#include "services/GameSocialHelper.h"

#include "server/GameCloudData.h"
#include "server/GameServer.h"

#include "data/StringHelper.h"

#include "foundation/Debugx.h"
#include "foundation/Logx.h"
#include "foundation/SceneHelper.h"
#include "ui/kit/UIMsgBox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/services/MainThread.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/support/EngineTest.h"
#include "tests/support/FakeGamesService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace app_tests {
namespace {

using KorvaneHelper::UIMsgBox;
using testing_support::FakeGamesService;

constexpr float kDt = 1.0f / 30.0f;

enum class eLoad { Succeeds, ReadFails, BlobRefused };

struct RestoreCase {
    const char* name;
    bool damaged;
    bool signedIn;
    bool cloudSave;
    bool ok;         // the player's answer to the offer
    eLoad load;
    bool offered;    // expected: the box came
    bool restored;   // expected: the cloud's state is in the store
    bool loadError;  // expected: the load-error box came
};

// What the first device saved: its blob and the marks it leaves in a store.
struct CloudSave {
    std::string blob;
    std::string car;  // the stored "Car" database
};

class CloudRestoreTest : public testing_support::EngineTest, public ::testing::WithParamInterface<RestoreCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        KorvaneHelper::Debugx::isActive = false;
        InitializeApp::onStep = [this](const std::string& step, const std::string&) { m_steps.push_back(step); };
    }
    void TearDown() override {
        InitializeApp::onStep = nullptr;
        StartUpPlatform::reset();
        engine::GamesService::reset();
        engine::PreferenceStore::resetShared();
        EngineTest::TearDown();
    }

    // A start on `file` with the games-service fake; the fake.
    FakeGamesService* start(const std::filesystem::path& file, bool signedIn, const std::optional<std::string>& blob) {
        engine::Runtime::instance().reset();
        engine::PreferenceStore::resetShared();
        engine::MainThread::install();
        StartUpPlatform::set(std::make_unique<GamesStartUpPlatform>());
        auto fake = std::make_unique<FakeGamesService>();
        FakeGamesService* raw = fake.get();
        raw->signInSucceeds = signedIn;
        if (blob) {
            raw->stored = engine::SavedGameMetadata{1, "Dec 01, 2026(9:30:00)", 1};
            raw->storedBytes.assign(blob->begin(), blob->end());
        }
        engine::GamesService::set(std::move(fake));
        m_steps.clear();
        EXPECT_NE(startApp(std::make_unique<engine::SqlitePreferenceStore>(file)), nullptr);
        return raw;
    }
    // The open box whose body is the string of `key`; none when there is none.
    UIMsgBox* box(const char* key) {
        for (UIMsgBox* b : engine::GameObject::findObjectsOfType<UIMsgBox>()) {
            if (b->m_body && b->m_body->text() == StringHelper::get(key)) return b;
        }
        return nullptr;
    }
    // Frames until `done` or the start scene; whether `done` held.
    bool runUntil(const std::function<bool()>& done, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame(kDt);
        }
        return done();
    }
    bool inStart() {
        KorvaneHelper::SceneHelper* scenes = KorvaneHelper::SceneHelper::instance();
        return scenes && scenes->isCurrentScene("Start");
    }
    // The first device's save, made once: a start on a fresh store with its own option marks.
    const CloudSave& cloudSave() {
        static std::optional<CloudSave> made;
        if (made) return *made;
        storage_test::TempFolder folder;
        start(folder.path() / "first.db", false, std::nullopt);
        EXPECT_TRUE(runUntil([this] { return inStart(); }));
        engine::PreferenceStore& store = engine::PreferenceStore::shared();
        store.setInt("Bgm", 0);
        store.setInt("Vibration", 0);
        store.save();
        made = CloudSave{makeGameCloudDataParser(*GameServer::getInstance()).getData(), store.getString("Car")};
        return *made;
    }

    std::vector<std::string> m_steps;
};

TEST_P(CloudRestoreTest, OffersTheCloudSaveOnlyAfterAFallBackAndGoesOn) {
    const RestoreCase& c = GetParam();
    std::optional<std::string> blob;
    std::string car;
    if (c.cloudSave) {
        const CloudSave& saved = cloudSave();
        blob = c.load == eLoad::BlobRefused ? std::string("{\"version\":\"1\"}") : saved.blob;
        car = saved.car;
    }
    storage_test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "preferences.db";
    if (c.damaged) {
        engine::SqlitePreferenceStore damaged(file);
        damaged.setString("User", "this is no database");
        ASSERT_TRUE(damaged.save());
    }
    FakeGamesService* fake = start(file, c.signedIn, blob);
    if (c.load == eLoad::ReadFails) fake->readStatus = engine::GamesStatus::Failed;

    bool offered = false;
    bool loadError = false;
    std::set<UIMsgBox*> answered;  // a box stays up until it has hidden
    ASSERT_TRUE(runUntil([&] {
        if (UIMsgBox* offer = box("system_data_damaged_restore"); offer && answered.insert(offer).second) {
            EXPECT_FALSE(offered) << "one offer";
            offered = true;
            EXPECT_EQ(offer->type(), UIMsgBox::eType::OkCancel);
            if (c.ok) {
                offer->onOk();
            } else {
                offer->onCancel();
            }
        }
        if (UIMsgBox* error = box("system_data_load_error"); error && answered.insert(error).second) {
            loadError = true;
            error->onCenter();
        }
        return inStart();
    })) << c.name;
    EXPECT_EQ(offered, c.offered) << c.name;
    EXPECT_EQ(loadError, c.loadError) << c.name;
    const bool stepRan = std::find(m_steps.begin(), m_steps.end(), "cloud restore offer") != m_steps.end();
    EXPECT_EQ(stepRan, c.damaged && c.signedIn) << c.name;
    if (!(c.damaged && c.signedIn)) {
        EXPECT_EQ(fake->countOf("open"), 0) << "no cloud call without an offer to make";
    }
    EXPECT_EQ(fake->countOf("read"), offered && c.ok ? 1 : 0);

    engine::PreferenceStore& store = engine::PreferenceStore::shared();
    EXPECT_EQ(store.getInt("Bgm", 1) == 0 && store.getInt("Vibration", 1) == 0, c.restored) << c.name << ": the option preferences";
    if (c.restored) {
        EXPECT_EQ(store.getString("Car"), car) << c.name << ": the databases";
    }
    if (c.damaged) {
        EXPECT_TRUE(store.hasKey("User.bad")) << "the damaged value is kept aside";
    }

    // The next start: the store reads, so there is no offer.
    FakeGamesService* next = start(file, c.signedIn, blob);
    bool offeredAgain = false;
    ASSERT_TRUE(runUntil([&] {
        offeredAgain = offeredAgain || box("system_data_damaged_restore") != nullptr;
        return inStart();
    }));
    EXPECT_FALSE(offeredAgain);
    EXPECT_EQ(next->countOf("open"), 0);
    EXPECT_EQ(engine::PreferenceStore::shared().getInt("Bgm", 1) == 0, c.restored) << "the restore stays";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloudRestoreTest,
    ::testing::Values(
        //           name                damaged signedIn save   ok     load              offered restored loadError
        RestoreCase{"RestoredOnOk", true, true, true, true, eLoad::Succeeds, true, true, false},
        RestoreCase{"ReadFailsOnOk", true, true, true, true, eLoad::ReadFails, true, false, true},
        RestoreCase{"BlobRefusedOnOk", true, true, true, true, eLoad::BlobRefused, true, false, true},
        RestoreCase{"Cancelled", true, true, true, false, eLoad::Succeeds, true, false, false},
        RestoreCase{"NoCloudSave", true, true, false, true, eLoad::Succeeds, false, false, false},
        RestoreCase{"NotSignedIn", true, false, true, true, eLoad::Succeeds, false, false, false},
        RestoreCase{"StoreNotDamaged", false, true, true, true, eLoad::Succeeds, false, false, false},
        RestoreCase{"NothingAtAll", false, false, false, true, eLoad::Succeeds, false, false, false}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app_tests
