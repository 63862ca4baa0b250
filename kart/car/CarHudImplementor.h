#pragma once
// The HUD tags of one racing car, on an object made from resource 20004 under the car: the 2D
// rank tag (1052) and info tag (1053) on the main UI root's safe area of layer 1, the 3D rank tag
// (20007) and a league player's name tag (20010) under the 3D anchor. The racing car decides
// which tags it gets; this holder makes, starts and disposes them. A tag whose resource gives no
// object, or a 2D tag with no UI root to hold it, is skipped (logged), and later calls skip it too.
//
//   CarHudImplementor (this component)
//   ├─ UIRankPosition   (the anchor the 2D rank tag follows)
//   ├─ 3DRankPosition   (holder of the 3D tags)
//   └─ InfoPosition     (the anchor the info tag follows)
#include "kart/IRacingCar3DHud.h"
#include "kart/IUIRacingCarHud.h"
#include "data/eResource.h"
#include "foundation/Disposable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>

class RacingCar;

class CarHudImplementor : public KorvaneHelper::Disposable {
public:
    // The safe-area layer of the main UI root that holds the 2D tags.
    static constexpr int32_t kUILayer = 1;

    // ---- set on the object template ----
    void setAnchors(engine::GameObject* uiRankPosition, engine::GameObject* rank3DPosition, engine::GameObject* infoPosition);
    engine::GameObject* uiRankPosition() const { return m_uiRankPosition.get(); }
    engine::GameObject* rank3DPosition() const { return m_3dRankPosition.get(); }
    engine::GameObject* infoPosition() const { return m_infoPosition.get(); }

    void createRankHud(RacingCar& thisCar, int32_t raceId);
    void createInfoHud(RacingCar& car);
    void createRank3DHud(RacingCar& thisCar, int32_t raceId);
    void createMultiName3DHud(const std::string& userName);

    void beginRacing();
    // Disposes the rank, info and 3D rank tags; the name tag stays until the holder goes.
    void endRacing();
    void setRank(int32_t rank);

    // The tags that exist now (null otherwise).
    IUIRacingCarHud* rankHud() const { return m_rankHud.get(); }
    IUIRacingCarHud* infoHud() const { return m_infoHud.get(); }
    IRacingCarRank3DHud* rank3DHud() const { return m_rank3DHud.get(); }
    IRacingCarMultiName3DHud* multiName3DHud() const { return m_multiName3DHud.get(); }

protected:
    void Dispose(bool disposing) override;

private:
    // A tag: the component on its object, held by handle, and its interface.
    template <class I>
    struct Tag {
        engine::Ref<engine::Component> component;
        I* tag = nullptr;
        I* get() const { return component.get() ? tag : nullptr; }
        // Disposes the tag's component (when it is a Disposable) and destroys its object.
        void dispose();
    };

    // The tag from the resource under the parent; empty (logged) when none comes.
    template <class I>
    static Tag<I> instantiate(eResource resourceId, engine::Transform* parent);
    template <class I>
    static Tag<I> load2DTag(eResource resourceId);
    template <class I>
    Tag<I> load3DTag(eResource resourceId);

    engine::Ref<engine::GameObject> m_uiRankPosition;
    engine::Ref<engine::GameObject> m_3dRankPosition;
    engine::Ref<engine::GameObject> m_infoPosition;
    Tag<IUIRacingCarHud> m_rankHud;
    Tag<IUIRacingCarHud> m_infoHud;
    Tag<IRacingCarRank3DHud> m_rank3DHud;
    Tag<IRacingCarMultiName3DHud> m_multiName3DHud;
};
