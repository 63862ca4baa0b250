#pragma once
// Fixture of the cloud-save tests: a server fixture store (a memory preference store that can
// list itself, with the small test server of the server tests on it), the sign-in service
// signed in on a chosen games service, and the blob parser over the fixture server.

#include "services/SocialCloud.h"

#include "server/GameCloudData.h"

#include "game/GamePlayerPrefsHelper.h"

#include "engine/core/Clock.h"
#include "engine/storage/PreferenceStore.h"

#include "tests/server/ServerTestSupport.h"
#include "tests/services/ServicesTestSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace services_tests {

using server_tests::kOtherPair;
using server_tests::kPair;
using server_tests::TestDB;
using server_tests::TestServer;
using Result = KorvaneHelper::SocialCloud::eResult;

// A store in memory whose every value can be listed, counting its saves.
class ListingStore : public engine::PreferenceStore {
public:
    int32_t committedSaves() const { return m_saves; }

    // Every key with its kind and value, and whether anything is unsaved.
    std::string snapshot() const {
        std::string text;
        for (const auto& [key, value] : values()) {
            const auto kind = kindOf(key);
            text += key + "=" + std::to_string(kind ? static_cast<int>(*kind) : -1) + ":" + getString(key) + ":" +
                    std::to_string(getInt(key, -7)) + ":" + std::to_string(getFloat(key, -7.0f)) + "\n";
        }
        return text + (hasUnsavedChanges() ? "unsaved" : "saved");
    }

protected:
    bool writeChanges(bool, const ChangeMap&) override {
        ++m_saves;
        return true;
    }

private:
    int32_t m_saves = 0;
};

class CloudTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        TestServer::dbSetup = {{"A", true}, {"B", true}, {"C", false}};
        useNewStore();
        KorvaneHelper::GoogleCloud::parserFactory = [this]() -> std::optional<KorvaneHelper::CloudDataParser> {
            if (!m_server) return std::nullopt;
            return makeGameCloudDataParser(*m_server, kPair);
        };
    }
    void TearDown() override {
        KorvaneHelper::GoogleCloud::parserFactory = nullptr;
        KorvaneHelper::SystemHelper::platform().isInternetReachable = nullptr;
        TestServer::store = nullptr;
        engine::PreferenceStore::resetShared();
        ServicesTest::TearDown();
    }

    // A fresh store (one "device") with a fresh server on it; the old server object goes.
    void useNewStore() {
        if (m_server) engine::destroyImmediate(m_server->gameObject());
        m_server = nullptr;
        auto store = std::make_unique<ListingStore>();
        m_store = store.get();
        engine::PreferenceStore::setShared(std::move(store));
        engine::GameObject* go = engine::GameObject::create("Server", false);
        m_server = go->addComponent<TestServer>();
        go->setActive(true);
        m_server->initialize(kPair);
    }
    // Gives the store some state of its own: databases and option preferences.
    void playSome(int32_t value, const std::string& note) {
        m_server->getDB<TestDB>("A")->m_value = value;
        m_server->getDB<TestDB>("B")->m_note = note;
        m_server->getDB<TestDB>("B")->m_list = {value, value + 1};
        m_server->saveUsedDBs();
        m_store->setInt("Bgm", 0);
        m_store->setInt("SpeedUnit", 1);
        m_store->setInt("GrahpicQualityLevel", 2);
        m_store->setInt("LoadingGuideImageId", 951);
        m_store->save();
    }
    // The sign-in service, signed in on the installed games service.
    GameSocialHelper* signIn() {
        GameSocialHelper* social = GameSocialHelper::getInstance();
        if (!social) social = makeSocial();
        bool answered = false;
        social->login(KorvaneHelper::eSocialMedia::Google, false, [&](bool, std::string) { answered = true; });
        EXPECT_TRUE(runUntil([&] { return answered; }));
        EXPECT_TRUE(social->isLoggedIn());
        return social;
    }
    std::unique_ptr<KorvaneHelper::SocialCloud> makeCloud() {
        auto cloud = KorvaneHelper::SocialCloud::create();
        cloud->initialize("KartCloudSave");
        return cloud;
    }
    // Runs a save or load to its answer; none when none came.
    std::optional<Result> run(const std::function<void(KorvaneHelper::SocialCloud::ResultCallback)>& operation) {
        std::optional<Result> result;
        int calls = 0;
        operation([&](Result r) {
            result = r;
            ++calls;
        });
        runUntil([&] { return result.has_value(); });
        frames(2);
        EXPECT_LE(calls, 1);
        return result;
    }
    std::optional<Result> save(KorvaneHelper::SocialCloud& cloud) {
        return run([&](auto callback) { cloud.save(std::move(callback)); });
    }
    std::optional<Result> load(KorvaneHelper::SocialCloud& cloud) {
        return run([&](auto callback) { cloud.load(std::move(callback)); });
    }
    // The saved-game time's answer, or "(no answer)".
    std::optional<std::string> savedTime(KorvaneHelper::SocialCloud& cloud, bool* answered = nullptr) {
        std::optional<std::string> time;
        bool done = false;
        cloud.getSavedDataTime([&](std::optional<std::string> t) {
            time = std::move(t);
            done = true;
        });
        runUntil([&] { return done; });
        if (answered) *answered = done;
        return time;
    }

    ListingStore* m_store = nullptr;
    TestServer* m_server = nullptr;
};

}  // namespace services_tests
