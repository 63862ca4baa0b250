#pragma once
// Builders of the kit's widgets with the placeholder art, and their templates registered by
// resource path:
//
//   UIKitWidgetTemplates::regist();                     // every path of UIKitPaths
//   UIScrollViewShape shape;  shape.layout = UIScrollViewShape::eLayout::Grid;
//   shape.items = {"UI/Kit/Item"};
//   UIScrollView* view = buildScrollView(parent, shape)->getComponent<UIScrollView>();
//
// A scroll view: the root carries the scroll area and the view; "Viewport" (stretched, a
// RectMask) holds "Content" with a vertical, horizontal or grid layout that grows with its
// items. A tab bar: "Tabs" with one "Tab<id>" item each (sprite, label, button), and "Pages"
// with one "Page<id>" content page per tab. A gauge: "Bg" (masked), "Bar" and "Value".

#include "ui/kit/UIButtons.h"
#include "ui/kit/UIGauge.h"
#include "ui/kit/UIScrollView.h"
#include "ui/kit/UITab.h"
#include "ui/kit/UIValue.h"
#include "ui/kit/UIWindow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KorvaneHelper {

struct UIKitPaths {
    static constexpr const char* VerticalScroll = "UI/Kit/VerticalScroll";
    static constexpr const char* HorizontalScroll = "UI/Kit/HorizontalScroll";
    static constexpr const char* GridScroll = "UI/Kit/GridScroll";
    static constexpr const char* Item = "UI/Kit/Item";
    static constexpr const char* TabBar = "UI/Kit/TabBar";
    static constexpr const char* GaugeFill = "UI/Kit/GaugeFillAmount";
    static constexpr const char* GaugeSize = "UI/Kit/GaugeSizeDelta";
    static constexpr const char* GaugePosition = "UI/Kit/GaugeLocalPosition";
    static constexpr const char* LevelBar = "UI/Kit/LevelBar";
    static constexpr const char* Value = "UI/Kit/Value";
    static constexpr const char* CoolTime = "UI/Kit/CoolTime";
    static constexpr const char* Toggle = "UI/Kit/Toggle";
    static constexpr const char* Button = "UI/Kit/Button";
    static constexpr const char* SampleWindow = "UI/Kit/SampleWindow";
};

struct UIScrollViewShape {
    enum class eLayout : int32_t { Vertical = 0, Horizontal = 1, Grid = 2 };
    eLayout layout = eLayout::Vertical;
    engine::Vector2 size{200.0f, 150.0f};
    float spacing = 4.0f;
    engine::Vector2 cellSize{48.0f, 48.0f};  // grid cells
    std::vector<std::string> items;          // the item templates by index
};

// The sample list's item: a button row of about a dozen nodes with a title, a number, an icon
// and a small bar; a click counts.
class UIKitSampleItem : public UIScrollItem {
public:
    struct Data : UIScrollItem::BaseData {
        std::string title;
        int64_t number = 0;
        float fill = 0.0f;
    };
    engine::Ref<engine::Text> m_title;
    engine::Ref<engine::Text> m_number;
    engine::Ref<UIGauge> m_gauge;
    int32_t clicks = 0;

    void initialize(UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) override;
    void onClick() override { ++clicks; }
};

// The sample window: a tab bar over a masked list, a gauge, a level bar, a counter, a
// countdown, a toggle and a greyed button. Its data names the list's length.
struct UIKitSampleWindowData : UIWindowData {
    int32_t itemCount = 150;
    int64_t coolTime = 0;  // the countdown's moment (0: none)
};

class UIKitSampleWindow : public UIWindow {
public:
    engine::Ref<UITab> m_tab;
    engine::Ref<UIScrollView> m_list;
    engine::Ref<UIGauge> m_gauge;
    engine::Ref<UILevelExp> m_levelBar;
    engine::Ref<UIValue> m_counter;
    engine::Ref<UICoolTime> m_coolTime;
    engine::Ref<UIToggleButton> m_toggle;
    engine::Ref<UIInteractableButton> m_greyButton;

    void initialize(UIWidgetData& data) override;
};

engine::GameObject* buildScrollView(engine::Transform* parent, const UIScrollViewShape& shape);
// The tab bar with the given ids (labels "Tab <id>") and its pages; `pageParent` (none: the
// bar's own object) holds the pages.
engine::GameObject* buildTabBar(engine::Transform* parent, const std::vector<int32_t>& ids, const engine::Vector2& size,
                                engine::Transform* pageParent = nullptr);
engine::GameObject* buildGauge(engine::Transform* parent, UIGaugeImage::eType type, UIGauge::eValueDisplay display,
                               const engine::Vector2& size);
engine::GameObject* buildLevelBar(engine::Transform* parent, const engine::Vector2& size);
engine::GameObject* buildValue(engine::Transform* parent, const engine::Vector2& size);
engine::GameObject* buildCoolTime(engine::Transform* parent, const engine::Vector2& size);
engine::GameObject* buildToggle(engine::Transform* parent, const engine::Vector2& size);
engine::GameObject* buildButton(engine::Transform* parent, const engine::Vector2& size, const std::string& label);
// The sample list item's tree (a UIKitSampleItem on the root).
engine::GameObject* buildSampleItem(engine::Transform* parent);

struct UIKitWidgetTemplates {
    // Registers every template of UIKitPaths.
    static void regist();
};

}  // namespace KorvaneHelper
