// Object trees (parents, layers, tag and component searches), colours and sprites, 3D-text
// sizing and animation clips.
#include "foundation/GraphicHelper.h"

#include "tests/foundation/ExpectVector.h"
#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using KorvaneHelper::GraphicHelper;

namespace {

// The tree is built again for each test, so layers 1, 2, 3, 4 are the known starting point. The
// objects in `tree` and the numbers from layers() share one depth-first order, which lets a single
// list comparison check all four.
class GraphicHelperTest : public FoundationTest {
protected:
    // Card (1) > Frame (2) > Icon (3), Card > Label (4); depth-first order Card, Frame, Icon, Label.
    void SetUp() override {
        FoundationTest::SetUp();
        card = engine::Builder("Card")
                   .layer(1)
                   .child(engine::Builder("Frame").layer(2).child(engine::Builder("Icon").layer(3)))
                   .child(engine::Builder("Label").layer(4))
                   .build();
        // Paths start below the card, with a slash for each level. find() reads the `card` member,
        // so the card has to be assigned before this line runs.
        tree = {card, find("Frame"), find("Frame/Icon"), find("Label")};
    }
    // The search result is used without a check, so a path must name an object that exists below
    // the card.
    engine::GameObject* find(const char* path) const { return card->transform()->find(path)->gameObject(); }
    std::vector<int32_t> layers() const {
        std::vector<int32_t> out;
        for (auto* go : tree) out.push_back(go->layer());
        return out;
    }

    // Plain pointers: the fixture deletes nothing itself, and they are usable only as long as the
    // objects live.
    engine::GameObject* card = nullptr;
    std::vector<engine::GameObject*> tree;
};

TEST_F(GraphicHelperTest, ARecordedMoveOfATreeIsUndoneObjectByObject) {
    GraphicHelper::LayerRecord old;
    // With a record passed in, the move notes each object's layer before overwriting it: Card 1,
    // Frame 2, Icon 3, Label 4.
    GraphicHelper::setLayer(card, 8, &old);
    EXPECT_EQ(layers(), (std::vector<int32_t>{8, 8, 8, 8}));
    EXPECT_EQ(old.size(), 4u);

    // A second move into the same record keeps the first layers it saw.
    GraphicHelper::setLayer(card, 9, &old);
    // At this point the objects stand at 9 while the record still holds 1, 2, 3, 4. Had the second
    // move replaced the entries, this call would put everything back to 8.
    GraphicHelper::setLayer(card, old);
    EXPECT_EQ(layers(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(GraphicHelperTest, ObjectsOutsideTheRecordKeepTheirLayer) {
    GraphicHelper::LayerRecord old;
    GraphicHelper::setLayer(find("Frame"), 8, &old);  // only the Frame subtree is recorded
    EXPECT_EQ(layers(), (std::vector<int32_t>{1, 8, 8, 4}));
    // Moving without a record leaves `old` with just Frame and Icon in it. The restore below
    // starts at the card but changes only those two, so Card and Label stay at 10.
    GraphicHelper::setLayer(card, 10);
    GraphicHelper::setLayer(card, old);
    EXPECT_EQ(layers(), (std::vector<int32_t>{10, 2, 3, 10}));
}

// Both overloads check for a null object themselves, hence the same message twice. The moving one
// also adds no entry to the record.
TEST_F(GraphicHelperTest, AMissingObjectIsReported) {
    GraphicHelper::LayerRecord old;
    GraphicHelper::setLayer(nullptr, 8, &old);
    GraphicHelper::setLayer(nullptr, old);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"gameObject is null", "gameObject is null"}));
    EXPECT_TRUE(old.empty());
}

// ---------------------------------------------------------------- parents

TEST_F(GraphicHelperTest, SetParentResetsTheLocalPoseAsFlagged) {
    // Each flag works on its own part of the pose: set, the local value goes back to neutral;
    // clear, the world value is kept and the local one is recomputed.
    struct Case {
        bool position, rotation, scale;
    };
    // All flags, each flag alone, and none. The single-flag rows would show a flag that is mixed
    // up with its neighbour.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, true},
                          {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + std::to_string(c.rotation) + std::to_string(c.scale));
        engine::GameObject* parent = engine::GameObject::create("Parent");
        // The parent is moved, turned and scaled so that local and world values differ. A child
        // reset to local zero lands at world (10, 0, 0), while a kept one stays at (1, 2, 3).
        parent->transform()->setPosition({10, 0, 0});
        parent->transform()->setEulerAngles({0, 90, 0});
        parent->transform()->setLocalScale(engine::Vector3(2.0f));
        engine::GameObject* child = engine::GameObject::create("Child");
        child->transform()->setPosition({1, 2, 3});
        child->transform()->setEulerAngles({0, 0, 30});
        // Taken before the call, because the new parent changes what the child's local values
        // mean.
        const engine::Vector3 worldPosition = child->transform()->position();
        const engine::Vector3 worldScale = child->transform()->lossyScale();

        GraphicHelper::setParent(parent->transform(), child->transform(), c.position, c.rotation, c.scale);
        engine::Transform* t = child->transform();
        EXPECT_EQ(t->parent(), parent->transform());
        if (c.position) expectNear(t->localPosition(), engine::Vector3(0.0f));
        else expectNear(t->position(), worldPosition);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1. Quaternion(1, 0, 0, 0) is the identity, with w first.
        if (c.rotation) EXPECT_NEAR(std::fabs(glm::dot(t->localRotation(), engine::Quaternion(1, 0, 0, 0))), 1.0f, 1e-5f);
        else EXPECT_NEAR(std::fabs(glm::dot(t->rotation(), engine::eulerToQuaternion({0, 0, 30}))), 1.0f, 1e-5f);
        // Under a parent scaled by 2, a reset child has local scale 1 and appears twice as large;
        // a kept one needs local scale 0.5 to hold its world scale.
        if (c.scale) expectNear(t->localScale(), engine::Vector3(1.0f));
        else expectNear(t->lossyScale(), worldScale);
    }
}

