/*
 * Builds the common widgets in code and adds each builder to the engine's templates under the path
 * that the resource table gives its id. registerGameUITemplates drives it all and needs the tables
 * loaded first, because an empty path drops that template. The builders share the small rect,
 * image and label helpers, then hand the finished children to the widget component through its
 * public references. Nothing is created at registration except the closures; the objects appear
 * when a template is built.
 */
#include "ui/common/GameUITemplates.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplateRegistry.h"
#include "ui/common/UIGameGetThrowItemEvent.h"
#include "ui/common/windows/GameWindowTemplates.h"
#include "ui/common/UIGameMsgBox.h"
#include "ui/common/UIGameToastMsg.h"
#include "ui/common/UIPortraitController.h"
#include "ui/common/UIRaceTip.h"
#include "ui/common/UIScreenFadeInOut.h"
#include "ui/common/items/ItemCardTemplates.h"

#include "ui/kit/UITemplates.h"

#include "data/eResource.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

using KorvaneHelper::Logx;

namespace {

// Adds a rect only when there is none, so it can be called again on the same object, as the
// callers of image do.
engine::RectTransform* rectOf(engine::GameObject* go) {
    auto* rt = go->getComponent<engine::RectTransform>();
    return rt ? rt : go->addComponent<engine::RectTransform>();
}

// Anchors on opposite corners with zero offsets tie all four edges to the parent, so the object
// follows its parent's size.
engine::RectTransform* stretch(engine::GameObject* go) {
    engine::RectTransform* rt = rectOf(go);
    rt->setAnchorMin({0.0f, 0.0f});
    rt->setAnchorMax({1.0f, 1.0f});
    rt->setOffsetMin({0.0f, 0.0f});
    rt->setOffsetMax({0.0f, 0.0f});
    return rt;
}

engine::Image* image(const char* name, engine::Transform* parent, const engine::Color& colour, const char* sprite) {
    engine::GameObject* go = engine::GameObject::create(name, parent);
    rectOf(go);
    auto* img = go->addComponent<engine::Image>();
    img->setColor(colour);
    // A null sprite leaves a plain block of colour, as the fade cover wants. With a sprite,
    // slicing with a border of 6 keeps the corners in shape when the image is stretched.
    if (sprite) {
        img->setSprite(sprite);
        img->setType(engine::Image::Type::Sliced);
        img->setBorder({6.0f, 6.0f, 6.0f, 6.0f});
    }
    return img;
}

engine::Text* label(engine::Transform* parent, const std::string& text, int fontSize, const engine::Color& colour) {
    engine::GameObject* go = engine::GameObject::create("Label", parent);
    stretch(go);
    auto* t = go->addComponent<engine::Text>();
    t->setFontSize(fontSize);
    t->setAlignment(engine::TextAnchor::MiddleCenter);
    t->setColor(colour);
    // The text lies over its parent's graphic; taking no raycasts, it lets a press on "More" reach
    // the button's image.
    t->setRaycastTarget(false);
    t->setText(text);
    return t;
}

// Two keys span the whole clip: a length of 0.2 from 0 to 1 gives alpha 0 at 0 s and 1 at 0.2 s.
std::shared_ptr<engine::AnimationClip> alphaClip(const char* name, float length, float from, float to) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = name;
    c->length = length;
    c->curves.push_back({"", engine::AnimatedProperty::Alpha, {{0.0f, from}, {length, to}}});
    return c;
}

bool registAt(eResource resource, engine::TemplateBuilder builder) { return registGameUITemplate(resource, std::move(builder)); }

// ---- the game box ----

void addMoreGames(engine::GameObject& root) {
    auto* box = root.getComponent<UIGameMsgBox>();
    engine::Transform* frame = root.transform()->find("Frame");
    // A box without these parts simply gets no button; m_moreGames then stays unset, which
    // UIGameMsgBox checks for.
    if (!box || !frame) return;
    const engine::Vector2 size = rectOf(frame->gameObject())->sizeDelta();
    engine::Image* img = image("MoreGames", frame, {0.95f, 0.75f, 0.25f, 1.0f}, KorvaneHelper::UIArt::Button);
    engine::RectTransform* rt = rectOf(img->gameObject());
    rt->setSizeDelta({56.0f, 20.0f});
    // Puts the button 6 units inside the frame's top right corner, given centred anchors and
    // pivots. For a 300 by 200 frame the centre is at (116, 84); adding half of 56 by 20 puts the
    // edges at 144 of 150 and 94 of 100. sizeDelta is the frame's real size only while the frame's
    // anchors coincide.
    rt->setAnchoredPosition({size.x * 0.5f - 34.0f, size.y * 0.5f - 16.0f});
    img->gameObject()->addComponent<engine::Button>()->setTargetGraphic(img);
    label(img->transform(), "More", 10, {0.1f, 0.1f, 0.15f, 1.0f});
    img->gameObject()->setActive(false);
    box->m_moreGames = img->gameObject();
}

// ---- the toast ----

constexpr float kToastHeight = 44.0f;

engine::GameObject* buildToast(engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::create("UIGameToastMsg", parent);
    engine::RectTransform* rt = rectOf(root);
    // Anchored along the parent's top edge with the pivot on top, the toast hangs down from that
    // edge. The zero width delta means the parent's full width; only the height is fixed.
    rt->setAnchorMin({0.0f, 1.0f});
    rt->setAnchorMax({1.0f, 1.0f});
    rt->setPivot({0.5f, 1.0f});
    rt->setSizeDelta({0.0f, kToastHeight});
    root->addComponent<engine::CanvasGroup>();
    engine::Image* strip = image("Strip", root->transform(), {1.0f, 1.0f, 1.0f, 0.92f}, GameUIArt::Toast);
    stretch(strip->gameObject());
    strip->setRaycastTarget(false);
    engine::Text* text = label(strip->transform(), "", 14, {1.0f, 1.0f, 1.0f, 1.0f});
    auto* animator = root->addComponent<engine::Animator>();
    animator->setController(makeToastController(0.2f, 0.3f));
    auto* toast = root->addComponent<UIGameToastMsg>();
    toast->m_msg = text;
    toast->m_animator = animator;
    return root;
}

