// Object templates: registered builders, fresh instances, typed instances.
#include "engine/core/Builder.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Registers one template under a path before each test and checks what instantiate() makes of it:
// a separate object for each call, placed under the parent given, and null when the path or the
// wanted component type is missing. The builder sets a field on Loader, which also counts its
// awake() calls, so a freshly built instance can be told from a shared one. Other is never put on
// the template, which makes it the type mismatch.
struct Loader : Component {
    float fadeTime = 0.0f;
    int awakeCalls = 0;
protected:
    void awake() override { ++awakeCalls; }
};
struct Other : Component {};

class TemplatesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The field starts at 0.0 and only this callback sets it to 0.3, so reading 0.3 from an
        // instance shows that the callback ran for it.
        Templates::add("UI/Prefab/UIStartSceneLoader", Builder("UIStartSceneLoader")
                                                          .with<Loader>([](Loader& l) { l.fadeTime = 0.3f; })
                                                          .child(Builder("Title")));
    }
};

TEST_F(TemplatesTest, EachInstanceIsFreshAndSetUpByTheBuilder) {
    GameObject* a = instantiate("UI/Prefab/UIStartSceneLoader");
    GameObject* b = instantiate("UI/Prefab/UIStartSceneLoader");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->getComponent<Loader>(), b->getComponent<Loader>());
    EXPECT_EQ(a->getComponent<Loader>()->fadeTime, 0.3f);
    EXPECT_EQ(a->getComponent<Loader>()->awakeCalls, 1);
    EXPECT_NE(b->transform()->find("Title"), nullptr);

    // A change to one instance must not reach the template: the next instance reads 0.3 again, not
    // 9.
    a->getComponent<Loader>()->fadeTime = 9.0f;
    EXPECT_EQ(instantiate<Loader>("UI/Prefab/UIStartSceneLoader")->fadeTime, 0.3f);
}

TEST_F(TemplatesTest, AnInstanceGoesUnderTheParentGiven) {
    GameObject* canvas = GameObject::create("Canvas");
    auto* loader = instantiate<Loader>("UI/Prefab/UIStartSceneLoader", canvas->transform());
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->transform()->parent(), canvas->transform());
    // Also when the builder ignores the parent.
    Templates::add("Loose", [](Transform*) { return GameObject::create("Loose"); });
    GameObject* loose = instantiate("Loose", canvas->transform());
    EXPECT_EQ(loose->transform()->parent(), canvas->transform());
}

TEST_F(TemplatesTest, ATypeMismatchGivesNoneAndLeavesNothingBehind) {
    const size_t roots = Runtime::instance().rootObjects().size();
    EXPECT_EQ(instantiate<Other>("UI/Prefab/UIStartSceneLoader"), nullptr);
    // The count is compared after a frame, so an instance that is discarded only at the frame's
    // end passes too.
    frame();
    EXPECT_EQ(Runtime::instance().rootObjects().size(), roots);
    EXPECT_TRUE(logs().empty());
}

TEST_F(TemplatesTest, AnUnknownPathIsReported) {
    EXPECT_EQ(instantiate("UI/Prefab/Nothing"), nullptr);
    EXPECT_EQ(instantiate<Loader>("UI/Prefab/Nothing"), nullptr);
    // One error for each call: the typed form reports the unknown path once and adds nothing about
    // the component.
    EXPECT_EQ(logsOf(LogType::Error).size(), 2u);
    EXPECT_TRUE(Runtime::instance().rootObjects().empty());
}

TEST_F(TemplatesTest, ATemplateLoadedAsAnAssetMakesInstances) {
    auto tpl = Resources::load<ObjectTemplate>("UI/Prefab/UIStartSceneLoader");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->name(), "UIStartSceneLoader");
    EXPECT_NE(tpl->instantiate<Loader>(), nullptr);
    EXPECT_EQ(tpl->instantiate<Other>(), nullptr);
    // Removing the path stops later loads, while the template already held in tpl goes on making
    // instances.
    EXPECT_TRUE(Templates::remove("UI/Prefab/UIStartSceneLoader"));
    EXPECT_EQ(Resources::load<ObjectTemplate>("UI/Prefab/UIStartSceneLoader"), nullptr);
    EXPECT_NE(tpl->instantiate(), nullptr) << "a loaded template stays usable";
}

}  // namespace
