/*
 * Opens the game's windows, panels and boxes by turning a resource id into a name and a template
 * path, then handing a filled record to the kit. The window openers share one route: record() sets
 * the common fields, the opener adds its own, and openGameWindow refuses a window that is already
 * current. The car-card queue is filled as items arrive and drained one id per call, with the
 * server deciding whether each id still leads to an assembly window. The pause logic chooses
 * between doing nothing, the race menu and the pause box from the current scene and what is open.
 */
#include "ui/common/GameUIHelper.h"

#include "ui/common/UIRaceTip.h"

#include "game/GameHelper.h"
#include "game/GameSceneHelper.h"
#include "game/GameSceneTargets.h"
#include "game/eItemStatus.h"

#include "server/GameServer.h"
#include "server/records/LocalCar.h"

#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/StringHelper.h"

#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"
#include "foundation/WorldScene.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Templates.h"

#include <algorithm>

using KorvaneHelper::Logx;
using KorvaneHelper::UIMsgBox;
using KorvaneHelper::UIPanel;
using KorvaneHelper::UIWindowData;

// ---------------------------------------------------------------- car-card queue

void CanBeAssembledCarBuffers::add(int32_t itemId) {
    // The binary search relies on the list staying sorted, and inserting at the found place keeps
    // it so. With [3, 7, 9], adding 5 gives [3, 5, 7, 9] and adding 7 changes nothing. Appending
    // to the public vector directly would break both the order and the duplicate test.
    const auto it = std::lower_bound(m_itemIds.begin(), m_itemIds.end(), itemId);
    if (it != m_itemIds.end() && *it == itemId) return;
    m_itemIds.insert(it, itemId);
}

int32_t CanBeAssembledCarBuffers::pop() {
    if (m_itemIds.empty()) return -1;
    const int32_t first = m_itemIds.front();
    m_itemIds.erase(m_itemIds.begin());
    return first;
}

// Works only from its arguments and the tables, so it can be asked without touching the queue. A
// null item, an id without a row, or an item that is not a car card gives false.
bool CanBeAssembledCarBuffers::isCan(const KorvaneHelper::LocalItem* localItem, const LocalCar* localCar,
                                     const ItemDB::Items* localItems) {
    if (!localItem) return false;
    GameTableHelper* tables = GameTableHelper::instance();
    const ItemTable* itemTable = tables->getTable<ItemTable>(eTable::Item);
    if (!itemTable || !itemTable->existRow(localItem->id())) return false;
    const ItemRow* row = itemTable->getRow(localItem->id());
    if (!row || row->mainType() != eItem::CarCard) return false;
    const CarTable* cars = tables->getTable<CarTable>(eTable::Car);
    const CarRow* carRow = cars ? cars->getRowByCard(localItem->id()) : nullptr;
    // The count held in localItems wins over the item's own; the item's count is used only when no
    // collection is passed.
    const int64_t cardCount = localItems ? localItems->getCount(localItem->id()) : localItem->count();
    // A car that is not owned is passed as grade 0.
    const auto status = static_cast<int32_t>(GameHelper::getItemStatus(cardCount, localCar ? localCar->grade() : 0, carRow, false, false));
    // The status is a set of bit flags, so either the assemble or the level-up bit is enough,
    // whatever other bits are set.
    return (status & (static_cast<int32_t>(eItemStatus::EnableAssemble) | static_cast<int32_t>(eItemStatus::EnableLevelUp))) != 0;
}

// ---------------------------------------------------------------- by resource id

std::string GameUIHelper::getResourceName(int32_t resourceId) {
    // This name is also the key for finding open windows and panels, so renaming an eResource
    // member changes the name they are looked up by.
    return KorvaneHelper::SystemHelper::getEnumName(static_cast<eResource>(resourceId));
}

std::string GameUIHelper::getResourcePath(int32_t resourceId) {
    GameTableHelper* tables = GameTableHelper::instance();
    return tables ? tables->getResourcePath(resourceId) : std::string();
}