// ---- the fade cover and the tips ----

engine::GameObject* buildFade(engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::create("UIScreenFadeInOut", parent);
    stretch(root);
    auto* group = root->addComponent<engine::CanvasGroup>();
    group->setAlpha(0.0f);
    // The cover image is opaque black and still a raycast target, so the group alone decides
    // whether it is seen and whether it stops touches. Both start off.
    group->setBlocksRaycasts(false);
    stretch(image("Cover", root->transform(), {0.0f, 0.0f, 0.0f, 1.0f}, nullptr)->gameObject());
    auto* fade = root->addComponent<UIScreenFadeInOut>();
    fade->m_canvasGroup = group;
    return root;
}

// The closure keeps `name` and `text` as bare pointers, so they must outlive the registered
// template; string literals do. The colour is copied.
engine::TemplateBuilder tipBuilder(const char* name, const char* text, const engine::Color& colour) {
    return [name, text, colour](engine::Transform* parent) {
        engine::GameObject* root = engine::GameObject::create(name, parent);
        engine::RectTransform* rt = rectOf(root);
        rt->setSizeDelta({220.0f, 48.0f});
        rt->setAnchoredPosition({0.0f, 40.0f});
        auto* group = root->addComponent<engine::CanvasGroup>();
        // The tip is built invisible, and UIRaceTip gets the group so that it can change the alpha
        // of the back and label together.
        group->setAlpha(0.0f);
        group->setBlocksRaycasts(false);
        engine::Image* back = image("Back", root->transform(), colour, KorvaneHelper::UIArt::Panel);
        stretch(back->gameObject());
        back->setRaycastTarget(false);
        label(back->transform(), text, 13, {0.1f, 0.1f, 0.15f, 1.0f});
        auto* tip = root->addComponent<UIRaceTip>();
        tip->m_canvasGroup = group;
        return root;
    };
}

}  // namespace

std::shared_ptr<engine::AnimatorController> makeToastController(float openSeconds, float closeSeconds) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->addParameter("Close", engine::AnimatorParameterType::Bool, 0.0f);
    auto open = alphaClip("Open", openSeconds, 0.0f, 1.0f);
    auto close = alphaClip("Close", closeSeconds, 1.0f, 0.0f);
    // Placed at the clip's last moment, when the alpha has reached 0, so the receiver hears of the
    // end only after the fade.
    close->events.push_back({closeSeconds, "onEndAnimationEvent", {}});
    c->addState("Open", open);
    c->addState("Close", close);
    // Index 0 is "Open" because it was added first; a state added before it would become the
    // default instead.
    c->setDefaultState(0);
    // Leaving from any state lets a toast be closed while it is still opening, without waiting for
    // the "Open" clip to finish.
    engine::AnimatorTransition& toClose = c->addAnyStateTransition(c->stateIndex("Close"));
    toClose.conditions.push_back({engine::AnimatorCondition::Mode::If, "Close", 0.0f});
    return c;
}

// Registers `builder` under the path of `resource`; false (logged) when it has none.
bool registGameUITemplate(eResource resource, engine::TemplateBuilder builder) {
    const std::string path = GameUIHelper::getResourcePath(static_cast<int32_t>(resource));
    // Only this template is lost: registerGameUITemplates ignores the result and goes on with the
    // next one.
    if (path.empty()) {
        if (Logx::isActive()) Logx::error("Failed regist template, no path for resource {0}", static_cast<int32_t>(resource));
        return false;
    }
    engine::Templates::add(path, std::move(builder));
    return true;
}

void registerGameUITemplates() {
    // The kit's box builder takes its path when it is constructed, so this entry looks up and
    // checks the path itself instead of going through registAt.
    const std::string boxPath = GameUIHelper::getResourcePath(GameUIHelper::kGameMsgBox);
    if (boxPath.empty()) {
        if (Logx::isActive()) Logx::error("Failed regist template, no path for resource {0}", GameUIHelper::kGameMsgBox);
    } else {
        // addMoreGames looks for a UIGameMsgBox on the root, so the type given to regist must stay
        // that class or one derived from it.
        KorvaneHelper::UIMsgBoxTemplate(boxPath).then(addMoreGames).regist<UIGameMsgBox>();
    }
    registAt(eResource::UIGameToastMsg, buildToast);
    registAt(eResource::UIScreenFadeInOut, buildFade);
    // The three tips differ only in name, text and colour; their layout comes from the one shared
    // builder.
    registAt(eResource::UIRaceRpmTip, tipBuilder("UIRaceRpmTip", "Rev up at the start", {0.95f, 0.85f, 0.5f, 1.0f}));
    registAt(eResource::UIRaceSteerTip, tipBuilder("UIRaceSteerTip", "Steer left and right", {0.6f, 0.85f, 0.95f, 1.0f}));
    registAt(eResource::UIRaceDriftTip, tipBuilder("UIRaceDriftTip", "Hold to drift", {0.7f, 0.95f, 0.6f, 1.0f}));
    registerThrowItemTemplate();
    registerItemCardTemplates();
    registerGameWindowTemplates();
    registerMoreGamesTemplates();
}
