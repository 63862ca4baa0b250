// Sign-in through the sign-in service, on the recording fake and on the folder stand-in: with
// and without a picture (until it arrives the name is "Unknown" and the picture the default),
// refused, a media kind that was never made, the duplicate media, and the pause box held back
// only while the sign-in is up.
#include "services/GameSocialHelper.h"

#include "engine/platform/services/LocalGamesService.h"
#include "engine/render/Texture.h"

#include "tests/services/ServicesTestSupport.h"
#include "tests/support/FakeGamesService.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace services_tests {
namespace {

using KorvaneHelper::eSocialMedia;
using testing_support::FakeGamesService;

// Signs in through a GameSocialHelper on one of two services, a scripted fake or one backed by a
// folder, and checks the callback, the user record and the pause-box flag. The service is
// installed before the helper is made. A login answers some frames later, and with a picture to
// download the user record follows later still, so the tests run frames until each of the two is
// there. The failure tests also cover answers given inside login() and a media kind that is
// registered twice.
std::string pngBytes(int32_t width, int32_t height) {
    engine::Texture texture(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) texture.setPixel(x, y, engine::Color{1.0f, 0.5f, 0.0f, 1.0f});
    }
    const std::vector<uint8_t> bytes = texture.encodePng();
    return std::string(bytes.begin(), bytes.end());
}

enum class eService { Fake, Folder };

struct SignInCase {
    const char* name;
    eService service;
    // Passed to login(). A picture is fetched only if this is set and the account has a link.
    bool isDownloadProfile;
    bool withPicture;  // the account has a picture URL
};

class SignInTest : public ServicesTest, public ::testing::WithParamInterface<SignInCase> {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The delay holds the picture back after the sign-in has answered, so the test can see the
        // defaults in between. Unequal sides of 6 and 4 would reveal swapped dimensions.
        m_server.route("/picture.png", {.body = pngBytes(6, 4), .delayMs = 150});
    }
    // Installs the case's service; the account's name.
    std::string install(const SignInCase& c) {
        const std::string url = c.withPicture ? m_server.url("/picture.png") : std::string();
        if (c.service == eService::Fake) {
            auto fake = std::make_unique<FakeGamesService>();
            // The fake answers two frames later and from another thread, so the result has to find
            // its way back to the main thread.
            fake->answerFrames = 2;
            fake->answerFromThread = true;
            fake->account.pictureUrl = url;
            engine::GamesService::set(std::move(fake));
            return "Fake Player";
        }
        std::filesystem::create_directories(m_folder.path());
        // Without this file the service uses an account of its own. The file repeats that
        // account's name and id, so both folder cases expect "Player" and "local".
        if (c.withPicture) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the service is created.
            std::ofstream(m_folder.path() / "user.json") << R"({"id": "local", "name": "Player", "pictureUrl": ")" << url << "\"}";
        }
        engine::GamesService::set(std::make_unique<engine::LocalGamesService>(m_folder.path()));
        return "Player";
    }

    testing_support::LoopbackHttpServer m_server;
    storage_test::TempFolder m_folder;
};

TEST_P(SignInTest, SignsInAndReplacesTheUserWhenThePictureArrives) {
    const SignInCase& c = GetParam();
    const std::string name = install(c);
    GameSocialHelper* social = makeSocial();
    ASSERT_NE(social->getMedia(eSocialMedia::Google), nullptr);
    // Kept from before the login, so that later checks can tell the default picture from a
    // downloaded one.
    const auto defaultPicture = social->getProfile();

    std::optional<std::pair<bool, std::string>> answer;
    bool heldWhileUp = true;
    social->login(eSocialMedia::Google, c.isDownloadProfile, [&](bool ok, std::string error) { answer.emplace(ok, error); });
    EXPECT_FALSE(answer) << "answered later, not inside login";
    EXPECT_TRUE(m_ui->isNotShowPauseMsg) << "no pause box while the sign-in is up";
    ASSERT_TRUE(runUntil([&] {
        // Sampled only while no answer is in, because the flag is dropped with the answer. A
        // single false sample sticks.
        if (!answer) heldWhileUp = heldWhileUp && m_ui->isNotShowPauseMsg;
        return answer.has_value();
    }));
    EXPECT_TRUE(answer->first) << answer->second;
    EXPECT_TRUE(answer->second.empty());
    EXPECT_TRUE(heldWhileUp);
    EXPECT_FALSE(m_ui->isNotShowPauseMsg) << "the pause box is back after the sign-in";
    EXPECT_TRUE(social->isLoggedIn());

    if (c.isDownloadProfile && c.withPicture) {
        // The callback came before the user record: the defaults until the download ends.
        EXPECT_EQ(social->getName(), "Unknown");
        EXPECT_EQ(social->getProfile(), defaultPicture);
        // The user record appears when the download ends, which makes it the sign that the picture
        // can be checked.
        ASSERT_TRUE(runUntil([&] { return social->getUser(eSocialMedia::Google) != nullptr; }));
        const auto picture = social->getProfile();
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture, defaultPicture);
        ASSERT_NE(picture->texture(), nullptr);
        EXPECT_EQ(picture->texture()->width(), 6);
        EXPECT_EQ(picture->texture()->height(), 4);
    } else {
        frames(2);  // an empty picture link ends its download at once
        ASSERT_NE(social->getUser(eSocialMedia::Google), nullptr);
        EXPECT_EQ(social->getProfile(), defaultPicture) << "no picture: the default";
    }
    EXPECT_EQ(social->getName(), name);
    // The id shows which service the user came from.
    EXPECT_EQ(social->getUser(eSocialMedia::Google)->id(), c.service == eService::Fake ? "fake-id" : "local");
}

