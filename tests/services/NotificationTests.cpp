// Local notifications: the start-up permission step, what a pause schedules (the game's two
// reminders from the shop's free card pack state, the debug run's test pair), what a resume
// withdraws, and one set per pause.
#include "services/GameNotificationHelper.h"

#include "tests/server/protocols/ProtocolTest.h"

#include "server/databases/ShopDB.h"

#include "data/StringHelper.h"

#include "foundation/Debugx.h"
#include "foundation/Logx.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/services/LocalNotifications.h"
#include "engine/platform/services/MainThread.h"

#include <optional>
#include <string>
#include <vector>

namespace services_tests {
namespace {

using engine::LocalNotification;
using engine::NotificationPermission;

// Pauses and resumes the engine runtime and reads back, from a recording notification service,
// what a GameNotificationHelper scheduled or withdrew. Reminders depend on shared state: the game
// tables and shop made by start(), the free pack's cool time, and the debug flag. Tests therefore
// set these up before they pause. Most go through readyHelper(), which finishes the permission
// step first; those that make a bare helper check what happens before or during that step.
class NotificationTest : public protocol_tests::ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        engine::MainThread::install();
        auto fake = std::make_unique<engine::RecordingNotifications>();
        // The recorder belongs to LocalNotifications after the move, so this pointer is good only
        // until the service is reset or replaced.
        notifications = fake.get();
        engine::LocalNotifications::set(std::move(fake));
        // The flag is global and adds two notifications to a pause, so it has to be off unless a
        // test asks for them.
        KorvaneHelper::Debugx::isActive = false;
    }
    void TearDown() override {
        // Also covers a test that stopped early with the flag still on.
        KorvaneHelper::Debugx::isActive = false;
        engine::LocalNotifications::reset();
        ProtocolTest::TearDown();
    }
    GameNotificationHelper* makeHelper() {
        engine::GameObject* go = engine::GameObject::create("NotificationHelper", false);
        auto* helper = go->addComponent<GameNotificationHelper>();
        go->setActive(true);
        return helper;
    }
    // The start-up step: permission, then the channel.
    GameNotificationHelper* readyHelper() {
        GameNotificationHelper* helper = makeHelper();
        bool done = false;
        helper->requestPermission([&done] { done = true; });
        frames(2);
        EXPECT_TRUE(done);
        // Drops the calls of the permission step, so a test sees just what came after it.
        notifications->calls.clear();
        return helper;
    }
    void pause() { engine::Runtime::instance().setApplicationPaused(true); }
    void resume() { engine::Runtime::instance().setApplicationPaused(false); }
    // (text, seconds ahead, repeat) of each scheduled notification.
    struct Entry {
        std::string text;
        int64_t ahead;
        std::optional<int64_t> repeat;
        // Lets a whole vector of entries be compared with the expected one in a single check.
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> scheduled() const {
        std::vector<Entry> out;
        for (const LocalNotification& n : notifications->scheduled()) {
            // The division drops part seconds, so a clock that moved on between the pause and this
            // read would turn 5400 into 5399.
            out.push_back({n.text, (n.fireTimeTicks - engine::Clock::nowTicks()) / engine::kTicksPerSecond, n.repeatIntervalSeconds});
        }
        return out;
    }
    ShopDB& shop() { return *db<ShopDB>(eDB::Shop); }

    engine::RecordingNotifications* notifications = nullptr;
};

TEST_F(NotificationTest, PauseSchedulesTheRemindersFromTheFreePackState) {
    struct Case {
        const char* name;
        std::optional<int32_t> coolTimeSeconds;  // none: never taken
        bool freePack;
        int64_t freePackAhead;
    };
    // A pack that is already available gets no reminder of its own; a running cool time gets one
    // at the moment it ends. The never-taken case must stay first, because the later ones create
    // the shop row and share it.
    const Case cases[] = {
        {"never taken: available", std::nullopt, false, 0},
        {"cool time over", -10, false, 0},
        {"90 minutes left", 5400, true, 5400},
        {"one second left", 1, true, 1},
    };
    start();
    GameNotificationHelper* helper = readyHelper();
    const std::string offline = StringHelper::get("msg_push");
    const std::string freePack = StringHelper::get("msg_push_free_pack");
    ASSERT_FALSE(offline.empty());
    // With equal texts, the two reminders could be mixed up without a check failing.
    ASSERT_NE(offline, freePack);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.coolTimeSeconds) shop().shopItems().findOrCreate(90001)->setCoolTime(*c.coolTimeSeconds);
        pause();
        // The offline reminder is expected in every case, 86400 seconds (one day) ahead and
        // without a repeat.
        std::vector<Entry> expected{{offline, 86400, std::nullopt}};
        if (c.freePack) expected.push_back({freePack, c.freePackAhead, std::nullopt});
        EXPECT_EQ(scheduled(), expected);
        for (const LocalNotification& n : notifications->scheduled()) {
            EXPECT_EQ(n.title, StringHelper::get("app_title"));
            EXPECT_EQ(n.channelId, "channel_id");
            EXPECT_EQ(n.smallIcon, "icon_small");
            EXPECT_EQ(n.largeIcon, "icon_large");
        }
        resume();
        EXPECT_TRUE(notifications->scheduled().empty()) << "a resume withdraws everything";
    }
    (void)helper;
}

