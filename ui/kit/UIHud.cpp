/*
 * Makes HUD widgets follow objects of the world and keeps them in a registry, grouped by class
 * name and then by instance id. initialize starts a routine that places the widget anew each
 * frame, and enters the widget in the registry. Removal runs through the registry, which drops the
 * entry and destroys the object; onDestroy clears the entry of a widget destroyed by other means.
 */
#include "ui/kit/UIHud.h"

#include "foundation/Logx.h"
#include "foundation/TypeName.h"
#include "ui/kit/UIHelper.h"

#include "engine/ui/RectTransform.h"

namespace KorvaneHelper {

// ---------------------------------------------------------------- HUD

std::string UIHud::alias() const {
    // Uses the object's dynamic type, so each subclass gets its own group without an override. The
    // namespace is cut off: "A::B" becomes "B", and classes of the same name in two namespaces
    // share a group.
    const std::string name = typeName(typeid(*this));
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void UIHud::initialize(engine::GameObject* positionObject, engine::Canvas* canvas, engine::Camera* camera, bool isCheckParentBound) {
    m_positionObject = positionObject;
    // A repeated call restarts the follow with the new arguments, while the registry logs a
    // duplicate and keeps the entry it has.
    startSyncPosition(positionObject, canvas, camera, isCheckParentBound);
    if (UIHelper* ui = UIHelper::instance()) ui->hudHelper().regist(this);
}

void UIHud::startSyncPosition(engine::GameObject* positionObject, engine::Canvas* canvas, engine::Camera* camera, bool isCheckParentBound) {
    // Stopping first keeps two routines from moving the same widget.
    stopSyncPosition();
    m_positionObject = positionObject;
    m_coSyncPosition = startRoutine(coSyncPosition(canvas, camera, isCheckParentBound));
}

void UIHud::stopSyncPosition() {
    stopRoutine(m_coSyncPosition);
    m_coSyncPosition = {};
}

// The references are taken by value because a coroutine keeps its parameters in its frame, where
// they last across the waits.
engine::Routine UIHud::coSyncPosition(engine::Ref<engine::Canvas> canvasRef, engine::Ref<engine::Camera> cameraRef, bool isCheckParentBound) {
    engine::Canvas* canvas = canvasRef.get();
    engine::RectTransform* self = getComponent<engine::RectTransform>();
    engine::RectTransform* rtCanvas = canvas ? canvas->rectTransform() : nullptr;
    if (!self || !rtCanvas) {
        if (Logx::isActive()) Logx::error("Failed sync hud position, no rectangle");
        co_return;
    }
    // Both half sizes are read once, before the loop, so a later resize does not change the bounds
    // used here.
    const engine::Vector2 half = self->sizeDelta() * 0.5f;
    engine::Vector2 parentHalf{0.0f};
    if (engine::RectTransform* parent = self->parentRect()) parentHalf = parent->size() * 0.5f;
    for (;;) {
        engine::GameObject* followed = m_positionObject.get();
        engine::Camera* camera = cameraRef.get();
        // Checked every frame, since the followed object, camera or canvas can vanish during a
        // wait. The canvas check also guards rtCanvas, a plain pointer obtained from it.
        if (!followed || !camera || !canvasRef) break;
        UIHelper::worldToCanvasPosition(camera, rtCanvas, followed->transform()->position(), self);
        engine::Transform* t = transform();
        // The projection above sets the position afresh each frame, so the offset does not add up
        // over time.
        engine::Vector3 p = t->localPosition() + m_localOffset;
        t->setLocalPosition(p);
        if (isCheckParentBound) {
            const engine::Vector3 before = p;
            // Keeps the whole widget inside the parent, taking positions from the parent's centre.
            // With a parent half width of 960 and a widget half width of 50, x stays within -910
            // and 910, so 950 becomes 910.
            if (p.x < -parentHalf.x + half.x) p.x = half.x - parentHalf.x;
            else if (p.x > parentHalf.x - half.x) p.x = parentHalf.x - half.x;
            if (p.y < -parentHalf.y + half.y) p.y = half.y - parentHalf.y;
            else if (p.y > parentHalf.y - half.y) p.y = parentHalf.y - half.y;
            if (p.x != before.x || p.y != before.y) t->setLocalPosition(p);
        }
        // Called after offset and clamping, so an override sees the frame's final position.
        updateSyncPosition(followed);
        co_await engine::wait::nextFrame();
    }
    m_coSyncPosition = {};
}

void UIHud::Dispose(bool disposing) {
    UIComponent::Dispose(disposing);
    if (!disposing) return;
    UIHelper* ui = UIHelper::getInstance<UIHelper>();
    UIHudContainer* container = ui ? ui->hudHelper().find(alias()) : nullptr;
    // A registered widget leaves through the registry, which also destroys its object. One that
    // was never registered is destroyed directly, which avoids the registry's error for an unknown
    // id.
    if (container && container->find(instanceId())) ui->hudHelper().unregist(this);
    else engine::destroy(gameObject());
}

void UIHud::onDestroy() {
    // Uses forget because unregist would ask for the object's destruction again.
    if (UIHelper* ui = UIHelper::getInstance<UIHelper>()) ui->hudHelper().forget(alias(), instanceId());
    UIComponent::onDestroy();
}

// ---------------------------------------------------------------- container

void UIHudContainer::regist(UIHud* hud) {
    if (Logx::isActive()) Logx::assert_(hud != nullptr, "hud is null");
    if (!hud) return;
    const int32_t id = hud->instanceId();
    auto it = m_hudes.find(id);
    // An entry whose widget is gone does not count as a duplicate and is overwritten.
    if (it != m_hudes.end() && it->second) {
        if (Logx::isActive()) Logx::error("Duplicated hud key {0}", id);
        return;
    }
    m_hudes[id] = hud;
}

void UIHudContainer::unregist(int32_t instanceId) {
    auto it = m_hudes.find(instanceId);
    if (it == m_hudes.end()) {
        if (Logx::isActive()) Logx::error("Failed find hud key {0}", instanceId);
        return;
    }
    UIHud* hud = it->second.get();
    // Erased before the destroy, so the widget's onDestroy finds no entry of its own left.
    m_hudes.erase(it);
    if (hud) engine::destroy(hud->gameObject());
}

void UIHudContainer::Dispose() {
    // Taken first: a destroy must not walk a changing map.
    std::map<int32_t, engine::Ref<UIHud>> huds;
    huds.swap(m_hudes);
    for (const auto& [id, hud] : huds) {
        if (UIHud* h = hud.get()) engine::destroy(h->gameObject());
    }
}

// ---------------------------------------------------------------- registry

void UIHudHelper::regist(UIHud* hud) {
    if (Logx::isActive()) Logx::assert_(hud != nullptr, "hud is null");
    if (!hud) return;
    regist(hud->alias(), hud);
}

void UIHudHelper::regist(std::string_view alias, UIHud* hud) {
    if (Logx::isActive()) {
        Logx::assert_(!alias.empty(), "Invalid alias");
        Logx::assert_(hud != nullptr, "hud is null");
    }
    if (alias.empty() || !hud) return;
    auto it = m_containers.find(alias);
    // The first widget of an alias creates its container, which then stays until Dispose even when
    // it becomes empty.
    if (it == m_containers.end()) it = m_containers.emplace(std::string(alias), std::make_unique<UIHudContainer>()).first;
    it->second->regist(hud);
}

UIHudContainer* UIHudHelper::find(std::string_view alias) {
    if (Logx::isActive()) Logx::assert_(!alias.empty(), "Invalid alias");
    auto it = m_containers.find(alias);
    return it == m_containers.end() ? nullptr : it->second.get();
}

void UIHudHelper::unregist(UIHud* hud) {
    if (Logx::isActive()) Logx::assert_(hud != nullptr, "hud is null");
    if (!hud) return;
    unregist(hud->alias(), hud->instanceId());
}

void UIHudHelper::unregist(std::string_view alias, int32_t instanceId) {
    if (Logx::isActive()) Logx::assert_(!alias.empty(), "Invalid alias");
    auto it = m_containers.find(alias);
    // An unknown alias is passed over silently, while an unknown id in a known container is logged
    // there.
    if (it != m_containers.end()) it->second->unregist(instanceId);
}

void UIHudHelper::forget(std::string_view alias, int32_t instanceId) {
    auto it = m_containers.find(alias);
    if (it != m_containers.end()) it->second->forget(instanceId);
}

void UIHudHelper::Dispose() {
    // Moved out first, so a widget that calls forget while being destroyed searches an empty
    // registry and not the map being walked. The clear gives the moved-from map a definite empty
    // state.
    auto containers = std::move(m_containers);
    m_containers.clear();
    for (auto& [alias, container] : containers) container->Dispose();
}

}  // namespace KorvaneHelper
