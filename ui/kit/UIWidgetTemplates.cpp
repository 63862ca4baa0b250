/*
 * Builds the kit's widgets as trees of game objects in code and registers the builders as
 * templates under resource paths. Each builder starts from an inactive root, adds its child nodes
 * and graphics, stores references to them in the widget component's fields, and activates the root
 * last before returning it. Builders nest: the level bar and the sample item contain a gauge, and
 * the sample window is assembled from the other widgets. The sample item and window then show how
 * such a tree is filled, their initialize methods pushing data into the references set at build
 * time. Callbacks hold a Ref to the widget and test it on each call instead of keeping a raw
 * pointer.
 */
#include "ui/kit/UIWidgetTemplates.h"

#include "ui/kit/UITemplates.h"

#include "data/StringHelper.h"
#include "foundation/StringFormat.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"

namespace KorvaneHelper {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;

const Color kInk{0.1f, 0.1f, 0.15f, 1.0f};
const Color kLight{0.95f, 0.95f, 1.0f, 1.0f};

// A node with a rectangle of `size` at `position` (anchors and pivot in the middle).
GameObject* node(const char* name, Transform* parent, const Vector2& size, const Vector2& position = Vector2(0.0f),
                 bool active = true) {
    // The rectangle is added here, so the other helpers can fetch a RectTransform from whatever
    // node made without testing for null.
    GameObject* go = GameObject::create(name, parent, active);
    auto* rt = go->addComponent<RectTransform>();
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return go;
}

// Makes a node follow its parent's rectangle: the anchors go to opposite corners and both offsets
// to zero. The size given to node no longer counts afterwards, so callers can pass any size there.
// The node must already have a RectTransform.
RectTransform* stretchOver(GameObject* go) {
    auto* rt = go->getComponent<RectTransform>();
    rt->setAnchorMin({0.0f, 0.0f});
    rt->setAnchorMax({1.0f, 1.0f});
    rt->setOffsetMin({0.0f, 0.0f});
    rt->setOffsetMax({0.0f, 0.0f});
    return rt;
}

// Adds an image in the given colour. With a sprite it is drawn sliced with a border of 6 on each
// side, so the corners keep their shape when the widget is stretched; a null sprite leaves a plain
// coloured rectangle.
engine::Image* picture(GameObject* go, const Color& colour, const char* sprite) {
    auto* img = go->addComponent<engine::Image>();
    img->setColor(colour);
    if (sprite) {
        img->setSprite(sprite);
        img->setType(engine::Image::Type::Sliced);
        img->setBorder({6.0f, 6.0f, 6.0f, 6.0f});
    }
    return img;
}

engine::Text* words(GameObject* go, const std::string& text, int32_t size, const Color& colour,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    auto* t = go->addComponent<engine::Text>();
    t->setText(text);
    t->setFontSize(size);
    t->setColor(colour);
    t->setAlignment(alignment);
    // Text takes no pointer hits, so a label lying over a button's image does not catch the click
    // meant for the button.
    t->setRaycastTarget(false);
    // A line that is too long runs past its rectangle instead of wrapping, which matters for
    // narrow nodes such as the tab labels.
    t->setHorizontalOverflow(engine::Text::HorizontalWrap::Overflow);
    return t;
}

// The root of a widget is made inactive and shown once complete, so that every wake sees
// its fields set.
GameObject* widgetRoot(const char* name, Transform* parent, const Vector2& size) {
    // The caller must call setActive(true) on the result once its fields are set; until then the
    // children are inactive in the hierarchy too, although their own flags are on.
    return node(name, parent, size, Vector2(0.0f), false);
}

}  // namespace

// ---------------------------------------------------------------- scroll view