// The test covers only the current window; one that is open beneath another is not refused here.
// On refusal the record keeps its old name and path, and openGameWindow returns nullptr without
// calling the kit.
bool GameUIHelper::prepareGameWindow(UIGameWindowData& data) const {
    const std::string name = getResourceName(data.resourceId);
    if (isCurrentWindow(name)) return false;
    data.name = name;
    data.resPath = getResourcePath(data.resourceId);
    return true;
}

// ---------------------------------------------------------------- boxes

UIMsgBox* GameUIHelper::openOkCancelMsgBox(const std::string& title, const std::string& body, int32_t resourceId,
                                           std::function<void()> okCallback, std::function<void()> cancelCallback) {
    return UIHelper::openOkCancelMsgBox(title, body, getResourcePath(resourceId), std::move(okCallback), std::move(cancelCallback));
}

UIMsgBox* GameUIHelper::openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> okCallback,
                                           std::function<void()> cancelCallback) {
    // Delegates to the id overload, so the default box's template also comes from the resource
    // table rather than a fixed path.
    return openOkCancelMsgBox(title, body, kGameMsgBox, std::move(okCallback), std::move(cancelCallback));
}

UIMsgBox* GameUIHelper::openCenterMsgBox(const std::string& title, const std::string& body, int32_t resourceId,
                                         std::function<void()> centerCallback) {
    return UIHelper::openCenterMsgBox(title, body, getResourcePath(resourceId), std::move(centerCallback));
}

UIMsgBox* GameUIHelper::openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()> centerCallback) {
    return openCenterMsgBox(title, body, kGameMsgBox, std::move(centerCallback));
}

// ---------------------------------------------------------------- shared windows

namespace {

// Fills the fields that window records share; D picks the record type so the opener can add its
// own fields afterwards. Name and path are left for prepareGameWindow, which runs when the window
// is opened.
template <class D>
D record(eResource resource, int32_t layer, UIWindowData::eInactiveCurrent inactive) {
    D data;
    data.resourceId = static_cast<int32_t>(resource);
    data.layer = layer;
    data.inactiveCurrent = inactive;
    return data;
}

constexpr auto kNone = UIWindowData::eInactiveCurrent::None;

}  // namespace

