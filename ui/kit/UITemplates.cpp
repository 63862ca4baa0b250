/*
 * Builds user interface objects in code instead of loading them: small helpers make images,
 * labels, buttons and animation clips, and the widget, message box and scene templates assemble
 * them. Widgets and message boxes take two steps, first the object tree, then the pass that stores
 * parts of it in the component's fields. The message box passes are tied together by child names,
 * so a rename in one needs the same rename in the other. Sibling order matters throughout, because
 * later children draw over earlier ones.
 */
#include "ui/kit/UITemplates.h"

#include "foundation/Tag.h"
#include "foundation/UIScene.h"

#include "engine/core/Builder.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace KorvaneHelper {

namespace {

using engine::AnimatedProperty;
using engine::AnimationClip;
using engine::AnimatorCondition;

// Alpha and both scale axes get a curve even when start and end are equal, so a clip also
// overrides what the previous one left behind. Idle, for example, holds all three at 1.
std::shared_ptr<AnimationClip> clip(std::string name, float length, float alphaFrom, float alphaTo, float scaleFrom, float scaleTo) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->curves.push_back({"", AnimatedProperty::Alpha, {{0.0f, alphaFrom}, {length, alphaTo}}});
    c->curves.push_back({"", AnimatedProperty::LocalScaleX, {{0.0f, scaleFrom}, {length, scaleTo}}});
    c->curves.push_back({"", AnimatedProperty::LocalScaleY, {{0.0f, scaleFrom}, {length, scaleTo}}});
    return c;
}

// Makes the object fill its parent and follow its size: the anchors sit in opposite corners and
// the offsets, measured from them, are zero. A missing RectTransform is added, so bare objects are
// accepted too.
engine::RectTransform* stretch(engine::GameObject* go) {
    auto* rt = go->getComponent<engine::RectTransform>();
    if (!rt) rt = go->addComponent<engine::RectTransform>();
    rt->setAnchorMin({0.0f, 0.0f});
    rt->setAnchorMax({1.0f, 1.0f});
    rt->setOffsetMin({0.0f, 0.0f});
    rt->setOffsetMax({0.0f, 0.0f});
    return rt;
}

// Leaves the anchors alone, so the size is the real one only while both anchors share a point; on
// a stretched object it would be added to the parent's size.
engine::RectTransform* place(engine::GameObject* go, const engine::Vector2& size, const engine::Vector2& position) {
    auto* rt = go->getComponent<engine::RectTransform>();
    if (!rt) rt = go->addComponent<engine::RectTransform>();
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return rt;
}

engine::Image* image(const char* name, engine::Transform* parent, const engine::Color& colour, const std::string& sprite) {
    engine::GameObject* go = engine::GameObject::create(name, parent);
    go->addComponent<engine::RectTransform>();
    auto* img = go->addComponent<engine::Image>();
    img->setColor(colour);
    // Without a sprite the image stays a plain coloured rectangle. With one, slicing keeps the
    // 6-unit borders unscaled when the image grows.
    if (!sprite.empty()) {
        img->setSprite(sprite);
        img->setType(engine::Image::Type::Sliced);
        img->setBorder({6.0f, 6.0f, 6.0f, 6.0f});
    }
    return img;
}

engine::Text* label(const char* name, engine::Transform* parent, const engine::Vector2& size, const engine::Vector2& position, int fontSize) {
    engine::GameObject* go = engine::GameObject::create(name, parent);
    place(go, size, position);
    auto* t = go->addComponent<engine::Text>();
    t->setFontSize(fontSize);
    t->setAlignment(engine::TextAnchor::MiddleCenter);
    t->setColor({0.1f, 0.1f, 0.15f, 1.0f});
    return t;
}

engine::GameObject* button(const char* name, engine::Transform* parent, const engine::Vector2& position, const engine::Color& colour,
                           const char* text) {
    engine::Image* img = image(name, parent, colour, UIArt::Button);
    place(img->gameObject(), {80.0f, 28.0f}, position);
    auto* b = img->gameObject()->addComponent<engine::Button>();
    b->setTargetGraphic(img);
    engine::Text* t = label("Label", img->transform(), {80.0f, 28.0f}, {0.0f, 0.0f}, 12);
    t->setText(text);
    // The label covers the whole button, so it must not take the pointer; hits then land on the
    // image that carries the Button.
    t->setRaycastTarget(false);
    return img->gameObject();
}

}  // namespace

