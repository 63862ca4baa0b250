/*
 * Puts sign-in, device facts, cloud saves and opened links under the test's control, so windows
 * run their own code against answers the test chooses. Requests are stored as callbacks and
 * nothing completes until the test calls them, which lets it look at a window while it waits. The
 * fakes are installed through process-wide hooks and keep part of their state in statics, so SetUp
 * resets them and TearDown takes them out before the base fixture goes. The added table rows are
 * handed to the base SetUp through tableRows(), before the window templates are registered.
 */
#pragma once
// Fixture of the badge, level-up, option and small-widget tests: the item fixture (the
// repository's tables with a few more car cards, the real server, the game's UI services and
// the card templates) with the real window templates, the badge registry on its own object, a
// start-up platform whose sign-in the test answers, and a cloud whose calls the test answers.

#include "tests/ui/common/ItemUITest.h"

#include "ui/common/badges/UIGameNotifications.h"
#include "ui/common/windows/GameWindowTemplates.h"
#include "ui/common/windows/UILevelUpWindow.h"
#include "ui/common/windows/UIOptionWindows.h"
#include "ui/common/widgets/UISmallGameWidgets.h"

#include "services/DeviceInfo.h"
#include "services/SocialCloud.h"

#include "game/GameOptionHelper.h"
#include "data/GameSettings.h"
#include "data/ItemRewardTable.h"
#include "data/PlayerTable.h"
#include "data/StringHelper.h"
#include "game/GamePlatformHooks.h"
#include "game/StartUpPlatform.h"

#include "foundation/OptionHelper.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

namespace game_ui_tests {

// Sign-in answered by the test; analytics events recorded.
class ScriptedStartUpPlatform : public DesktopStartUpPlatform {
public:
    // Static because the platform object is handed over to StartUpPlatform; tests reach the state
    // without holding the instance. It outlasts a test, so SetUp clears it.
    static inline bool s_isLoggedIn = false;
    static inline std::vector<std::function<void(bool, std::string)>> s_logins;
    static inline std::vector<std::string> s_events;
    bool isSocialLoggedIn(int32_t) const override { return s_isLoggedIn; }
    void socialLogin(int32_t, bool, std::function<void(bool, std::string)> callback) override { s_logins.push_back(std::move(callback)); }
    void logAnalyticsEvent(const std::string& name) override { s_events.push_back(name); }
    std::optional<int32_t> apiLevel() const override { return std::nullopt; }

    // Answers the oldest sign-in still waiting.
    static void answerLogin(bool success) {
        // In a void function a failed ASSERT returns, so front() is not reached on an empty list.
        ASSERT_FALSE(s_logins.empty());
        auto callback = s_logins.front();
        // Taken off the list before it is called, so a callback that signs in again simply queues
        // a new request at the end.
        s_logins.erase(s_logins.begin());
        // Set before the callback runs, so code inside it already sees the player as signed in. A
        // refusal leaves the flag as it was.
        if (success) s_isLoggedIn = true;
        callback(success, success ? "" : "refused");
    }
};

// A cloud whose every call waits for the test.
class FakeCloud : public KorvaneHelper::SocialCloud {
public:
    // Kept apart from the cloud object, which belongs to whoever called the factory, so the test
    // can still reach the waiting callbacks.
    struct Calls {
        bool isLoggedIn = false;
        std::vector<LoginCallback> logins;
        std::vector<ResultCallback> saves;
        std::vector<ResultCallback> loads;
        std::vector<TimeCallback> times;
    };
    // Must point at a live Calls before a FakeCloud method runs, as they use it unchecked. SetUp
    // aims it at the fixture's member and TearDown clears it.
    static inline Calls* s_calls = nullptr;

    bool isLoggedIn() const override { return s_calls->isLoggedIn; }
    void login(LoginCallback callback) override { s_calls->logins.push_back(std::move(callback)); }
    void save(ResultCallback callback) override { s_calls->saves.push_back(std::move(callback)); }
    void load(ResultCallback callback) override { s_calls->loads.push_back(std::move(callback)); }
    void getSavedDataTime(TimeCallback callback) override { s_calls->times.push_back(std::move(callback)); }
};

// Fixed device facts.
class FixedDeviceInfo : public DeviceInfo {
public:
    DeviceFacts facts() const override {
        DeviceFacts f;
        // Constant values, so text built from them is the same on whichever machine runs the
        // tests.
        f.system = {"Linux 6.1 x86_64", "PC", "host", "Desktop", 8, "Test CPU", 16384};
        f.graphics = engine::GraphicsDeviceFacts::null(50);
        f.apiLevel = 0;
        return f;
    }
};

// A race roster's sound switch.
class FakeRoster : public IRaceCarSfxSwitch {
public:
    std::vector<bool> switches;
    void setCarSfxOn(bool isOn) override { switches.push_back(isOn); }
};

class GameWindowsTest : public ItemUITest {
protected:
    static std::string repositoryTableRows(const std::string& table) {
        std::ifstream in(testing_support::repositoryRoot() / "assets" / "tables" / (table + ".tsv"));
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        // Drops the header line. Without a newline find() gives npos, npos + 1 wraps to 0 and the
        // whole text comes back; a file that can't be opened gives "".
        return text.substr(text.find('\n') + 1);
    }

