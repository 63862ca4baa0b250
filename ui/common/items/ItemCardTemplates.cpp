/*
 * Builds the item cards, the notices and the currency counter in code, and registers the cards and
 * notices as templates to be made on demand. registerItemCardTemplates is the entry: it adds the
 * animator controllers first and then a builder for each template. A card builder makes an
 * inactive root, hangs pictures and texts under it with the small helpers at the top, stores them
 * in the fields of the card's component and activates the root last. The notices differ: the kit's
 * panel and window templates make the frame, and the functions here fill its "Content" node. The
 * widgets hold placeholders until their components put data into them.
 */
#include "ui/common/items/ItemCardTemplates.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplateRegistry.h"
#include "ui/common/items/UICarCards.h"
#include "ui/common/items/UIItemCards.h"
#include "ui/common/items/UIItemNotices.h"

#include "ui/kit/UITemplates.h"

#include "game/GameResourceHelper.h"

#include "data/eResource.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"

#include <string>

using KorvaneHelper::Logx;
using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kDark{0.1f, 0.1f, 0.15f, 1.0f};
constexpr Color kLight{0.95f, 0.95f, 1.0f, 1.0f};
constexpr Vector2 kCardSize{120.0f, 150.0f};

// Adds a RectTransform when the object has none, so a caller need not know how the object was made
// and may ask again for the same one.
engine::RectTransform* rectOf(GameObject* go) {
    auto* rt = go->getComponent<engine::RectTransform>();
    return rt ? rt : go->addComponent<engine::RectTransform>();
}

// The layouts below count positions from the parent's centre with y upwards: on a card 150 high,
// {0, 22} is a little above the middle and {0, -54} is near the lower edge at -75.
GameObject* node(const char* name, engine::Transform* parent, const Vector2& size, const Vector2& position = {0.0f, 0.0f}) {
    GameObject* go = GameObject::create(name, parent);
    engine::RectTransform* rt = rectOf(go);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return go;
}

// Anchors on opposite corners of the parent with zero offsets make the rect cover the parent and
// follow its size. This replaces the size given to node, so the size passed for an object that is
// stretched afterwards has no lasting effect.
void stretch(GameObject* go) {
    engine::RectTransform* rt = rectOf(go);
    rt->setAnchorMin({0.0f, 0.0f});
    rt->setAnchorMax({1.0f, 1.0f});
    rt->setOffsetMin({0.0f, 0.0f});
    rt->setOffsetMax({0.0f, 0.0f});
}

// Raycasts are off so that decoration does not catch a click meant for a button. A picture that
// must take clicks turns them on again afterwards, as the car card's background and the Close
// button do.
engine::Image* picture(GameObject* go, const Color& colour, const char* sprite) {
    auto* img = go->addComponent<engine::Image>();
    img->setColor(colour);
    img->setRaycastTarget(false);
    if (sprite) img->setSprite(sprite);
    return img;
}

// Without a sprite of its own the icon shows the button art, which stands in until a component
// sets the real sprite.
engine::Image* icon(const char* name, engine::Transform* parent, const Vector2& size, const Vector2& position, const char* sprite = nullptr,
                    const Color& colour = kWhite) {
    return picture(node(name, parent, size, position), colour, sprite ? sprite : KorvaneHelper::UIArt::Button);
}

// Names and numbers lie over clickable backgrounds, so texts are kept out of raycasts just as
// pictures are.
engine::Text* words(const char* name, engine::Transform* parent, const Vector2& size, const Vector2& position, int fontSize,
                    const Color& colour = kLight, engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter) {
    GameObject* go = node(name, parent, size, position);
    auto* t = go->addComponent<engine::Text>();
    t->setFontSize(fontSize);
    t->setAlignment(anchor);
    t->setColor(colour);
    t->setRaycastTarget(false);
    return t;
}

