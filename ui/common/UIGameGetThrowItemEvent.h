#pragma once
// The game's fly-to-counter bursts: the flying object is an icon with an optional text from the
// resource table's template (pooled when its row names a pool), placed under the topmost
// safe-area layer of the main canvas.
//
//   auto event = std::make_shared<UIGameGetRadialThrowItemEvent>();
//   fillRadialThrowItemEvent(*event, GameSettings::instance().radialGainItemEvent(), rewardIcon,
//                            counterIcon, iconSpriteId);
//   event->setOneEventEndCallback([counter](int32_t landed) { ... });
//   event->run();

#include "ui/kit/UIGetItemEvent.h"
#include "ui/kit/UIMoves.h"

#include "data/GameSettings.h"
#include "data/eResource.h"

#include "foundation/MinMax.h"
#include "foundation/PoolObject.h"

#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>

// The flying object: an icon image and an optional text.
class UIGetThrowItemEventObject : public KorvaneHelper::PoolObject {
public:
    // Sets the sprite of that id on the icon; 0 (or no icon) keeps the template's.
    void setIcon(int32_t iconId);
    // Writes the text when there is a text.
    void setText(const std::string& text);

    engine::Ref<engine::Image> m_icon;
    engine::Ref<engine::Text> m_text;
};

class UIGameGetThrowItemEvent : public KorvaneHelper::UIGetItemEvent {
public:
    float speed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    int32_t iconId() const { return m_iconId; }
    void setIconId(int32_t iconId) { m_iconId = iconId; }
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    void setResourceId(int32_t resourceId) { m_resourceId = resourceId; }

    // From the pool of the resource's row when it names one, else made from its template;
    // none (logged) when neither gives an object.
    KorvaneHelper::Disposable* createEventObject() override;
    std::shared_ptr<KorvaneHelper::BaseMove> createMover() override { return nullptr; }

protected:
    int32_t m_resourceId = static_cast<int32_t>(eResource::UIGetThrowItemEventObject);
    float m_speed = 0.0f;
    int32_t m_iconId = 0;
    std::string m_text;
};

// Out to a random point around the start, a pause, then straight in.
class UIGameGetRadialThrowItemEvent : public UIGameGetThrowItemEvent {
public:
    float radialLength() const { return m_radialLength; }
    void setRadialLength(float length) { m_radialLength = length; }
    const engine::Vector3& radialAxis() const { return m_radialAxis; }
    void setRadialAxis(const engine::Vector3& axis) { m_radialAxis = axis; }
    float radialSmoothTime() const { return m_radialSmoothTime; }
    void setRadialSmoothTime(float seconds) { m_radialSmoothTime = seconds; }
    float radialMoveEndWait() const { return m_radialMoveEndWait; }
    void setRadialMoveEndWait(float seconds) { m_radialMoveEndWait = seconds; }

    std::shared_ptr<KorvaneHelper::BaseMove> createMover() override;

private:
    float m_radialLength = 0.0f;
    engine::Vector3 m_radialAxis{0.0f};
    float m_radialSmoothTime = 0.0f;
    float m_radialMoveEndWait = 0.0f;
};

// Curved flights over real time.
class UIGameGetBezierThrowItemEvent : public UIGameGetThrowItemEvent {
public:
    // Carried from the settings; the mover does not use it.
    int32_t randAngle() const { return m_randAngle; }
    void setRandAngle(int32_t angle) { m_randAngle = angle; }
    const KorvaneHelper::fMinMax& centerCurveScale() const { return m_centerCurveScale; }
    void setCenterCurveScale(const KorvaneHelper::fMinMax& scale) { m_centerCurveScale = scale; }
    const KorvaneHelper::fMinMax& centerPositionRate() const { return m_centerPositionRate; }
    void setCenterPositionRate(const KorvaneHelper::fMinMax& rate) { m_centerPositionRate = rate; }

    std::shared_ptr<KorvaneHelper::BaseMove> createMover() override;

private:
    int32_t m_randAngle = 0;
    KorvaneHelper::fMinMax m_centerCurveScale;
    KorvaneHelper::fMinMax m_centerPositionRate;
};

// Fills a radial burst as the currency broadcaster runs it: from `startObject` (where the
// reward was shown) to `destObject` (the counter's icon), with the settings' count, delay,
// speed and radial values and the gained item's sprite; no complete callback.
void fillRadialThrowItemEvent(UIGameGetRadialThrowItemEvent& event, const GameSettings::RadialGainItemEvent& settings,
                              engine::GameObject* startObject, engine::GameObject* destObject, int32_t iconId);

// Registers the flying object's template (an icon, and a text hidden until set) at the
// resource table's path of UIGetThrowItemEventObject.
void registerThrowItemTemplate();