UIGameWindow* GameUIHelper::openLevelUpWindow(int32_t level, std::function<void()> closeCallback) {
    auto data = record<UILevelUpWindowData>(eResource::UILevelUpWindow, 2, kNone);
    data.userLevel = level;
    // The callback is stored in the record as its destroyCallback. If the window is refused
    // because it is already current, the record is discarded and the callback is never called.
    data.destroyCallback = std::move(closeCallback);
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                                                std::shared_ptr<ItemDB::Items> localItems) {
    auto data = record<UIItemMultiNoticeWindowData>(eResource::UIItemMultiNoticeWindow, 2, kNone);
    data.shopId = shopId;
    // The record takes over these shared pointers, so the reward data stays alive as long as the
    // record does, even after the caller lets go.
    data.localAddItemActor = std::move(localAddItemActor);
    data.localItems = std::move(localItems);
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openShopWindow(eShopCategory shopCategory, eInactive inactiveCurrent) {
    auto data = record<UIShopWindowData>(eResource::UIShopWindow, 1, inactiveCurrent);
    data.shopCategory = shopCategory;
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openMissionWindow(eInactive inactiveCurrent) {
    // This window needs no fields of its own, so the base record is enough.
    return openGameWindow<UIGameWindow>(record<UIGameWindowData>(eResource::UIMissionWindow, 1, inactiveCurrent));
}

UIGameWindow* GameUIHelper::openCarAssembleLevelUpWindow(UICarAssembleLevelUpWindowData::eType type, int32_t itemId, std::string carUuid,
                                                         std::function<void()> emptyCallback) {
    auto data = record<UICarAssembleLevelUpWindowOpenData>(eResource::UICarAssembleLevelUpWindow, 2, kNone);
    data.type = type;
    data.itemId = itemId;
    data.carUuid = std::move(carUuid);
    data.emptyCallback = std::move(emptyCallback);
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openShopPackageWindow(int32_t shopId) {
    auto data = record<UIShopPackageWindowData>(eResource::UIShopPackageWindow, 1, kNone);
    data.shopId = shopId;
    // Set here because record() does not touch the parent option; the openers that leave it out
    // get their record's default.
    data.setParentOption = KorvaneHelper::SetParentOption::fullAndReset();
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openRaceReadyWindow() {
    // Filled by hand instead of through record(), so inactiveCurrent keeps the default of
    // UIGameWindowData. Switching to record() would force a value for it. The race menu opener
    // below does the same.
    UIGameWindowData data;
    data.resourceId = static_cast<int32_t>(eResource::UIRaceReadyWindow);
    data.layer = 1;
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openRaceMenuWindow() {
    UIGameWindowData data;
    data.resourceId = static_cast<int32_t>(eResource::UIRaceMenuWindow);
    data.layer = 1;
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openShopCardDropResultWindow(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                                                         std::shared_ptr<ItemDB::Items> localItems, eInactive inactiveCurrentType,
                                                         bool isMultiShop) {
    auto data = record<UIShopCardDropResultWindowData>(eResource::UIShopCardDropResultWindow, 2, inactiveCurrentType);
    data.shopId = shopId;
    data.localAddItemActor = std::move(localAddItemActor);
    data.localItems = std::move(localItems);
    data.isMultiShop = isMultiShop;
    return openGameWindow<UIGameWindow>(std::move(data));
}

UIGameWindow* GameUIHelper::openMoreGamesWindow(bool isQuit) {
    auto data = record<UIPortraitControllerData>(eResource::UIMoreGamesWindow, 2, kNone);
    data.isQuit = isQuit;
    return openGameWindow<UIGameWindow>(std::move(data));
}

// ---------------------------------------------------------------- panels

UIPanel* GameUIHelper::openItemSingleNotice(int32_t itemId, int64_t itemCount, float showTime) {
    const std::string name = getResourceName(static_cast<int32_t>(eResource::UIItemSingleNoticePanel));
    // Looked up by the same name openGamePanel assigns, so a second notice reuses the open panel
    // instead of stacking another.
    if (UIPanel* open = getPanel(name)) {
        // An open panel that does not implement IItemSingleNotice is returned unchanged.
        if (auto* notice = dynamic_cast<IItemSingleNotice*>(open)) notice->resetItem(itemId, itemCount);
        return open;
    }
    UIItemSingleNoticePanelData data;
    data.resourceId = static_cast<int32_t>(eResource::UIItemSingleNoticePanel);
    data.layer = 2;
    data.itemId = itemId;
    data.itemCount = itemCount;
    data.showTime = showTime;
    return openGamePanel(std::move(data));
}

// ---------------------------------------------------------------- car-card queue

void GameUIHelper::addCanBeAssembledCarBuffer(std::shared_ptr<KorvaneHelper::LocalItem> localItem, std::shared_ptr<LocalCar> localCar,
                                              std::shared_ptr<ItemDB::Items> localItems) {
    // The queue keeps only the id, so none of the shared pointers outlive this call through it.
    // isCan refuses a null item, which makes the id() call below valid.
    if (CanBeAssembledCarBuffers::isCan(localItem.get(), localCar.get(), localItems.get())) {
        m_canBeAssembledCarBuffers.add(localItem->id());
    }
}

// Takes one id per call and leaves the others for later calls. With [5, 9] queued, the first call
// asks about 5, the second about 9, and a third runs emptyCallback at once. A null emptyCallback
// is allowed.
void GameUIHelper::checkOpenCanBeAssembledCarBuffer(std::function<void()> emptyCallback) {
    if (!m_canBeAssembledCarBuffers.isEmpty()) {
        // The id leaves the queue before the server answers, so an answer of None does not put it
        // back.
        checkOpenCarAssembleLevelUpWindow(m_canBeAssembledCarBuffers.pop(), std::move(emptyCallback));
        return;
    }
    if (emptyCallback) emptyCallback();
}

void GameUIHelper::checkOpenCarAssembleLevelUpWindow(int32_t itemId, std::function<void()> emptyCallback) {
    GameServer* server = GameServer::getInstance();
    if (!server) {
        if (Logx::isActive()) Logx::error("Failed the assembly check of item {0}: no game server", itemId);
        return;
    }
    // The reply may come later, so the lambda holds a Ref instead of a bare this and tests what it
    // yields before opening anything.
    const engine::Ref<engine::Component> self(this);
    server->requestCanBeAssembledCarBufferInfo(
        itemId, [self, itemId, emptyCallback = std::move(emptyCallback)](UICarAssembleLevelUpWindowData::eType type, std::string carUuid) {
            // The Ref is typed as Component, hence the cast back; a null pointer stays null
            // through it.
            auto* ui = dynamic_cast<GameUIHelper*>(self.get());
            if (ui && type != UICarAssembleLevelUpWindowData::eType::None) {
                // The callback goes either to the window or is run below, not both. It is copied
                // here because the lambda is not mutable, which makes its captures const.
                ui->openCarAssembleLevelUpWindow(type, itemId, std::move(carUuid), emptyCallback);
            } else if (emptyCallback) {
                emptyCallback();
            }
        });
}

// ---------------------------------------------------------------- pause

void GameUIHelper::openPauseMsgBox() {
    GameSceneHelper* scenes = GameSceneHelper::getInstance();
    if (!scenes) return;
    const bool isRace = scenes->isCurrentScene(GameSceneName::Race);
    const bool isLobby = scenes->isCurrentScene(GameSceneName::mainSceneName(eScene::Lobby));
    const bool isCarAssemble = scenes->isCurrentScene(GameSceneName::mainSceneName(eScene::CarAssemble));
    if (!isRace && !isLobby && !isCarAssemble) return;
    // Tested ahead of the race branch, so a box that is already showing also keeps the race menu
    // from opening.
    if (isCurrentMsgBox()) return;
    if (isRace) {
        // Asks whether these windows are open at all, not whether they are current, so one covered
        // by another window still blocks the pause.
        if (isOpenWindow(getResourceName(static_cast<int32_t>(eResource::UIRaceReadyWindow))) ||
            isOpenWindow(getResourceName(static_cast<int32_t>(eResource::UIRaceMenuWindow)))) {
            return;
        }
        // A world scene that is not an IRaceScene, or a race in a state other than Racing, falls
        // through to the pause box.
        const auto* race = dynamic_cast<const IRaceScene*>(KorvaneHelper::WorldScene::instance());
        if (race && race->getCurRaceState() == eRaceState::Racing) {
            openRaceMenuWindow();
            return;
        }
    }
    openPauseCenterMsgBox();
}

UIMsgBox* GameUIHelper::openPauseCenterMsgBox() {
    // Repeated from openPauseMsgBox because this method is public and can be called directly.
    if (isCurrentMsgBox()) return nullptr;
    UIMsgBox* box = openCenterMsgBox(StringHelper::get("system_pause"), StringHelper::get("system_continue"), nullptr);
    // The box may be null when the kit opened none, and then there is nothing to pause.
    if (box) box->setPause(true);
    return box;
}

// ---------------------------------------------------------------- race tip

UIRaceTip* GameUIHelper::loadRaceTip(engine::GameObject* parent, int32_t resourceId) {
    const std::string path = getResourcePath(resourceId);
    // The path and the template are checked before instantiating, so an id without a row or with
    // an unknown template ends in the logged error below, as does an instantiation that yields no
    // UIRaceTip.
    UIRaceTip* tip = path.empty() || !engine::Templates::contains(path) ? nullptr : engine::instantiate<UIRaceTip>(path);
    if (!tip) {
        if (Logx::isActive()) Logx::error("Failed load race tip, no tip at resource {0}", resourceId);
        return nullptr;
    }
    // Attached only once the tip exists, so a miss leaves the parent untouched.
    setParent(parent, tip->gameObject(), KorvaneHelper::SetParentOption::notFullAndReset());
    return tip;
}