// Returns the plate and its text together, so that a card can hide both by switching the plate's
// object and still change the words through the text.
UITextObject textObject(const char* name, engine::Transform* parent, const Vector2& size, const Vector2& position, int fontSize,
                        const Color& back) {
    GameObject* go = node(name, parent, size, position);
    picture(go, back, KorvaneHelper::UIArt::Panel);
    engine::Text* t = words("Text", go->transform(), size, {0.0f, 0.0f}, fontSize);
    stretch(t->gameObject());
    return {go, t};
}

// The root of a card: inactive until its widgets are wired, so that it wakes complete.
GameObject* cardRoot(const char* name, engine::Transform* parent, const Vector2& size) {
    // The false creates the root inactive. A builder must therefore end with setActive(true) once
    // the fields are set; left out, the card would stay hidden and its component would not wake.
    GameObject* root = GameObject::create(name, parent, false);
    rectOf(root)->setSizeDelta(size);
    return root;
}

// The optional end event is placed at the clip's own length: with a length of 0.3 it fires at 0.3,
// when the last keys are reached.
std::shared_ptr<engine::AnimationClip> clipOf(const char* name, float length, bool loop, std::vector<engine::AnimationCurve> curves,
                                              const char* endEvent = nullptr) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    c->curves = std::move(curves);
    if (endEvent) c->events.push_back({length, endEvent, {}});
    return c;
}

bool registAt(eResource resource, engine::TemplateBuilder builder) { return registGameUITemplate(resource, std::move(builder)); }

// ---- the new mark's pulse and the parts card's drop-in ----

std::shared_ptr<engine::AnimatorController> makeNewMarkController() {
    auto c = std::make_shared<engine::AnimatorController>();
    // Both axes go from 1.0 to 1.15 and back at 0, 0.4 and 0.8 seconds. The first and last keys
    // are equal, so the loop starts again without a jump.
    c->addState("Pulse", clipOf("Pulse", 0.8f, true,
                                {{"", engine::AnimatedProperty::LocalScaleX, {{0.0f, 1.0f}, {0.4f, 1.15f}, {0.8f, 1.0f}}},
                                 {"", engine::AnimatedProperty::LocalScaleY, {{0.0f, 1.0f}, {0.4f, 1.15f}, {0.8f, 1.0f}}}}));
    return c;
}

std::shared_ptr<engine::AnimatorController> makeDropController() {
    auto c = std::make_shared<engine::AnimatorController>();
    // Shrinks from 1.4 times the size to 1.0 in 0.3 seconds. The clip does not loop, so its last
    // key has to be 1.0 for the card to end at its normal size.
    c->addState("Drop", clipOf("Drop", 0.3f, false,
                               {{"", engine::AnimatedProperty::LocalScaleX, {{0.0f, 1.4f}, {0.3f, 1.0f}}},
                                {"", engine::AnimatedProperty::LocalScaleY, {{0.0f, 1.4f}, {0.3f, 1.0f}}}}));
    return c;
}

// The mark starts hidden, and the card decides when to show it. Its controller is named by path
// alone, so registerItemCardTemplates has to add one under the same path for the mark to pulse.
GameObject* newMark(engine::Transform* parent, const Vector2& position) {
    engine::Image* mark = icon("New", parent, {34.0f, 16.0f}, position, KorvaneHelper::UIArt::Button, {0.95f, 0.3f, 0.3f, 1.0f});
    engine::Text* t = words("Text", mark->transform(), {34.0f, 16.0f}, {0.0f, 0.0f}, 10);
    t->setText("NEW");
    mark->gameObject()->addComponent<engine::Animator>()->setController(ItemCardPaths::NewMark);
    mark->gameObject()->setActive(false);
    return mark->gameObject();
}

// The component goes on the holder and not on the image, because setStatus switches the image's
// object off and on, while the component stays active with its holder.
UIItemStatusArrow* statusArrow(GameObject* root, const Vector2& position) {
    auto* arrow = root->addComponent<UIItemStatusArrow>();
    engine::Image* image = icon("StatusArrow", root->transform(), {22.0f, 22.0f}, position);
    image->gameObject()->setActive(false);
    arrow->m_arrow = image;
    return arrow;
}

// ---- the car cards ----

