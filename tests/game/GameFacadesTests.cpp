// The game's service facades over the tables: sound hooks and race sounds, resource paths and
// every sprite map, the event character, the pools made at initialize or at the first pop,
// and the upgrade effect that goes back to its pool after playing.
#include "game/GameCoroutineHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSoundHelper.h"

#include "tests/game/GameTableTest.h"

#include "foundation/PoolObject.h"
#include "foundation/PoolParticle.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "tests/support/TempAssets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace game_tests {
namespace {

using engine::LogType;
using KorvaneHelper::Pool;
using KorvaneHelper::PoolParticle;
using SpriteId = GameResourceHelper::SpriteId;

// ---- sounds ----

// Notes every sound whose clip the service asks for.
class RecordingSounds : public GameSoundHelper {
public:
    // Notes the id and then gives the base class's answer, so the service goes on as it would
    // without the recording.
    std::string getClipPath(int32_t soundId) const override {
        // The id is noted before the lookup, so a sound without a row in the tables counts as
        // asked for too. The race sound ids depend on this, as the sound table here only has rows
        // 3 and 5.
        asked.push_back(soundId);
        return GameSoundHelper::getClipPath(soundId);
    }
    // Mutable because the hook that fills it is const. Ids stay in the order they were asked for
    // until a test clears the list.
    mutable std::vector<int32_t> asked;
};

// Two sounds that differ in folder, loop flag and volume, so that a hook reading the wrong row or
// column gives a visibly wrong answer.
class GameSoundTest : public GameTableTest {
protected:
    void SetUp() override {
        GameTableTest::SetUp();
        // A clip path takes three steps: sound 3 names resource 34003, that row holds the name
        // Click and path 1, and path 1 is Sound/Sfx, which gives Sound/Sfx/Click. Sound 5 goes
        // through 34004 and path 2 to Sound/Bgm/Lobby. The last two columns of a sound row are the
        // loop flag and the volume.
        loadTables({
            {"SoundTable", "3\t34003\t0\t0.6\n5\t34004\t1\t1\n"},
            {"ResourceTable", "34003\tClick\t1\t0\n34004\tLobby\t2\t0\n"},
            {"PathTable", "1\tSound/Sfx\n2\tSound/Bgm\n"},
        });
    }
};

// Reads the known sounds first and checks that nothing was logged, because the unknown sound that
// follows does log.
TEST_F(GameSoundTest, TheHooksReadTheSoundRowAndItsResource) {
    GameSoundHelper sounds;
    EXPECT_EQ(sounds.getClipPath(3), "Sound/Sfx/Click");
    EXPECT_EQ(sounds.getClipName(3), "Click");
    EXPECT_FLOAT_EQ(sounds.getVolume(3), 0.6f);
    EXPECT_FALSE(sounds.isLoop(3));
    EXPECT_EQ(sounds.getClipPath(5), "Sound/Bgm/Lobby");
    EXPECT_TRUE(sounds.isLoop(5));
    EXPECT_FLOAT_EQ(sounds.getVolume(5), 1.0f);
    EXPECT_TRUE(errors().empty());

    // Without a row each hook falls back to an empty value: no path, no name, volume 0 and no
    // loop.
    EXPECT_EQ(sounds.getClipPath(99), "");
    EXPECT_EQ(sounds.getClipName(99), "");
    EXPECT_EQ(sounds.getVolume(99), 0.0f);
    EXPECT_FALSE(sounds.isLoop(99));
    EXPECT_FALSE(errors().empty()) << "a sound without a row is logged by the table";
}

// Checks the id chosen for each car type through the static functions, then that the play calls
// ask for those same ids in that order.
TEST_F(GameSoundTest, RaceSoundsByCarType) {
    // Built inactive so that the audio sources can be assigned before the component becomes
    // active.
    engine::GameObject* go = engine::Builder("Sound").active(false).with<RecordingSounds>()
                                 .child(engine::Builder("Share").with<engine::AudioSource>())
                                 .child(engine::Builder("Single").with<engine::AudioSource>())
                                 .build();
    auto* sounds = go->getComponent<RecordingSounds>();
    sounds->m_shareSfx = go->transform()->find("Share")->gameObject()->getComponent<engine::AudioSource>();
    // The single-sound sources are a list, and this test gives it one entry.
    sounds->m_singleSfxes.emplace_back(go->transform()->find("Single")->gameObject()->getComponent<engine::AudioSource>());
    go->setActive(true);
    // The instance is the recording subclass, so the base type's accessor leads to the object
    // whose list is checked below.
    ASSERT_EQ(GameSoundHelper::getInstance(), sounds);

    // For types 1 to 4 the ids rise with the type: gear is 206 + type, turbo 202 + type and enter
    // 220 + type, so type 3 gives 209, 205 and 223. Types 0 and 5 lie just outside the range on
    // either side and give 0.
    const struct {
        int32_t type;
        int32_t gear, turbo, enter;
    } cases[] = {{0, 0, 0, 0},         {1, 207, 203, 221}, {2, 208, 204, 222},
                 {3, 209, 205, 223},   {4, 210, 206, 224}, {5, 0, 0, 0}};
    for (const auto& c : cases) {
        const auto type = static_cast<eCar>(c.type);
        EXPECT_EQ(GameSoundHelper::raceGearSoundId(type), c.gear);
        EXPECT_EQ(GameSoundHelper::raceTurboSoundId(type), c.turbo);
        EXPECT_EQ(GameSoundHelper::raceEnterSoundId(type), c.enter);

        // Cleared for each type, otherwise the ids of the previous types would still be in the
        // list when it is compared.
        sounds->asked.clear();
        sounds->playRaceGear(type);
        sounds->playRaceTurbo(type);
        sounds->playRaceEnter(type);
        // A gear id of 0 stands for all three here, since in this table the three ids are zero
        // together. The order gear, turbo, enter has to match the calls above.
        const std::vector<int32_t> expected =
            c.gear == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.gear, c.turbo, c.enter};
        EXPECT_EQ(sounds->asked, expected) << "car type " << c.type << ": sound 0 plays nothing";
    }
}

