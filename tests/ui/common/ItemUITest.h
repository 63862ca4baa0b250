#pragma once
// Fixture of the item card, counter and notice tests: the game UI fixture (the repository's
// tables as the store, the real server, the game's UI services) with the routine host, the
// resource and pool services, the item templates (the real notices in place of the plain
// stand-ins), and a lobby whose world root records the car selected and the lobby state.

#include "tests/ui/common/GameUITest.h"

#include "ui/common/UIGameGetThrowItemEvent.h"
#include "ui/common/items/CurrencyValueBroadcaster.h"
#include "ui/common/items/GameItemCardBuilders.h"
#include "ui/common/items/ItemCardTemplates.h"
#include "ui/common/items/UICarCards.h"
#include "ui/common/items/UIItemCards.h"
#include "ui/common/items/UIItemNotices.h"
#include "ui/common/items/ItemRows.h"
#include "ui/common/items/ItemSprites.h"

#include "game/GameCoroutineHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"

#include "engine/core/Builder.h"
#include "engine/core/Log.h"

#include "tests/support/TempAssets.h"

#include <memory>
#include <string>
#include <vector>

namespace game_ui_tests {

// The lobby's machine: a case for each lobby state.
class FakeLobbyMachine : public KorvaneHelper::StateMachine {
public:
    void initialize() override {
        for (int32_t key = 1; key <= 10; ++key) addCase<KorvaneHelper::StateMachineCase>(key);
    }
};

class FakeLobbyScene : public KorvaneHelper::WorldScene, public ILobbyScene {
public:
    static inline std::vector<std::string> s_selected;
    void selectCar(const std::string& carUuid) override { s_selected.push_back(carUuid); }

protected:
    void initialize() override { initStateMachine<FakeLobbyMachine>(static_cast<int32_t>(eLobbyState::Main)); }
};

// The car-assemble and level-up window, as a stub that records the modes it was opened in.
class AssembleWindowStub : public UIGameWindow {
public:
    static inline std::vector<int32_t> s_types;
    void initialize(KorvaneHelper::UIWidgetData& data) override {
        UIGameWindow::initialize(data);
        if (const auto* d = dynamic_cast<const UICarAssembleLevelUpWindowOpenData*>(&data)) {
            s_types.push_back(static_cast<int32_t>(d->type) * 10000 + d->itemId);
        }
    }
};

class ItemUITest : public GameUITest {
protected:
    void SetUp() override {
        GameUITest::SetUp();
        kit = engine::Builder("Kit").with<GameCoroutineHelper>().with<GameResourceHelper>().with<GamePoolHelper>().build();
        writeSprites();
        registerItemCardTemplates();
        KorvaneHelper::UIWindowTemplate(pathOf(eResource::UICarAssembleLevelUpWindow)).regist<AssembleWindowStub>();
        AssembleWindowStub::s_types.clear();
        engine::SceneManager::registerScene("ItemLobby", [](engine::SceneContext&) {
            engine::Builder("World").with<FakeLobbyScene>().build();
            KorvaneHelper::UISceneTemplate().root<UIGameScene>().build();
        });
        FakeLobbyScene::s_selected.clear();
        changeScene("ItemLobby");
        layer = ui->getMainLastSafeArea();
        ASSERT_NE(layer, nullptr);
        sound->played.clear();
    }

    // The sprite ids the cards name: currency, type and arrow icons, card and grade
    // backgrounds; the item icons come from the item table.
    static std::vector<int32_t> cardSpriteIds() {
        std::vector<int32_t> ids = {1, 2, 3, 4, 5, 6, 503, 504, 505, 506, 507, 508, 509, 530, 531, 532, 533, 552, 553, 556};
        for (int32_t id = 562; id <= 568; ++id) ids.push_back(id);
        for (int32_t id = 795; id <= 799; ++id) ids.push_back(id);
        return ids;
    }
    static std::vector<int32_t> itemSpriteIds() {
        std::vector<int32_t> ids;
        const ItemTable* table = GameTableHelper::instance()->getTable<ItemTable>(eTable::Item);
        for (const ItemRow* row : table->toList()) {
            ids.push_back(row->spriteId());
            if (row->bigSpriteId() != row->spriteId()) ids.push_back(row->bigSpriteId());
        }
        return ids;
    }
    // A small image at the path of every card sprite, in the scratch asset folder.
    void writeSprites() {
        std::vector<int32_t> ids = cardSpriteIds();
        for (int32_t id : itemSpriteIds()) ids.push_back(id);
        for (int32_t id : ids) {
            const std::string path = GameUIHelper::getResourcePath(id);
            if (!path.empty()) writeAsset(path + ".png", testing_support::pngHeader(24, 24));
        }
    }

    // How many requests of that type the server took while `run` ran (its request trace).
    template <class F>
    int32_t requestsOf(const std::string& typeName, F&& run) {
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        clearLogs();
        run();
        int32_t n = 0;
        for (const std::string& line : logsOf(engine::LogType::Info)) n += line.find(typeName + " :") != std::string::npos ? 1 : 0;
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Warn);
        return n;
    }

    // The fly-to-counter icons shown under the main canvas now.
    int32_t flyingIcons() const {
        int32_t n = 0;
        std::vector<engine::Transform*> open{ui->getMainLastSafeArea()->transform()};
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            if (t->gameObject()->activeInHierarchy() && t->gameObject()->getComponent<UIGetThrowItemEventObject>()) ++n;
            for (int32_t i = 0; i < t->childCount(); ++i) open.push_back(t->getChild(i));
        }
        return n;
    }

    int32_t lobbyState() const {
        auto* lobby = KorvaneHelper::WorldScene::instance<FakeLobbyScene>();
        return lobby ? lobby->getCurStateMachineCase() : -1;
    }

    // A card slot on the main canvas.
    engine::GameObject* slot(const std::string& name = "Slot") {
        layer = ui->getMainLastSafeArea();
        engine::GameObject* go = engine::GameObject::create(name, layer->transform());
        go->addComponent<engine::RectTransform>()->setSizeDelta({120.0f, 150.0f});
        return go;
    }

    std::shared_ptr<KorvaneHelper::LocalItem> item(int32_t itemId) { return items().items().find(itemId); }
    std::shared_ptr<ItemDB::Items> allItems() { return std::make_shared<ItemDB::Items>(items().items()); }

    static std::string spriteOf(const engine::Image* image) { return image ? image->sprite() : std::string("<none>"); }
    static std::string spritePath(int32_t spriteId) { return GameUIHelper::getResourcePath(spriteId); }
    static bool isShown(const engine::GameObject* go) { return go && go->activeSelf(); }
    template <class T>
    static bool isShown(const engine::Ref<T>& ref) {
        const T* t = ref.get();
        return t && t->gameObject()->activeSelf();
    }

    engine::GameObject* kit = nullptr;
    engine::GameObject* layer = nullptr;
};

}  // namespace game_ui_tests
