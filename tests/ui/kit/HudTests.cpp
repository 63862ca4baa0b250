// The HUD registry: containers by class, clamps at each edge of the parent, the followed object
// or the HUD destroyed, the registry disposed.
#include "tests/ui/kit/KitTest.h"

#include <cmath>

namespace kit_tests {

class CarHud : public UIHud {
public:
    int placements = 0;

protected:
    void updateSyncPosition(engine::GameObject*) override { ++placements; }
};
// A second class is all that is needed here, since the registry keeps one container for each class
// and finds it by the class name.
class RankHud : public UIHud {};

class HudTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        engine::GameObject* camGo = engine::GameObject::create("HudCam");
        camera = camGo->addComponent<engine::Camera>();
        canvas = ui->mainCanvas();
        frame(0.02f);  // lays the canvas out
    }
    // Puts the HUD under safe area 0 with a size of 40 by 20 unless told otherwise. It is already
    // counted in its container when this returns, so tests can look it up without running a frame.
    template <class T>
    T* hud(engine::GameObject* followed, bool clamp, engine::Vector2 size = {40, 20}) {
        engine::GameObject* go = engine::GameObject::create("Hud", ui->getMainSafeArea(0)->transform());
        go->addComponent<engine::RectTransform>()->setSizeDelta(size);
        T* h = go->addComponent<T>();
        h->initialize(followed, canvas, camera, clamp);
        return h;
    }
    engine::GameObject* target(engine::Vector3 p) {
        engine::GameObject* go = engine::GameObject::create("Target");
        go->transform()->setPosition(p);
        return go;
    }
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
};

TEST_F(HudTest, HudsShareAContainerPerClass) {
    engine::GameObject* t = target({0, 0, 10});
    hud<CarHud>(t, false);
    hud<CarHud>(t, false);
    hud<RankHud>(t, false);
    ASSERT_NE(ui->hudHelper().find("CarHud"), nullptr);
    EXPECT_EQ(ui->hudHelper().find("CarHud")->count(), 2);
    EXPECT_EQ(ui->hudHelper().find("RankHud")->count(), 1);
    // Three HUDs but two containers: the second CarHud joined the first one's.
    EXPECT_EQ(ui->hudHelper().containerCount(), 2);
}

struct ClampCase {
    const char* name;
    engine::Vector3 world;
    // NAN leaves that axis unchecked, for cases where only the clamped axis has a known value.
    float x;  // expected local x (NaN: only y checked)
    float y;
    bool eitherSide = false;  // x or −x
};

class HudClampTest : public HudTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(HudClampTest, KeepsTheHudInsideItsParent) {
    const ClampCase& c = GetParam();
    // Clamping keeps the whole HUD inside, not just its centre: 240 - 20 = 220 across and 135 - 10
    // = 125 up and down. The position is read only after a frame has placed it.
    CarHud* h = hud<CarHud>(target(c.world), true);
    frame(0.02f);
    const engine::Vector3 p = h->transform()->localPosition();
    // The parent (the safe area over the 480×270 canvas) has half sizes 240, 135; the HUD 20, 10.
    if (!std::isnan(c.x)) {
        EXPECT_NEAR(c.eitherSide ? std::fabs(p.x) : p.x, c.x, 1e-3);
    }
    if (!std::isnan(c.y)) {
        EXPECT_NEAR(p.y, c.y, 1e-3);
    }
}

// The lambda turns each case's name into the test's name, so the names must differ and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Edges, HudClampTest,
                         ::testing::Values(ClampCase{"Right", {1000, 0, 10}, 220, NAN}, ClampCase{"Left", {-1000, 0, 10}, -220, NAN},
                                           ClampCase{"Top", {0, 1000, 10}, NAN, 125}, ClampCase{"Bottom", {0, -1000, 10}, NAN, -125},
                                           ClampCase{"BehindSitsOnAnEdge", {3, 0, -10}, 220, NAN, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, AHudWhoseObjectIsGoneStopsAndKeepsItsPlace) {
    engine::GameObject* t = target({1, 1, 10});
    CarHud* h = hud<CarHud>(t, false);
    frame(0.02f);
    const engine::Vector3 placed = h->transform()->localPosition();
    // Losing the followed object must end the syncing without moving the HUD. The HUD itself stays
    // usable and can follow a new object afterwards.
    engine::destroy(t);
    frames(2, 0.02f);
    EXPECT_FALSE(h->isSyncing());
    EXPECT_EQ(h->transform()->localPosition(), placed);
    h->startSyncPosition(target({0, 0, 10}), canvas, camera, false);
    EXPECT_TRUE(h->isSyncing());
}

TEST_F(HudTest, AHudDestroyedElsewhereLeavesItsContainer) {
    CarHud* h = hud<CarHud>(target({0, 0, 10}), false);
    // Destroyed without Dispose, the HUD must still leave its container, which stays registered
    // but empty. Disposing the registry afterwards must not trip over the HUD that is gone, hence
    // the check for errors.
    engine::destroy(h->gameObject());
    frame(0.02f);
    EXPECT_EQ(ui->hudHelper().find("CarHud")->count(), 0);
    ui->hudHelper().Dispose();
    frame(0.02f);
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
}

TEST_F(HudTest, DisposingAHudUnregistersAndDestroysIt) {
    CarHud* h = hud<CarHud>(target({0, 0, 10}), false);
    // A Ref turns false once its object is destroyed, whereas a plain pointer could not be tested
    // after that.
    engine::Ref<engine::GameObject> go = h->gameObject();
    h->Dispose();
    frame(0.02f);
    EXPECT_FALSE(go);
    EXPECT_EQ(ui->hudHelper().find("CarHud")->count(), 0);
}

TEST_F(HudTest, DisposingTheRegistryDestroysEveryHud) {
    engine::Ref<engine::GameObject> a = hud<CarHud>(target({0, 0, 10}), false)->gameObject();
    engine::Ref<engine::GameObject> b = hud<RankHud>(target({0, 0, 10}), false)->gameObject();
    ui->hudHelper().Dispose();
    frame(0.02f);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // Disposing the registry drops the containers as well; disposing a single HUD leaves its
    // container in place with a count of 0.
    EXPECT_EQ(ui->hudHelper().containerCount(), 0);
}

TEST_F(HudTest, DuplicatesAndUnknownKeysAreReported) {
    CarHud* h = hud<CarHud>(target({0, 0, 10}), false);
    // The helper has already registered this HUD, so a second time is a duplicate, reported with
    // its instance id.
    ui->hudHelper().regist(h);
    EXPECT_TRUE(logged(engine::LogType::Error, "Duplicated hud key " + std::to_string(h->instanceId())));
    ui->hudHelper().find("CarHud")->unregist(-7);
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find hud key -7"));
    // Nothing is checked after this call; the test only needs it to return for a class name that
    // has no container.
    ui->hudHelper().unregist("NoSuchAlias", 1);
}

}  // namespace kit_tests