TEST_F(NotificationTest, TwoPausesWithoutAResumeLeaveOneSet) {
    start();
    readyHelper();
    shop().shopItems().findOrCreate(90001)->setCoolTime(5400);
    pause();
    pause();
    // Two is one offline and one free pack reminder. Four would mean that the second pause added
    // its set to the first.
    EXPECT_EQ(scheduled().size(), 2u);
}

TEST_F(NotificationTest, BeforeTheTablesAPauseSchedulesNoGameReminder) {
    // This test leaves out start(), and it proves nothing if the tables exist already.
    ASSERT_TRUE(GameTableHelper::isNullInstance()) << "the fixture made the tables early";
    makeHelper();
    pause();
    EXPECT_TRUE(notifications->scheduled().empty());
    KorvaneHelper::Debugx::isActive = true;
    pause();
    EXPECT_EQ(scheduled().size(), 2u) << "the debug pair does not need the tables";
}

TEST_F(NotificationTest, ADebugRunAddsTheTwoTestNotificationsTheSecondRepeating) {
    start();
    readyHelper();
    KorvaneHelper::Debugx::isActive = true;
    pause();
    const std::vector<Entry> got = scheduled();
    // No cool time was set, so the free pack adds nothing: two test notifications plus the offline
    // reminder make three.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Entry{"Test Msg", 5, std::nullopt}));
    // First due after 10 seconds, then repeated at the same interval.
    EXPECT_EQ(got[1], (Entry{"Test Schedule Msg", 10, 10}));
    EXPECT_EQ(notifications->scheduled()[1].title, "Test Schedule Title");
    EXPECT_EQ(got[2].text, StringHelper::get("msg_push"));
}

TEST_F(NotificationTest, ThePermissionStepRegistersTheChannelWhateverTheAnswer) {
    for (NotificationPermission answer : {NotificationPermission::Granted, NotificationPermission::Denied}) {
        SCOPED_TRACE(engine::toString(answer));
        // A fresh recorder for each answer, because the recorded calls would otherwise pile up and
        // the exact comparison below would fail in the second round.
        auto fake = std::make_unique<engine::RecordingNotifications>();
        notifications = fake.get();
        notifications->permissionAnswer = answer;
        engine::LocalNotifications::set(std::move(fake));
        clearLogs();
        GameNotificationHelper* helper = makeHelper();
        bool done = false;
        helper->requestPermission([&done] { done = true; });
        frames(1);
        EXPECT_TRUE(done);
        EXPECT_TRUE(logged(engine::LogType::Info, std::string("Permission result: ") + engine::toString(answer)));
        // The order is part of the check: the centre comes first, old notifications are cancelled
        // once the permission is answered, and the group is registered before the channel that
        // names it.
        const std::vector<std::string> expected{"center channel_id/Notifications/Main notifications", "permission", "cancel",
                                                "group Main/Main notifications",
                                                "channel channel_id/Default Channel/Generic notifications/Main"};
        EXPECT_EQ(notifications->calls, expected);
        ASSERT_EQ(notifications->channels.size(), 1u);
        const engine::NotificationChannel& ch = notifications->channels[0];
        EXPECT_EQ(ch.importance, 3);
        EXPECT_FALSE(ch.canBypassDnd || ch.canShowBadge || ch.enableLights || ch.enableVibration);
        EXPECT_TRUE(ch.vibrationPattern.empty());
        EXPECT_EQ(ch.lockScreenVisibility, 0);
    }
}

TEST_F(NotificationTest, APendingPermissionHoldsTheStepUntilAnswered) {
    notifications->permissionAnswer = NotificationPermission::Pending;
    GameNotificationHelper* helper = makeHelper();
    bool done = false;
    helper->requestPermission([&done] { done = true; });
    // Several frames pass without an answer, so the step must not finish by itself after a while.
    frames(5);
    EXPECT_FALSE(done);
    // A refusal ends the wait just as a grant would.
    notifications->answerPermission(NotificationPermission::Denied);
    frames(2);
    EXPECT_TRUE(done);
}

// The permission step is what sets up the centre. Without it, neither a direct cancel nor the one
// on resume may reach the service.
TEST_F(NotificationTest, CancellingBeforeTheCentreIsSkipped) {
    GameNotificationHelper* helper = makeHelper();
    helper->cancelNotifications();
    resume();
    EXPECT_EQ(notifications->cancelCount, 0);
}

}  // namespace
}  // namespace services_tests