// ---- resources and sprites ----

TEST(SpriteMapTest, EveryMapWithValuesOutside) {
    // Turns a plain number into the optional id the maps return, so both halves of a pair have the
    // same type.
    const auto r = [](int32_t id) -> SpriteId { return static_cast<eResource>(id); };
    // Not the same as r(0): an optional that holds 0 is unequal to an empty one, and the maps
    // differ in which of the two they give for a value outside their range.
    const SpriteId none = std::nullopt;
    // The actual value comes first in each pair, the expected one second. Car types, currencies
    // and parts outside their maps give id 0, while stats, parts grades, rewards and card packs
    // give none. Car grades fall back to 562, the background of grade 2. Item sprites reuse the
    // other maps with the second argument as the type: car card 4 gives 531, as Sports does, and
    // card 9 gives 0. Parts grade backgrounds run downwards, from 799 for grade 1 to 795 for grade
    // 5.
    const std::vector<std::pair<SpriteId, SpriteId>> cases = {
        {GameResourceHelper::getCarTypeSpriteId(static_cast<eCar>(0)), r(0)},
        {GameResourceHelper::getCarTypeSpriteId(eCar::Casual), r(532)},
        {GameResourceHelper::getCarTypeSpriteId(eCar::Classic), r(530)},
        {GameResourceHelper::getCarTypeSpriteId(eCar::Muscle), r(533)},
        {GameResourceHelper::getCarTypeSpriteId(eCar::Sports), r(531)},
        {GameResourceHelper::getCarTypeSpriteId(static_cast<eCar>(5)), r(0)},

        {GameResourceHelper::getCarGradeBgId(0), r(562)},  {GameResourceHelper::getCarGradeBgId(2), r(562)},
        {GameResourceHelper::getCarGradeBgId(3), r(563)},  {GameResourceHelper::getCarGradeBgId(4), r(564)},
        {GameResourceHelper::getCarGradeBgId(5), r(565)},  {GameResourceHelper::getCarGradeBgId(6), r(566)},
        {GameResourceHelper::getCarGradeBgId(7), r(562)},

        {GameResourceHelper::getCurrencyBgId(eCurrency::Gold), r(553)},
        {GameResourceHelper::getCurrencyBgId(eCurrency::Cash), r(552)},
        {GameResourceHelper::getCurrencyBgId(eCurrency::Token), r(552)},
        {GameResourceHelper::getCurrencyBgId(eCurrency::None), r(552)},

        {GameResourceHelper::getCurrencySpriteId(eCurrency::Gold, false), r(1)},
        {GameResourceHelper::getCurrencySpriteId(eCurrency::Gold, true), r(4)},
        {GameResourceHelper::getCurrencySpriteId(eCurrency::Cash, false), r(2)},
        {GameResourceHelper::getCurrencySpriteId(eCurrency::Cash, true), r(5)},
        {GameResourceHelper::getCurrencySpriteId(eCurrency::Token, false), r(3)},
        {GameResourceHelper::getCurrencySpriteId(eCurrency::Token, true), r(6)},
        {GameResourceHelper::getCurrencySpriteId(eCurrency::LeaguePoint, false), r(0)},
        {GameResourceHelper::getCurrencySpriteId(eCurrency::Ads, true), r(0)},

        {GameResourceHelper::getPartsSpriteId(static_cast<eParts>(0)), r(0)},
        {GameResourceHelper::getPartsSpriteId(eParts::Engine), r(506)},
        {GameResourceHelper::getPartsSpriteId(eParts::Nitro), r(509)},
        {GameResourceHelper::getPartsSpriteId(static_cast<eParts>(5)), r(0)},

        {GameResourceHelper::getItemSpriteId(eItem::Car, 1), r(532)},
        {GameResourceHelper::getItemSpriteId(eItem::CarCard, 4), r(531)},
        {GameResourceHelper::getItemSpriteId(eItem::CarCard, 9), r(0)},
        {GameResourceHelper::getItemSpriteId(eItem::Parts, 2), r(507)},
        {GameResourceHelper::getItemSpriteId(eItem::SpecialParts, 4), r(509)},
        {GameResourceHelper::getItemSpriteId(eItem::SpecialParts, 0), r(0)},
        {GameResourceHelper::getItemSpriteId(eItem::Currency, 1), r(1)},
        {GameResourceHelper::getItemSpriteId(eItem::Currency, 2), r(2)},
        {GameResourceHelper::getItemSpriteId(eItem::Currency, 7), r(3)},
        {GameResourceHelper::getItemSpriteId(eItem::Currency, 8), r(0)},
        {GameResourceHelper::getItemSpriteId(eItem::Material, 1), none},
        {GameResourceHelper::getItemSpriteId(eItem::CardPack, 1), none},
        {GameResourceHelper::getItemSpriteId(static_cast<eItem>(0), 1), none},

        {GameResourceHelper::getStatSpriteId(eStat::None), none},
        {GameResourceHelper::getStatSpriteId(eStat::Speed), r(517)},
        {GameResourceHelper::getStatSpriteId(eStat::Nitro), r(520)},
        {GameResourceHelper::getStatSpriteId(static_cast<eStat>(5)), none},

        {GameResourceHelper::getPartsGradeBgId(0), none},  {GameResourceHelper::getPartsGradeBgId(1), r(799)},
        {GameResourceHelper::getPartsGradeBgId(5), r(795)}, {GameResourceHelper::getPartsGradeBgId(6), none},

        {GameResourceHelper::getRaceResultRewardSpriteId(eRaceResultReward::Ranking), r(557)},
        {GameResourceHelper::getRaceResultRewardSpriteId(eRaceResultReward::Start), r(558)},
        {GameResourceHelper::getRaceResultRewardSpriteId(eRaceResultReward::Mission), r(561)},
        {GameResourceHelper::getRaceResultRewardSpriteId(eRaceResultReward::NormalBotDestroyCash), r(560)},
        {GameResourceHelper::getRaceResultRewardSpriteId(eRaceResultReward::NormalBotDestroyGold), r(559)},
        {GameResourceHelper::getRaceResultRewardSpriteId(static_cast<eRaceResultReward>(5)), none},
        {GameResourceHelper::getRaceResultRewardSpriteId(static_cast<eRaceResultReward>(-1)), none},

        {GameResourceHelper::getCardPackSpriteId(static_cast<eCardPack>(0)), none},
        {GameResourceHelper::getCardPackSpriteId(eCardPack::Free), r(535)},
        {GameResourceHelper::getCardPackSpriteId(eCardPack::Ads), r(536)},
        {GameResourceHelper::getCardPackSpriteId(eCardPack::Premium_1), r(537)},
        {GameResourceHelper::getCardPackSpriteId(eCardPack::Premium_8), r(537)},
        {GameResourceHelper::getCardPackSpriteId(eCardPack::Material_1), r(537)},
        {GameResourceHelper::getCardPackSpriteId(eCardPack::Material_8), r(537)},
        {GameResourceHelper::getCardPackSpriteId(static_cast<eCardPack>(7)), none},
    };
    // The pairs carry no names, so the failure message gives the position in the list, counted
    // from 0.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

// Resources 530 and 553 are sprites on disk; race 1 has story event 1, race 900 none.
class GameResourceTest : public GameTableTest {
protected:
    void SetUp() override {
        GameTableTest::SetUp();
        // The two pictures have different sizes, and neither is the 100 x 100 a new rect has, so a
        // size taken from the wrong source shows.
        writeAsset("UI/Sprite/IconClassicCar.png", testing_support::pngHeader(64, 32));
        writeAsset("UI/Sprite/Bg_ShopGoods_yellow.png", testing_support::pngHeader(10, 20));
        // Resource 530 resolves through path 1 to UI/Sprite/IconClassicCar, the file written above
        // without its extension. Resource 36001 has no file, which is enough because the tests
        // only ask for its id. Resource 1037 resolves through path 2 to UI/Prefab/UICarData, the
        // name a template is registered under.
        loadTables({
            {"ResourceTable", "530\tIconClassicCar\t1\t0\n553\tBg_ShopGoods_yellow\t1\t0\n36001\tNpcSmall\t1\t0\n"
                              "1037\tUICarData\t2\t0\n"},
            {"PathTable", "1\tUI/Sprite\n2\tUI/Prefab\n"},
            {"RaceTable", "900\t999\t0\t0\t1\t100138\t0\t0\t1,2,3,4\t3,6\t800\t1\t1\t0\t0\t0\t0\t35\t0\t300\t0\t0\t40\t0\t31201\t31301\t31401\t1\t0\t0\t0\t0\n"
                          "1\t1\t1\t1\t1\t134\t1001\t1\t1,2,3,4\t3,6\t1050\t1\t1\t0\t2\t3\t0\t8\t1\t500\t200\t30\t60\t1\t31201\t31301\t31401\t1\t0\t2\t0.8\t1\n"},
            {"Race_EventTable", "1\t400\t36001\t100139\t100140\t100141\t100142\t0\n"},
        });
        resources = engine::GameObject::create("Resources")->addComponent<GameResourceHelper>();
    }
    GameResourceHelper* resources = nullptr;
};

// Covers the two ways a lookup ends without a sprite: id 0 is looked up and logged, none is not
// looked up at all.
TEST_F(GameResourceTest, SpritesByIdAndByMapAndWhatSpriteZeroAndNoneDo) {
    ASSERT_EQ(GameResourceHelper::getInstance(), resources);
    const auto classic = resources->getSprite(eCar::Classic);
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->path(), "UI/Sprite/IconClassicCar");
    // The car type maps to 530, so asking by number must give the very sprite already loaded, not
    // an equal second one.
    EXPECT_EQ(resources->getSprite(530), classic) << "cached";
    EXPECT_NE(resources->loadSprite(530), nullptr);
    ASSERT_NE(resources->getCurrencyBg(eCurrency::Gold), nullptr);
    EXPECT_TRUE(errors().empty());

    // A car type outside the map gives an id that holds 0, so the lookup still runs and fails.
    EXPECT_EQ(resources->getSprite(static_cast<eCar>(0)), nullptr);
    // Compares the whole list, so a second error for the same lookup would fail too.
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid resource id 0"});
    clearLogs();
    // An unmapped stat and parts grade 9 both give an empty id, which ends the call with a null
    // sprite and no log.
    EXPECT_EQ(resources->getSprite(eStat::None), nullptr);
    EXPECT_EQ(resources->getPartsGradeBg(9), nullptr);
    EXPECT_TRUE(errors().empty()) << "no sprite is looked up for none";
}