TEST_F(GraphicHelperTest, SetParentWithoutAParentDetachesKeepingTheWorldPose) {
    engine::Transform* icon = find("Frame/Icon")->transform();
    card->transform()->setPosition({4, 5, 6});
    // The local offset gives the icon a world position that differs from its local one, so merely
    // clearing the parent without converting the pose would fail the check below.
    icon->setLocalPosition({1, 0, 0});
    icon->setLocalScale(engine::Vector3(3.0f));
    const engine::Vector3 world = icon->position();
    GraphicHelper::setParent(nullptr, icon);
    EXPECT_EQ(icon->parent(), nullptr);
    expectNear(icon->position(), world);
    // Neither Card nor Frame is given a scale here, so the icon's local 3 is also its world scale
    // and has to survive the detaching.
    expectNear(icon->localScale(), engine::Vector3(3.0f));
}

// ---------------------------------------------------------------- searches

class Marker : public engine::Component {};

TEST_F(GraphicHelperTest, TagAndComponentSearchesGoDepthFirstAndSkipTheObjectItself) {
    // Card (tagged) > Frame > Icon (tagged, Marker), Card > Label (tagged, Marker).
    card->setTag("Hit");
    find("Frame/Icon")->setTag("Hit");
    find("Label")->setTag("Hit");
    find("Frame/Icon")->addComponent<Marker>();
    find("Label")->addComponent<Marker>();
    card->addComponent<Marker>();

    // Frame has no tag and Icon is a grandchild, which leaves Label as the first match among the
    // direct children. The deep search below enters Frame before it reaches Label and so finds
    // Icon.
    EXPECT_EQ(GraphicHelper::findInChildWithTag(card, "Hit"), find("Label")) << "direct children only";
    EXPECT_EQ(GraphicHelper::findInChildsWithTag(card, "Hit"), find("Frame/Icon")) << "the grandchild comes first";
    EXPECT_EQ(GraphicHelper::findInChildsWithTag(find("Frame/Icon"), "Hit"), nullptr) << "the object itself is not tested";
    EXPECT_EQ(GraphicHelper::findInChildWithTag(card, "Other"), nullptr);

    std::vector<Marker*> markers;
    GraphicHelper::findInChilds(card, markers);
    EXPECT_EQ(markers, (std::vector<Marker*>{find("Frame/Icon")->getComponent<Marker>(), find("Label")->getComponent<Marker>()}));

    // A null object and an empty tag each give null and one error, in call order. The search for
    // "Other" above adds nothing to that list: finding no match is not an error.
    EXPECT_EQ(GraphicHelper::findInChildsWithTag(nullptr, "Hit"), nullptr);
    EXPECT_EQ(GraphicHelper::findInChildWithTag(card, ""), nullptr);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"gameObject is null", "tag is null or empty"}));
}

