/*
 * Answers which UI kinds a component has, as a set of bits. The first query for a dynamic type
 * runs classify's chain of casts and stores the result in a table; later ones find it by type.
 * firstOfKind and rectOf build on that to search an object's components.
 */
#include "engine/ui/UiKind.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <typeinfo>
#include <vector>

namespace engine::ui {
namespace {

struct Entry {
    const std::type_info* type;
    uint32_t kinds;
};

// The tests are independent, so bits add up along the inheritance: a Text is also a Graphic and
// gets 4 | 32 = 36. A new kind needs its line here.
uint32_t classify(const Component& c) {
    uint32_t k = 0;
    if (dynamic_cast<const RectTransform*>(&c)) k |= KindRectTransform;
    if (dynamic_cast<const CanvasGroup*>(&c)) k |= KindCanvasGroup;
    if (dynamic_cast<const Graphic*>(&c)) k |= KindGraphic;
    if (dynamic_cast<const Image*>(&c)) k |= KindImage;
    if (dynamic_cast<const TextureImage*>(&c)) k |= KindTextureImage;
    if (dynamic_cast<const Text*>(&c)) k |= KindText;
    if (dynamic_cast<const RectMask*>(&c)) k |= KindRectMask;
    if (dynamic_cast<const Button*>(&c)) k |= KindButton;
    if (dynamic_cast<const Canvas*>(&c)) k |= KindCanvas;
    if (dynamic_cast<const LayoutGroup*>(&c)) k |= KindLayoutGroup;
    if (dynamic_cast<const ContentSizeFitter*>(&c)) k |= KindContentSizeFitter;
    if (dynamic_cast<const LayoutElement*>(&c)) k |= KindLayoutElement;
    return k;
}

}  // namespace

uint32_t kindOf(const Component& c) {
    // A handful of types: a linear look over their type_info addresses beats any hash.
    static std::vector<Entry> table;
    const std::type_info* t = &typeid(c);
    for (const Entry& e : table)
        if (e.type == t) return e.kinds;
    const uint32_t k = classify(c);
    // A type with no kind is stored too, as 0, so it is not cast again.
    table.push_back({t, k});
    return k;
}

Component* firstOfKind(const GameObject& go, Kind k) {
    const int n = go.componentCount();
    for (int i = 0; i < n; ++i) {
        Component* c = go.componentAt(i);
        if (c && is(*c, k)) return c;
    }
    return nullptr;
}

// The static cast holds because the bit is set only where a dynamic_cast to RectTransform
// succeeded.
RectTransform* rectOf(const GameObject& go) { return static_cast<RectTransform*>(firstOfKind(go, KindRectTransform)); }

}  // namespace engine::ui