TEST_F(GameResourceTest, SetSpriteFillsTheImageAndSizesItWhenAsked) {
    engine::GameObject* go = engine::GameObject::create("Icon");
    auto* image = go->addComponent<engine::Image>();
    auto* rect = go->addComponent<engine::RectTransform>();
    resources->setSprite(image, eResource::IconClassicCar, false);
    EXPECT_EQ(image->sprite(), "UI/Sprite/IconClassicCar");
    // The flag was false, so the rect keeps its starting size although the picture is 64 x 32.
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(100.0f, 100.0f));
    resources->setSprite(image, eResource::Bg_ShopGoods_yellow, true);
    EXPECT_EQ(image->sprite(), "UI/Sprite/Bg_ShopGoods_yellow");
    // The size now comes from the header of the picture on disk, 10 x 20.
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(10.0f, 20.0f));
    // Asks for sizing without a sprite: the image is cleared, but there is no picture to measure,
    // so the rect keeps the last size.
    resources->setSprite(image, std::nullopt, true);
    EXPECT_EQ(image->sprite(), "") << "no sprite clears the image";
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(10.0f, 20.0f));
}

TEST_F(GameResourceTest, TheEventCharacterOfARace) {
    // Race 1 leads to story event 1, whose row holds 36001. The value is wrapped because the
    // function returns an optional id.
    EXPECT_EQ(GameResourceHelper::getEventCharacterSmallId(1), SpriteId(static_cast<eResource>(36001)));
    EXPECT_EQ(GameResourceHelper::getEventCharacterSmallId(900), std::nullopt) << "a race without a story";
    // Checked before race 77 is asked for: races 900 and 77 both give none, and only the log tells
    // a race without a story from a race without a row.
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(GameResourceHelper::getEventCharacterSmallId(77), std::nullopt);
    EXPECT_FALSE(errors().empty()) << "a missing race row is logged";
}

