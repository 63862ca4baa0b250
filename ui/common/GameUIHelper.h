#pragma once
// The game's UI facade: the kit's UIHelper (it takes the kit facade's place on the services'
// object) with windows and panels opened by resource id, the game's message box (1012) as the
// default box, the openers of the windows several screens share, the pause box, the queue of car
// cards that became assemblable, and three values kept across scenes.
//
//   GameUIHelper::getInstance()->openShopWindow(eShopCategory::Currency, eInactive::Lazy);
//   GameUIHelper::getInstance()->openCenterMsgBox(title, body, nullptr);     // the game box
//
// A window or panel opened by id is named after its eResource member and built from the
// resource table's path for that id; a window that is already the current one is not opened
// again (none is given), nor is an id without a row or template (the kit logs the refusal).

#include "ui/common/GameWindowRecords.h"
#include "ui/common/UIGameWindow.h"

#include "ui/kit/UIHelper.h"

#include "data/RaceEnums.h"
#include "data/eResource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class GameObject;
}
namespace KorvaneHelper {
class LocalItem;
}
class LocalCar;
class UIRaceTip;

// Car-card item ids, ascending and without duplicates.
class CanBeAssembledCarBuffers {
public:
    std::vector<int32_t> m_itemIds;

    // Nothing when the id is queued already.
    void add(int32_t itemId);
    // The smallest id, removed; -1 when empty.
    int32_t pop();
    bool isEmpty() const { return m_itemIds.empty(); }
    // The item is a car card whose count assembles a car (none owned) or levels the owned car up.
    static bool isCan(const KorvaneHelper::LocalItem* localItem, const LocalCar* localCar, const ItemDB::Items* localItems);
};

class GameUIHelper : public KorvaneHelper::UIHelper {
public:
    using eInactive = KorvaneHelper::UIWindowData::eInactiveCurrent;
    using UIHelper::openCenterMsgBox;
    using UIHelper::openOkCancelMsgBox;

    static constexpr int32_t kGameMsgBox = static_cast<int32_t>(eResource::UIGameMsgBox);

    // The registered UI facade when it is the game's; nullptr otherwise.
    static GameUIHelper* getInstance() { return UIHelper::getInstance<GameUIHelper>(); }

    // The eResource member's name of an id, and its template path (empty for an id without a
    // row, logged by the table).
    static std::string getResourceName(int32_t resourceId);
    static std::string getResourcePath(int32_t resourceId);

    // ---- kept across scenes ----
    CanBeAssembledCarBuffers m_canBeAssembledCarBuffers;
    eRaceType savedRaceType = eRaceType::None;
    eRaceMultiType savedRaceMultiType = eRaceMultiType::None;
    int32_t needShowPackageShopId = 0;

    // ---- by resource id ----
    template <class T = KorvaneHelper::UIWindow, class D>
        requires std::is_base_of_v<UIGameWindowData, D>
    T* openGameWindow(D data) {
        auto record = std::make_shared<D>(std::move(data));
        if (!prepareGameWindow(*record)) return nullptr;
        return dynamic_cast<T*>(openWindowData(record));
    }
    template <class T = KorvaneHelper::UIPanel, class D>
        requires std::is_base_of_v<UIGamePanelData, D>
    T* openGamePanel(D data) {
        data.name = getResourceName(data.resourceId);
        data.resPath = getResourcePath(data.resourceId);
        return dynamic_cast<T*>(openPanelData(data));
    }

    // ---- message boxes (without a resource id: the game box 1012) ----
    KorvaneHelper::UIMsgBox* openOkCancelMsgBox(const std::string& title, const std::string& body, int32_t resourceId,
                                                std::function<void()> okCallback, std::function<void()> cancelCallback);
    KorvaneHelper::UIMsgBox* openOkCancelMsgBox(const std::string& title, const std::string& body,
                                                std::function<void()> okCallback, std::function<void()> cancelCallback);
    KorvaneHelper::UIMsgBox* openCenterMsgBox(const std::string& title, const std::string& body, int32_t resourceId,
                                              std::function<void()> centerCallback);
    KorvaneHelper::UIMsgBox* openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> centerCallback);

    // ---- shared windows ----
    UIGameWindow* openLevelUpWindow(int32_t level, std::function<void()> closeCallback);
    UIGameWindow* openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                                      std::shared_ptr<ItemDB::Items> localItems);
    UIGameWindow* openShopWindow(eShopCategory shopCategory, eInactive inactiveCurrent);
    UIGameWindow* openMissionWindow(eInactive inactiveCurrent);
    UIGameWindow* openCarAssembleLevelUpWindow(UICarAssembleLevelUpWindowData::eType type, int32_t itemId, std::string carUuid,
                                               std::function<void()> emptyCallback);
    UIGameWindow* openShopPackageWindow(int32_t shopId);
    UIGameWindow* openRaceReadyWindow();
    UIGameWindow* openRaceMenuWindow();
    UIGameWindow* openShopCardDropResultWindow(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                                               std::shared_ptr<ItemDB::Items> localItems, eInactive inactiveCurrentType,
                                               bool isMultiShop);
    UIGameWindow* openMoreGamesWindow(bool isQuit);

    // ---- panels ----
    // Refreshes the open notice panel (showTime is not applied then) or opens one on layer 2.
    KorvaneHelper::UIPanel* openItemSingleNotice(int32_t itemId, int64_t itemCount, float showTime);

    // ---- car-card queue ----
    void addCanBeAssembledCarBuffer(std::shared_ptr<KorvaneHelper::LocalItem> localItem, std::shared_ptr<LocalCar> localCar,
                                    std::shared_ptr<ItemDB::Items> localItems);
    void checkOpenCanBeAssembledCarBuffer(std::function<void()> emptyCallback);
    void checkOpenCarAssembleLevelUpWindow(int32_t itemId, std::function<void()> emptyCallback);

    // ---- pause ----
    // Lobby, car-assemble and race scenes only; nothing over a box; in the race nothing over the
    // ready or menu window, the menu window while racing, else the pause box.
    void openPauseMsgBox() override;
    // The centre box "system_pause" / "system_continue" holding game time until it closes;
    // nothing over a box.
    KorvaneHelper::UIMsgBox* openPauseCenterMsgBox();

    // ---- race tip ----
    // The tip template of the id under `parent` (not stretched, reset); none (logged) on a miss.
    UIRaceTip* loadRaceTip(engine::GameObject* parent, int32_t resourceId);

private:
    // Names the record and sets its path; false when its window is the current one.
    bool prepareGameWindow(UIGameWindowData& data) const;
};