std::shared_ptr<engine::AnimatorController> makeMotionController(float openSeconds, float closeSeconds) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->addParameter("motion", engine::AnimatorParameterType::Int, 0.0f);
    auto idle = clip("Idle", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    auto open = clip("Open", openSeconds, 0.0f, 1.0f, 0.9f, 1.0f);
    // The content event fires halfway through and the end event on the last key: with openSeconds
    // 0.4 they come at 0.2 and 0.4.
    open->events.push_back({openSeconds * 0.5f, "onAnimationActiveContentEvent", {}});
    open->events.push_back({openSeconds, "onAnimationOpenEndEvent", {}});
    auto close = clip("Close", closeSeconds, 1.0f, 0.0f, 1.0f, 0.9f);
    close->events.push_back({closeSeconds, "onAnimationCloseEndEvent", {}});
    // Folding changes only the scale, with alpha held at 1, and both directions use the opening
    // time.
    auto foldOut = clip("FoldOut", openSeconds, 1.0f, 1.0f, 1.0f, 0.0f);
    auto foldIn = clip("FoldIn", openSeconds, 1.0f, 1.0f, 0.0f, 1.0f);
    // The order here is a contract: a clip's index is its state index and the motion value that
    // plays it, so 0 is Idle, 1 Open, 2 Close, 3 FoldOut and 4 FoldIn. Moving an entry changes
    // what callers get for a number, and a new one also needs both loop limits raised.
    const std::shared_ptr<AnimationClip> clips[] = {idle, open, close, foldOut, foldIn};
    for (int i = 0; i < 5; ++i) c->addState(clips[i]->name, clips[i]);
    c->setDefaultState(0);
    for (int i = 0; i < 5; ++i) {
        // Transitions start from any state, so a new motion value can interrupt a running clip,
        // such as a close in the middle of an opening.
        engine::AnimatorTransition& t = c->addAnyStateTransition(i);
        t.conditions.push_back({AnimatorCondition::Mode::Equals, "motion", static_cast<float>(i)});
    }
    return c;
}

// ---------------------------------------------------------------- widgets

engine::GameObject* UIWidgetStyle::buildFrame(engine::Transform* parent) const {
    engine::GameObject* root = engine::GameObject::create("Widget", parent);
    stretch(root);
    root->addComponent<engine::CanvasGroup>();
    engine::Image* panel = image("Content", root->transform(), m_colour, m_sprite);
    // Both dimensions must be positive for a fixed panel. A size of {300, 0} stretches it over the
    // root, and the offset is then not used.
    if (m_size.x > 0.0f && m_size.y > 0.0f) place(panel->gameObject(), m_size, m_offset);
    else stretch(panel->gameObject());
    return root;
}

void UIWidgetStyle::finish(engine::GameObject* root, UIWidget* widget) const {
    if (m_blocker) {
        // The block is made after the content, so it lies above it. It is fully transparent and
        // starts inactive, so it covers nothing until someone activates it through the widget's
        // field.
        engine::Image* block = image("Block", root->transform(), {0.0f, 0.0f, 0.0f, 0.0f}, "");
        stretch(block->gameObject());
        block->gameObject()->setActive(false);
        widget->m_block = block->gameObject();
    }
    if (m_animated) {
        auto* animator = root->addComponent<engine::Animator>();
        animator->setController(makeMotionController(m_open, m_close));
        // Unscaled time lets the motion play on while the game's time scale is zero.
        if (m_unscaled) animator->updateMode = engine::Animator::UpdateMode::UnscaledTime;
    }
    // Runs last, so the callback finds the block and the animator already in place.
    if (m_then) m_then(*root);
}