// FakeNoDownload has a picture link but does not ask for the download, so it must end with the
// default picture like the cases without a link.
INSTANTIATE_TEST_SUITE_P(Cases, SignInTest,
                         ::testing::Values(SignInCase{"FakeWithPicture", eService::Fake, true, true},
                                           SignInCase{"FakeNoPictureUrl", eService::Fake, true, false},
                                           SignInCase{"FakeNoDownload", eService::Fake, false, true},
                                           SignInCase{"FolderWithPicture", eService::Folder, true, true},
                                           SignInCase{"FolderFirstSignIn", eService::Folder, true, false},
                                           SignInCase{"FolderNoDownload", eService::Folder, false, false}),
                         [](const ::testing::TestParamInfo<SignInCase>& info) { return std::string(info.param.name); });

class SignInFailureTest : public ServicesTest {};

TEST_F(SignInFailureTest, ARefusedSignInPassesTheErrorOnAndLeavesNoUser) {
    // Both services must report a refusal in the same way, down to the error text.
    for (const bool folder : {false, true}) {
        // Declared inside the loop, so each round begins with a folder of its own.
        storage_test::TempFolder dir;
        if (folder) {
            std::filesystem::create_directories(dir.path());
            std::ofstream(dir.path() / "service.json") << R"({"refuseSignIn": true})";
            engine::GamesService::set(std::make_unique<engine::LocalGamesService>(dir.path()));
        } else {
            auto fake = std::make_unique<FakeGamesService>();
            fake->signInSucceeds = false;
            engine::GamesService::set(std::move(fake));
        }
        // Built by hand instead of with makeSocial(), because the object is needed at the end of
        // the round to destroy it.
        engine::GameObject* go = engine::GameObject::create("SocialHelper");
        auto* social = go->addComponent<GameSocialHelper>();
        social->initialize();
        std::optional<std::pair<bool, std::string>> answer;
        social->login(eSocialMedia::Google, true, [&](bool ok, std::string error) { answer.emplace(ok, error); });
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); })) << folder;
        EXPECT_FALSE(answer->first);
        EXPECT_EQ(answer->second, "sign-in refused");
        EXPECT_FALSE(social->isLoggedIn());
        EXPECT_EQ(social->getUser(eSocialMedia::Google), nullptr);
        EXPECT_EQ(social->getName(), "Unknown");
        EXPECT_FALSE(m_ui->isNotShowPauseMsg);
        if (folder) {
            // A refused sign-in must not leave an account file in the folder.
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "user.json"));
        }
        // The helper goes before its service is reset, and before the next round makes another
        // one.
        engine::destroyImmediate(go);
        engine::GamesService::reset();
    }
}

TEST_F(SignInFailureTest, AMissingMediaKindCallsBackAtOnceWithItsName) {
    engine::GamesService::set(std::make_unique<FakeGamesService>());
    GameSocialHelper* social = makeSocial();
    std::optional<std::pair<bool, std::string>> answer;
    // The helper was set up without an Apple media, so there is nothing to sign in with.
    social->login(eSocialMedia::Apple, false, [&](bool ok, std::string error) { answer.emplace(ok, error); });
    // No frame has run since the call, so the callback must have come from inside login().
    ASSERT_TRUE(answer) << "at once";
    EXPECT_FALSE(answer->first);
    EXPECT_EQ(answer->second, "Failed find media Apple");
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find media Apple"));
    EXPECT_FALSE(m_ui->isNotShowPauseMsg) << "nothing was held back";
    // The qualified name picks the base class's version, which takes a media kind.
    EXPECT_FALSE(social->SocialHelper::isLoggedIn(eSocialMedia::Apple));
    EXPECT_EQ(social->getUser(eSocialMedia::Apple), nullptr);
}

TEST_F(SignInFailureTest, ASecondMediaOfOneKindIsRefused) {
    engine::GamesService::set(std::make_unique<FakeGamesService>());
    GameSocialHelper* social = makeSocial();
    KorvaneHelper::SocialMedia* first = social->getMedia(eSocialMedia::Google);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "SocialGoogle");
    EXPECT_EQ(first->transform()->parent(), social->transform());
    // initialize() has already made the Google media, so this second one is refused with a null
    // result.
    EXPECT_EQ(social->createMedia<KorvaneHelper::SocialGoogle>(eSocialMedia::Google), nullptr);
    EXPECT_TRUE(logged(engine::LogType::Error, "Duplicated SocialMedia Google"));
    // The first media stays registered; the refused call does not replace it.
    EXPECT_EQ(social->getMedia(eSocialMedia::Google), first);
    // Still one child, so the refused call left no extra object behind.
    EXPECT_EQ(social->transform()->childCount(), 1);
}

}  // namespace
}  // namespace services_tests
