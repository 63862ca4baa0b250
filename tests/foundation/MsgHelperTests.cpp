/*
 * Runs queued messages through simulated frames and checks when they perform, what they log, and
 * what becomes of them on a null, a pause or the loss of the service. The fixture gives each test
 * a fresh service, and PingMsg reports back by incrementing a counter the fixture owns. Delays are
 * measured by setting the time scale and then stepping frames, so the scale has to be set before
 * the frames it governs.
 */
#include "foundation/MsgHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using KorvaneHelper::Logx;

// The base is a template over its own derived class, so a concrete type is needed before it can be
// added as a component.
class TestMsgHelper : public KorvaneHelper::MsgHelper<TestMsgHelper> {};

// Counts its performances; keeps the base class's text.
class PingMsg : public KorvaneHelper::Msg {
public:
    explicit PingMsg(int* performed) : m_performed(performed) {}
    void action() override { ++*m_performed; }

private:
    int* m_performed;
};

class ScoreMsg : public KorvaneHelper::Msg {
public:
    void action() override {}
    std::string toString() const override { return "ScoreMsg 42"; }
};

namespace {

class MsgHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        m_helper = engine::GameObject::create("MsgHelper")->addComponent<TestMsgHelper>();
        // The tests compare the log as a whole, so anything logged while the service was set up
        // has to go first.
        clearLogs();
    }
    TestMsgHelper* m_helper = nullptr;
    int m_performed = 0;
};

TEST_F(MsgHelperTest, NoDelayPerformsBeforeReturningAndTracesTheMessage) {
    m_helper->add(std::make_unique<PingMsg>(&m_performed), 0.0f);
    EXPECT_EQ(m_performed, 1);
    m_helper->add(std::make_unique<ScoreMsg>(), 0.0f);
    EXPECT_EQ(logsOf(LogType::Info), (std::vector<std::string>{"<color=yellow>Msg -> foundation_tests::PingMsg</color>",
                                                                "<color=yellow>Msg -> ScoreMsg 42</color>"}));
}

struct Phase {
    float timeScale;
    int frames;  // of 0.25 s of real time each
    bool performedAfter;
};

struct DelayCase {
    const char* name;
    float delay;
    std::vector<Phase> phases;
};

TEST_F(MsgHelperTest, DelaysRunInGameTimeAndStandStillAtTimeScaleZero) {
    // At full speed five frames make 1.25 s, short of 1.5 s, and the sixth reaches it. At half
    // speed a frame counts 0.125 s, so it takes twelve. Frames at scale 0 add nothing, however
    // many pass.
    const DelayCase cases[] = {
        {"immediate", 0.0f, {}},
        {"negative delay", -1.0f, {}},
        {"1.5 s", 1.5f, {{1.0f, 5, false}, {1.0f, 1, true}}},
        {"1.5 s at half speed", 1.5f, {{0.5f, 11, false}, {0.5f, 1, true}}},
        {"paused from the start", 1.5f, {{0.0f, 40, false}, {1.0f, 5, false}, {1.0f, 1, true}}},
        {"paused midway", 1.5f, {{1.0f, 4, false}, {0.0f, 40, false}, {1.0f, 1, false}, {1.0f, 1, true}}},
    };
    for (const DelayCase& row : cases) {
        SCOPED_TRACE(row.name);
        m_performed = 0;
        engine::Time::setTimeScale(1.0f);
        m_helper->add(std::make_unique<PingMsg>(&m_performed), row.delay);
        EXPECT_EQ(m_performed, row.delay > 0.0f ? 0 : 1);
        for (size_t i = 0; i < row.phases.size(); ++i) {
            engine::Time::setTimeScale(row.phases[i].timeScale);
            frames(row.phases[i].frames, 0.25f);
            EXPECT_EQ(m_performed, row.phases[i].performedAfter ? 1 : 0) << "after phase " << i;
        }
        engine::Time::setTimeScale(1.0f);
        // Two more seconds of game time, longer than the longest delay, so a message left in the
        // queue would perform again here.
        frames(8, 0.25f);
        EXPECT_EQ(m_performed, 1);  // and only once
    }
}

TEST_F(MsgHelperTest, AMissingMessageIsReportedAndNotPerformed) {
    m_helper->add(nullptr, 0.0f);
    m_helper->add(nullptr, 1.0f);
    frames(10);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"msg is null", "msg is null"}));
    EXPECT_TRUE(logsOf(LogType::Info).empty());

    clearLogs();
    // Off silences both the error and the trace, yet the valid message must still perform.
    Logx::setLevel(Logx::eLevel::Off);
    m_helper->add(nullptr, 0.0f);
    m_helper->add(std::make_unique<PingMsg>(&m_performed), 0.0f);
    EXPECT_TRUE(logs().empty());
    EXPECT_EQ(m_performed, 1);
}

TEST_F(MsgHelperTest, ADelayedMessageIsLostWithTheServiceObject) {
    m_helper->add(std::make_unique<PingMsg>(&m_performed), 0.5f);
    engine::destroy(m_helper->gameObject());
    frames(10);
    EXPECT_EQ(m_performed, 0);
}

}  // namespace
}  // namespace foundation_tests
