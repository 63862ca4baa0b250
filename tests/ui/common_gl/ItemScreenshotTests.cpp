// An owned car card (grade 2 of 4, with its level-up arrow, at a fixed frame of its blink) and
// a single item notice of a grade-3 material, drawn by the OpenGL driver at 480×270 from the
// built assets and compared with the reference pictures beside this file.
#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplates.h"
#include "ui/common/UIGameScene.h"
#include "ui/common/items/GameItemCardBuilders.h"

#include "server/records/LocalCar.h"

#include "game/GameCoroutineHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSceneHelper.h"

#include "data/AESSettings.h"
#include "data/GameTableHelper.h"

#include "foundation/AndroidBackButton.h"
#include "ui/kit/UITemplates.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/kit_gl/ScreenshotCompare.h"

#include <gtest/gtest.h>

namespace item_screenshot_tests {

class ItemScreenshotTest : public kit_screenshots::GlScreenshotTest {
protected:
    // Builds the lobby that both tests draw over: tables first, then the services, then the
    // templates and the scene, and last the load that needs them all.
    void SetUp() override {
        GlScreenshotTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for
        // here. Without this line the set-up would go on after the base had given up.
        if (IsSkipped()) return;
        GameTableHelper::instance()->initialize(AESSettings::instance().table);
        // A fatal failure in SetUp makes GoogleTest leave out the test body, so neither picture is
        // taken with incomplete tables.
        ASSERT_TRUE(GameTableHelper::instance()->loadFailures().empty());
        engine::Builder("Services")
            .child(engine::Builder("SceneHelper").with<GameSceneHelper>())
            .child(engine::Builder("UIHelper").with<GameUIHelper>())
            .child(engine::Builder("Resources").with<GameResourceHelper>())
            .child(engine::Builder("Routines").with<GameCoroutineHelper>())
            .child(engine::Builder("AndroidBackButton").with<KorvaneHelper::AndroidBackButton>())
            .build();
        registerGameUITemplates();
        engine::SceneManager::registerScene("Lobby", [](engine::SceneContext&) { KorvaneHelper::UISceneTemplate().root<UIGameScene>().build(); });
        auto data = std::make_shared<GameSceneLoadData>("Lobby", "");
        data->config.isCollectGC = false;
        data->config.isUnloadUnUsedAssets = false;
        GameSceneHelper::getInstance()->load(data, nullptr);
        frame(0.02f);
    }
};

TEST_F(ItemScreenshotTest, AnOwnedCarCardAtGradeTwoOfFourWithItsLevelUpArrow) {
    // The same id, 102, is looked up in two tables: the car row makes the car, and the item row
    // supplies only its name id.
    const CarRow* carRow = GameTableHelper::instance()->getRow<CarRow>(eTable::Car, 102);
    const ItemRow* itemRow = GameTableHelper::instance()->getRow<ItemRow>(eTable::Item, 102);
    ASSERT_TRUE(carRow && itemRow);
    std::shared_ptr<LocalCar> car = LocalCar::create(*carRow, itemRow->nameId());
    // The grade is set on the car before the card is built, since the card is drawn from this
    // object.
    car->grade(2);
    auto items = std::make_shared<ItemDB::Items>();
    bool isNew = false;
    // The entry is added under 202 and fetched again by 202 a few lines down, so the two numbers
    // must change together. The card thus gets an entry that is also in the list it is handed.
    items->add(202, ItemType(eItem::CarCard, 2), 25, KorvaneHelper::ItemGrade(4), true, isNew);
    auto cardData = std::make_shared<UICarCardData::Data>();
    cardData->localCar = car;
    cardData->localItem = items->find(202);
    cardData->localItems = items;
    cardData->userLevel = 10;
    cardData->buyCounts = KorvaneHelper::iMinMax(3);
    // The slot hangs under the main safe area, and its 120×150 size is set before the card is made
    // in it, so the card has its final space from the start.
    engine::GameObject* slot = engine::GameObject::create("Slot", GameUIHelper::getInstance()->getMainLastSafeArea()->transform());
    slot->addComponent<engine::RectTransform>()->setSizeDelta({120.0f, 150.0f});
    UICarCardData* card = GameItemCardBuilders::instantiateCarCardData(slot, cardData);
    ASSERT_NE(card, nullptr);
    // The level-up status is checked before the picture. If the data no longer allows a level-up,
    // the test says so here instead of failing with a picture that lacks the arrow.
    ASSERT_TRUE(hasFlag(card->itemStatus(), eItemStatus::EnableLevelUp));
    // The blink depends on elapsed time, so another frame count or step length would catch it at a
    // different point and no longer match the reference.
    frames(2, 0.1f);  // 0.2 s into the blink: the third star lit
    auto shot = engine::RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    kit_screenshots::expectMatchesReference(*shot, "item_car_card.png", "tests/ui/common_gl");
}

TEST_F(ItemScreenshotTest, ASingleNoticeOfAGradeThreeMaterial) {
    // This test builds no slot or card data. The helper opens the notice from the numbers it is
    // given, using the tables, services and templates that SetUp prepared.
    KorvaneHelper::UIPanel* panel = GameUIHelper::getInstance()->openItemSingleNotice(5013, 12, 10.0f);
    ASSERT_NE(panel, nullptr);
    frames(5, 0.1f);  // the open motion has ended
    auto shot = engine::RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    kit_screenshots::expectMatchesReference(*shot, "item_single_notice.png", "tests/ui/common_gl");
}

}  // namespace item_screenshot_tests