// Stars of the car grade, MAX_GRADE of them in a row.
UICarGrade* gradeStars(engine::Transform* parent, const Vector2& position) {
    constexpr int kStars = 6;
    constexpr float kStar = 14.0f;
    GameObject* go = node("Grade", parent, {kStars * (kStar + 2.0f), kStar}, position);
    auto* grade = go->addComponent<UICarGrade>();
    for (int i = 0; i < kStars; ++i) {
        // Centres the row on the node. One step is 16 wide (star and gap) and the middle index is
        // 2.5, so star 0 lies at -40 and star 5 at 40.
        const float x = (static_cast<float>(i) - (kStars - 1) * 0.5f) * (kStar + 2.0f);
        // A star is a dim back with a smaller bright one as its child. UICarGrade hides the back
        // for stars above the car's highest grade, and just the bright one for grades not yet
        // reached.
        engine::Image* back = icon("Star", go->transform(), {kStar, kStar}, {x, 0.0f}, KorvaneHelper::UIArt::Button, {0.3f, 0.3f, 0.35f, 1.0f});
        engine::Image* lit = icon("On", back->transform(), {kStar - 2.0f, kStar - 2.0f}, {0.0f, 0.0f}, KorvaneHelper::UIArt::Button,
                                  {1.0f, 0.85f, 0.2f, 1.0f});
        // The order of adding is the order of the grades, since UICarGrade compares the index with
        // the grade. The stars have to be added from left to right.
        grade->m_stars.push_back({back->gameObject(), lit});
    }
    return grade;
}

// Adds the component T with the widgets that both kinds of car card share, and returns it so that
// the builder can add its own. The root must still be inactive here: the card's awake turns the
// lock grey and can do so only if m_lock is already set.
template <class T>
T* carCard(GameObject* root, const Color& frame) {
    engine::Transform* r = root->transform();
    engine::Image* bg = picture(root, frame, KorvaneHelper::UIArt::Panel);
    // The button needs a background that takes raycasts, and picture has just turned them off.
    bg->setRaycastTarget(true);
    auto* card = root->addComponent<T>();
    card->m_bg = bg;
    card->m_carIcon = icon("CarIcon", r, {96.0f, 56.0f}, {0.0f, 22.0f});
    card->m_carName = words("CarName", r, {110.0f, 16.0f}, {0.0f, -18.0f}, 11);
    card->m_carType = icon("CarType", r, {18.0f, 18.0f}, {-44.0f, 62.0f});
    card->m_carGrade = gradeStars(r, {0.0f, -36.0f});
    GameObject* numberGo = node("CardNumber", r, {70.0f, 16.0f}, {0.0f, -54.0f});
    picture(numberGo, {0.1f, 0.1f, 0.2f, 0.8f}, KorvaneHelper::UIArt::BarBack);
    auto* number = numberGo->addComponent<UICarCardNumber>();
    number->m_number = words("Text", numberGo->transform(), {70.0f, 16.0f}, {0.0f, 0.0f}, 10);
    card->m_carCardNumber = number;
    card->m_buyCountObject = textObject("BuyCount", r, {44.0f, 16.0f}, {34.0f, 62.0f}, 10, {0.2f, 0.2f, 0.3f, 0.9f});
    // Lies across the car icon, both centred on {0, 22}, and stays hidden until the card is
    // initialised.
    card->m_lock = textObject("Lock", r, {100.0f, 20.0f}, {0.0f, 22.0f}, 11, {0.4f, 0.4f, 0.4f, 0.9f});
    card->m_lock.setActive(false);
    card->m_itemStatusArrow = statusArrow(root, {46.0f, 40.0f});
    auto* button = root->addComponent<engine::Button>();
    button->setTargetGraphic(bg);
    // The handler asks the Ref on each click, so a click after the card is gone does nothing.
    const engine::Ref<T> ref(card);
    button->addOnClick([ref] {
        if (T* c = ref.get()) c->onClick();
    });
    return card;
}