engine::GameObject* buildScrollView(engine::Transform* parent, const UIScrollViewShape& shape) {
    // Builds root, viewport and content from the outside in. The layout decides three things
    // together that must agree: the edge the content hangs on, the axis the fitter grows, and the
    // axis the scroll area moves.
    GameObject* root = widgetRoot("ScrollView", parent, shape.size);
    picture(root, {0.15f, 0.17f, 0.22f, 1.0f}, UIArt::Panel);
    GameObject* viewport = node("Viewport", root->transform(), shape.size);
    stretchOver(viewport);
    // With alpha 0 the viewport adds no colour of its own, and the panel on the root shows
    // through.
    picture(viewport, {1.0f, 1.0f, 1.0f, 0.0f}, nullptr);
    viewport->addComponent<engine::RectMask>()->setPadding({2.0f, 2.0f, 2.0f, 2.0f});
    GameObject* content = node("Content", viewport->transform(), Vector2(0.0f));
    auto* rt = content->getComponent<RectTransform>();
    auto* fitter = content->addComponent<engine::ContentSizeFitter>();
    const bool horizontal = shape.layout == UIScrollViewShape::eLayout::Horizontal;
    if (horizontal) {
        // Anchored on the left edge, as tall as the viewport, as wide as its items.
        rt->setShape({0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f});
        auto* row = content->addComponent<engine::HorizontalLayoutGroup>();
        row->spacing = shape.spacing;
        row->padding = {4.0f, 4.0f, 4.0f, 4.0f};
        row->childForceExpandWidth = false;
        row->childForceExpandHeight = false;
        row->childAlignment = engine::TextAnchor::MiddleLeft;
        // Only the width is fitted. The height comes from the stretched anchors, and fitting it as
        // well would set two rules against each other.
        fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    } else {
        // Anchored on the top edge, as wide as the viewport, as tall as its items.
        rt->setShape({0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f});
        // Whatever is neither Horizontal nor Grid becomes a single column. Both cases share the
        // top anchoring and the fitted height.
        if (shape.layout == UIScrollViewShape::eLayout::Grid) {
            auto* grid = content->addComponent<engine::GridLayoutGroup>();
            grid->cellSize = shape.cellSize;
            grid->gridSpacing = {shape.spacing, shape.spacing};
            grid->padding = {4.0f, 4.0f, 4.0f, 4.0f};
        } else {
            auto* column = content->addComponent<engine::VerticalLayoutGroup>();
            column->spacing = shape.spacing;
            column->padding = {4.0f, 4.0f, 4.0f, 4.0f};
            column->childForceExpandWidth = false;
            column->childForceExpandHeight = false;
            column->childAlignment = engine::TextAnchor::UpperCenter;
        }
        fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    }
    // Zero is measured from the pivot set above, so the content starts at its left or top edge,
    // with its first item in view.
    rt->setAnchoredPosition(Vector2(0.0f));
    auto* area = root->addComponent<engine::ScrollArea>();
    area->setContent(rt);
    area->setViewport(viewport->getComponent<RectTransform>());
    // Exactly one axis scrolls, the same one the fitter grows.
    area->horizontal = horizontal;
    area->vertical = !horizontal;
    area->movementType = engine::ScrollArea::MovementType::Clamped;
    auto* view = root->addComponent<UIScrollView>();
    view->m_content = content;
    // The view gets the template paths of its items, not built objects; the order of the list is
    // the item index.
    view->m_itemPrefabs = shape.items;
    const engine::Ref<UIScrollView> ref(view);
    // The scroll area passes each change on to the view. The lambda captures a Ref, so a call that
    // finds no view does nothing.
    area->addOnValueChanged([ref](const Vector2& v) {
        if (UIScrollView* s = ref.get()) s->onValueChanged(v);
    });
    root->setActive(true);
    return root;
}

// ---------------------------------------------------------------- tab bar

