#pragma once
// The more-games window (1093): the featured app and the list of the maker's other apps from
// CrossApp::CrossAppManager. The two blocks show once every expected icon has arrived; without
// a list the no-network object shows. Opened from the quit box it is a goodbye screen: its
// quit objects show (the quit button ends the app) and the cross-app objects hide.
//
//   GameUIHelper::getInstance()->openMoreGamesWindow(false);

#include "ui/common/UIGameWindow.h"

#include "services/CrossAppManager.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Text;
class GameObject;
class Texture;
}  // namespace engine

namespace CrossApp {

// One entry of the list.
class UINormalData : public engine::Component {
public:
    engine::Ref<engine::Button> clickBtn;
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::GameObject> download;
    engine::Ref<engine::GameObject> installed;
    engine::Ref<engine::GameObject> newUpdate;
    engine::Ref<engine::Text> title;
    // The entry's package (for tests and logs).
    std::string package;
};

}  // namespace CrossApp

class UIPortraitController : public UIGameWindow {
public:
    // The template path of one list entry.
    static constexpr const char* kEntryPath = "UI/CrossApp/UINormalData";

    std::function<void(CrossApp::Log, const std::string&)> onLog;
    engine::Ref<engine::GameObject> mainRoot;
    engine::Ref<engine::Button> mainBtn;
    engine::Ref<engine::Image> mainIcon;
    engine::Ref<engine::Text> mainTitle;
    engine::Ref<engine::Text> mainDesc;
    engine::Ref<engine::GameObject> normalRoot;
    engine::Ref<engine::GameObject> listParent;
    std::string appDataPrefab = kEntryPath;
    engine::Ref<engine::GameObject> noNetwork;
    engine::Ref<engine::GameObject> m_scrollRect;
    std::vector<engine::Ref<engine::GameObject>> m_crossAppObjects;
    std::vector<engine::Ref<engine::GameObject>> m_quitObjects;
    engine::Ref<engine::Button> quitButton;

    void initialize(KorvaneHelper::UIWidgetData& data) override;
    void setQuitOrNot(bool isQuit);
    void RequestAppData();
    void onQuit();
    void onClose() override;
    void OnMainClick(const std::string& package);
    void OnNormalClick(const std::string& package);

    // The list entries made by the last answer, in order.
    std::vector<CrossApp::UINormalData*> entries() const;
    // Whether the window has had its answer (list or no list) and every expected icon
    // has arrived or failed.
    bool isSettled() const { return m_answered && m_iconsOutstanding == 0; }

private:
    void OnLog(CrossApp::Log, const std::string&) {}
    void onAppData(bool success);
    void requestIcon(CrossApp::CrossAppManager* manager, const std::string& icon, const std::string& localFile,
                     std::function<void(bool, std::shared_ptr<engine::Texture>)> arrived);
    void setIconSprite(engine::Image* image, std::shared_ptr<engine::Texture> texture, int32_t index, int32_t total);

    int32_t m_index = 0;
    int32_t m_total = 0;
    int32_t m_iconsOutstanding = 0;
    bool m_answered = false;
    // Bumped on each request, so that icons of an earlier opening count for nothing.
    int32_t m_generation = 0;
};

// Registers the window (1093) and its list entry templates.
void registerMoreGamesTemplates();