// An empty component that gives instantiate a type to find on the object it builds.
struct CarDataCard : engine::Component {};

TEST_F(GameResourceTest, InstantiateByResourceId) {
    // The key has to equal the path the tables give for the resource, folder and name joined by a
    // slash, or the template is not found.
    engine::Templates::add("UI/Prefab/UICarData", engine::Builder("UICarData").with<CarDataCard>());
    engine::GameObject* parent = engine::GameObject::create("Parent");
    CarDataCard* card = resources->instantiate<CarDataCard>(eResource::UICarData, parent->transform());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->transform()->parent(), parent->transform());
    // This resource has no row in the tables of the fixture, so there is no path to look a
    // template up by.
    EXPECT_EQ(resources->instantiate<CarDataCard>(eResource::UICurrencyData), nullptr);
    EXPECT_FALSE(errors().empty()) << "a resource without a row is logged";
}

// ---- pools ----

// Pool 1 preloads (2 to 4 objects), pool 2 does not. UIEff_Upgrade and Eff_Preload use pool 1,
// Eff_Lazy pool 2; Eff_NoPool has no pool and Eff_MissingPool names a pool row that is missing.
class GamePoolTest : public GameTableTest {
protected:
    void SetUp() override {
        GameTableTest::SetUp();
        // The last column of a resource row is its pool id. Pool row 1 starts with 2 objects and
        // holds at most 4, row 2 starts with 3 and holds at most 8. Two resources may share a row
        // and still get a pool each, since pools are kept by path.
        loadTables({
            {"ResourceTable", "40001\tEff_Preload\t3\t1\n20612\tUIEff_Upgrade\t3\t1\n40002\tEff_Lazy\t3\t2\n"
                              "40003\tEff_NoPool\t3\t0\n40004\tEff_MissingPool\t3\t9\n"},
            {"PathTable", "3\tEffect\n"},
            {"PoolTable", "1\t2\t4\t1\t0\t1\t1\n2\t3\t8\t0\t0\t2\t0\n"},
        });
        // The two resources without a usable pool get templates as well, so that a null pop comes
        // from the pool id and not from a missing template.
        for (const char* name : {"Effect/Eff_Preload", "Effect/Eff_Lazy", "Effect/Eff_NoPool", "Effect/Eff_MissingPool"}) {
            engine::Templates::add(name, engine::Builder("Effect").with<KorvaneHelper::PoolObject>());
        }
        // Made by a function because the particle component needs a list of the systems below it,
        // which can only be filled once the children exist.
        engine::Templates::add("Effect/UIEff_Upgrade", [](engine::Transform* parent) {
            engine::GameObject* root = engine::Builder("Upgrade")
                                           .active(false)
                                           .with<PoolParticle>()
                                           .child(engine::Builder("Burst").with<engine::ParticleSystem>([](engine::ParticleSystem& ps) {
                                               // One burst emits for 0.5 s and its particles live
                                               // 0.25 s, so the effect is over after 0.75 s. With
                                               // looping on it would never end and never go back to
                                               // its pool.
                                               ps.duration = 0.5f;
                                               ps.startLifetime = 0.25f;
                                               ps.loop = false;
                                           }))
                                           .build(parent);
            auto* particle = root->getComponent<PoolParticle>();
            // The argument true includes inactive objects, which is needed because the root is
            // still inactive at this point.
            for (auto* ps : root->getComponentsInChildren<engine::ParticleSystem>(true)) particle->particleSystems().push_back(ps);
            // Activated last, so the component has its full list of systems when it wakes.
            root->setActive(true);
            return root;
        });
        // Added after the tables and templates, which the pools are made from.
        pools = engine::GameObject::create("Pools")->addComponent<GamePoolHelper>();
    }
    GamePoolHelper* pools = nullptr;
};

