#pragma once
// Interaction widgets of the kit:
//   UIRollingObject     two objects behind a rectangular mask that swap places with a short
//                       slide when clicked (a rolling sign);
//   UIStickController   an on-screen stick whose knob follows the finger within a circle and
//                       reports a direction and a distance to moveStick();
//   UIDragItem          a pooled object that follows the primary pointer while it is held and
//                       goes back to its pool in the first frame it is not;
//   UIDragWidget        a panel dragged within a plane, kept fully on screen, folding or
//                       unfolding when tapped;
//   UIRenderTextureDrag the drag-to-turn control of an object shown through a render texture,
//                       with an optional automatic turn.
// A stick or panel disabled while pressed releases then (it would get no pointer-up). Main
// thread only.

#include "foundation/Disposable.h"
#include "foundation/ObjectTextureRenderer.h"
#include "foundation/PoolObject.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace KorvaneHelper {

class UIRollingObject : public engine::Component {
public:
    float m_rollingTime = 0.2f;
    // Has a rectangular mask; its two direct children are the rolling objects.
    engine::Ref<engine::GameObject> m_mask;
    // Its three direct children mark the places: 0 where the shown object leaves to, 1 the
    // shown place, 2 the waiting place.
    engine::Ref<engine::GameObject> m_position;
    std::vector<engine::Ref<engine::GameObject>> m_positions;
    std::vector<engine::Ref<engine::GameObject>> m_objects;
    int32_t m_activeObjectIndex = 0;
    bool m_isRolling = false;

    // Shows that object at place 1 and hides the other at place 2 (1 for 0, 0 for any other).
    void immediatelyRolling(int32_t objectIndex);
    // Starts a roll unless one runs (or the widget is not set up).
    void rolling();
    void onClick() { rolling(); }

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

private:
    engine::Routine coSlide(engine::Ref<engine::GameObject> object, engine::Vector3 target);
    void slide(int32_t objectIndex, int32_t positionIndex);
    void finishRolling();
    // Shows that object at place 1 and hides the other at place 2.
    void show(int32_t shown);
    engine::Vector3 placeOf(int32_t positionIndex) const;

    bool m_isValid = false;
    int32_t m_arrived = 0;
};

class UIStickController : public engine::Component,
                          public engine::IPointerUpHandler,
                          public engine::IPointerDownHandler,
                          public engine::IDragHandler {
public:
    // The knob.
    engine::Ref<engine::GameObject> m_stick;
    float m_radius = 0.0f;
    bool m_isDown = false;
    engine::Ref<engine::RectTransform> m_rtCanvas;
    engine::Vector3 m_canvasPosition{0.0f};
    engine::Vector3 m_downOffset{0.0f};

    float radius() const { return m_radius; }

    void onPointerUp(engine::PointerEventData& e) override;
    void onPointerDown(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    virtual void initialize() {}
    // For subclasses: the movement since the press, as a direction and a distance (not capped
    // at the radius); zero and 0 while not pressed.
    virtual void moveStick(const engine::Vector3& stickDir, float stickRadius) {
        (void)stickDir;
        (void)stickRadius;
    }

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    engine::Vector3 toCanvas(const engine::Vector2& screen) const;
    void release();
};

class UIDragItem : public PoolObject {
public:
    engine::Ref<engine::RectTransform> m_rtCanvas;

    // Places the item under the topmost safe-area layer of the main canvas, at the pointer.
    virtual void initialize();

protected:
    void update() override;

private:
    void followPointer(const engine::Vector2& screen);
};

class UIDragWidget : public engine::Component,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerDownHandler {
public:
    using FoldCallback = std::function<void(bool isFoldOut)>;

    // The panel that moves.
    engine::Ref<engine::RectTransform> m_parent;
    engine::Ref<engine::RectTransform> m_draggingPlane;
    engine::Vector2 m_diffDragPoint{0.0f};
    engine::Vector2 m_parentHalfSize{0.0f};
    bool m_isDraging = false;
    bool m_isFoldOut = true;
    FoldCallback m_foldCallback;

    void setDraggingPlane(engine::GameObject* plane);
    void setFoldCallback(FoldCallback callback, bool defaultValue);

    void onBeginDrag(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onEndDrag(engine::PointerEventData& e) override;
    void onPointerUp(engine::PointerEventData& e) override;
    void onPointerDown(engine::PointerEventData& e) override;

protected:
    void onDisable() override;

private:
    // Keeps the panel's rectangle on screen; false when the world point cannot be kept.
    bool bound(engine::Vector3& world, const engine::Component* camera) const;
    bool screenToWorld(const engine::Vector2& screen, const engine::Component* camera, engine::Vector3& world) const;
};

class UIRenderTextureDrag : public Disposable,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler {
public:
    engine::Ref<engine::Component> m_renderTexture;  // the image that shows the texture
    engine::Vector2 m_dragSpeed{2.0f, 2.0f};
    bool m_isDragging = false;
    engine::Ref<ObjectTextureRenderer> m_textureRenderer;
    engine::RoutineHandle m_coRotation;
    float m_rotationY = 0.0f;

    std::shared_ptr<engine::RenderTexture> renderTexture() const;
    float orthographicSize() const;

    virtual void initialize(int32_t textureRendererResourceId);
    // For subclasses: the renderer of that resource; the base has none.
    virtual ObjectTextureRenderer* loadObjectTextureRenderer(int32_t textureRendererResourceId) {
        (void)textureRendererResourceId;
        return nullptr;
    }
    // The base turns left by deltaX degrees.
    virtual void drag(float deltaX, float deltaY);

    // Hands the object to the renderer, keeping its layers.
    void setRenderTextureObject(engine::GameObject* object);
    // Turns the target on its own at `speed` degrees a second of game time while not dragged.
    void startRotation(engine::GameObject* target, float speed);
    void stopRotation();
    void destroyTextureRenderer();

    void onBeginDrag(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onEndDrag(engine::PointerEventData& e) override;

    using Disposable::Dispose;

protected:
    // Stops the turn and destroys the renderer.
    void Dispose(bool disposing) override;

private:
    engine::Routine coRotation(engine::Ref<engine::GameObject> target, float speed);
};

}  // namespace KorvaneHelper
