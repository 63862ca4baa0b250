/*
 * Creates a racing car's HUD tags, starts them with the race and disposes them. Each create method
 * disposes the old tag, loads a new one and initialises it if it came; load2DTag and load3DTag
 * share instantiate and differ in the parent. A Tag pairs an object handle with a raw interface
 * pointer that is valid only while the handle resolves, so callers go through get(). The tags must
 * exist before beginRacing, which starts those it finds and does not come back for later ones.
 */
#include "kart/car/CarHudImplementor.h"
#include "kart/car/RacingCar.h"
#include "game/GameResourceHelper.h"
#include "ui/kit/UIHelper.h"
#include "foundation/Logx.h"
#include "engine/core/Transform.h"

using KorvaneHelper::Logx;

namespace {

void resetLocal(engine::Transform* t) {
    t->setLocalPosition(engine::Vector3(0.0f));
    t->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    t->setLocalScale(engine::Vector3(1.0f));
}

}  // namespace

template <class I>
void CarHudImplementor::Tag<I>::dispose() {
    if (engine::Component* c = component.get()) {
        // A Disposable tag is ended through its own route; for another component, destroying the
        // object is enough.
        if (auto* disposable = dynamic_cast<KorvaneHelper::Disposable*>(c)) {
            KorvaneHelper::Disposable::destroy(disposable);
        } else {
            engine::destroy(c->gameObject());
        }
    }
    // Clearing both members makes a second dispose harmless, which matters because endRacing can
    // run at the end of a race and again from Dispose.
    component = nullptr;
    tag = nullptr;
}

template <class I>
CarHudImplementor::Tag<I> CarHudImplementor::instantiate(eResource resourceId, engine::Transform* parent) {
    GameResourceHelper* resources = GameResourceHelper::getInstance();
    I* tag = resources ? resources->instantiate<I>(resourceId, parent) : nullptr;
    // The interface is cast across to the component behind it. The cast of a null pointer is null,
    // so one test covers a missing helper, a missing object and a tag that is no component.
    auto* component = dynamic_cast<engine::Component*>(tag);
    if (!component) {
        Logx::error("CarHudImplementor: resource {0} gives no HUD tag; it is skipped", static_cast<int32_t>(resourceId));
        return {};
    }
    return {engine::Ref<engine::Component>(component), tag};
}

template <class I>
CarHudImplementor::Tag<I> CarHudImplementor::load2DTag(eResource resourceId) {
    auto* ui = KorvaneHelper::UIHelper::isNullInstance() ? nullptr : KorvaneHelper::UIHelper::instance();
    engine::GameObject* safeArea = ui ? ui->getMainSafeArea(kUILayer) : nullptr;
    // Checked before the tag is made, so a failure leaves no object without a parent.
    if (!safeArea) {
        Logx::error("CarHudImplementor: no UI root holds the tag of resource {0}; it is skipped", static_cast<int32_t>(resourceId));
        return {};
    }
    Tag<I> tag = instantiate<I>(resourceId, nullptr);
    if (engine::Component* c = tag.component.get()) {
        KorvaneHelper::UIHelper::setParent(safeArea, c->gameObject(), KorvaneHelper::SetParentOption::notFullAndReset());
        c->gameObject()->setActive(false);
    }
    return tag;
}

template <class I>
CarHudImplementor::Tag<I> CarHudImplementor::load3DTag(eResource resourceId) {
    engine::GameObject* holder = m_3dRankPosition.get();
    // Without a 3D anchor the tag goes under this component's own transform.
    Tag<I> tag = instantiate<I>(resourceId, holder ? holder->transform() : transform());
    if (engine::Component* c = tag.component.get()) resetLocal(c->transform());
    return tag;
}

void CarHudImplementor::setAnchors(engine::GameObject* uiRankPosition, engine::GameObject* rank3DPosition,
                                   engine::GameObject* infoPosition) {
    m_uiRankPosition = uiRankPosition;
    m_3dRankPosition = rank3DPosition;
    m_infoPosition = infoPosition;
}

void CarHudImplementor::createRankHud(RacingCar& thisCar, int32_t raceId) {
    m_rankHud.dispose();
    m_rankHud = load2DTag<IUIRacingCarHud>(eResource::UIRacingCarRankHud);
    if (IUIRacingCarHud* tag = m_rankHud.get()) tag->initialize(thisCar, raceId);
}

void CarHudImplementor::createInfoHud(RacingCar& car) {
    m_infoHud.dispose();
    m_infoHud = load2DTag<IUIRacingCarHud>(eResource::UIRacingCarInfoHud);
    // The info tag shares its interface with the rank tag, which wants a race id; this method has
    // none and passes 0.
    if (IUIRacingCarHud* tag = m_infoHud.get()) tag->initialize(car, 0);
}

void CarHudImplementor::createRank3DHud(RacingCar& thisCar, int32_t raceId) {
    m_rank3DHud.dispose();
    m_rank3DHud = load3DTag<IRacingCarRank3DHud>(eResource::RacingCarRank3DHud);
    if (IRacingCarRank3DHud* tag = m_rank3DHud.get()) {
        // Switched off before initialize, as load2DTag does for the 2D tags; the name tag is left
        // as its resource made it.
        m_rank3DHud.component->gameObject()->setActive(false);
        tag->initialize(thisCar, raceId);
    }
}

void CarHudImplementor::createMultiName3DHud(const std::string& userName) {
    m_multiName3DHud.dispose();
    m_multiName3DHud = load3DTag<IRacingCarMultiName3DHud>(eResource::RacingCarMultiName3DHud);
    if (IRacingCarMultiName3DHud* tag = m_multiName3DHud.get()) tag->initialize(userName);
}

void CarHudImplementor::beginRacing() {
    if (IUIRacingCarHud* tag = m_rankHud.get()) tag->beginRacing(m_uiRankPosition.get());
    if (IUIRacingCarHud* tag = m_infoHud.get()) tag->beginRacing(m_infoPosition.get());
    // Receives the 2D rank tag as well, which is null when that tag was skipped.
    if (IRacingCarRank3DHud* tag = m_rank3DHud.get()) tag->beginRacing(m_rankHud.get());
    if (IRacingCarMultiName3DHud* tag = m_multiName3DHud.get()) tag->beginRacing();
}

void CarHudImplementor::endRacing() {
    m_rankHud.dispose();
    m_infoHud.dispose();
    m_rank3DHud.dispose();
}

void CarHudImplementor::setRank(int32_t rank) {
    // The rank is passed to the name tag alone, so the call does nothing for a car without one.
    if (IRacingCarMultiName3DHud* tag = m_multiName3DHud.get()) tag->setRank(rank);
}

void CarHudImplementor::Dispose(bool disposing) {
    // The 2D tags hang under the UI root's safe area and not under this object, so they would stay
    // there if they were not disposed here.
    if (disposing) endRacing();
    Disposable::Dispose(disposing);
}