engine::GameObject* buildTabBar(engine::Transform* parent, const std::vector<int32_t>& ids, const engine::Vector2& size,
                                engine::Transform* pageParent) {
    // Builds one tab and one page for each id, in the order given. An empty list gives a bar with
    // an empty row and no pages.
    GameObject* root = widgetRoot("TabBar", parent, size);
    GameObject* tabs = node("Tabs", root->transform(), size);
    stretchOver(tabs);
    auto* row = tabs->addComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 2.0f;
    // The row sets the size of its children, so the width of 40 given to each tab below is only a
    // starting value.
    row->childControlWidth = true;
    row->childControlHeight = true;
    // With a pageParent the pages live in that parent's tree: they follow its active state instead
    // of the bar's, and keep the given size rather than being stretched. Without one they fill the
    // bar's own rectangle.
    GameObject* pages = node("Pages", pageParent ? pageParent : root->transform(), size);
    if (!pageParent) stretchOver(pages);
    auto* bar = root->addComponent<UITab>();
    // The bar is given the parent of the tabs and the two looks, but no list of items; each item
    // carries its own id, graphics and page.
    bar->m_itemParent = tabs;
    bar->m_selectInfo.bg = UIArt::TabOn;
    bar->m_selectInfo.textColor = kInk;
    bar->m_unselectInfo.bg = UIArt::Tab;
    bar->m_unselectInfo.bgColor = {0.8f, 0.8f, 0.85f, 1.0f};
    bar->m_unselectInfo.textColor = {0.35f, 0.35f, 0.4f, 1.0f};
    for (int32_t id : ids) {
        // The id makes all the names: 2 gives the objects "Tab2" and "Page2" and the label "Tab
        // 2". Ids should differ, since equal ones give tabs with the same name and the same m_id.
        const std::string name = "Tab" + std::to_string(id);
        GameObject* tab = node(name.c_str(), tabs->transform(), {40.0f, size.y});
        engine::Image* bg = picture(tab, Color::white(), UIArt::Tab);
        auto* button = tab->addComponent<engine::Button>();
        button->setTargetGraphic(bg);
        GameObject* label = node("Label", tab->transform(), {40.0f, size.y});
        stretchOver(label);
        engine::Text* text = words(label, StringFormat::format("Tab {0}", id), 11, kInk);
        // Refers to the same image and label as the tab item, so both components act on one set of
        // graphics.
        auto* interactable = tab->addComponent<UIInteractableButton>();
        interactable->m_images.emplace_back(bg);
        interactable->m_texts.emplace_back(text);
        const std::string pageName = "Page" + std::to_string(id);
        GameObject* page = node(pageName.c_str(), pages->transform(), size);
        stretchOver(page);
        auto* content = page->addComponent<UITabContent>();
        // Ties the tab to its page. The page sits in another branch of the tree, so this reference
        // is the link between them.
        auto* item = tab->addComponent<UITabItem>();
        item->m_id = id;
        item->m_bg = bg;
        item->m_text = text;
        item->m_content = content;
        item->m_button = interactable;
        const engine::Ref<UITabItem> ref(item);
        button->addOnClick([ref] {
            if (UITabItem* i = ref.get()) i->onClick();
        });
    }
    root->setActive(true);
    return root;
}

// ---------------------------------------------------------------- bars