TEST_F(GraphicHelperTest, DestroyAllChildsRemovesEveryChildAtTheEndOfTheFrame) {
    // A Ref turns false once its object is gone, so it can still be asked after the frame. The
    // plain pointers in `tree` must not be used for the children after that.
    engine::Ref<engine::GameObject> frameRef(find("Frame")), labelRef(find("Label"));
    GraphicHelper::destroyAllChilds(card->transform());
    // Destruction is deferred, so a frame has to run before the references and the child count are
    // checked.
    frame();
    EXPECT_FALSE(frameRef);
    EXPECT_FALSE(labelRef);
    EXPECT_EQ(card->transform()->childCount(), 0);
}

// ---------------------------------------------------------------- colours

using ColorTest = FoundationTest;

TEST_F(ColorTest, ColorToHexClampsEveryChannelIntoTwoDigits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        engine::Color color;
        const char* hex;
    };
    // A channel is scaled by 255 and the fraction dropped: 0.5 gives 127.5 and so 7F, not 80.
    // Values below 0 become 00, values above 1 become FF, infinities go to the nearer end and NaN
    // counts as 0.
    const Case cases[] = {
        {{0, 0, 0, 1}, "000000"},      {{1, 1, 1, 1}, "FFFFFF"},     {{1, 0.5f, 0, 1}, "FF7F00"},
        {{0.2f, 0.4f, 0.6f, 0}, "336699"},  // alpha is ignored
        {{2, -1, 0, 1}, "FF0000"},     {{nan, 0.5f, inf, 1}, "007FFF"}, {{-inf, 1.5f, -0.01f, 1}, "00FF00"},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphicHelper::colorToHex(c.color), c.hex) << c.hex;
}

TEST_F(ColorTest, HexToColorReadsTheLowestSixDigitsAndReportsAnythingElse) {
    struct Case {
        const char* text;
        engine::Color color;
        bool valid;
    };
    // White is the result for text that cannot be read, so a caller gets a usable colour and the
    // error goes to the log.
    const engine::Color white = engine::Color::white();
    // The text is read as one number whose low 24 bits count: "FF" is 0000FF, pure blue, and
    // "12FF8000" loses its leading 12. Eight digits are accepted, nine are refused.
    const Case cases[] = {
        {"FF8000", {1, 128 / 255.0f, 0, 1}, true}, {"0xFF8000", {1, 128 / 255.0f, 0, 1}, true},
        {"ff8000", {1, 128 / 255.0f, 0, 1}, true}, {"12FF8000", {1, 128 / 255.0f, 0, 1}, true},  // only six digits count
        {"FF", {0, 0, 1, 1}, true},
        {"", white, false}, {"0x", white, false}, {"GG", white, false}, {"123456789", white, false},
        {"-1", white, false}, {"FF 00", white, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each text, so the count at the end of the loop belongs to this text alone.
        clearLogs();
        const engine::Color got = GraphicHelper::hexToColor(c.text);
        EXPECT_NEAR(got.r, c.color.r, 1e-6f);
        EXPECT_NEAR(got.g, c.color.g, 1e-6f);
        EXPECT_NEAR(got.b, c.color.b, 1e-6f);
        // Alpha is 1 for every row, also for the eight-digit text, whose extra digits are not
        // taken as alpha.
        EXPECT_EQ(got.a, 1.0f);
        EXPECT_EQ(logsOf(LogType::Error).size(), c.valid ? 0u : 1u);
    }
    EXPECT_NEAR(GraphicHelper::hexToColor("FF8000").g, 0.50196f, 1e-5f);
}

TEST_F(ColorTest, RandColorDrawsThreeChannelsAndIsOpaque) {
    engine::Random::seed(7);
    const engine::Color a = GraphicHelper::randColor();
    // The same seed replays the same sequence, so these three draws must equal the ones inside
    // randColor(), in the order red, green, blue. An extra or reordered draw there would break the
    // exact comparison.
    engine::Random::seed(7);
    const float r = engine::Random::value();
    const float g = engine::Random::value();
    const float b = engine::Random::value();
    EXPECT_EQ(a, (engine::Color{r, g, b, 1.0f}));
    // Guards against one draw being used for all channels.
    EXPECT_NE(a.r, a.g);
}

// ---------------------------------------------------------------- sprites

TEST_F(ColorTest, TextureToSpriteCoversTheTextureWithACentredPivot) {
    // Width and height differ, so swapping them would show in the rect.
    auto texture = std::make_shared<engine::Texture>(8, 4);
    auto sprite = GraphicHelper::texture2DToSprite(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), (engine::RectInt{0, 0, 8, 4}));
    EXPECT_EQ(sprite->pivot, engine::Vector2(0.5f, 0.5f));
    // The sprite refers to the very texture it was given; the pointers are compared, not the
    // pixels.
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(GraphicHelper::texture2DToSprite(nullptr), nullptr);
}

