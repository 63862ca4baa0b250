#pragma once
// The settings screens, all game windows opened by resource id:
//
//   UIOptionWindow      (1004) graphic quality, music and sound, speed unit, sign-in, and the
//                       links to the device information, the cloud data, help, the tutorial
//                       video and the more-games window;
//   UISystemInfoWindow  (1041) rows of device facts;
//   UIGameDataWindow    (1077) the saved time, save to and load from the games service's cloud;
//   UIRestartWindow     (1078) loads the restart scene on the frame after it opened.
//
// Every wait on the games service (sign-in, the saved time, save, load) is bounded by
// GamesServiceWait: after kBoundSeconds of real time the scene is unblocked and the call counts
// as failed; an answer that comes later is ignored.

#include "ui/common/UIGameWindow.h"

#include "ui/kit/UIButtons.h"
#include "ui/kit/UIScrollView.h"

#include "services/SocialCloud.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One bounded wait on the games service. `start` blocks the scene and arms the time-out on the
// game's routine host (or, without one, on `owner`); the first of the answer and the time-out
// wins and unblocks, the other does nothing.
class GamesServiceWait {
public:
    static constexpr float kBoundSeconds = 10.0f;

    // `onTimeout` runs after the unblock when the bound passes first.
    static std::shared_ptr<GamesServiceWait> start(engine::Component* owner, std::function<void()> onTimeout);
    // True (and the scene unblocked) for the first call before the time-out; false after it.
    bool answer();
    bool isPending() const { return m_isPending; }
    // Ends the wait without calling anything (its owner is going away): unblocks when pending.
    void cancel();

    // The scene's input block (SetActiveSceneBlockMsg).
    static void setSceneBlock(bool isBlock);

private:
    bool m_isPending = true;
    std::function<void()> m_onTimeout;
    engine::RoutineHandle m_timer;
    engine::Ref<engine::Component> m_host;
};

class UIOptionWindow : public UIGameWindow {
public:
    engine::Ref<engine::Text> m_version;
    engine::Ref<KorvaneHelper::UIToggleButtonGroup> m_graphicQualityGroup;
    engine::Ref<KorvaneHelper::UIToggleButton> m_bgm;
    engine::Ref<KorvaneHelper::UIToggleButton> m_sfx;
    engine::Ref<KorvaneHelper::UIToggleButtonGroup> m_speedUnit;
    engine::Ref<KorvaneHelper::UIInteractableButton> m_social;
    engine::Ref<engine::Button> m_moreGames;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    void setVersion();
    void setSocialLoggedIn();
    void openSystemInfoWindow();
    void openCloudWindow();

    void onSystemInfo();
    void onGraphicQuality(int32_t index);
    void onBgm(bool isOn);
    void onSfx(bool isOn);
    void onSpeedUnit(int32_t index);
    void onGameData();
    void onSocial();
    void onHelp();
    void onTutorialYoutube();
    void onMoreGames();

    bool isWaiting() const { return m_wait && m_wait->isPending(); }

protected:
    void Dispose(bool disposing) override;

private:
    std::shared_ptr<GamesServiceWait> m_wait;
};

class UISystemInfoScrollItem;

class UISystemInfoScrollView : public KorvaneHelper::UIScrollView {
public:
    engine::Color m_defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color m_graphicColor{0.0f, 0.0f, 1.0f, 1.0f};
    engine::Color m_systemColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    void initialize(const BaseData* baseData) override;
    void initItems();
    void addItem(const std::string& title, const std::string& value, const engine::Color& color);
};

class UISystemInfoScrollItem : public KorvaneHelper::UIScrollItem {
public:
    struct Data : KorvaneHelper::UIScrollItemBaseData {
        std::string title;
        std::string value;
        engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    };

    engine::Ref<engine::Text> m_title;
    engine::Ref<engine::Text> m_value;

    void initialize(KorvaneHelper::UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) override;
};

class UISystemInfoWindow : public UIGameWindow {
public:
    engine::Ref<UISystemInfoScrollView> m_scrollView;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
};

class UIGameDataWindow : public UIGameWindow {
public:
    using eResult = KorvaneHelper::SocialCloud::eResult;
    // Makes the window's cloud; unset: SocialCloud::create(). Tests install a fake.
    static inline std::function<std::unique_ptr<KorvaneHelper::SocialCloud>()> cloudFactory;

    engine::Ref<engine::Text> m_savedDate;
    std::unique_ptr<KorvaneHelper::SocialCloud> m_cloud;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    void createCloud();
    void setSavedTime(std::function<void()> callback);
    void onSave();
    void onLoad();
    void onSaveOrLoad(std::function<void()> callback);
    void save();
    void load();
    void onRestartWindow();
    // Blocks and unblocks the whole scene's input instead of the window alone.
    void setActiveBlock(bool isBlock, bool isApplyAndroidBackButton) override;

    bool isWaiting() const { return m_wait && m_wait->isPending(); }

protected:
    void Dispose(bool disposing) override;

private:
    // Arms the bounded wait of one cloud call; `onTimeout` is the call's failure.
    std::shared_ptr<GamesServiceWait> beginWait(std::function<void()> onTimeout);

    std::shared_ptr<GamesServiceWait> m_wait;
};

class UIRestartWindow : public UIGameWindow {
public:
    void initialize(KorvaneHelper::UIWidgetData& data) override;
    bool isLoadDue() const { return m_coLoad.isRunning(); }

private:
    engine::Routine coLoadRestartScene();
    engine::RoutineHandle m_coLoad;
};