// Serves two templates, which differ only in the root's name and the frame colour.
GameObject* buildCarCardData(engine::Transform* parent, const char* name, const Color& frame) {
    GameObject* root = cardRoot(name, parent, kCardSize);
    auto* card = carCard<UICarCardData>(root, frame);
    card->m_new = newMark(root->transform(), {-40.0f, 40.0f});
    root->setActive(true);
    return root;
}

GameObject* buildCarData(engine::Transform* parent) {
    GameObject* root = cardRoot("UICarData", parent, kCardSize);
    auto* card = carCard<UICarData>(root, {0.55f, 0.6f, 0.7f, 1.0f});
    engine::Transform* r = root->transform();
    card->m_rank = textObject("Rank", r, {50.0f, 14.0f}, {-30.0f, -70.0f}, 9, {0.15f, 0.15f, 0.25f, 0.9f});
    card->m_oil = icon("Oil", r, {40.0f, 6.0f}, {30.0f, -70.0f}, KorvaneHelper::UIArt::BarFill)->gameObject();
    // This mark and the next share one place above the car icon. Both start hidden, and
    // UICarData::setItemStatus switches them by the status flags.
    card->m_readyToOpen = icon("ReadyToOpen", r, {60.0f, 14.0f}, {0.0f, 50.0f}, KorvaneHelper::UIArt::Button, {0.3f, 0.9f, 0.4f, 1.0f})->gameObject();
    card->m_readyToLevelUp =
        icon("ReadyToLevelUp", r, {60.0f, 14.0f}, {0.0f, 50.0f}, KorvaneHelper::UIArt::Button, {0.3f, 0.7f, 1.0f, 1.0f})->gameObject();
    // Has the size and place of CarIcon at half opacity, so it veils the picture of a car that is
    // not owned.
    card->m_empty = icon("Empty", r, {96.0f, 56.0f}, {0.0f, 22.0f}, KorvaneHelper::UIArt::Panel, {1.0f, 1.0f, 1.0f, 0.5f})->gameObject();
    card->m_readyToOpen->setActive(false);
    card->m_readyToLevelUp->setActive(false);
    card->m_empty->setActive(false);
    root->setActive(true);
    return root;
}

// ---- the item cards ----

GameObject* buildPartsData(engine::Transform* parent) {
    // The item cards get no Button, and their pictures and texts ignore raycasts, so a click on
    // them is left to whatever lies behind.
    GameObject* root = cardRoot("UIPartsData", parent, kCardSize);
    engine::Transform* r = root->transform();
    auto* card = root->addComponent<UIPartsData>();
    card->m_bg = picture(root, {0.6f, 0.65f, 0.75f, 1.0f}, KorvaneHelper::UIArt::Panel);
    card->m_partsIcon = icon("PartsIcon", r, {64.0f, 64.0f}, {0.0f, 16.0f});
    card->m_partsType = icon("PartsType", r, {18.0f, 18.0f}, {-44.0f, 62.0f});
    card->m_partsName = words("PartsName", r, {110.0f, 16.0f}, {0.0f, -34.0f}, 11, kDark);
    card->m_buyCount = textObject("BuyCount", r, {50.0f, 16.0f}, {0.0f, -56.0f}, 10, {0.2f, 0.2f, 0.3f, 0.9f});
    card->m_itemStatusArrow = statusArrow(root, {46.0f, 40.0f});
    card->m_new = newMark(r, {-40.0f, 40.0f});
    root->setActive(true);
    return root;
}

GameObject* buildCurrencyData(engine::Transform* parent) {
    GameObject* root = cardRoot("UICurrencyData", parent, kCardSize);
    engine::Transform* r = root->transform();
    // Here and in buildNormalData the background is not handed to the card, so its look is settled
    // by the template.
    picture(root, {0.45f, 0.55f, 0.8f, 1.0f}, KorvaneHelper::UIArt::Panel);
    auto* card = root->addComponent<UICurrencyData>();
    card->m_itemIcon = icon("ItemIcon", r, {64.0f, 64.0f}, {0.0f, 16.0f});
    card->m_itemName = words("ItemName", r, {110.0f, 16.0f}, {0.0f, -34.0f}, 11);
    card->m_buyCount = textObject("BuyCount", r, {50.0f, 16.0f}, {0.0f, -56.0f}, 10, {0.2f, 0.2f, 0.3f, 0.9f});
    root->setActive(true);
    return root;
}