engine::GameObject* UIMsgBoxTemplate::buildBox(engine::Transform* parent) const {
    engine::GameObject* root = engine::GameObject::create("MsgBox", parent);
    stretch(root);
    root->addComponent<engine::CanvasGroup>();
    // Created before the frame, so the dimming covers what is behind the box but not the box
    // itself.
    stretch(image("Dim", root->transform(), m_dim, "")->gameObject());
    engine::Image* frame = image("Frame", root->transform(), m_colour, m_sprite);
    place(frame->gameObject(), m_size, m_offset);
    engine::Transform* f = frame->transform();
    // Child positions are measured from the frame's centre. For a 300 by 200 box the title sits at
    // y 82, the body is 280 by 130, the button row is at y -78, and Ok and Cancel are at x -75 and
    // 75.
    const float w = m_size.x, h = m_size.y;
    label("Title", f, {w - 20.0f, 22.0f}, {0.0f, h * 0.5f - 18.0f}, 15);
    label("Body", f, {w - 20.0f, h - 70.0f}, {0.0f, 4.0f}, 12);
    const float row = -h * 0.5f + 22.0f;
    button("Ok", f, {-w * 0.25f, row}, {0.35f, 0.7f, 0.35f, 1.0f}, "OK");
    button("Cancel", f, {w * 0.25f, row}, {0.75f, 0.35f, 0.35f, 1.0f}, "Cancel");
    // Center shares the row with Ok and Cancel. Buttons are 80 wide and the centres w/4 apart, so
    // the three stand clear of each other only from a width of 320 upwards.
    button("Center", f, {0.0f, row}, {0.35f, 0.5f, 0.8f, 1.0f}, "OK");
    engine::Image* npc = image("Npc", f, {1.0f, 1.0f, 1.0f, 1.0f}, "");
    // The picture is centred 8 units inside the top left corner, so its 36-unit square sticks out
    // of the frame by 10 on both sides. It stays hidden until a box needs it.
    place(npc->gameObject(), {36.0f, 36.0f}, {-w * 0.5f + 8.0f, h * 0.5f - 8.0f});
    npc->gameObject()->setActive(false);
    return root;
}

// Takes the tree made by buildBox: the names are looked up and the results used without a check,
// so each child named here must exist under Frame.
void UIMsgBoxTemplate::wire(engine::GameObject* root, UIMsgBox* box) const {
    engine::Transform* f = root->transform()->find("Frame");
    box->m_title = f->find("Title")->gameObject()->getComponent<engine::Text>();
    box->m_body = f->find("Body")->gameObject()->getComponent<engine::Text>();
    box->m_ok = f->find("Ok")->gameObject();
    box->m_cancel = f->find("Cancel")->gameObject();
    box->m_center = f->find("Center")->gameObject();
    box->m_npc = f->find("Npc")->gameObject()->getComponent<engine::Image>();
}

// ---------------------------------------------------------------- scene

namespace {

// Makes a root canvas with the given number of full-size safe area layers, named SafeArea0,
// SafeArea1 and so on. A higher layer number draws over a lower one, and zero layers gives a bare
// canvas.
engine::GameObject* canvasRoot(const char* name, const char* tag, int32_t order, int layers) {
    engine::GameObject* go = engine::GameObject::create(name);
    go->setTag(tag);
    go->addComponent<engine::RectTransform>();
    go->addComponent<engine::Canvas>()->setSortingOrder(order);
    go->addComponent<engine::CanvasScaler>();
    for (int i = 0; i < layers; ++i) {
        engine::GameObject* area = engine::GameObject::create("SafeArea" + std::to_string(i), go->transform());
        area->setTag(Tag::SafeArea);
        stretch(area);
        area->addComponent<engine::SafeAreaFitter>();
    }
    return go;
}

}  // namespace

engine::GameObject* UISceneTemplate::build() const {
    if (m_camera) {
        engine::GameObject* camera = engine::GameObject::create("UICamera");
        camera->setTag(Tag::UICamera);
        camera->addComponent<engine::Camera>();
    }
    // Sorting order 10 against 0 keeps message boxes above everything on the main canvas,
    // whichever is created first.
    if (m_msgBoxCanvas) canvasRoot("MsgBoxCanvas", Tag::MsgBoxCanvas, 10, m_msgBoxLayers);
    engine::GameObject* main = canvasRoot("MainCanvas", Tag::MainCanvas, 0, m_mainLayers);
    // The callback comes before the UIScene lookup, so a scene component it adds to the canvas is
    // found and given its cover.
    if (m_root) m_root(*main);
    // The scene's input block: a clear cover over every layer of the main canvas, hidden until
    // the scene is blocked (a wait on a platform service).
    if (UIScene* scene = main->getComponent<UIScene>(); scene && !scene->m_block) {
        // Made after the callback has filled the canvas, so it is the last child and lies over the
        // other layers. A scene that already has a block keeps its own.
        engine::Image* block = image("SceneBlock", main->transform(), {0.0f, 0.0f, 0.0f, 0.0f}, "");
        stretch(block->gameObject());
        block->gameObject()->setActive(false);
        scene->m_block = block->gameObject();
    }
    return main;
}

}  // namespace KorvaneHelper