engine::GameObject* buildGauge(engine::Transform* parent, UIGaugeImage::eType type, UIGauge::eValueDisplay display,
                               const engine::Vector2& size) {
    // Builds a background, a bar masked by it and a value text on top. The type decides how the
    // bar image is set up and is handed on to UIGaugeImage.
    GameObject* root = widgetRoot("Gauge", parent, size);
    GameObject* bg = node("Bg", root->transform(), size);
    stretchOver(bg);
    picture(bg, Color::white(), UIArt::BarBack);
    // The mask cuts off whatever part of the bar lies outside the background. The value text is a
    // child of the root and is not cut.
    bg->addComponent<engine::RectMask>();
    GameObject* barGo = node("Bar", bg->transform(), size);
    auto* barRt = barGo->getComponent<RectTransform>();
    // Both anchors and the pivot are on the left edge at mid height, so a change of width moves
    // only the right end. The bar keeps a fixed size: unlike the background, it does not follow a
    // later resize of the root.
    barRt->setShape({0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, size);
    engine::Image* fill = picture(barGo, Color::white(), UIArt::BarFill);
    // picture has already made the image sliced. Only FillAmount needs it Filled, so this must
    // come after that call; the other types keep the sliced image.
    if (type == UIGaugeImage::eType::FillAmount) {
        fill->setType(engine::Image::Type::Filled);
        fill->setFillMethod(engine::Image::FillMethod::Horizontal);
    }
    auto* bar = barGo->addComponent<UIGaugeImage>();
    bar->m_type = type;
    GameObject* valueGo = node("Value", root->transform(), size);
    stretchOver(valueGo);
    engine::Text* value = words(valueGo, "", 11, Color::white());
    auto* gauge = root->addComponent<UIGauge>();
    gauge->m_bg = bg;
    gauge->m_bar = bar;
    gauge->m_value = value;
    gauge->m_valueDisplay = display;
    root->setActive(true);
    return root;
}

// Places a level text and a gauge side by side. For a width of 190 the text is centred at -95 + 22
// = -73 and covers -95 to -51; the gauge is 142 wide, centred at 24, and covers -47 to 95. That
// leaves a gap of 4, and the width must exceed 48 for the gauge to have any.
engine::GameObject* buildLevelBar(engine::Transform* parent, const engine::Vector2& size) {
    GameObject* root = widgetRoot("LevelBar", parent, size);
    GameObject* levelGo = node("Level", root->transform(), {44.0f, size.y}, {-size.x * 0.5f + 22.0f, 0.0f});
    engine::Text* level = words(levelGo, "", 12, kLight);
    GameObject* gaugeGo = buildGauge(root->transform(), UIGaugeImage::eType::SizeDelta, UIGauge::eValueDisplay::CurrentMax,
                                     {size.x - 48.0f, size.y});
    // The gauge builder always places its root at the centre, so the position is set afterwards.
    gaugeGo->getComponent<RectTransform>()->setAnchoredPosition({24.0f, 0.0f});
    auto* bar = root->addComponent<UILevelExp>();
    bar->m_levelText = level;
    bar->m_exp.emplace_back(gaugeGo->getComponent<UIGauge>());
    root->setActive(true);
    return root;
}

// Places a square icon at the left and right-aligned text in the rest. For 150 by 22 the icon is
// centred at -75 + 11 = -64 and covers -75 to -53; the text is 150 - 22 - 4 = 124 wide, centred at
// 13, and covers -49 to 75.
engine::GameObject* buildValue(engine::Transform* parent, const engine::Vector2& size) {
    GameObject* root = widgetRoot("Value", parent, size);
    GameObject* iconGo = node("Icon", root->transform(), {size.y, size.y}, {-size.x * 0.5f + size.y * 0.5f, 0.0f});
    engine::Image* icon = picture(iconGo, {1.0f, 0.8f, 0.2f, 1.0f}, UIArt::Button);
    GameObject* textGo = node("Text", root->transform(), {size.x - size.y - 4.0f, size.y}, {size.y * 0.5f + 2.0f, 0.0f});
    engine::Text* text = words(textGo, "0", 14, kLight, engine::TextAnchor::MiddleRight);
    auto* value = root->addComponent<UIValue>();
    value->m_icon = icon;
    value->m_valueText = text;
    root->setActive(true);
    return root;
}

// The text sits on the root itself, so this widget has no child nodes.
engine::GameObject* buildCoolTime(engine::Transform* parent, const engine::Vector2& size) {
    GameObject* root = widgetRoot("CoolTime", parent, size);
    engine::Text* text = words(root, "", 14, {1.0f, 0.9f, 0.5f, 1.0f});
    auto* coolTime = root->addComponent<UICoolTime>();
    coolTime->m_coolTimeText = text;
    root->setActive(true);
    return root;
}

// Builds both faces stretched over the same background. Both are left active, and nothing here
// chooses between them; that is left to UIToggleButton.
engine::GameObject* buildToggle(engine::Transform* parent, const engine::Vector2& size) {
    GameObject* root = widgetRoot("Toggle", parent, size);
    picture(root, {0.85f, 0.85f, 0.9f, 1.0f}, UIArt::Button);
    auto* toggle = root->addComponent<UIToggleButton>();
    GameObject* onGo = node("On", root->transform(), size);
    stretchOver(onGo);
    GameObject* offGo = node("Off", root->transform(), size);
    stretchOver(offGo);
    // Each entry pairs a graphic with a colour of its own; the ink colour is only what the text is
    // created with.
    toggle->m_on.graphics.push_back({words(onGo, "ON", 12, kInk), {0.1f, 0.55f, 0.2f, 1.0f}});
    toggle->m_off.graphics.push_back({words(offGo, "OFF", 12, kInk), {0.55f, 0.2f, 0.2f, 1.0f}});
    root->setActive(true);
    return root;
}

// The button comes without a click handler; whoever builds it adds one.
engine::GameObject* buildButton(engine::Transform* parent, const engine::Vector2& size, const std::string& label) {
    GameObject* root = widgetRoot("Button", parent, size);
    engine::Image* bg = picture(root, {0.35f, 0.5f, 0.8f, 1.0f}, UIArt::Button);
    root->addComponent<engine::Button>()->setTargetGraphic(bg);
    GameObject* labelGo = node("Label", root->transform(), size);
    stretchOver(labelGo);
    engine::Text* text = words(labelGo, label, 12, Color::white());
    auto* interactable = root->addComponent<UIInteractableButton>();
    interactable->m_images.emplace_back(bg);
    interactable->m_texts.emplace_back(text);
    root->setActive(true);
    return root;
}

// ---------------------------------------------------------------- sample item and window

void UIKitSampleItem::initialize(UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) {
    UIScrollItem::initialize(scrollView, baseData, itemIndex);
    // Null or data of another type ends here, after the base class has run, and leaves the texts
    // and the gauge as they were.
    const auto* data = dynamic_cast<const Data*>(baseData);
    if (!data) return;
    if (engine::Text* t = m_title.get()) t->setText(data->title);
    if (engine::Text* t = m_number.get()) t->setText(StringHelper::toStr(data->number, true));
    // The maximum is 1, so fill is a fraction: 0.5 is a half-full bar.
    if (UIGauge* g = m_gauge.get()) g->setValue(data->fill, 1.0f);
}

// Positions are measured from the centre of a row of 186 by 30, which spans -93 to 93. The icon
// frame thus covers -90 to -66, and the badge at (88, 10) covers 83 to 93 and 5 to 15, flush with
// the top right corner.
engine::GameObject* buildSampleItem(engine::Transform* parent) {
    const Vector2 size{186.0f, 30.0f};
    GameObject* root = widgetRoot("Item", parent, size);
    engine::Image* bg = picture(root, {0.9f, 0.92f, 0.97f, 1.0f}, UIArt::Button);
    auto* button = root->addComponent<engine::Button>();
    button->setTargetGraphic(bg);
    GameObject* frame = node("IconFrame", root->transform(), {24.0f, 24.0f}, {-78.0f, 0.0f});
    picture(frame, {0.3f, 0.35f, 0.5f, 1.0f}, UIArt::Panel);
    picture(node("Icon", frame->transform(), {16.0f, 16.0f}), {1.0f, 0.75f, 0.25f, 1.0f}, UIArt::Button);
    engine::Text* title = words(node("Title", root->transform(), {90.0f, 14.0f}, {-16.0f, 6.0f}), "", 10, kInk,
                                engine::TextAnchor::MiddleLeft);
    engine::Text* number = words(node("Number", root->transform(), {60.0f, 14.0f}, {48.0f, 6.0f}), "", 10, kInk,
                                 engine::TextAnchor::MiddleRight);
    GameObject* gaugeGo = buildGauge(root->transform(), UIGaugeImage::eType::SizeDelta, UIGauge::eValueDisplay::Percentage,
                                     {150.0f, 8.0f});
    gaugeGo->getComponent<RectTransform>()->setAnchoredPosition({13.0f, -7.0f});
    // The bar is only 8 high while the gauge's text has size 11, so the text is switched off. The
    // lookup relies on the name "Value" given in buildGauge, and its result is used without a
    // test, so the two must change together.
    gaugeGo->transform()->find("Value")->gameObject()->setActive(false);
    GameObject* badge = node("Badge", root->transform(), {10.0f, 10.0f}, {88.0f, 10.0f});
    picture(badge, {0.9f, 0.2f, 0.2f, 1.0f}, nullptr);
    words(node("BadgeText", badge->transform(), {10.0f, 10.0f}), "!", 8, Color::white());
    auto* item = root->addComponent<UIKitSampleItem>();
    item->m_title = title;
    item->m_number = number;
    item->m_gauge = gaugeGo->getComponent<UIGauge>();
    const engine::Ref<UIKitSampleItem> ref(item);
    // The button reaches the item through a Ref; onClick adds one to the item's clicks.
    button->addOnClick([ref] {
        if (UIKitSampleItem* i = ref.get()) i->onClick();
    });
    root->setActive(true);
    return root;
}

// Fills the widgets that wireSampleWindow stored. Each reference is tested first, so a window
// lacking some of them still fills the rest.
void UIKitSampleWindow::initialize(UIWidgetData& data) {
    UIWindow::initialize(data);
    const auto* sample = dynamic_cast<const UIKitSampleWindowData*>(&data);
    // Data of another type is accepted and gives the same 150 items as the default of
    // UIKitSampleWindowData.
    const int32_t count = sample ? sample->itemCount : 150;
    if (UITab* tab = m_tab.get()) {
        tab->initialize(nullptr);
        // 1 is a tab id, not an index; it must be among the ids that wireSampleWindow passes to
        // buildTabBar.
        tab->setTab(1);
    }
    if (UIScrollView* list = m_list.get()) {
        // The list is filled on every initialize, so it is disposed before the new items go in.
        list->Dispose();
        UIKitSampleItem::Data item;
        // A count of zero or less adds nothing.
        for (int32_t i = 0; i < count; ++i) {
            item.title = StringFormat::format("Item {0}", i + 1);
            // The cast comes before the multiplication, so the product is computed in 64 bits; in
            // 32 bits it would overflow from item 1717987 on.
            item.number = int64_t(i + 1) * 1250;
            // The fill runs from empty to full over ten items and starts again: i = 0 gives 0, i =
            // 9 gives 1, i = 10 gives 0. Dividing by 9 rather than 10 is what lets the tenth item
            // reach 1.
            item.fill = static_cast<float>(i % 10) / 9.0f;
            list->addItem<UIKitSampleItem>(item);
        }
    }
    if (UIGauge* g = m_gauge.get()) g->setValue(2.0f, 3.0f);
    if (UILevelExp* l = m_levelBar.get()) l->setImmediately(LevelExp(3, 40), 200);
    if (UIValue* v = m_counter.get()) v->setValue(1234567, true);
    // Without sample data the countdown gets 0, which stands for none.
    if (UICoolTime* c = m_coolTime.get()) c->start(sample ? sample->coolTime : 0, nullptr, nullptr);
    if (UIToggleButton* t = m_toggle.get()) t->initialize(true);
    if (UIInteractableButton* b = m_greyButton.get()) b->setInteractable(false);
}

namespace {

// Builds the window's contents and stores them in its fields. The root must already carry a
// UIKitSampleWindow and have a child named "Content", as neither is tested.
void wireSampleWindow(GameObject& root) {
    auto* window = root.getComponent<UIKitSampleWindow>();
    Transform* content = root.transform()->find("Content");
    // Moves a freshly built widget and returns it, so that building, placing and fetching the
    // component fit in one expression.
    const auto at = [](GameObject* go, const Vector2& position) {
        go->getComponent<RectTransform>()->setAnchoredPosition(position);
        return go;
    };
    // The left column is centred at x = -112 and 200 wide, from -212 to -12; the right one is
    // centred at 110 and at most 190 wide, from 15 to 205. The tabs cover y from 93 to 115 and the
    // list from -108 to 88. No page parent is given, so the pages lie inside the bar and the list
    // is separate from them.
    GameObject* tabs = at(buildTabBar(content, {1, 2, 3}, {200.0f, 22.0f}), {-112.0f, 104.0f});
    // The braces fill UIScrollViewShape in the order of its fields, so reordering that struct
    // changes this call. The cell size is required by position only; a vertical list does not use
    // it.
    GameObject* list = at(buildScrollView(content, {UIScrollViewShape::eLayout::Vertical, {200.0f, 196.0f}, 4.0f, {48.0f, 48.0f},
                                                    {UIKitPaths::Item}}),
                          {-112.0f, -10.0f});
    window->m_tab = tabs->getComponent<UITab>();
    window->m_list = list->getComponent<UIScrollView>();
    window->m_gauge = at(buildGauge(content, UIGaugeImage::eType::SizeDelta, UIGauge::eValueDisplay::Percentage, {190.0f, 18.0f}),
                         {110.0f, 96.0f})->getComponent<UIGauge>();
    window->m_levelBar = at(buildLevelBar(content, {190.0f, 18.0f}), {110.0f, 62.0f})->getComponent<UILevelExp>();
    window->m_counter = at(buildValue(content, {150.0f, 22.0f}), {110.0f, 26.0f})->getComponent<UIValue>();
    window->m_coolTime = at(buildCoolTime(content, {150.0f, 22.0f}), {110.0f, -8.0f})->getComponent<UICoolTime>();
    window->m_toggle = at(buildToggle(content, {80.0f, 26.0f}), {110.0f, -44.0f})->getComponent<UIToggleButton>();
    window->m_greyButton = at(buildButton(content, {120.0f, 28.0f}, "Upgrade"), {110.0f, -84.0f})->getComponent<UIInteractableButton>();
}

}  // namespace

void UIKitWidgetTemplates::regist() {
    const auto add = [](const char* path, auto build) { engine::Templates::add(path, build); };
    const auto scroll = [](UIScrollViewShape::eLayout layout) {
        // The layout is captured by value because the builder outlives this call. Each run makes a
        // fresh shape, with size, spacing and cell size left at their defaults.
        return [layout](Transform* parent) {
            UIScrollViewShape shape;
            shape.layout = layout;
            shape.items = {UIKitPaths::Item};
            return buildScrollView(parent, shape);
        };
    };
    add(UIKitPaths::VerticalScroll, scroll(UIScrollViewShape::eLayout::Vertical));
    add(UIKitPaths::HorizontalScroll, scroll(UIScrollViewShape::eLayout::Horizontal));
    add(UIKitPaths::GridScroll, scroll(UIScrollViewShape::eLayout::Grid));
    add(UIKitPaths::Item, [](Transform* parent) { return buildSampleItem(parent); });
    add(UIKitPaths::TabBar, [](Transform* parent) { return buildTabBar(parent, {1, 2, 3}, {200.0f, 22.0f}); });
    const auto gauge = [](UIGaugeImage::eType type) {
        // The type is captured by value for the same reason as the layout above.
        return [type](Transform* parent) { return buildGauge(parent, type, UIGauge::eValueDisplay::Percentage, {160.0f, 16.0f}); };
    };
    add(UIKitPaths::GaugeFill, gauge(UIGaugeImage::eType::FillAmount));
    add(UIKitPaths::GaugeSize, gauge(UIGaugeImage::eType::SizeDelta));
    add(UIKitPaths::GaugePosition, gauge(UIGaugeImage::eType::LocalPosition));
    add(UIKitPaths::LevelBar, [](Transform* parent) { return buildLevelBar(parent, {190.0f, 18.0f}); });
    add(UIKitPaths::Value, [](Transform* parent) { return buildValue(parent, {150.0f, 22.0f}); });
    add(UIKitPaths::CoolTime, [](Transform* parent) { return buildCoolTime(parent, {150.0f, 22.0f}); });
    add(UIKitPaths::Toggle, [](Transform* parent) { return buildToggle(parent, {80.0f, 26.0f}); });
    add(UIKitPaths::Button, [](Transform* parent) { return buildButton(parent, {120.0f, 28.0f}, "Button"); });
    // The window goes through UIWindowTemplate instead of a builder of this file; wireSampleWindow
    // adds the contents. The type given to regist must be the one that function fetches from the
    // root.
    UIWindowTemplate(UIKitPaths::SampleWindow)
        .colour({0.22f, 0.26f, 0.36f, 1.0f})
        .size({460.0f, 250.0f})
        .animated(false)
        .then(wireSampleWindow)
        .regist<UIKitSampleWindow>();
}

}  // namespace KorvaneHelper
