/*
 * Lays out a canvas tree in one pass from the top down: at an active object the size fitter runs
 * first, then the group places its children, then the walk goes on into them. Wanted sizes are
 * gathered the other way, since a group's preferred size is worked out from its children, which
 * may be groups themselves. Positions are reckoned from the upper left corner going down, and one
 * helper turns them into anchors, sizes and anchored positions.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDirty.h"
#include "engine/ui/UiKind.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace layout {

// Looks at the child's own active flag, so inactive ancestors do not alter the answer. Measuring
// and placing must share this test, or totals and counts would not match the children placed.
bool takesPart(const RectTransform& rt) {
    if (!rt.gameObject()->activeSelf()) return false;
    const auto* e = ui::firstAs<LayoutElement>(*rt.gameObject(), ui::KindLayoutElement);
    return !(e && e->enabled() && e->ignoreLayout);
}

namespace {
const LayoutElement* elementOf(const RectTransform& rt) {
    const auto* e = ui::firstAs<LayoutElement>(*rt.gameObject(), ui::KindLayoutElement);
    return e && e->enabled() ? e : nullptr;
}
}  // namespace

float minSize(const RectTransform& rt, int axis) {
    if (const auto* e = elementOf(rt)) {
        const float v = axis ? e->minHeight : e->minWidth;
        if (v >= 0.0f) return v;
    }
    if (const auto* g = ui::firstAs<LayoutGroup>(*rt.gameObject(), ui::KindLayoutGroup); g && g->enabled()) return 0.0f;
    return 0.0f;
}

// An enabled group outranks a text as the source, and an element's preferred size of 0 or more
// replaces either. The minimum comes last: a text 80 wide with minWidth 100 gives 100, and an
// object with no source goes from -1 to 0.
float preferredSize(const RectTransform& rt, int axis) {
    float v = -1.0f;
    if (const auto* g = ui::firstAs<LayoutGroup>(*rt.gameObject(), ui::KindLayoutGroup); g && g->enabled()) v = g->preferredSize(axis);
    else if (const auto* t = ui::firstAs<Text>(*rt.gameObject(), ui::KindText); t && t->enabled()) v = axis ? t->preferredHeight() : t->preferredWidth();
    if (const auto* e = elementOf(rt)) {
        const float p = axis ? e->preferredHeight : e->preferredWidth;
        if (p >= 0.0f) v = p;
    }
    return std::max(v, minSize(rt, axis));
}

float flexibleSize(const RectTransform& rt, int axis) {
    if (const auto* e = elementOf(rt)) return std::max(0.0f, axis ? e->flexibleHeight : e->flexibleWidth);
    return 0.0f;
}

}  // namespace layout

namespace {

RectTransform* rectOf(Transform* t) { return ui::rectOf(*t->gameObject()); }

// Puts a child's rectangle at `pos` (upper left corner, in the group's rect space from its upper
// left corner going down) with `size` along `axis`, anchoring it to the upper left.
void place(RectTransform& child, int axis, float pos, float size, bool setSize) {
    Vector2 sd = child.sizeDelta();
    Vector2 aMin = child.anchorMin(), aMax = child.anchorMax();
    aMin[axis] = aMax[axis] = axis ? 1.0f : 0.0f;
    // Both anchors now meet at one edge, so sizeDelta is the whole size along this axis. An
    // uncontrolled child has its present size stored, read before the anchors change, or a
    // stretched one would lose the parent's share.
    if (setSize) sd[axis] = size;
    else sd[axis] = child.size()[axis];
    child.setShape(aMin, aMax, child.pivot(), sd);
    const float s = sd[axis];
    Vector2 ap = child.anchoredPosition();
    // Local y grows upwards, hence the minus signs: pos 10, size 40 and pivot 0.5 give x = 10 + 20
    // = 30 but y = -10 - 20 = -30.
    ap[axis] = axis ? -pos - s * (1.0f - child.pivot().y) : pos + s * child.pivot().x;
    child.setAnchoredPosition(ap);
}

// The alignment's share of free space along an axis: 0 start, 0.5 centre, 1 end.
float alignmentOf(TextAnchor a, int axis) {
    // The value is read as row * 3 + column: 5 gives column 2, so 1 across, and row 1, so 0.5
    // down.
    const int i = static_cast<int>(a);
    return axis ? static_cast<float>(i / 3) * 0.5f : static_cast<float>(i % 3) * 0.5f;
}

// An inactive object ends the walk for its whole subtree. The fitter must come before the group,
// which divides up the size just fitted.
void walk(Transform* t) {
    if (!t->gameObject()->activeInHierarchy()) return;
    if (auto* f = ui::firstAs<ContentSizeFitter>(*t->gameObject(), ui::KindContentSizeFitter); f && f->enabled()) f->fit();
    if (auto* g = ui::firstAs<LayoutGroup>(*t->gameObject(), ui::KindLayoutGroup); g && g->enabled()) g->layOut();
    for (Transform* c : t->children()) walk(c);
}

}  // namespace

void LayoutGroup::setDirty() { ui::markLayoutDirty(this); }

void LayoutGroup::rebuildRoot(Canvas& root) { walk(root.transform()); }

void LayoutGroup::rebuildAll() {
    for (Canvas* c : Canvas::all())
        if (!c->parentCanvas()) walk(c->transform());
}

// Adds children up along the group's axis and takes the largest across it. Widths 50 and 70 in a
// horizontal group, with spacing 10 and padding 5 on either side, give 120 + 10 + 10 = 140.
float HorizontalOrVerticalLayoutGroup::preferredSize(int axis) const {
    float total = 0.0f;
    int count = 0;
    const bool along = axis == m_axis;
    const bool control = axis ? childControlHeight : childControlWidth;
    for (Transform* c : transform()->children()) {
        RectTransform* rt = rectOf(c);
        if (!rt || !layout::takesPart(*rt)) continue;
        const float s = control ? layout::preferredSize(*rt, axis) : rt->size()[axis];
        total = along ? total + s : std::max(total, s);
        ++count;
    }
    if (along && count > 1) total += spacing * static_cast<float>(count - 1);
    return total + (axis ? padding.top + padding.bottom : padding.left + padding.right);
}

void HorizontalOrVerticalLayoutGroup::layOut() {
    auto* self = ui::rectOf(*gameObject());
    if (!self) return;
    const Vector2 size = self->size();
    for (int axis = 0; axis < 2; ++axis) {
        const bool along = axis == m_axis;
        const bool control = axis ? childControlHeight : childControlWidth;
        const bool expand = axis ? childForceExpandHeight : childForceExpandWidth;
        const float start = axis ? padding.top : padding.left;
        const float inner = size[axis] - (axis ? padding.top + padding.bottom : padding.left + padding.right);
        const float align = alignmentOf(childAlignment, axis);
        if (!along) {
            for (Transform* c : transform()->children()) {
                RectTransform* rt = rectOf(c);
                if (!rt || !layout::takesPart(*rt)) continue;
                float s = control ? (expand || layout::flexibleSize(*rt, axis) > 0.0f ? inner : layout::preferredSize(*rt, axis))
                                  : rt->size()[axis];
                if (control) s = std::max(s, layout::minSize(*rt, axis));
                place(*rt, axis, start + (inner - s) * align, s, control);
            }
            continue;
        }
        float total = 0.0f, flexTotal = 0.0f;
        int count = 0;
        for (Transform* c : transform()->children()) {
            RectTransform* rt = rectOf(c);
            if (!rt || !layout::takesPart(*rt)) continue;
            total += control ? layout::preferredSize(*rt, axis) : rt->size()[axis];
            float flex = layout::flexibleSize(*rt, axis);
            // The placing loop below must repeat this minimum weight of 1, or the shares would not
            // add up to the free space.
            if (expand) flex = std::max(flex, 1.0f);
            flexTotal += flex;
            ++count;
        }
        if (count == 0) continue;
        total += spacing * static_cast<float>(count - 1);
        const float free = inner - total;
        float pos = start;
        // Alignment shifts the children only when neither flexible sizes nor gaps take up the free
        // space. Negative free space counts as 0, so children that do not fit start at the padding
        // and run over the far end.
        if (!(control && flexTotal > 0.0f && free > 0.0f) && !(expand && free > 0.0f)) pos += std::max(0.0f, free) * align;
        // Without size control, expansion spreads the free space as gaps around the children.
        const float gap = (!control && expand && free > 0.0f) ? free / static_cast<float>(count) : 0.0f;
        for (Transform* c : transform()->children()) {
            RectTransform* rt = rectOf(c);
            if (!rt || !layout::takesPart(*rt)) continue;
            float s = control ? layout::preferredSize(*rt, axis) : rt->size()[axis];
            if (control && free > 0.0f && flexTotal > 0.0f) {
                float flex = layout::flexibleSize(*rt, axis);
                if (expand) flex = std::max(flex, 1.0f);
                // With 300 inside, preferred sizes 50 and 100 and spacing 10, 140 is free; weights
                // 1 and 3 add 35 and 105, and 85 + 10 + 205 = 300.
                s += free * flex / flexTotal;
            }
            // Half a gap goes on either side of a child: 90 free among 3 children leaves 15 at
            // both ends and 30 plus the spacing between neighbours.
            place(*rt, axis, pos + gap * 0.5f, s, control);
            pos += s + spacing + gap;
        }
    }
}

void GridLayoutGroup::gridShape(int count, int& columns, int& rows) const {
    const int n = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = n;
        rows = (count + n - 1) / n;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = n;
        columns = (count + n - 1) / n;
    } else {
        const auto* self = ui::rectOf(*gameObject());
        const float inner = self ? self->size().x - padding.left - padding.right : 0.0f;
        // A row of n cells has n - 1 gaps, hence the extra spacing in the dividend: 320 inside,
        // cells of 100 and gaps of 10 give 330 / 110 = 3. The 0.001 keeps an exact fit from
        // rounding down to 2.
        columns = std::max(1, static_cast<int>(std::floor((inner + gridSpacing.x + 0.001f) / (cellSize.x + gridSpacing.x))));
        rows = (count + columns - 1) / columns;
    }
}

// Under the flexible constraint the columns come from the group's present width, so the preferred
// width depends on it too.
float GridLayoutGroup::preferredSize(int axis) const {
    int count = 0;
    for (Transform* c : transform()->children())
        if (RectTransform* rt = rectOf(c); rt && layout::takesPart(*rt)) ++count;
    int columns = 0, rows = 0;
    gridShape(count, columns, rows);
    const int n = axis ? rows : columns;
    const float s = n > 0 ? static_cast<float>(n) * cellSize[axis] + static_cast<float>(n - 1) * gridSpacing[axis] : 0.0f;
    return s + (axis ? padding.top + padding.bottom : padding.left + padding.right);
}

void GridLayoutGroup::layOut() {
    auto* self = ui::rectOf(*gameObject());
    if (!self) return;
    int count = 0;
    for (Transform* c : transform()->children())
        if (RectTransform* rt = rectOf(c); rt && layout::takesPart(*rt)) ++count;
    int columns = 0, rows = 0;
    gridShape(count, columns, rows);
    if (constraint == Constraint::FixedRowCount) columns = std::max(1, (count + rows - 1) / std::max(1, rows));
    const Vector2 size = self->size();
    const float usedW = static_cast<float>(columns) * cellSize.x + static_cast<float>(std::max(0, columns - 1)) * gridSpacing.x;
    const float usedH = static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(0, rows - 1)) * gridSpacing.y;
    // The grid is aligned as one block: 400 inside with 320 used leaves 80, and centring moves it
    // by 40.
    const float x0 = padding.left + (size.x - padding.left - padding.right - usedW) * alignmentOf(childAlignment, 0);
    const float y0 = padding.top + (size.y - padding.top - padding.bottom - usedH) * alignmentOf(childAlignment, 1);
    int i = 0;
    for (Transform* c : transform()->children()) {
        RectTransform* rt = rectOf(c);
        if (!rt || !layout::takesPart(*rt)) continue;
        const int col = i % columns, row = i / columns;
        place(*rt, 0, x0 + static_cast<float>(col) * (cellSize.x + gridSpacing.x), cellSize.x, true);
        place(*rt, 1, y0 + static_cast<float>(row) * (cellSize.y + gridSpacing.y), cellSize.y, true);
        ++i;
    }
}

void ContentSizeFitter::fit() {
    auto* rt = ui::rectOf(*gameObject());
    if (!rt) return;
    for (int axis = 0; axis < 2; ++axis) {
        const FitMode m = axis ? verticalFit : horizontalFit;
        if (m == FitMode::Unconstrained) continue;
        const float s = m == FitMode::MinSize ? layout::minSize(*rt, axis) : layout::preferredSize(*rt, axis);
        rt->setSizeWithCurrentAnchors(axis, s);
    }
}

}  // namespace engine
