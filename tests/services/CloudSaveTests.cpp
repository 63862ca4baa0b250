// Cloud save through GoogleCloud: the round trip between two devices that share one stand-in
// folder, the saved-game time, offline and signed out (no service call), failed open, commit
// and read, one transfer at a time, damaged blobs (FAIL with the store untouched) and the
// played time each save writes.
#include "services/SocialCloud.h"

#include "foundation/AES.h"
#include "foundation/DateTime.h"
#include "foundation/JsonHelper.h"
#include "foundation/PlayerPrefsNodes.h"

#include "engine/platform/services/LocalGamesService.h"

#include "tests/services/CloudTestSupport.h"
#include "tests/support/FakeGamesService.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace services_tests {
namespace {

using engine::LocalGamesService;
using KorvaneHelper::CloudDataParser;
using KorvaneHelper::GoogleCloud;
using testing_support::FakeGamesService;

// Clock readings, zone offsets and played times are all counted in ticks, so an offset such as 9 *
// kHour can be added straight to a UTC reading.
constexpr int64_t kHour = 3600 * engine::kTicksPerSecond;

class CloudSaveTest : public CloudTest {
protected:
    // The stored databases and the option preferences as the game reads them (with their
    // defaults), one per line.
    std::string optionsAndDatabases() const {
        // The text is compared between two devices, so keys and order are fixed. Each integer is
        // read with a fallback, so an option that was never stored gives the same line as one
        // stored at its default, for example "Bgm=1".
        std::string text;
        for (const char* key : {"A", "B", "C"}) text += std::string(key) + "=" + m_store->getString(key) + "\n";
        for (const auto& [key, fallback] : std::vector<std::pair<const char*, int32_t>>{
                 {"Bgm", 1}, {"sfx", 1}, {"Vibration", 1}, {"GrahpicQualityLevel", -1}, {"SpeedUnit", 2}, {"LoadingGuideImageId", 950}}) {
            text += std::string(key) + "=" + std::to_string(m_store->getInt(key, fallback)) + "\n";
        }
        return text;
    }
    // The service takes ownership of the fake, so the raw pointer is taken before the move. It is
    // valid only until another games service is installed in its place.
    FakeGamesService* installFake() {
        auto fake = std::make_unique<FakeGamesService>();
        FakeGamesService* raw = fake.get();
        engine::GamesService::set(std::move(fake));
        return raw;
    }
    // Each call builds a new service object on the folder, so two devices in a test have only the
    // folder's contents in common.
    void installFolder(const std::filesystem::path& folder) {
        engine::GamesService::set(std::make_unique<LocalGamesService>(folder));
    }
    storage_test::TempFolder m_folder;
};

TEST_F(CloudSaveTest, ASaveOnOneDeviceLoadsOnAnotherSharingTheFolder) {
    installFolder(m_folder.path());
    signIn();
    playSome(42, "first device");
    // Taken before the save as the reference for the second device. playSome moved four of the
    // options off their defaults, Bgm from 1 to 0 for example, so a load that skipped the
    // preferences would show.
    const std::string first = optionsAndDatabases();
    auto cloud = makeCloud();
    EXPECT_EQ(save(*cloud), Result::SUCCESS);
    EXPECT_TRUE(loggedContaining(engine::LogType::Info, "saveGameCallback SUCCESS"));

    // The second device: its own store and server, the same games-service folder.
    useNewStore();
    // Guards the later comparison: if the new store already matched the first device, the test
    // would pass even with a load that did nothing.
    EXPECT_NE(optionsAndDatabases(), first);
    installFolder(m_folder.path());
    signIn();
    auto other = makeCloud();
    EXPECT_EQ(load(*other), Result::SUCCESS);
    EXPECT_EQ(optionsAndDatabases(), first) << "databases and option preferences as on the first device";
    // Reads the live database object instead of the store. A load that wrote the store but left
    // the server's old objects in memory would still show the old value here.
    EXPECT_EQ(m_server->getDB<TestDB>("A")->m_value, 42) << "the server's databases were reloaded";
}

TEST_F(CloudSaveTest, TheSavedGameTimeIsTheLastSavesLocalDescription) {
    FakeGamesService* fake = installFake();
    auto cloud = makeCloud();
    // savedTime returns nullopt both for an empty answer and for no answer at all, so this flag
    // tells the two apart.
    bool answered = false;
    EXPECT_EQ(savedTime(*cloud, &answered), std::nullopt) << "not signed in";
    EXPECT_TRUE(answered);
    EXPECT_EQ(fake->countOf("open"), 0) << "no service call when not signed in";

    signIn();
    EXPECT_EQ(savedTime(*cloud), std::nullopt) << "nothing saved yet";
    EXPECT_TRUE(loggedContaining(engine::LogType::Info, "getSavedDateTime Description game is null"));

    // Local 2026-12-05 08:04:09 in UTC+9.
    const int64_t local = KorvaneHelper::DateTime(2026, 12, 5, 8, 4, 9).ticks();
    // FakeClock takes the local time first and the zone offset second. The save's description is
    // built from the local reading, so 08:04:09 appears as "8:04:09", with the day padded to two
    // digits but not the hour.
    engine::Clock::setSource(std::make_shared<engine::FakeClock>(local, 9 * kHour));
    EXPECT_EQ(save(*cloud), Result::SUCCESS);
    EXPECT_EQ(savedTime(*cloud), "Dec 05, 2026(8:04:09)");
    EXPECT_TRUE(loggedContaining(engine::LogType::Info, "getSavedDateTime Description Dec 05, 2026(8:04:09)"));

    KorvaneHelper::SystemHelper::platform().isInternetReachable = [] { return false; };
    // The signed-in calls above have already reached the service, so the offline check compares
    // against the count so far instead of zero.
    const int opens = fake->countOf("open");
    EXPECT_EQ(savedTime(*cloud), std::nullopt) << "offline";
    EXPECT_EQ(fake->countOf("open"), opens);
}

TEST_F(CloudSaveTest, OfflineOrSignedOutAnswersAtOnceWithoutCallingTheService) {
    FakeGamesService* fake = installFake();
    // Creates the sign-in service without logging in, so NOT_LOGIN here comes from a service that
    // exists but has no signed-in user.
    makeSocial();
    auto cloud = makeCloud();
    std::optional<Result> result;
    // Calls the cloud directly instead of through the fixture's save helper, which runs frames
    // while it waits. With no frame run before the check, the callback must have been called
    // inside save itself.
    cloud->save([&](Result r) { result = r; });
    EXPECT_EQ(result, Result::NOT_LOGIN);
    result.reset();
    cloud->load([&](Result r) { result = r; });
    EXPECT_EQ(result, Result::NOT_LOGIN);
    EXPECT_EQ(cloud->isValid(), Result::NOT_LOGIN);

    signIn();
    EXPECT_EQ(cloud->isValid(), Result::SUCCESS);
    KorvaneHelper::SystemHelper::platform().isInternetReachable = [] { return false; };
    // Cleared before each call, so an answer left over from the previous one cannot satisfy the
    // next check.
    result.reset();
    cloud->save([&](Result r) { result = r; });
    EXPECT_EQ(result, Result::INTERNET_REACHABLE);
    result.reset();
    cloud->load([&](Result r) { result = r; });
    EXPECT_EQ(result, Result::INTERNET_REACHABLE);
    EXPECT_EQ(cloud->isValid(), Result::INTERNET_REACHABLE);
    // Counts cannot be negative, so a zero sum means each of the three is zero, over both the
    // signed-out and the offline half.
    EXPECT_EQ(fake->countOf("open") + fake->countOf("commit") + fake->countOf("read"), 0);
}

struct FailCase {
    const char* name;
    const char* serviceSwitch;  // the service.json switch
    bool isSave;
};

class CloudFailureTest : public CloudSaveTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(CloudFailureTest, AFailedOpenCommitOrReadIsFailAndChangesNothing) {
    const FailCase& c = GetParam();
    installFolder(m_folder.path());
    signIn();
    playSome(7, "saved");
    auto cloud = makeCloud();
    ASSERT_EQ(save(*cloud), Result::SUCCESS);
    playSome(8, "after the save");
    // Taken after the second playSome, so the store holds 8 while the cloud holds 7. A failed load
    // that still applied the saved data would change this text, and even an uncommitted write
    // would turn its last word to "unsaved".
    const std::string before = m_store->snapshot();

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next call can read it. For SaveOpen the content is {"failNextOpen": true}.
    std::ofstream(m_folder.path() / "service.json") << "{\"" << c.serviceSwitch << "\": true}";
    EXPECT_EQ(c.isSave ? save(*cloud) : load(*cloud), Result::FAIL);
    EXPECT_EQ(m_store->snapshot(), before);
    // The switch fails one call only.
    EXPECT_EQ(c.isSave ? save(*cloud) : load(*cloud), Result::SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloudFailureTest,
                         ::testing::Values(FailCase{"SaveOpen", "failNextOpen", true}, FailCase{"SaveCommit", "failNextCommit", true},
                                           FailCase{"LoadOpen", "failNextOpen", false}, FailCase{"LoadRead", "failNextRead", false}),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(CloudSaveTest, ASecondTransferWhileOneIsPendingFailsAtOnceAndTheFirstStillAnswers) {
    FakeGamesService* fake = installFake();
    // Holds back the service's answers for some frames, so the first save is still pending when
    // the next two calls are made.
    fake->answerFrames = 3;
    signIn();
    playSome(3, "x");
    auto cloud = makeCloud();
    std::vector<std::string> answers;
    cloud->save([&](Result r) { answers.push_back(std::string("save ") + KorvaneHelper::SocialCloud::resultName(r)); });
    cloud->load([&](Result r) { answers.push_back(std::string("load ") + KorvaneHelper::SocialCloud::resultName(r)); });
    cloud->save([&](Result r) { answers.push_back(std::string("save again ") + KorvaneHelper::SocialCloud::resultName(r)); });
    EXPECT_EQ(answers, (std::vector<std::string>{"load FAIL", "save again FAIL"})) << "at once";
    ASSERT_TRUE(runUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers.back(), "save SUCCESS");
    // One open and one commit belong to the first save, so the two refused calls never reached the
    // service.
    EXPECT_EQ(fake->countOf("open"), 1);
    EXPECT_EQ(fake->countOf("commit"), 1);
    // Free again once answered.
    EXPECT_EQ(load(*cloud), Result::SUCCESS);
}

TEST_F(CloudSaveTest, ACloudObjectDestroyedBeforeTheAnswerCallsNothing) {
    FakeGamesService* fake = installFake();
    signIn();
    int calls = 0;
    {
        // The cloud object dies at the end of this block, before any frame has run, while its
        // request is still unanswered.
        auto cloud = makeCloud();
        cloud->save([&](Result) { ++calls; });
    }
    // Gives the late answer time to arrive. The counter outlives the cloud object, so a stray
    // callback would be counted, and a commit would show that the save had carried on after the
    // open.
    frames(5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fake->countOf("commit"), 0);
}

// ---- damaged blobs ----

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

struct BlobCase {
    const char* name;
    std::function<std::string(const std::string& good)> make;  // from a good blob
};

class DamagedBlobTest : public CloudSaveTest, public ::testing::WithParamInterface<BlobCase> {};

TEST_P(DamagedBlobTest, IsRefusedWithTheStoreByteIdentical) {
    FakeGamesService* fake = installFake();
    signIn();
    playSome(5, "good");
    // Built by the same parser the fixture gives the cloud, with the same key pair, so the damage
    // done by the case is the only reason for the load to fail.
    const std::string good = makeGameCloudDataParser(*m_server, kPair).getData();
    // The store now holds 6 and the blob 5, so even a partly applied blob would change the
    // snapshot.
    playSome(6, "current");
    const std::string before = m_store->snapshot();
    // Equal contents alone would not reveal a save that rewrote the same values, so the number of
    // commits is compared as well.
    const int32_t saves = m_store->committedSaves();

    // The fields are the played time, the description and the version. A saved game has to exist,
    // or the load would have no bytes to refuse.
    fake->stored = engine::SavedGameMetadata{1, "Dec 01, 2026(1:00:00)", 1};
    fake->storedBytes = bytesOf(GetParam().make(good));
    auto cloud = makeCloud();
    EXPECT_EQ(load(*cloud), Result::FAIL);
    EXPECT_EQ(m_store->snapshot(), before);
    EXPECT_EQ(m_store->committedSaves(), saves) << "nothing was written";
    EXPECT_EQ(m_server->getDB<TestDB>("A")->m_value, 6) << "the databases were not reloaded";
}

// Keeps the version and preferences of the good blob and swaps only the databases, so a refusal
// can be traced to them. The good blob must parse, because the result is dereferenced unchecked.
std::string withDb(const std::string& good, const std::string& db) {
    auto data = KorvaneHelper::JsonHelper::fromJson<CloudDataParser::Data>(good);
    data->db = db;
    return KorvaneHelper::JsonHelper::toJson(*data);
}

// OverTheCap pads the good blob with spaces to exactly one byte above kMaxLoadBytes. Trailing
// spaces are legal JSON, so only the size can cause the refusal. The good blob must itself be no
// longer than that, or the unsigned subtraction would wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBlobTest,
    ::testing::Values(
        BlobCase{"ZeroBytes", [](const std::string&) { return std::string(); }},
        BlobCase{"NotUtf8", [](const std::string&) { return std::string("{\"version\":\"1\",\"db\":\"\xff\xfe\",\"prefs\":\"\"}"); }},
        BlobCase{"NotJson", [](const std::string&) { return std::string("this is no cloud save"); }},
        BlobCase{"NoDb",
                 [](const std::string& good) {
                     // The preferences are dumped as a JSON string, which adds the quotes and
                     // escapes, so the text stays valid JSON and only the db member is absent.
                     auto data = KorvaneHelper::JsonHelper::fromJson<CloudDataParser::Data>(good);
                     return std::string("{\"version\":\"1\",\"prefs\":") + nlohmann::json(data->prefs).dump() + "}";
                 }},
        BlobCase{"NodeNotItsRecord",
                 [](const std::string& good) {
                     // Encoded with the right key pair, so the nodes can be decoded and the
                     // refusal has to come from the record, where m_value is text instead of a
                     // number.
                     KorvaneHelper::PlayerPrefsNodes nodes;
                     nodes.add("A", R"({"m_value": "not a number"})");
                     return withDb(good, KorvaneHelper::JsonHelper::toJson(nodes, kPair));
                 }},
        BlobCase{"AnotherKeyPair",
                 [](const std::string& good) {
                     // The record itself is valid here, and only the key pair differs from the one
                     // the parser uses.
                     KorvaneHelper::PlayerPrefsNodes nodes;
                     nodes.add("A", R"({"m_value": 9})");
                     return withDb(good, KorvaneHelper::JsonHelper::toJson(nodes, kOtherPair));
                 }},
        BlobCase{"Truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        BlobCase{"OverTheCap", [](const std::string& good) { return good + std::string(GoogleCloud::kMaxLoadBytes + 1 - good.size(), ' '); }}),
    [](const ::testing::TestParamInfo<BlobCase>& info) { return std::string(info.param.name); });

// ---- the played time ----

struct PlayedCase {
    const char* name;
    int64_t utc;             // the device's clock, UTC
    int64_t zone;            // its offset
    std::optional<int64_t> snapshot;  // the opened version's played time
    // The larger of the UTC clock and the opened version's played time plus one tick.
    int64_t expected;
};

constexpr int64_t kNoon = 639'000'000'000'000'000;  // some moment in 2025

class PlayedTimeTest : public CloudSaveTest, public ::testing::WithParamInterface<PlayedCase> {};

TEST_P(PlayedTimeTest, ASaveWritesUtcTicksAboveTheOpenedVersion) {
    const PlayedCase& c = GetParam();
    FakeGamesService* fake = installFake();
    signIn();
    // Version 4 is what the commit must name as its base. With no stored game the expected base is
    // 0.
    if (c.snapshot) fake->stored = engine::SavedGameMetadata{*c.snapshot, "before", 4};
    engine::Clock::setSource(std::make_shared<engine::FakeClock>(c.utc + c.zone, c.zone));
    auto cloud = makeCloud();
    ASSERT_EQ(save(*cloud), Result::SUCCESS);
    ASSERT_EQ(fake->commits.size(), 1u);
    EXPECT_EQ(fake->commits[0].playedTimeTicks, c.expected);
    EXPECT_EQ(fake->commits[0].baseVersion, c.snapshot ? 4 : 0);
    EXPECT_EQ(fake->commits[0].description, GoogleCloud::describeMoment(c.utc + c.zone)) << "the description stays local";
}

// In EastZoneWritesUtc, writing local time would give kNoon plus nine hours. In WestZoneWritesUtc
// the local time is four hours below the snapshot, so using it would give the snapshot plus one
// tick instead of kNoon. A clock equal to the snapshot also moves up by one tick.
INSTANTIATE_TEST_SUITE_P(Cases, PlayedTimeTest,
                         ::testing::Values(PlayedCase{"FirstSave", kNoon, 0, std::nullopt, kNoon},
                                           PlayedCase{"EastZoneWritesUtc", kNoon, 9 * kHour, kNoon - kHour, kNoon},
                                           PlayedCase{"WestZoneWritesUtc", kNoon, -5 * kHour, kNoon - kHour, kNoon},
                                           PlayedCase{"ClockBehindTheSnapshot", kNoon - 2 * kHour, 0, kNoon, kNoon + 1},
                                           PlayedCase{"ClockOnTheSnapshot", kNoon, 0, kNoon, kNoon + 1}),
                         [](const ::testing::TestParamInfo<PlayedCase>& info) { return std::string(info.param.name); });


// ---- two devices on one snapshot ----

// Each device's clock in turn: a save reads the UTC clock once and then the local clock, so the
// n-th UTC reading moves to the n-th device and the local readings that follow are its own.
class DeviceClocks : public engine::ClockSource {
public:
    struct Device {
        int64_t utc;
        int64_t zone;
    };
    explicit DeviceClocks(std::vector<Device> devices) : m_devices(std::move(devices)) {}
    int64_t utcNowTicks() override {
        // Once the list is used up, further UTC readings stay on the last device.
        if (m_next < m_devices.size()) m_current = m_devices[m_next++];
        return m_current.utc;
    }
    // Follows the latest UTC reading, so a local reading taken before the first UTC one would
    // return 0.
    int64_t localNowTicks() override { return m_current.utc + m_current.zone; }

private:
    std::vector<Device> m_devices;
    size_t m_next = 0;
    Device m_current{0, 0};
};

struct TwoDeviceCase {
    const char* name;
    DeviceClocks::Device first;
    DeviceClocks::Device second;
    bool secondWins;
};

constexpr int64_t kTen = 639'000'000'000'000'000;  // the snapshot's save, UTC

class TwoDeviceTest : public CloudSaveTest, public ::testing::WithParamInterface<TwoDeviceCase> {};

TEST_P(TwoDeviceTest, BothOpenOneSnapshotAndTheLongerPlayedTimeIsKept) {
    const TwoDeviceCase& c = GetParam();
    installFolder(m_folder.path());
    signIn();
    playSome(1, "snapshot");
    // Fixes the played time of the shared snapshot at kTen, the value the two devices' clocks are
    // set before or after.
    engine::Clock::setSource(std::make_shared<engine::FakeClock>(kTen, 0));
    auto setup = makeCloud();
    ASSERT_EQ(save(*setup), Result::SUCCESS);

    // Installed only after the setup save, whose UTC reading would otherwise use up the first
    // device's entry.
    engine::Clock::setSource(std::make_shared<DeviceClocks>(std::vector<DeviceClocks::Device>{c.first, c.second}));
    auto first = makeCloud();
    // Two cloud objects are needed, because one object refuses a second transfer while the first
    // is pending.
    auto second = makeCloud();
    std::optional<Result> firstResult, secondResult;
    // Both ask before either has committed: both open the snapshot.
    first->save([&](Result r) { firstResult = r; });
    second->save([&](Result r) { secondResult = r; });
    ASSERT_TRUE(runUntil([&] { return firstResult && secondResult; }));
    EXPECT_EQ(*firstResult, Result::SUCCESS);
    // The device whose save loses the conflict is also answered with SUCCESS, so the results alone
    // do not tell which save was kept.
    EXPECT_EQ(*secondResult, Result::SUCCESS);
    // Proves that the two saves really collided. Had they run one after the other, the last one
    // would simply have been stored.
    EXPECT_TRUE(loggedContaining(engine::LogType::Info, "conflict on KartCloudSave"));

    const DeviceClocks::Device& winner = c.secondWins ? c.second : c.first;
    engine::Clock::setSource(std::make_shared<engine::FakeClock>(kTen, 0));
    // The kept save is recognised by its description, which is the winning device's own local
    // time.
    EXPECT_EQ(savedTime(*setup), GoogleCloud::describeMoment(winner.utc + winner.zone)) << c.name;
}

// In ClockBehindTheSnapshotLoses the second device writes kTen plus one tick, less than the first
// one's kTen plus half an hour, so the first is kept although it committed earlier. The last case
// swaps the clocks, so the second is kept. In the first case, comparing local times would wrongly
// pick 19:30 over 05:45.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoDeviceTest,
    ::testing::Values(
        // 19:30 local in UTC+9 against 05:45 local in UTC-5, a quarter of an hour later in UTC.
        TwoDeviceCase{"LaterSaveWinsAcrossTimeZones", {kTen + kHour / 2, 9 * kHour}, {kTen + 3 * kHour / 4, -5 * kHour}, true},
        // The second device's clock is behind the snapshot: it writes the snapshot plus one tick.
        TwoDeviceCase{"ClockBehindTheSnapshotLoses", {kTen + kHour / 2, 0}, {kTen - kHour, 0}, false},
        TwoDeviceCase{"ClockBehindCommittingFirstLoses", {kTen - kHour, 0}, {kTen + kHour / 2, 0}, true}),
    [](const ::testing::TestParamInfo<TwoDeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace services_tests
