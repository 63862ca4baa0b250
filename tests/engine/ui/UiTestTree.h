/*
 * Builds the trees from the top down: canvas() makes the root, and its transform, or that of an
 * earlier rect(), is the parent given to the next rect().
 */
#pragma once
// Small builders for UI test trees: a canvas filling the screen and rectangles under it.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ui_test {

// Leaves anchors and pivot at their defaults; a caller that changes them sets the position again
// afterwards.
inline engine::RectTransform* rect(const char* name, engine::Transform* parent, engine::Vector2 size = {100, 100},
                                   engine::Vector2 anchoredPosition = {0, 0}) {
    engine::GameObject* go = engine::GameObject::create(name, parent);
    auto* rt = go->addComponent<engine::RectTransform>();
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(anchoredPosition);
    return rt;
}

inline engine::Canvas* canvas(const char* name = "Canvas", int32_t order = 0) {
    engine::GameObject* go = engine::GameObject::create(name);
    go->addComponent<engine::RectTransform>();
    auto* c = go->addComponent<engine::Canvas>();
    c->setSortingOrder(order);
    return c;
}

}  // namespace ui_test