    // Car cards 205, 209 and 210 (level 4), 206, 207 and 208 (level 5; 207's car inactive,
    // 208 without a car row), so that level 4 shows 3 + 2 cards (with the shipped 204).
    std::map<std::string, std::string> tableRows() const override {
        // The returned rows stand in for the whole table, so each one starts from the shipped
        // rows. Appending relies on that text ending with a newline.
        std::string items = repositoryTableRows("ItemTable");
        items += "205\t100003\t2\t1\t1\t3\t100201\t0\t4\n";
        items += "206\t100005\t2\t2\t1\t4\t100202\t0\t5\n";
        items += "207\t100007\t2\t3\t1\t5\t100203\t0\t5\n";
        items += "208\t100007\t2\t3\t1\t5\t100203\t0\t5\n";
        items += "209\t100003\t2\t1\t1\t3\t100201\t0\t4\n";
        items += "210\t100003\t2\t1\t1\t3\t100201\t0\t4\n";
        std::string cars = repositoryTableRows("CarTable");
        const std::string first = cars.substr(0, cars.find('\n'));
        // Clones the first shipped car row and changes only its id, card and last cell, so the
        // other columns stay valid. For example (105, 205, true) gives car 105 with card 205,
        // active.
        const auto withIdCardActive = [&](int32_t id, int32_t card, bool active) {
            std::vector<std::string> cells;
            size_t start = 0;
            while (true) {
                const size_t tab = first.find('\t', start);
                cells.push_back(first.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                // The last cell has no tab after it, so it is stored before leaving. Empty cells
                // are kept as well, which holds the column positions used below.
                if (tab == std::string::npos) break;
                start = tab + 1;
            }
            cells[0] = std::to_string(id);
            cells[3] = std::to_string(card);
            cells.back() = active ? "1" : "0";
            std::string line;
            for (size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
            return line + "\n";
        };
        cars += withIdCardActive(105, 205, true);
        cars += withIdCardActive(106, 206, true);
        cars += withIdCardActive(107, 207, false);
        cars += withIdCardActive(108, 209, true);
        cars += withIdCardActive(109, 210, true);
        // Level 6's reward (10) is a card pack.
        std::string rewards;
        std::istringstream lines(repositoryTableRows("Item_RewardTable"));
        // rfind with position 0 only tests the start of the line, and the tab in the prefix keeps
        // ids such as 100 from matching.
        for (std::string line; std::getline(lines, line);) rewards += (line.rfind("10\t", 0) == 0 ? std::string("10\t7001\t1") : line) + "\n";
        return {{"ItemTable", items}, {"CarTable", cars}, {"Item_RewardTable", rewards}};
    }

    void SetUp() override {
        ItemUITest::SetUp();
        registerGameWindowTemplates();
        ScriptedStartUpPlatform::s_isLoggedIn = false;
        ScriptedStartUpPlatform::s_logins.clear();
        ScriptedStartUpPlatform::s_events.clear();
        StartUpPlatform::set(std::make_unique<ScriptedStartUpPlatform>());
        DeviceInfo::set(std::make_unique<FixedDeviceInfo>());
        // Emptied before the factory is set, so no callback from an earlier test is left waiting.
        cloudCalls = Calls{};
        FakeCloud::s_calls = &cloudCalls;
        // Each call makes a new cloud, but they all record into the same cloudCalls.
        UIGameDataWindow::cloudFactory = [] { return std::make_unique<FakeCloud>(); };
        badges = engine::Builder("UIGameNotificationHelper").with<UIGameNotificationHelper>().build()->getComponent<UIGameNotificationHelper>();
        GameOptionHelper::instance()->initialize();
        KorvaneHelper::OptionHelper::instance()->initialize();
        links.clear();
        // The lambda holds this fixture's pointer, so TearDown has to remove it before the fixture
        // dies.
        GameLinks::set([this](const std::string& url) { links.push_back(url); });
        IRaceCarSfxSwitch::regist(nullptr);
    }
    void TearDown() override {
        // A roster registered by a test may be gone once its body ends, so it is unhooked first.
        IRaceCarSfxSwitch::regist(nullptr);
        GameLinks::set(nullptr);
        UIGameDataWindow::cloudFactory = nullptr;
        FakeCloud::s_calls = nullptr;
        DeviceInfo::reset();
        StartUpPlatform::reset();
        ItemUITest::TearDown();
    }

    using Calls = FakeCloud::Calls;

    template <class T>
    T* openWindow(eResource id, int32_t layer = 2) {
        UIGameWindowData data;
        data.resourceId = static_cast<int32_t>(id);
        data.layer = layer;
        data.inactiveCurrent = eInactive::None;
        return ui->openGameWindow<T>(data);
    }

    // The scene's input block shown.
    bool isSceneBlocked() const {
        // A missing scene or block counts as not blocked, so a false result does not prove that a
        // scene exists.
        KorvaneHelper::UIScene* scene = KorvaneHelper::UIScene::instance();
        const engine::GameObject* block = scene ? scene->m_block.get() : nullptr;
        return block && block->activeSelf();
    }

    // The current box's body text, or "" without a box.
    std::string boxBody() const {
        UIMsgBox* box = ui->getCurrentWindow<UIMsgBox>();
        const engine::Text* body = box ? box->m_body.get() : nullptr;
        return body ? body->text() : std::string();
    }

    Calls cloudCalls;
    UIGameNotificationHelper* badges = nullptr;
    std::vector<std::string> links;
};

}  // namespace game_ui_tests