TEST_F(ColorTest, ColorToSpriteFillsRowsFromTheBottomLeft) {
    // Pixel (x, y) comes from index y * 3 + x: white at index 3 starts the second row at (0, 1),
    // and clear at index 5 ends it at (2, 1).
    const std::vector<engine::Color> colors = {engine::Color::red(), engine::Color::green(), engine::Color::blue(),
                                               engine::Color::white(), engine::Color::black(), engine::Color::clear()};
    auto sprite = GraphicHelper::colorToSprite(3, 2, colors);
    ASSERT_NE(sprite, nullptr);
    // The pivot is the bottom-left corner here, unlike the centred one of texture2DToSprite.
    EXPECT_EQ(sprite->pivot, engine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(sprite->rect(), (engine::RectInt{0, 0, 3, 2}));
    auto texture = sprite->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format(), engine::TextureFormat::RGBA32);
    EXPECT_EQ(texture->getPixel(0, 0), engine::Color::red());
    EXPECT_EQ(texture->getPixel(2, 0), engine::Color::blue());
    EXPECT_EQ(texture->getPixel(0, 1), engine::Color::white());
    EXPECT_EQ(texture->getPixel(2, 1), engine::Color::clear());
    auto rgb = GraphicHelper::colorToSprite(1, 1, {engine::Color::green()}, engine::TextureFormat::RGB24);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->texture()->format(), engine::TextureFormat::RGB24);
}

TEST_F(ColorTest, ColorToSpriteRefusesAWrongCountOrSize) {
    struct Case {
        int32_t width, height;
        size_t colors;
    };
    // A 3 x 2 sprite needs exactly 6 colours, so 5 and 7 are both refused. Zero and negative sides
    // are refused even where the count fits, as 0 x 2 with 0 colours does. The last row is one
    // pixel wider than the largest side.
    const Case cases[] = {{3, 2, 5}, {3, 2, 7}, {0, 2, 0}, {-1, 2, 0}, {2, -3, 6}, {engine::Texture::kMaxPngSide + 1, 1, 8193}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.colors));
        clearLogs();
        EXPECT_EQ(GraphicHelper::colorToSprite(c.width, c.height, std::vector<engine::Color>(c.colors)), nullptr);
        EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    }
}

TEST_F(ColorTest, GrayScaleIsSetOnTheImage) {
    auto* image = engine::GameObject::create("Card")->addComponent<engine::Image>();
    GraphicHelper::setGrayScale(image, 1.0f);
    EXPECT_EQ(image->grayScale(), 1.0f);
    // Going back to 0 shows that the value is replaced and not merely raised.
    GraphicHelper::setGrayScale(image, 0.0f);
    EXPECT_EQ(image->grayScale(), 0.0f);
}

// ---------------------------------------------------------------- 3D text

class TextMeshSizeTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        engine::Resources::setRootFolder(KART_BUILD_DIR);
        label = engine::GameObject::create("Name")->addComponent<engine::TextMesh>();
        // Starting at 2 instead of 1 shows that the resize works from the present scale and does
        // not assume 1.
        label->transform()->setLocalScale(engine::Vector3(2.0f));
    }
    engine::TextMesh* label = nullptr;
};

TEST_F(TextMeshSizeTest, ALongerTextShrinksTheLabelToItsOldWidth) {
    label->setText("Kim");
    // The bounds are multiplied by the scale to get the width as it appears, which is the quantity
    // the resize has to preserve.
    const float width = label->bounds().size.x * label->transform()->localScale().x;
    ASSERT_GT(width, 0.0f);
    GraphicHelper::setTextMeshAutoSize(label, "Kimberley");
    EXPECT_EQ(label->text(), "Kimberley");
    // The scale is multiplied by old width over new width: a text three times as wide would take
    // it from 2 to about 0.67. The tolerance is relative, so it holds whatever the size of the
    // font.
    EXPECT_NEAR(label->bounds().size.x * label->transform()->localScale().x, width, width * 1e-4f);
    const engine::Vector3 s = label->transform()->localScale();
    EXPECT_LT(s.x, 2.0f);
    // One ratio applies to all three axes, so the letters keep their proportions.
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
}

TEST_F(TextMeshSizeTest, AShorterOrEmptyTextLeavesTheScale) {
    label->setText("Kimberley");
    // The label only ever shrinks in these tests: a narrower text would give a ratio above 1, and
    // the scale is left alone.
    GraphicHelper::setTextMeshAutoSize(label, "Kim");
    EXPECT_EQ(label->transform()->localScale(), engine::Vector3(2.0f));
    // From an empty label (width 0) and to an empty text: no ratio, the scale stays.
    GraphicHelper::setTextMeshAutoSize(label, "");
    // The old width is 0 here, so applying the ratio would set the scale to 0 and make the label
    // vanish.
    GraphicHelper::setTextMeshAutoSize(label, "Kimberley");
    EXPECT_EQ(label->transform()->localScale(), engine::Vector3(2.0f));
    GraphicHelper::setSortingOrder(label, 7);
    EXPECT_EQ(label->sortingOrder, 7);
}

// ---------------------------------------------------------------- animation clips

TEST_F(ColorTest, ClipsAreFoundByNameOrPartInStateOrder) {
    auto clip = [](const char* name, float length) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = name;
        c->length = length;
        return c;
    };
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->addState("Idle", clip("Idle", 1.0f));
    // State and clip names differ on purpose: the searches below match the clip's name, not the
    // state's.
    controller->addState("Open", clip("Popup_Open", 0.25f));
    controller->addState("Close", clip("Popup_Close", 0.5f));
    auto* animator = engine::GameObject::create("Popup")->addComponent<engine::Animator>();
    animator->setController(controller);

    EXPECT_EQ(GraphicHelper::findClip(animator, "Popup_Close")->name, "Popup_Close");
    EXPECT_EQ(GraphicHelper::findClip(animator, "Popup"), nullptr) << "the whole name";
    // Both popup clips contain the text, so the state added first decides.
    EXPECT_EQ(GraphicHelper::findClipContainClipName(animator, "Popup")->name, "Popup_Open") << "the first that contains it";
    EXPECT_EQ(GraphicHelper::getLength(animator, "Popup_Close"), 0.5f);
    // A missing clip has length 0, the same value as for a null animator, but it is not logged.
    // The empty-log check below comes before the calls with bad arguments to prove that.
    EXPECT_EQ(GraphicHelper::getLength(animator, "Missing"), 0.0f);
    EXPECT_EQ(GraphicHelper::getLengthContainClipName(animator, "Close"), 0.5f);
    EXPECT_EQ(GraphicHelper::getLengthContainClipName(animator, "Missing"), 0.0f);
    EXPECT_TRUE(logsOf(LogType::Error).empty());

    EXPECT_EQ(GraphicHelper::getLength(nullptr, "Idle"), 0.0f);
    EXPECT_EQ(GraphicHelper::findClip(animator, ""), nullptr);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"animator is null", "clipName is null or empty"}));
}

}  // namespace
}  // namespace foundation_tests
