#pragma once
// What the request shortcuts of the game server ask of the scene flow, the common UI, the
// tutorial and the sound, which all sit above the server: the currency displays, the race
// scene, the UI messages, the item notices, the assembly buffer, the race tip, the red-dot
// badges, the tutorial-overlay test, the item sound and the store page. The app sets the real
// one; until the screens exist the default logs what it would do.

#include "server/PlayerDatabases.h"

#include "game/SoundIds.h"
#include "game/eUIMessage.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {
class GameObject;
}
namespace KorvaneHelper {
class LocalItem;
}
class LocalAddItemActor;
class LocalCar;


// The red-dot badge kinds (the shortcuts refresh Mission).
enum class eNotification : int32_t {
    Mission = 0,
    Shop = 1,
    CarInfo = 2,
    CarLevelUp = 3,
    CarUpgrade = 4,
    GarageCarType = 5,
    Garage = 6,
    DailyRace = 7,
    Campaign = 8,
};

class ShortcutUi {
public:
    // The value id of the lobby's currency displays.
    static constexpr std::string_view kLobbyMain = "LobbyMain";

    virtual ~ShortcutUi() = default;

    // SetCurrencyItemMsg: the currency displays of `valueId` show `item`, with a flight of
    // icons from `eventStartObject` when one is given.
    virtual void postSetCurrencyItem(std::string_view valueId, std::shared_ptr<KorvaneHelper::LocalItem> item,
                                     engine::GameObject* eventStartObject, bool isPlaySfx, bool isAnimation) = 0;
    // The race scene of the race's map, in its default state.
    virtual void loadRaceScene(int32_t raceId) = 0;

    // Broadcasts a UI message to every receiver; an empty std::any is "no datum".
    virtual void sendMessage(eUIMessage message, std::any data1, std::any data2 = {}, std::any data3 = {}) = 0;
    virtual void openItemSingleNotice(int32_t itemId, int64_t itemCount, float showTime) = 0;
    virtual void openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                                     std::shared_ptr<ItemDB::Items> localItems) = 0;
    virtual void addCanBeAssembledCarBuffer(std::shared_ptr<KorvaneHelper::LocalItem> localItem,
                                            std::shared_ptr<LocalCar> localCar,
                                            std::shared_ptr<ItemDB::Items> localItems) = 0;
    virtual void loadRaceTip(engine::GameObject* parent, int32_t resourceId) = 0;
    // Re-evaluates the badges of one kind.
    virtual void refreshNotification(eNotification notification) = 0;

    // True when the tutorial overlay does not exist or is not active.
    virtual bool isTutorialInactive() const = 0;

    virtual void playSfx(eSfx sfx, bool isForce) = 0;
    // Opens the app's own page in the store.
    virtual void openMarket() = 0;
};

// Logs each call; the tutorial overlay counts as inactive.
class LoggingShortcutUi final : public ShortcutUi {
public:
    void postSetCurrencyItem(std::string_view valueId, std::shared_ptr<KorvaneHelper::LocalItem> item,
                             engine::GameObject* eventStartObject, bool isPlaySfx, bool isAnimation) override;
    void loadRaceScene(int32_t raceId) override;
    void sendMessage(eUIMessage message, std::any data1, std::any data2, std::any data3) override;
    void openItemSingleNotice(int32_t itemId, int64_t itemCount, float showTime) override;
    void openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor> localAddItemActor,
                             std::shared_ptr<ItemDB::Items> localItems) override;
    void addCanBeAssembledCarBuffer(std::shared_ptr<KorvaneHelper::LocalItem> localItem, std::shared_ptr<LocalCar> localCar,
                                    std::shared_ptr<ItemDB::Items> localItems) override;
    void loadRaceTip(engine::GameObject* parent, int32_t resourceId) override;
    void refreshNotification(eNotification notification) override;
    bool isTutorialInactive() const override { return true; }
    void playSfx(eSfx sfx, bool isForce) override;
    void openMarket() override;
};
