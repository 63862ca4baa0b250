/*
 * Assembles the widgets' object trees in code. Each builder makes an inactive root, adds its
 * graphics and component, sets the references the component needs and activates the root last,
 * since the rolling window's awake reads its references at once. That window depends on child
 * order as well: its component finds plates and places by their index under the mask and the
 * position object.
 */
#include "ui/kit/UIDragWidgetTemplates.h"

#include "ui/kit/UIDragWidgets.h"
#include "ui/kit/UITemplates.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace KorvaneHelper {

namespace {

engine::RectTransform* rectOf(engine::GameObject* go, const engine::Vector2& size) {
    auto* rt = go->addComponent<engine::RectTransform>();
    rt->setSizeDelta(size);
    return rt;
}

engine::Image* imageOf(engine::GameObject* go, const char* sprite, const engine::Color& colour = engine::Color::white()) {
    auto* img = go->addComponent<engine::Image>();
    img->setSprite(sprite);
    img->setColor(colour);
    return img;
}

// Made inactive so that the widget's component wakes once its references are set.
engine::GameObject* root(const char* name, engine::Transform* parent, const engine::Vector2& size) {
    engine::GameObject* go = engine::GameObject::create(name, parent, false);
    rectOf(go, size);
    return go;
}

}  // namespace

engine::GameObject* buildRollingObject(engine::Transform* parent, const engine::Vector2& size) {
    engine::GameObject* go = root("UIRollingObject", parent, size);
    imageOf(go, UIArt::Panel, {1, 1, 1, 0.0f});  // catches the clicks
    engine::GameObject* mask = engine::GameObject::create("Mask", go->transform());
    rectOf(mask, size);
    mask->addComponent<engine::RectMask>();
    // Child order gives the index: PlateA becomes object 0, which is shown at the start, and
    // PlateB object 1.
    for (const char* art : {UIDragArt::RollingPlateA, UIDragArt::RollingPlateB}) {
        engine::GameObject* plate = engine::GameObject::create(art == UIDragArt::RollingPlateA ? "PlateA" : "PlateB", mask->transform());
        rectOf(plate, size);
        // The plates let the pointer through, so clicks land on the root's own image and its
        // button.
        imageOf(plate, art)->setRaycastTarget(false);
    }
    engine::GameObject* places = engine::GameObject::create("Position", go->transform());
    rectOf(places, size);
    // Local heights of the places in index order; with size.y at 100 they are 100, 0 and -100, so
    // a neighbour sits exactly one window height away, outside the mask.
    const float ys[] = {size.y, 0.0f, -size.y};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* p = engine::GameObject::create("Position" + std::to_string(i), places->transform());
        rectOf(p, {0.0f, 0.0f});
        p->transform()->setLocalPosition({0.0f, ys[i], 0.0f});
    }
    auto* rolling = go->addComponent<UIRollingObject>();
    rolling->m_mask = mask;
    rolling->m_position = places;
    auto* button = go->addComponent<engine::Button>();
    // The listener holds a Ref and checks it at each click, so it does nothing once the component
    // is gone.
    engine::Ref<UIRollingObject> ref = rolling;
    button->addOnClick([ref] {
        if (UIRollingObject* r = ref.get()) r->onClick();
    });
    go->setActive(true);
    return go;
}

engine::GameObject* buildStick(engine::Transform* parent, float diameter) {
    engine::GameObject* go = root("UIStickController", parent, {diameter, diameter});
    imageOf(go, UIDragArt::StickRing);
    engine::GameObject* knob = engine::GameObject::create("Knob", go->transform());
    rectOf(knob, {diameter * 0.4f, diameter * 0.4f});
    // The knob takes no raycasts, so a press on it reaches the ring, where the stick's component
    // sits.
    imageOf(knob, UIDragArt::StickKnob)->setRaycastTarget(false);
    go->addComponent<UIStickController>()->m_stick = knob;
    go->setActive(true);
    return go;
}

engine::GameObject* buildDragWidget(engine::Transform* parent, const engine::Vector2& size) {
    engine::GameObject* go = root("UIDragWidget", parent, size);
    imageOf(go, UIArt::Panel, {0.85f, 0.9f, 1.0f, 1.0f});
    auto* widget = go->addComponent<UIDragWidget>();
    widget->m_parent = go->getComponent<engine::RectTransform>();
    // Without a parent no dragging plane is set here, and drags leave the panel where it is until
    // setDraggingPlane supplies one.
    if (parent) widget->setDraggingPlane(parent->gameObject());
    go->setActive(true);
    return go;
}

engine::GameObject* buildDragItem(engine::Transform* parent) {
    engine::GameObject* go = root("UIDragItem", parent, {32.0f, 32.0f});
    // Taking no raycasts, the item does not cover what lies under the pointer.
    imageOf(go, UIDragArt::StickKnob)->setRaycastTarget(false);
    go->addComponent<UIDragItem>();
    go->setActive(true);
    return go;
}

engine::GameObject* buildRenderTextureDrag(engine::Transform* parent, const engine::Vector2& size) {
    engine::GameObject* go = root("UIRenderTextureDrag", parent, size);
    auto* image = imageOf(go, UIArt::Panel, {1, 1, 1, 1});
    go->addComponent<UIRenderTextureDrag>()->m_renderTexture = image;
    go->setActive(true);
    return go;
}

}  // namespace KorvaneHelper
