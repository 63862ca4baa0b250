#pragma once
// The records of the windows and the panel that the game UI facade opens for several screens.
// The windows themselves come with their screens; each record carries what its window reads.

#include "ui/common/UIGameWindow.h"

#include "server/GameServer.h"
#include "server/databases/ItemDB.h"

#include "data/eShopCategory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class LocalAddItemActor;

struct UILevelUpWindowData : UIGameWindowData {
    int32_t userLevel = 0;
};

struct UIItemMultiNoticeWindowData : UIGameWindowData {
    int32_t shopId = 0;
    std::shared_ptr<LocalAddItemActor> localAddItemActor;
    std::shared_ptr<ItemDB::Items> localItems;
};

struct UIShopWindowData : UIGameWindowData {
    eShopCategory shopCategory = eShopCategory::None;
};

// The car-assemble and level-up window's record. (The kind of the window, eType, is declared
// with the server's assembly check, UICarAssembleLevelUpWindowData::eType.)
struct UICarAssembleLevelUpWindowOpenData : UIGameWindowData {
    using eType = UICarAssembleLevelUpWindowData::eType;
    eType type = eType::None;
    int32_t itemId = 0;
    std::string carUuid;
    std::function<void()> emptyCallback;
};

struct UIShopPackageWindowData : UIGameWindowData {
    int32_t shopId = 0;
};

struct UIShopCardDropResultWindowData : UIGameWindowData {
    int32_t shopId = 0;
    std::shared_ptr<LocalAddItemActor> localAddItemActor;
    std::shared_ptr<ItemDB::Items> localItems;
    bool isMultiShop = false;
};

// The cross-promotion window's record.
struct UIPortraitControllerData : UIGameWindowData {
    bool isQuit = false;
};

struct UIItemSingleNoticePanelData : UIGamePanelData {
    int32_t itemId = 0;
    int64_t itemCount = 0;
    float showTime = 2.0f;
};

// The item notice panel takes a new item while it is up.
class IItemSingleNotice {
public:
    virtual ~IItemSingleNotice() = default;
    virtual void resetItem(int32_t itemId, int64_t itemCount) = 0;
};
