// The UI data components: ranges kept by the setters.
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineTest.h"

#include <limits>

using namespace engine;

namespace {

class UiComponentTest : public testing_support::EngineTest {};

// Runs one table through both setters, as the two values keep the same range: -0.5 reads back as 0
// and 1.5 as 1.
TEST_F(UiComponentTest, FillAmountAndAlphaStayWithinZeroToOne) {
    GameObject* go = GameObject::create("Bar");
    auto* image = go->addComponent<Image>();
    auto* group = go->addComponent<CanvasGroup>();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN has a row because it compares false with both bounds: a clamp made of two plain
    // comparisons would hand it through unchanged.
    const struct {
        float in;
        float out;
    } cases[] = {{0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {1.5f, 1.0f},
                 {inf, 1.0f},    {-inf, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        image->setFillAmount(c.in);
        group->setAlpha(c.in);
        EXPECT_EQ(image->fillAmount(), c.out);
        EXPECT_EQ(group->alpha(), c.out);
    }
}

}  // namespace