// Follows the pools through a first initialize, a second one and a first pop.
TEST_F(GamePoolTest, PreloadedPoolsExistAfterInitializeAndTheOthersAtTheirFirstPop) {
    ASSERT_EQ(GamePoolHelper::getInstance(), pools);
    pools->initialize();
    Pool* preload = pools->getPool("Effect/Eff_Preload");
    ASSERT_NE(preload, nullptr);
    EXPECT_EQ(preload->freeCount(), 2);
    EXPECT_EQ(preload->maxCount(), 4);
    EXPECT_TRUE(preload->isUi());
    EXPECT_TRUE(pools->existPool("Effect/UIEff_Upgrade"));
    EXPECT_FALSE(pools->existPool("Effect/Eff_Lazy"));
    // The list holds exactly one error: pool id 9 is reported, while the resource with pool id 0
    // is passed over in silence.
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed PoolTable getRow(), 9 is not found"})
        << "the scan reports the resource whose pool row is missing";

    pools->initialize();  // again: the pools are there, nothing is made twice
    EXPECT_EQ(pools->getPool("Effect/Eff_Preload"), preload);
    EXPECT_EQ(preload->freeCount(), 2);
    // The error of the scan is still in the list and would fail the check for no errors at the
    // end.
    clearLogs();

    EXPECT_NE(pools->pop<KorvaneHelper::PoolObject>(40002), nullptr);
    Pool* lazy = pools->getPool("Effect/Eff_Lazy");
    ASSERT_NE(lazy, nullptr);
    // The popped object is out of the free list, so free and popped together give the starting
    // count of 3.
    EXPECT_EQ(lazy->freeCount() + lazy->popCount(), 3);
    EXPECT_EQ(lazy->maxCount(), 8);
    EXPECT_NE(pools->pop<KorvaneHelper::PoolObject>(eResource::UIEff_Upgrade), nullptr);
    // The streamed text is only evaluated when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Each case stops at a different point, and its message names that point.
TEST_F(GamePoolTest, AResourceWithoutAPoolRowGivesNone) {
    // Pool id 0 is refused as invalid, pool id 9 is valid but has no row, resource ids of 0 and
    // below are refused before the table is read, and 99999 gets as far as the resource table and
    // is missing there.
    const struct {
        int32_t resourceId;
        const char* error;
    } cases[] = {
        {40003, "Invalid pool id 0"},
        {40004, "Failed createPool, no pool row 9 for resource 40004"},
        {0, "Invalid resource id 0"},
        {-3, "Invalid resource id -3"},
        {99999, "Failed ResourceTable getRow(), 99999 is not found"},
    };
    for (const auto& c : cases) {
        clearLogs();
        EXPECT_EQ(pools->pop<KorvaneHelper::PoolObject>(c.resourceId), nullptr) << c.resourceId;
        // Looks for the one message and leaves room for others, such as the table's own report of
        // a missing row. The first error is read only if there is one, as front on an empty vector
        // is undefined.
        EXPECT_TRUE(logged(LogType::Error, c.error)) << c.resourceId << ": " << (errors().empty() ? "" : errors().front());
    }
    // A failed pop must not leave an empty pool behind under the path.
    EXPECT_FALSE(pools->existPool("Effect/Eff_NoPool"));
    EXPECT_FALSE(pools->existPool("Effect/Eff_MissingPool"));
}

TEST_F(GamePoolTest, TheUpgradeEffectPlaysUnderItsParentAndGoesBackToItsPool) {
    pools->initialize();
    engine::GameObject* parent = engine::GameObject::create("Card");
    // Moved off the origin so that the local position below means something: an effect left at the
    // world origin would have the local position (-5, 0, 0).
    parent->transform()->setPosition({5.0f, 0.0f, 0.0f});
    PoolParticle* effect = pools->popUpgradeEffect(parent->transform());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->transform()->parent(), parent->transform());
    EXPECT_EQ(effect->transform()->localPosition(), engine::Vector3(0.0f));
    EXPECT_EQ(effect->transform()->localScale(), engine::Vector3(1.0f));
    Pool* pool = pools->getPool("Effect/UIEff_Upgrade");
    ASSERT_NE(pool, nullptr);
    // The preloaded pool had 2 free objects, and one of them is now out.
    EXPECT_EQ(pool->popCount(), 1);

    // Eight steps of 0.125 s, a length that floats hold exactly, so the sum is 1 s without
    // rounding.
    frames(8, 0.125f);  // 1 s: past the 0.75 s it plays
    EXPECT_EQ(pool->popCount(), 0);
    // Both starting objects are free again, so the effect was returned and not destroyed. That is
    // also why its pointer can still be used on the next line.
    EXPECT_EQ(pool->freeCount(), 2);
    EXPECT_NE(effect->transform()->parent(), parent->transform()) << "back under its pool";
}

TEST_F(GamePoolTest, TheRoutineHostIsTheGames) {
    // The accessor must give this very component, typed as the game's own class.
    auto* host = engine::GameObject::create("Routines")->addComponent<GameCoroutineHelper>();
    EXPECT_EQ(GameCoroutineHelper::getInstance(), host);
}

}  // namespace
}  // namespace game_tests
