#pragma once
// HUDs: small UI pieces that follow an object of the 3D world. Every frame a HUD projects the
// object's position onto its canvas and moves there, optionally kept inside its parent. The
// registry (owned by the UI service) holds HUDs by handle, grouped by class name; it destroys
// them when the service is disposed at a scene change, and a HUD's object when the HUD is
// unregistered. A HUD destroyed elsewhere leaves its container; gone objects are not destroyed
// again.

#include "ui/kit/UIComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace KorvaneHelper {

class UIHud : public UIComponent {
public:
    using UIComponent::Dispose;

    // Added to the projected local position every frame.
    engine::Vector3 m_localOffset{0.0f};

    // Follows the object and registers with the UI service's HUD registry.
    void initialize(engine::GameObject* positionObject, engine::Canvas* canvas, engine::Camera* camera, bool isCheckParentBound);
    // Stops a running follow, then starts a new one.
    void startSyncPosition(engine::GameObject* positionObject, engine::Canvas* canvas, engine::Camera* camera, bool isCheckParentBound);
    void stopSyncPosition();
    bool isSyncing() const { return m_coSyncPosition.isRunning(); }
    engine::GameObject* positionObject() const { return m_positionObject.get(); }
    // The registry's alias of this HUD: its class name.
    virtual std::string alias() const;

protected:
    // Run after each placement.
    virtual void updateSyncPosition(engine::GameObject* positionObject) { (void)positionObject; }
    // Unregisters from the registry, which destroys the object.
    void Dispose(bool disposing) override;
    // Plain destruction: the registry forgets the HUD without destroying anything.
    void onDestroy() override;

    engine::Ref<engine::GameObject> m_positionObject;
    engine::RoutineHandle m_coSyncPosition;

private:
    engine::Routine coSyncPosition(engine::Ref<engine::Canvas> canvas, engine::Ref<engine::Camera> camera, bool isCheckParentBound);
};

class UIHudContainer {
public:
    // "Duplicated hud key {0}" keeps the old one.
    void regist(UIHud* hud);
    // Destroys the HUD's object and forgets it; "Failed find hud key {0}" when unknown.
    void unregist(int32_t instanceId);
    // Forgets without destroying (the HUD is being destroyed).
    void forget(int32_t instanceId) { m_hudes.erase(instanceId); }
    template <class T = UIHud>
    T* find(int32_t instanceId) const {
        auto it = m_hudes.find(instanceId);
        return it == m_hudes.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    const std::map<int32_t, engine::Ref<UIHud>>& huds() const { return m_hudes; }
    int32_t count() const { return static_cast<int32_t>(m_hudes.size()); }
    // Destroys every live HUD's object, then forgets them all.
    void Dispose();

private:
    std::map<int32_t, engine::Ref<UIHud>> m_hudes;
};

class UIHudHelper {
public:
    virtual ~UIHudHelper() = default;

    void regist(UIHud* hud);
    void regist(std::string_view alias, UIHud* hud);
    UIHudContainer* find(std::string_view alias);
    void unregist(UIHud* hud);
    void unregist(std::string_view alias, int32_t instanceId);
    void forget(std::string_view alias, int32_t instanceId);
    int32_t containerCount() const { return static_cast<int32_t>(m_containers.size()); }
    void Dispose();

private:
    std::map<std::string, std::unique_ptr<UIHudContainer>, std::less<>> m_containers;
};

}  // namespace KorvaneHelper
