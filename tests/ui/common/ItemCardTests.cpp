// The item cards: every sprite they name exists in the placeholder art; buy counts hidden at
// 0 to 0; the parts card's status by message (its own item only, a datum of another type
// ignored) and by request (none when switched off); the grade pins of the backgrounds and the
// glow; the big currency icons; the token card's shine; the reward line without its optional
// parts; the car label.
#include "tests/ui/common/ItemUITest.h"

#include "game/eUIMessage.h"

#include "data/GameSettings.h"
#include "data/StringHelper.h"

#include "engine/render/ParticleSystem.h"

#include <filesystem>

namespace game_ui_tests {
namespace {

constexpr int32_t kMaterial = 5013;  // engine material, grade 3
constexpr int32_t kOtherMaterial = 5021;

class ItemCardTest : public ItemUITest {
protected:
    // Sets the player's count first and looks the item up afterwards, so the returned object
    // stands for a held item with that count.
    std::shared_ptr<KorvaneHelper::LocalItem> granted(int32_t itemId, int64_t count) {
        setItem(itemId, count);
        return item(itemId);
    }
    // Builds a card for a held material. The player's count is set to 4 on each call, whatever it
    // was before, and counts is only the amount printed on the card. Leaving isActiveUpgrade at
    // true makes the card ask the server for its status, so tests that need a card without a
    // status pass false.
    UIPartsData* parts(int32_t itemId, bool isActiveUpgrade = true, KorvaneHelper::iMinMax counts = KorvaneHelper::iMinMax(1)) {
        UIPartsData::Data data;
        data.localItem = granted(itemId, 4);
        data.buyCounts = counts;
        data.isActiveUpgrade = isActiveUpgrade;
        return GameItemCardBuilders::instantiatePartsData(slot(), data);
    }
};

TEST_F(ItemCardTest, EverySpriteTheCardsNameIsInThePlaceholderArt) {
    const std::filesystem::path art = std::filesystem::path(KART_BUILD_DIR) / "assets";
    // The ids drawn by the cards themselves and the ids named by the items are checked as one
    // list.
    std::vector<int32_t> ids = cardSpriteIds();
    for (int32_t id : itemSpriteIds()) ids.push_back(id);
    for (int32_t id : ids) {
        const std::string path = GameUIHelper::getResourcePath(id);
        // Fatal on purpose: with an empty path the check below would look for a file called ".png"
        // and say nothing useful about the id.
        ASSERT_FALSE(path.empty()) << "no resource row " << id;
        EXPECT_TRUE(std::filesystem::exists(art / (path + ".png"))) << id << " " << path;
        // A file on disk is not enough, as the helper must also be able to turn the id into a
        // sprite.
        EXPECT_NE(GameResourceHelper::getInstance()->getSprite(id), nullptr) << id;
    }
}

TEST_F(ItemCardTest, BuyCountsShowOnlyAboveZeroOnEveryItemCard) {
    // Equal ends collapse to one number, so {3, 3} reads "X 3" while {1, 3} reads "X 1~3". The
    // upper end decides whether the label shows: {0, 2} has a zero minimum and is still shown.
    const std::vector<std::pair<KorvaneHelper::iMinMax, std::string>> cases = {
        {{0, 0}, ""}, {{3, 3}, "X 3"}, {{1, 3}, "X 1~3"}, {{0, 2}, "X 0~2"}};
    for (const auto& [counts, text] : cases) {
        SCOPED_TRACE(text);
        UIPartsData* p = parts(kMaterial, false, counts);
        UICurrencyData* c = GameItemCardBuilders::instantiateCurrencyData(slot(), {granted(1, 10), counts});
        // The plain card takes one number instead of a range, so it gets the upper end: 0, 3, 3
        // and 2 over the four cases.
        UINormalData* n = GameItemCardBuilders::instantiateNormalData(slot(), 7001, counts.max);
        for (const UITextObject* buy : {&p->m_buyCount, &c->m_buyCount}) {
            EXPECT_EQ(buy->isActive(), !text.empty());
            // The text of a hidden label is left open; a card need not clear it.
            if (!text.empty()) {
                EXPECT_EQ(buy->getText(), text);
            }
        }
        // Only visibility is compared here, because a card with one value cannot print the range
        // text of a case such as {1, 3}.
        EXPECT_EQ(n->m_buyCount.isActive(), counts.max > 0) << "one value";
    }
}

TEST_F(ItemCardTest, PartsCardShowsGradeTypeIconAndItsOwnStatusOnly) {
    // Both cards are built with the upgrade off, so they start without a status and whatever they
    // show later comes from the messages below.
    UIPartsData* mine = parts(kMaterial, false);
    UIPartsData* other = parts(kOtherMaterial, false);
    EXPECT_EQ(spriteOf(mine->m_bg.get()), spritePath(797)) << "grade 3";
    EXPECT_EQ(spriteOf(mine->m_partsType.get()), spritePath(506)) << "engine";
    EXPECT_EQ(spriteOf(mine->m_partsIcon.get()), spritePath(105013));
    EXPECT_EQ(mine->m_partsIcon->gameObject()->getComponent<engine::RectTransform>()->sizeDelta(), engine::Vector2(24.0f, 24.0f))
        << "native size";
    // The expected name goes through the same string table as the card, so a changed text does not
    // break the test, while the sprite ids above are pinned as numbers.
    EXPECT_EQ(mine->m_partsName->text(), StringHelper::get(item_rows::item(kMaterial)->nameId()));

    // The message carries the item id and then the status. Both cards receive it, and each has to
    // compare the id with its own before it changes anything.
    ui->sendMessage(static_cast<int32_t>(eUIMessage::SetPartsItemStatus), KorvaneHelper::Args{kMaterial, eItemStatus::EnableUpgrade});
    EXPECT_EQ(mine->shownStatus(), eItemStatus::EnableUpgrade);
    EXPECT_EQ(spriteOf(mine->m_itemStatusArrow->m_arrow.get()), spritePath(504));
    EXPECT_EQ(other->shownStatus(), eItemStatus::None);
    EXPECT_FALSE(isShown(other->m_itemStatusArrow->m_arrow.get()->gameObject()));

    // A datum of another type is ignored with a warning; the listeners after it still run.
    clearLogs();
    // The first message has a string where the id belongs, the second a plain number where the
    // status belongs.
    ui->sendMessage(static_cast<int32_t>(eUIMessage::SetPartsItemStatus), KorvaneHelper::Args{std::string("5013"), eItemStatus::None});
    ui->sendMessage(static_cast<int32_t>(eUIMessage::SetPartsItemStatus), KorvaneHelper::Args{kOtherMaterial, 2});
    EXPECT_EQ(mine->shownStatus(), eItemStatus::EnableUpgrade);
    // The second message names only the other card's item, yet both cards warn. The types are
    // therefore checked before the id is compared, which gives 2 cards x 2 messages = 4 warnings.
    EXPECT_EQ(logsOf(engine::LogType::Warning).size(), 4u) << "two cards, two messages";
    EXPECT_TRUE(logsOf(engine::LogType::Exception).empty());
    // A well-formed message after the two bad ones shows that the cards are still listening.
    ui->sendMessage(static_cast<int32_t>(eUIMessage::SetPartsItemStatus), KorvaneHelper::Args{kOtherMaterial, eItemStatus::EnableLevelUp});
    EXPECT_EQ(other->shownStatus(), eItemStatus::EnableLevelUp);
    EXPECT_EQ(mine->shownStatus(), eItemStatus::EnableUpgrade);
}

TEST_F(ItemCardTest, PartsCardAsksTheServerOnlyWhenItsUpgradeIsOn) {
    // requestsOf counts the named request while the lambda runs, so the card has to be built
    // inside it.
    EXPECT_EQ(requestsOf("C2S_GetPartsItemStatus", [&] { parts(kMaterial, false); }), 0);
    // With a car that needs the material, the server's answer is shown.
    addCar(102)->grade(2);
    setItem(5011, 10);
    // Declared outside the lambda so that the card built during the count can still be examined
    // afterwards.
    UIPartsData* card = nullptr;
    EXPECT_EQ(requestsOf("C2S_GetPartsItemStatus", [&] { card = parts(5011, true); }), 1);
    eItemStatus expected = eItemStatus::None;
    // The same question is put to the server directly, after the counting has ended, so it does
    // not disturb the expected 1. Nothing held changes in between, so both answers must agree. The
    // callback has to run within the call, since expected is read on the next line.
    server->requestGetPartsItemStatus(5011, [&](eItemStatus s) { expected = s; });
    EXPECT_EQ(card->shownStatus(), expected);
}

TEST_F(ItemCardTest, PartsCardDropMotionLoadsItsAnimator) {
    UIPartsData::Data data;
    data.localItem = granted(kMaterial, 1);
    data.isActiveUpgrade = false;
    data.isPlayDropMotion = true;
    UIPartsData* card = GameItemCardBuilders::instantiatePartsData(slot(), data);
    auto* animator = card->gameObject()->getComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // An animator without a controller has nothing to play, so the scale checks below would fail
    // without showing the cause.
    ASSERT_NE(animator->controller(), nullptr);
    frame(0.1f);
    // After 0.1 s the scale has to lie strictly between 1 and 1.4, which shows that the motion has
    // started and has not ended yet.
    EXPECT_LT(card->transform()->localScale().x, 1.4f);
    EXPECT_GT(card->transform()->localScale().x, 1.0f) << "dropping in";
    // Five more frames bring the total to 0.6 s, by which time the card must rest at exactly its
    // normal size.
    frames(5, 0.1f);
    EXPECT_FLOAT_EQ(card->transform()->localScale().x, 1.0f);
}

TEST_F(ItemCardTest, GradePinsOfTheBackgroundsAndTheGlow) {
    using Id = GameResourceHelper::SpriteId;
    // Wraps a number in the helper's optional id type, so that a pin can be compared with a sprite
    // or with std::nullopt alike.
    const auto r = [](int32_t id) { return Id(static_cast<eResource>(id)); };
    // Each row holds a grade, the car background and the parts background. Grades 0 and 7 fall
    // back to the grade 1 background for cars but give none for parts. Grade 6 has a background of
    // its own for cars, 566, and none for parts.
    const std::vector<std::tuple<int32_t, Id, Id>> pins = {
        {0, r(562), std::nullopt}, {1, r(562), r(799)}, {5, r(565), r(795)}, {6, r(566), std::nullopt}, {7, r(562), std::nullopt}};
    const GameSettings::Item& settings = GameSettings::instance().item();
    for (const auto& [grade, car, part] : pins) {
        EXPECT_EQ(GameResourceHelper::getCarGradeBgId(grade), car) << grade;
        EXPECT_EQ(GameResourceHelper::getPartsGradeBgId(grade), part) << grade;
    }
    // Grades 0 and 7 have no glow of their own and come out as opaque white, which leaves a tinted
    // sprite's colours unchanged.
    for (eItem type : {eItem::Car, eItem::Parts}) {
        EXPECT_EQ(settings.getGradeGlowColor(type, 0), engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(settings.getGradeGlowColor(type, 7), engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    // A background that maps to none keeps the template's sprite.
    engine::Image* image = slot("Bg")->addComponent<engine::Image>();
    // A known sprite is set first; on an empty image, keeping the sprite and clearing it would
    // look the same.
    image->setSprite("UI/Art/Panel");
    item_sprites::set(image, GameResourceHelper::getPartsGradeBgId(6), false);
    EXPECT_EQ(image->sprite(), "UI/Art/Panel");
}

TEST_F(ItemCardTest, CurrencyCardsShowTheBigIcons) {
    // Pairs of item id and big icon: item 1 uses sprite 4, item 2 sprite 5, item 3 sprite 6.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{1, 4}, {2, 5}, {3, 6}};
    for (const auto& [itemId, sprite] : cases) {
        UICurrencyData* card = GameItemCardBuilders::instantiateCurrencyData(slot(), {granted(itemId, 100), KorvaneHelper::iMinMax(100)});
        EXPECT_EQ(spriteOf(card->m_itemIcon.get()), spritePath(sprite)) << itemId;
        EXPECT_EQ(card->m_itemName->text(), StringHelper::get(item_rows::item(itemId)->nameId()));
        EXPECT_EQ(card->itemIcon(), card->m_itemIcon->gameObject());
    }
    // The error list is compared as a whole below, so messages logged by the cards above must be
    // gone.
    clearLogs();
    UICurrencyData* point = GameItemCardBuilders::instantiateCurrencyData(slot(), {granted(4, 1), {}});
    EXPECT_EQ(spriteOf(point->m_itemIcon.get()), "") << "league points have no big icon";
    // The missing icon arrives as resource id 0. It costs one logged error and an empty sprite,
    // and the card is still built.
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid resource id 0"});
}

TEST_F(ItemCardTest, PlainCardShowsTheBigIconAtNativeSize) {
    UINormalData* card = GameItemCardBuilders::instantiateNormalData(slot(), 7001, 2);
    EXPECT_EQ(card->itemId(), 7001);
    // The item id and its icon id differ: item 7001 draws sprite 107001.
    EXPECT_EQ(spriteOf(card->m_icon.get()), spritePath(107001));
    // The size is taken from the sprite, so 24 x 24 follows from the placeholder art and has to
    // change with it.
    EXPECT_EQ(card->m_icon->gameObject()->getComponent<engine::RectTransform>()->sizeDelta(), engine::Vector2(24.0f, 24.0f));
    EXPECT_EQ(card->m_buyCount.getText(), "X 2");
}

TEST_F(ItemCardTest, TokenShineUncoversFromTheLeftThenFades) {
    engine::GameObject* parent = slot("NoticeItem");
    UITokenData* token = GameItemCardBuilders::instantiateTokenData(parent);
    ASSERT_NE(token, nullptr);
    // A frame of no length lets the engine take in the new object without moving time, so the
    // shine below really starts at t = 0.
    frame(0.0f);
    token->initialize(7, true);
    EXPECT_EQ(token->m_itemCount->text(), "X 7");
    // Reads the two values that move together: the third component of the mask's padding, which
    // shrinks as the token is uncovered, and the x position of the effect that travels with the
    // edge.
    auto shine = [&] {
        return std::pair<float, float>(token->m_mask->padding().z,
                                       token->m_effect->getComponent<engine::RectTransform>()->anchoredPosition().x);
    };
    EXPECT_EQ(shine(), (std::pair<float, float>(120.0f, -60.0f))) << "t = 0";
    // Ten frames of 0.05 s make 0.5 s. Half way, the padding is 120 x 0.5 = 60 and the effect is
    // at -60 + 120 x 0.5 = 0.
    frames(10, 0.05f);
    EXPECT_NEAR(shine().first, 60.0f, 0.01f) << "t = 0.5";
    EXPECT_NEAR(shine().second, 0.0f, 0.01f);
    frames(10, 0.05f);
    EXPECT_NEAR(shine().first, 0.0f, 0.01f) << "t = 1";
    EXPECT_NEAR(shine().second, 60.0f, 0.01f);
    // The fade must not begin before the uncovering has ended, so the particles are still opaque
    // at t = 1.
    EXPECT_FLOAT_EQ(token->m_effectParticle->startColor.a, 1.0f);
    // 0.15 s brings the alpha down to 0.5, so the whole fade takes 0.3 s.
    frames(3, 0.05f);
    EXPECT_NEAR(token->m_effectParticle->startColor.a, 0.5f, 0.01f) << "half way through the fade";
    // Now 0.35 s into the fade, a little past its end, so the alpha must stop at exactly 0 and not
    // go below it.
    frames(4, 0.05f);
    EXPECT_FLOAT_EQ(token->m_effectParticle->startColor.a, 0.0f);
    EXPECT_FALSE(token->isShining());
    EXPECT_NE(ui->getMainLastSafeArea()->transform()->find("UIGameToastMsg"), nullptr) << "the tip toast";
}

TEST_F(ItemCardTest, RewardLineWithAndWithoutItsOptionalParts) {
    engine::GameObject* bare = slot("Bare");
    // Only the icon and the name are wired. setItem has to skip the count text and the type image,
    // which stay unset here, and still remember the count.
    auto* line = bare->addComponent<UIItemData>();
    line->m_icon = engine::GameObject::create("Icon", bare->transform())->addComponent<engine::Image>();
    line->m_name = engine::GameObject::create("Name", bare->transform())->addComponent<engine::Text>();
    line->setItem(7001, 3);
    EXPECT_EQ(line->count(), 3);
    EXPECT_EQ(line->getName(), StringHelper::get(item_rows::item(7001)->nameId()));
    EXPECT_EQ(spriteOf(line->m_icon.get()), spritePath(107001));

    engine::GameObject* full = slot("Full");
    auto* reward = full->addComponent<UIItemData>();
    reward->m_icon = engine::GameObject::create("Icon", full->transform())->addComponent<engine::Image>();
    reward->m_name = engine::GameObject::create("Name", full->transform())->addComponent<engine::Text>();
    reward->m_countText = engine::GameObject::create("Count", full->transform())->addComponent<engine::Text>();
    reward->m_type = engine::GameObject::create("Type", full->transform())->addComponent<engine::Image>();
    // The argument is the id of a reward, not of an item: item 2 is cash, while reward 2 gives
    // 1000 gold.
    reward->initializeReward(2);  // 1000 gold
    EXPECT_EQ(reward->count(), 1000);
    EXPECT_EQ(reward->m_countText->text(), "X 1000");
    EXPECT_EQ(spriteOf(reward->m_type.get()), spritePath(1)) << "the gold icon";
}

TEST_F(ItemCardTest, CarLabelShowsNameAndType) {
    std::shared_ptr<LocalCar> car = addCar(103);
    // The component is added to a bare object, so its text and image have to be created and
    // assigned before initialize fills them.
    auto* label = slot("Label")->addComponent<UICarInfo>();
    label->m_carName = engine::GameObject::create("Name", label->transform())->addComponent<engine::Text>();
    label->m_carType = engine::GameObject::create("Type", label->transform())->addComponent<engine::Image>();
    label->initialize(*car, *item_rows::car(103));
    EXPECT_EQ(label->m_carName->text(), StringHelper::get(car->nameId()));
    EXPECT_EQ(spriteOf(label->m_carType.get()), spritePath(533)) << "muscle";
}

}  // namespace
}  // namespace game_ui_tests
