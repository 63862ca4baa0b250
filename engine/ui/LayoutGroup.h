#pragma once
// Automatic layout: horizontal, vertical and grid groups place their active children; a layout
// element gives a child its own sizes (or leaves it out); a size fitter sizes its rectangle to
// what its content prefers. The layout phase runs one pass over the canvases when something
// changed (UiSystem); children are placed from the upper left corner of the padded rectangle.

#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include "engine/ui/Text.h"

#include <cstdint>

namespace engine {

class RectTransform;
class Canvas;

struct Padding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// A child's own sizes for the layout; negative values are unset.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1.0f, minHeight = -1.0f;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;
    float flexibleWidth = -1.0f, flexibleHeight = -1.0f;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    void setDirty();
    // The size the group wants for its children (axis 0 width, 1 height).
    virtual float preferredSize(int axis) const = 0;
    virtual void layOut() = 0;

    // One pass over every canvas tree (the layout phase runs it after a screen change).
    static void rebuildAll();
    // One pass over one root canvas's tree.
    static void rebuildRoot(Canvas& root);

protected:
    void onEnable() override { setDirty(); }
    void onDisable() override { setDirty(); }
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float preferredSize(int axis) const override;
    void layOut() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : m_axis(axis) {}
    int m_axis;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint : int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 gridSpacing{0.0f, 0.0f};
    Constraint constraint = Constraint::Flexible;
    int32_t constraintCount = 2;

    float preferredSize(int axis) const override;
    void layOut() override;

private:
    void gridShape(int count, int& columns, int& rows) const;
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode : int32_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void fit();
};

namespace layout {
// The layout's view of one element: min, preferred and flexible size along an axis.
float minSize(const RectTransform& rt, int axis);
float preferredSize(const RectTransform& rt, int axis);
float flexibleSize(const RectTransform& rt, int axis);
// Whether the child takes part in its parent's layout (active, not ignored).
bool takesPart(const RectTransform& rt);
}  // namespace layout

}  // namespace engine
