// GraphicHelper::coDownloadTexture against the loopback server: an empty link, a PNG, an error
// status, a corrupt and an oversized image, a time-out, and a routine stopped mid-download.
#include "foundation/GraphicHelper.h"

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

#include "tests/foundation/FoundationTest.h"
#include "tests/support/FrameWait.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace foundation_tests {
namespace {

using KorvaneHelper::GraphicHelper;

// A local HTTP server answers GraphicHelper::coDownloadTexture, and the tests check what its
// callback receives: a texture, or null with an error text. The fixture runs the routine on an
// Owner component, and fetch pumps frames until the callback has run, collecting the outcome in a
// Download. The failing answers share one parameterised test, while the empty link and the stopped
// routine start the download themselves because they check its timing. The static time-out is put
// back after each test.
std::string png(int32_t width, int32_t height) {
    engine::Texture texture(width, height);
    texture.setPixel(0, 0, engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    const std::vector<uint8_t> bytes = texture.encodePng();
    return std::string(bytes.begin(), bytes.end());
}

class Owner : public engine::Component {};

struct Download {
    bool called = false;
    // Counted apart from called, so that a second callback is noticed.
    int calls = 0;
    std::shared_ptr<engine::Texture> texture;
    std::string error;
};

class DownloadTextureTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        m_owner = engine::GameObject::create("Downloader")->addComponent<Owner>();
    }
    void TearDown() override {
        // The failure cases change this static value, down to 300 for the time-out, and it would
        // carry over into later tests.
        GraphicHelper::downloadTimeoutMs = 30'000;
        FoundationTest::TearDown();
    }
    // Starts the download on the owner's object and runs frames until it calls back.
    Download fetch(const std::string& url) {
        Download d;
        m_owner->startRoutine(GraphicHelper::coDownloadTexture(url, [&d](std::shared_ptr<engine::Texture> t, std::string e) {
            d.called = true;
            ++d.calls;
            d.texture = std::move(t);
            d.error = std::move(e);
        }));
        // The wait has a limit, so a callback that never comes ends it too; callers therefore
        // assert called first.
        testing_support::runFramesUntil([&d] { return d.called; }, 8000);
        // Two more frames give a wrongly repeated callback the chance to show up in calls.
        frames(2);
        return d;
    }

    engine::Component* m_owner = nullptr;
    testing_support::LoopbackHttpServer m_server;
};

TEST_F(DownloadTextureTest, AnEmptyLinkCallsBackAtOnce) {
    Download d;
    m_owner->startRoutine(GraphicHelper::coDownloadTexture("", [&d](std::shared_ptr<engine::Texture> t, std::string e) {
        d.called = true;
        d.texture = std::move(t);
        d.error = std::move(e);
    }));
    // No frame has run yet, so the callback must come from within startRoutine itself.
    EXPECT_TRUE(d.called) << "without waiting";
    EXPECT_EQ(d.texture, nullptr);
    EXPECT_EQ(d.error, "imageUrl is empty");
}

TEST_F(DownloadTextureTest, APngBecomesATexture) {
    m_server.route("/p.png", {.body = png(5, 3)});
    const Download d = fetch(m_server.url("/p.png"));
    ASSERT_TRUE(d.called);
    EXPECT_EQ(d.calls, 1);
    ASSERT_NE(d.texture, nullptr) << d.error;
    EXPECT_TRUE(d.error.empty());
    EXPECT_EQ(d.texture->width(), 5);
    EXPECT_EQ(d.texture->height(), 3);
}

struct FailCase {
    const char* name;
    testing_support::LoopbackHttpServer::Answer answer;
    int timeoutMs;
    // A part of the expected message; an empty one matches whatever text came, for cases where the
    // wording is left open.
    std::string errorPart;
};

class DownloadFailureTest : public DownloadTextureTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(DownloadFailureTest, GivesNoTextureAndTheErrorText) {
    const FailCase& c = GetParam();
    // Set before fetch starts the routine, so that the request runs under this case's limit.
    GraphicHelper::downloadTimeoutMs = c.timeoutMs;
    m_server.route("/img", c.answer);
    const Download d = fetch(m_server.url("/img"));
    ASSERT_TRUE(d.called);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.texture, nullptr);
    EXPECT_NE(d.error.find(c.errorPart), std::string::npos) << d.error;
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed download profile, error : " + d.error));
}

// Corrupt keeps 30 bytes of a real PNG, so the signature is right but the data breaks off inside
// the header chunk, which ends at byte 33. Oversized is one byte above the limit. "imed out"
// matches with either a capital or a small t. The names become part of the test names and must
// stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFailureTest,
    ::testing::Values(FailCase{"NotFound", {.status = 404, .body = "no"}, 3000, "HTTP status 404"},
                      FailCase{"Corrupt", {.body = png(4, 4).substr(0, 30) + "garbage"}, 3000, ""},
                      FailCase{"NotAnImage", {.body = "plain text"}, 3000, ""},
                      FailCase{"Oversized", {.body = std::string(GraphicHelper::kMaxDownloadTextureBytes + 1, 'x')}, 3000,
                               "larger than 4194304 bytes"},
                      FailCase{"TimeOut", {.noAnswer = true}, 300, "imed out"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadTextureTest, StoppingTheRoutineReleasesTheRequestWithoutACallback) {
    m_server.route("/slow", {.body = png(2, 2), .delayMs = 300});
    int calls = 0;
    m_owner->startRoutine(GraphicHelper::coDownloadTexture(m_server.url("/slow"), [&calls](auto, auto) { ++calls; }));
    // A few frames get the request under way while the server still holds back its answer.
    frames(3);
    // Destroying the object stops its routine; m_owner dangles from here on and must not be used
    // again.
    engine::destroyImmediate(m_owner->gameObject());
    // 700 ms of real time outlasts the server's 300 ms delay, so a late answer would arrive within
    // the loop and be counted.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < until) {
        frame(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace foundation_tests
