// The pooled toast: fades in, holds, fades out and goes back to its pool for the next one.
#include "tests/ui/kit/KitTest.h"

#include "foundation/Pool.h"
#include "foundation/PoolHelper.h"
#include "ui/kit/UIToastMsg.h"

#include "engine/scene/Templates.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace kit_tests {

TEST_F(KitTest, AToastFadesInHoldsFadesOutAndReturnsToItsPool) {
    // The builder is registered under the path that createPool and show use. A path without one,
    // as in the last check, makes show return null.
    engine::Templates::add("UI/Test/Toast", [](engine::Transform* parent) {
        engine::GameObject* go = engine::GameObject::create("Toast", parent);
        go->addComponent<engine::RectTransform>()->setSizeDelta({120, 30});
        auto* group = go->addComponent<engine::CanvasGroup>();
        auto* text = go->addComponent<engine::Text>();
        auto* toast = go->addComponent<UIToastMsg>();
        // Both fields are set by hand: show writes the message into the text, and the fades drive
        // the alpha of the group.
        toast->m_canvasGroup = group;
        toast->m_text = text;
        return go;
    });
    auto* pools = engine::GameObject::create("PoolHelper")->addComponent<PoolHelper>();
    ASSERT_NE(pools->createPool("UI/Test/Toast", 1, -1, true, false, 1), nullptr);
    UIToastMsg* toast = UIToastMsg::show("UI/Test/Toast", ui->getMainLastSafeArea(), "saved");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->transform()->parent()->gameObject(), ui->getMainLastSafeArea());
    EXPECT_EQ(toast->m_text->text(), "saved");
    // Five frames of 0.1 s make 0.5 s, hence alpha 0.5; the next five bring it to 1.
    frames(5, 0.1f);
    EXPECT_NEAR(toast->m_canvasGroup->alpha(), 0.5f, 1e-3) << "fading in at 1 per second";
    frames(5, 0.1f);
    EXPECT_NEAR(toast->m_canvasGroup->alpha(), 1.0f, 1e-3);
    frames(10, 0.1f);
    EXPECT_TRUE(toast->isPlaying()) << "held for a second";
    // Brings the total to 3.4 s, past the fade-in, the hold and the fade-out. Only the end state
    // is checked, not the moment it is reached.
    frames(14, 0.1f);
    EXPECT_FALSE(toast->isPlaying());
    EXPECT_FALSE(toast->gameObject()->activeSelf()) << "back in its pool";
    // The same pointer means the instance was reused, which needs the first showing to have ended.
    EXPECT_EQ(UIToastMsg::show("UI/Test/Toast", ui->getMainLastSafeArea(), "again"), toast) << "the pooled one comes out again";
    EXPECT_EQ(UIToastMsg::show("UI/Test/Missing", nullptr, "x"), nullptr);
}

}  // namespace kit_tests