GameObject* buildNormalData(engine::Transform* parent) {
    GameObject* root = cardRoot("UINormalData", parent, kCardSize);
    engine::Transform* r = root->transform();
    picture(root, {0.6f, 0.5f, 0.75f, 1.0f}, KorvaneHelper::UIArt::Panel);
    auto* card = root->addComponent<UINormalData>();
    card->m_icon = icon("Icon", r, {64.0f, 64.0f}, {0.0f, 16.0f});
    card->m_name = words("Name", r, {110.0f, 16.0f}, {0.0f, -34.0f}, 11);
    card->m_buyCount = textObject("BuyCount", r, {50.0f, 16.0f}, {0.0f, -56.0f}, 10, {0.2f, 0.2f, 0.3f, 0.9f});
    root->setActive(true);
    return root;
}

// The token card covers its parent (the notice item) and is uncovered by its mask.
GameObject* buildTokenData(engine::Transform* parent) {
    GameObject* root = cardRoot("UITokenData", parent, kCardSize);
    // Replaces the fixed size that cardRoot has just set, so the card takes the size of its
    // parent.
    stretch(root);
    // Sitting on the root, the mask clips all that is built below it, the shine included. The card
    // receives it in m_mask.
    auto* mask = root->addComponent<engine::RectMask>();
    engine::Transform* r = root->transform();
    // Made before the icon, the count and the shine so that it is drawn beneath them.
    GameObject* back = node("Back", r, kCardSize);
    stretch(back);
    picture(back, {0.95f, 0.8f, 0.3f, 1.0f}, KorvaneHelper::UIArt::Panel);
    icon("TokenIcon", r, {56.0f, 56.0f}, {0.0f, 14.0f}, KorvaneHelper::UIArt::Button, {1.0f, 0.95f, 0.6f, 1.0f});
    auto* card = root->addComponent<UITokenData>();
    card->m_mask = mask;
    card->m_itemCount = words("ItemCount", r, {100.0f, 18.0f}, {0.0f, -40.0f}, 12, kDark);
    // A narrow strip as high as a card. The particle system sits on the same object, so switching
    // m_effect switches both.
    engine::Image* shine = icon("Effect", r, {12.0f, 150.0f}, {0.0f, 0.0f}, KorvaneHelper::UIArt::Button, {1.0f, 1.0f, 1.0f, 0.7f});
    card->m_effect = shine->gameObject();
    auto* particle = shine->gameObject()->addComponent<engine::ParticleSystem>();
    particle->loop = false;
    particle->duration = 1.3f;
    card->m_effectParticle = particle;
    root->setActive(true);
    return root;
}

// ---- the notices ----

void buildSingleNotice(GameObject& root) {
    // Expects the panel's component and the "Content" node to exist already. If either is missing
    // it returns before making a widget, and the panel's fields stay unset.
    auto* panel = root.getComponent<UIItemSingleNoticePanel>();
    engine::Transform* content = root.transform()->find("Content");
    if (!panel || !content) return;
    engine::Transform* c = content;
    // The background spans -102 to -38, and the texts, 120 wide around 30, begin at -30, which
    // leaves a gap of 8. Their left alignment keeps name and count flush whatever their length.
    panel->m_itemBg = icon("ItemBg", c, {64.0f, 64.0f}, {-70.0f, 0.0f}, KorvaneHelper::UIArt::Panel);
    panel->m_itemIcon = icon("ItemIcon", c, {52.0f, 52.0f}, {-70.0f, 0.0f});
    panel->m_itemName = words("ItemName", c, {120.0f, 20.0f}, {30.0f, 12.0f}, 13, kDark, engine::TextAnchor::MiddleLeft);
    panel->m_itemCount = words("ItemCount", c, {120.0f, 18.0f}, {30.0f, -12.0f}, 12, kDark, engine::TextAnchor::MiddleLeft);
    // A holder of its own carries the arrow's component and gives the position, so the arrow
    // itself sits at zero.
    GameObject* arrowHolder = node("Status", c, {22.0f, 22.0f}, {-44.0f, 24.0f});
    panel->m_itemStatusArrow = statusArrow(arrowHolder, {0.0f, 0.0f});
}

