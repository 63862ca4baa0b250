#pragma once
// What a component is to the UI walks (hit tests, the 2D pass, the rectangle's parent lookup),
// answered by the component's dynamic type from a small table filled the first time a type is
// seen, so the walks do no dynamic_cast per node. A game class derived from one of these
// kinds has that kind too.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <cstdint>

namespace engine {

class RectTransform;

namespace ui {

enum Kind : uint32_t {
    KindRectTransform = 1u << 0,
    KindCanvasGroup = 1u << 1,
    KindGraphic = 1u << 2,
    KindImage = 1u << 3,
    KindTextureImage = 1u << 4,
    KindText = 1u << 5,
    KindRectMask = 1u << 6,
    KindButton = 1u << 7,
    KindCanvas = 1u << 8,
    KindLayoutGroup = 1u << 9,
    KindContentSizeFitter = 1u << 10,
    KindLayoutElement = 1u << 11,
};

// The kinds of a component's dynamic type.
uint32_t kindOf(const Component& c);

inline bool is(const Component& c, Kind k) { return (kindOf(c) & k) != 0; }

// The object's first component of a kind (as getComponent would find it), none without one.
Component* firstOfKind(const GameObject& go, Kind k);

// The same as a T (the class of kind k).
template <class T> T* firstAs(const GameObject& go, Kind k) { return static_cast<T*>(firstOfKind(go, k)); }

// The object's rectangle transform, none without one.
RectTransform* rectOf(const GameObject& go);

}  // namespace ui
}  // namespace engine
