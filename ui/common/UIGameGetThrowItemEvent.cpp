/*
 * Supplies the flying objects and their movers to the kit's item bursts. createEventObject finds
 * the resource row, takes an object from a pool or a template, then sets its icon and text and
 * places it in the UI. The createMover overrides turn the event's stored values into a mover, so
 * those values must be set before the burst asks for one. registerThrowItemTemplate has to run
 * before an object without a pool can be made.
 */
#include "ui/common/UIGameGetThrowItemEvent.h"

#include "ui/common/GameUIHelper.h"
#include "ui/kit/UIHelper.h"
#include "ui/kit/UITemplates.h"
#include "ui/kit/UIWidget.h"

#include "data/GameTableHelper.h"
#include "data/ResourceTables.h"

#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Templates.h"
#include "engine/ui/RectTransform.h"

using KorvaneHelper::Logx;

void UIGetThrowItemEventObject::setIcon(int32_t iconId) {
    if (iconId == 0) return;
    engine::Image* icon = m_icon.get();
    GameResourceHelper* resources = GameResourceHelper::getInstance();
    if (!icon || !resources) return;
    resources->setSprite(icon, static_cast<eResource>(iconId), false);
}

// The text object is switched on or off with every call, so a reused object that showed a text
// before is hidden again when the new text is empty.
void UIGetThrowItemEventObject::setText(const std::string& text) {
    engine::Text* label = m_text.get();
    if (!label) return;
    label->setText(text);
    label->gameObject()->setActive(!text.empty());
}

KorvaneHelper::Disposable* UIGameGetThrowItemEvent::createEventObject() {
    const GameTableHelper* tables = GameTableHelper::instance();
    const ResourceRow* row = tables ? tables->getRow<ResourceRow>(eTable::Resource, m_resourceId) : nullptr;
    if (!row) {
        if (Logx::isActive()) Logx::error("Failed create throw item, no resource {0}", m_resourceId);
        return nullptr;
    }
    UIGetThrowItemEventObject* object = nullptr;
    // The row chooses one source and there is no falling back to the other. With a pool id of 0
    // the template is instantiated; with 3 the pool is asked, by resource id and not by pool id.
    // If that source fails, `object` stays null and the error below reports it.
    if (row->poolId() <= 0) {
        const std::string path = GameResourceHelper::getResourcePath(m_resourceId);
        // An unregistered path is caught here, so it ends in the logged null result and never
        // reaches instantiate.
        if (!path.empty() && engine::Templates::contains(path)) object = engine::instantiate<UIGetThrowItemEventObject>(path);
    } else if (GamePoolHelper* pools = GamePoolHelper::getInstance()) {
        object = pools->pop<UIGetThrowItemEventObject>(m_resourceId);
    }
    if (!object) {
        if (Logx::isActive()) Logx::error("Failed create throw item, no object at resource {0}", m_resourceId);
        return nullptr;
    }
    // Set on every object, since one from the pool may still carry the text of its last flight.
    object->setIcon(m_iconId);
    object->setText(m_text);
    GameUIHelper* ui = GameUIHelper::getInstance();
    // The layer is looked up for each object, so a later one goes under whichever safe area is
    // last by then.
    KorvaneHelper::UIHelper::setParent(ui ? ui->getMainLastSafeArea() : nullptr, object->gameObject(),
                                       KorvaneHelper::SetParentOption::notFullAndReset());
    return object;
}

// Each call builds a new mover, so flights share no movement state, and a setter called later does
// not touch movers already made.
std::shared_ptr<KorvaneHelper::BaseMove> UIGameGetRadialThrowItemEvent::createMover() {
    auto mover = std::make_shared<KorvaneHelper::RadialAndLinearMove>();
    mover->setSpeed(m_speed);
    mover->setRadialLength(m_radialLength);
    mover->setRadialAxis(m_radialAxis);
    mover->setRadialSmoothTime(m_radialSmoothTime);
    mover->setRadialMoveEndWait(m_radialMoveEndWait);
    return mover;
}

std::shared_ptr<KorvaneHelper::BaseMove> UIGameGetBezierThrowItemEvent::createMover() {
    auto mover = std::make_shared<KorvaneHelper::BezierMove>();
    mover->setSpeed(m_speed);
    mover->setCenterCurveScale(m_centerCurveScale);
    mover->setCenterPositionRate(m_centerPositionRate);
    return mover;
}

// Copies the values and does not start the burst; the caller still adds its callbacks and calls
// run. The event's text and resource id are left as they were.
void fillRadialThrowItemEvent(UIGameGetRadialThrowItemEvent& event, const GameSettings::RadialGainItemEvent& settings,
                              engine::GameObject* startObject, engine::GameObject* destObject, int32_t iconId) {
    event.setStartObject(startObject);
    event.setDestObject(destObject);
    event.setEventCount(settings.eventCount);
    event.setRunDelay(settings.runDelay);
    event.setSpeed(settings.speed);
    event.setRadialLength(settings.radialLength);
    event.setRadialAxis(settings.radialAxis);
    event.setRadialSmoothTime(settings.radialSmoothTime);
    event.setRadialMoveEndWait(settings.radialMoveEndWait);
    event.setIconId(iconId);
}

void registerThrowItemTemplate() {
    // The same id is the default m_resourceId of the events, so an event that sets no other id
    // resolves to this template's path.
    constexpr int32_t kResource = static_cast<int32_t>(eResource::UIGetThrowItemEventObject);
    const std::string path = GameResourceHelper::getResourcePath(kResource);
    if (path.empty()) {
        if (Logx::isActive()) Logx::error("Failed regist template, no path for resource {0}", kResource);
        return;
    }
    engine::Templates::add(path, [](engine::Transform* parent) {
        engine::GameObject* root = engine::GameObject::create("UIGetThrowItemEventObject", parent);
        root->addComponent<engine::RectTransform>()->setSizeDelta({32.0f, 32.0f});
        engine::GameObject* iconObject = engine::GameObject::create("Icon", root->transform());
        auto* iconRect = iconObject->addComponent<engine::RectTransform>();
        // The icon fills the root, so resizing the 32 by 32 root resizes the icon too.
        iconRect->setAnchorMin({0.0f, 0.0f});
        iconRect->setAnchorMax({1.0f, 1.0f});
        iconRect->setOffsetMin({0.0f, 0.0f});
        iconRect->setOffsetMax({0.0f, 0.0f});
        auto* icon = iconObject->addComponent<engine::Image>();
        icon->setSprite(KorvaneHelper::UIArt::Button);
        icon->setColor({0.98f, 0.8f, 0.25f, 1.0f});
        icon->setRaycastTarget(false);
        engine::GameObject* textObject = engine::GameObject::create("Text", root->transform());
        textObject->addComponent<engine::RectTransform>()->setSizeDelta({64.0f, 16.0f});
        // Centred 22 below the middle and 16 high, the text spans -14 to -30, just overlapping the
        // icon's lower edge at -16.
        textObject->transform()->setLocalPosition({0.0f, -22.0f, 0.0f});
        auto* text = textObject->addComponent<engine::Text>();
        text->setFontSize(11);
        text->setAlignment(engine::TextAnchor::MiddleCenter);
        text->setRaycastTarget(false);
        // Stays hidden until setText is given a text that is not empty.
        textObject->setActive(false);
        auto* object = root->addComponent<UIGetThrowItemEventObject>();
        // setIcon and setText reach the children only through these references and do nothing
        // while they are unset.
        object->m_icon = icon;
        object->m_text = text;
        return root;
    });
}