void buildMultiNotice(GameObject& root) {
    auto* window = root.getComponent<UIItemMultiNoticeWindow>();
    engine::Transform* content = root.transform()->find("Content");
    if (!window || !content) return;
    GameObject* title = words("Title", content, {300.0f, 24.0f}, {0.0f, 0.0f}, 16)->gameObject();
    // The position passed to words is provisional. With the anchors moved to the top edge, the -20
    // below counts down from there, and the title keeps its distance whatever the window's height.
    auto* titleRect = rectOf(title);
    titleRect->setAnchorMin({0.5f, 1.0f});
    titleRect->setAnchorMax({0.5f, 1.0f});
    titleRect->setAnchoredPosition({0.0f, -20.0f});
    title->getComponent<engine::Text>()->setText("Items");
    // The list: a viewport as wide as the window, the items in one row.
    GameObject* list = GameObject::create("ScrollView", content, false);
    // The list was created inactive, like the cards' roots, so that the scroll area and the view
    // wake with content, viewport and item path already set. It is activated after the last of
    // them.
    engine::RectTransform* listRect = rectOf(list);
    // With anchors at 0 and 1 across, a width delta of 0 means exactly as wide as the parent,
    // while the height stays fixed at 180.
    listRect->setAnchorMin({0.0f, 0.5f});
    listRect->setAnchorMax({1.0f, 0.5f});
    listRect->setSizeDelta({0.0f, 180.0f});
    listRect->setAnchoredPosition({0.0f, 0.0f});
    GameObject* viewport = node("Viewport", list->transform(), {0.0f, 180.0f});
    stretch(viewport);
    picture(viewport, {1.0f, 1.0f, 1.0f, 0.0f}, nullptr);
    viewport->addComponent<engine::RectMask>();
    GameObject* items = node("Content", viewport->transform(), {0.0f, 0.0f});
    engine::RectTransform* itemsRect = rectOf(items);
    itemsRect->setShape({0.5f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto* row = items->addComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 30.0f;
    // Without expansion the items keep the preferred width of their LayoutElement and are not
    // spread over the row.
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    // Lets the content grow with its items, and that width is what can be scrolled. Three items of
    // 200 with two gaps of 30 make 660.
    items->addComponent<engine::ContentSizeFitter>()->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* area = list->addComponent<engine::ScrollArea>();
    area->setContent(itemsRect);
    area->setViewport(rectOf(viewport));
    area->horizontal = true;
    area->vertical = false;
    area->movementType = engine::ScrollArea::MovementType::Clamped;
    auto* view = list->addComponent<UIItemMultiNoticeScrollView>();
    view->m_content = items;
    // Must be the path under which registerItemCardTemplates adds buildNoticeScrollItem, so both
    // use the same constant.
    view->m_itemPrefabs = {ItemCardPaths::MultiNoticeScrollItem};
    // Scroll movements are passed on to the view through a Ref, which gives none once the view is
    // gone.
    const engine::Ref<KorvaneHelper::UIScrollView> ref(view);
    area->addOnValueChanged([ref](const Vector2& v) {
        if (KorvaneHelper::UIScrollView* s = ref.get()) s->onValueChanged(v);
    });
    list->setActive(true);
    window->m_scrollView = view;
    // The close button.
    engine::Image* close = icon("Close", content, {80.0f, 26.0f}, {0.0f, 0.0f}, KorvaneHelper::UIArt::Button, {0.9f, 0.9f, 0.95f, 1.0f});
    auto* closeRect = rectOf(close->gameObject());
    // As with the title, the new anchors change what the position means: 26 now counts up from the
    // bottom edge.
    closeRect->setAnchorMin({0.5f, 0.0f});
    closeRect->setAnchorMax({0.5f, 0.0f});
    closeRect->setAnchoredPosition({0.0f, 26.0f});
    // icon made this a picture without raycasts, but the button needs them.
    close->setRaycastTarget(true);
    words("Label", close->transform(), {80.0f, 26.0f}, {0.0f, 0.0f}, 12, kDark)->setText("OK");
    auto* button = close->gameObject()->addComponent<engine::Button>();
    button->setTargetGraphic(close);
    const engine::Ref<UIItemMultiNoticeWindow> windowRef(window);
    button->addOnClick([windowRef] {
        if (UIItemMultiNoticeWindow* w = windowRef.get()) w->onClose();
    });
}

GameObject* buildNoticeScrollItem(engine::Transform* parent) {
    GameObject* root = cardRoot("UIItemMultiNoticeScrollItem", parent, {200.0f, 170.0f});
    // The notice clips animate alpha, and the group applies it to the whole item with the card
    // inside, not to a single picture.
    root->addComponent<engine::CanvasGroup>();
    // The row and its size fitter work with these preferred sizes; the root has no picture or text
    // that could supply them.
    auto* layout = root->addComponent<engine::LayoutElement>();
    layout->preferredWidth = 200.0f;
    layout->preferredHeight = 170.0f;
    // A holder of card size. A card that stretches to its parent, as the token card does, takes
    // 120 by 150 from it.
    GameObject* dataParent = node("Data", root->transform(), kCardSize);
    auto* item = root->addComponent<UIItemMultiNoticeScrollItem>();
    item->m_dataParent = dataParent;
    auto* animator = root->addComponent<engine::Animator>();
    animator->setController(ItemCardPaths::MultiNoticeScrollItem);
    item->m_animator = animator;
    root->setActive(true);
    return root;
}

}  // namespace

std::shared_ptr<engine::AnimatorController> makeNoticeItemController(float showSeconds, float disappearSeconds) {
    auto c = std::make_shared<engine::AnimatorController>();
    // Starts at 0, which none of the transitions below matches, so the controller rests in its
    // default state until a value is set.
    c->addParameter("motion", engine::AnimatorParameterType::Int, 0.0f);
    // Holds alpha at 0, so an item waits unseen until it is told to show.
    c->addState("Idle", clipOf("Idle", 1.0f, false, {{"", engine::AnimatedProperty::Alpha, {{0.0f, 0.0f}}}}));
    c->addState("Show", clipOf("Show", showSeconds, false,
                               {{"", engine::AnimatedProperty::Alpha, {{0.0f, 0.0f}, {showSeconds, 1.0f}}},
                                {"", engine::AnimatedProperty::LocalScaleX, {{0.0f, 0.6f}, {showSeconds, 1.0f}}},
                                {"", engine::AnimatedProperty::LocalScaleY, {{0.0f, 0.6f}, {showSeconds, 1.0f}}}},
                               "onShowEndEvent"));
    c->addState("Disappear", clipOf("Disappear", disappearSeconds, false,
                                    {{"", engine::AnimatedProperty::Alpha, {{0.0f, 1.0f}, {disappearSeconds, 0.0f}}}},
                                    "onDisappearEndEvent"));
    c->setDefaultState(0);
    // The state index is the motion less one: 1 leads to Idle, 2 to Show and 3 to Disappear. This
    // rests on the order of the addState calls above, so a new state belongs after them, with the
    // upper bound raised to match.
    for (int motion = 1; motion <= 3; ++motion) {
        engine::AnimatorTransition& t = c->addAnyStateTransition(motion - 1);
        t.conditions.push_back({engine::AnimatorCondition::Mode::Equals, "motion", static_cast<float>(motion)});
    }
    return c;
}

UICurrencyValue* buildCurrencyValue(engine::Transform* parent, eCurrency currencyType, eCurrencyValueId id, const Vector2& size) {
    GameObject* root = cardRoot("UICurrencyValue", parent, size);
    picture(root, {0.1f, 0.12f, 0.2f, 0.85f}, KorvaneHelper::UIArt::BarBack);
    // For a size of 120 by 30 the icon is 30 square at -45, flush with the left edge. The text is
    // 84 wide around 15, from -27 to 57, which leaves 3 to the icon and 3 to the right edge.
    engine::Image* iconImage = icon("Icon", root->transform(), {size.y, size.y}, {-size.x * 0.5f + size.y * 0.5f, 0.0f});
    engine::Text* text = words("Text", root->transform(), {size.x - size.y - 6.0f, size.y}, {size.y * 0.5f, 0.0f}, 14, kLight,
                               engine::TextAnchor::MiddleRight);
    text->setText("0");
    auto* value = root->addComponent<UICurrencyValue>();
    value->m_icon = iconImage;
    value->m_valueText = text;
    // Type and id are set while the root is inactive, because the component wakes when the root is
    // activated below and must find them in place.
    value->m_currencyType = currencyType;
    value->m_id = id;
    // A currency without a sprite, or a sprite without a path, keeps the placeholder art, and
    // nothing is logged.
    if (const auto sprite = GameResourceHelper::getCurrencySpriteId(currencyType, false)) {
        const std::string path = GameUIHelper::getResourcePath(static_cast<int32_t>(*sprite));
        if (!path.empty()) iconImage->setSprite(path);
    }
    root->setActive(true);
    return value;
}

// The paths of the drop-in, the panel and the window are looked up during this call and not on
// use. One that is missing now is skipped, and loading the tables later does not make up for it.
void registerItemCardTemplates() {
    engine::AnimatorControllers::add(ItemCardPaths::NewMark, makeNewMarkController);
    engine::AnimatorControllers::add(ItemCardPaths::MultiNoticeScrollItem, [] { return makeNoticeItemController(0.3f, 0.3f); });
    const std::string dropPath = GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UIPartsDataDrop));
    if (!dropPath.empty()) engine::AnimatorControllers::add(dropPath, makeDropController);

    registAt(eResource::UICarData, buildCarData);
    registAt(eResource::UICarCardData, [](engine::Transform* p) { return buildCarCardData(p, "UICarCardData", {0.55f, 0.6f, 0.7f, 1.0f}); });
    registAt(eResource::UIRaceMultiCarCardData,
             [](engine::Transform* p) { return buildCarCardData(p, "UIRaceMultiCarCardData", {0.5f, 0.45f, 0.7f, 1.0f}); });
    registAt(eResource::UIPartsData, buildPartsData);
    registAt(eResource::UICurrencyData, buildCurrencyData);
    registAt(eResource::UINormalData, buildNormalData);
    registAt(eResource::UITokenData, buildTokenData);
    // Goes in under a fixed path, while the cards above go in by resource id.
    engine::Templates::add(ItemCardPaths::MultiNoticeScrollItem, buildNoticeScrollItem);

    const std::string singlePath = GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UIItemSingleNoticePanel));
    if (singlePath.empty()) {
        if (Logx::isActive()) Logx::error("Failed regist template, no path for resource {0}", static_cast<int32_t>(eResource::UIItemSingleNoticePanel));
    } else {
        // The type given to regist names the component that buildSingleNotice looks for, so the
        // two must stay the same class. The window below pairs with buildMultiNotice in the same
        // way.
        KorvaneHelper::UIPanelTemplate(singlePath)
            .size({260.0f, 84.0f})
            .offset({0.0f, 60.0f})
            .colour({0.92f, 0.93f, 0.97f, 1.0f})
            .blocker(false)
            .then(buildSingleNotice)
            .regist<UIItemSingleNoticePanel>();
    }
    const std::string multiPath = GameUIHelper::getResourcePath(static_cast<int32_t>(eResource::UIItemMultiNoticeWindow));
    if (multiPath.empty()) {
        if (Logx::isActive()) Logx::error("Failed regist template, no path for resource {0}", static_cast<int32_t>(eResource::UIItemMultiNoticeWindow));
    } else {
        KorvaneHelper::UIWindowTemplate(multiPath).colour({0.15f, 0.18f, 0.3f, 0.95f}).then(buildMultiNotice).regist<UIItemMultiNoticeWindow>();
    }
}
