// The placeholder kart body: small enough, on the wheels' visual models so that spin and steer
// show, and without colliders, so the kart drives exactly as without it.
#include "kart/physics/KartBody.h"
#include "tests/kart/physics/KartFixture.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace kart_physics_test {
namespace {

// Builds the visible body onto a fixture kart and checks that it is purely visual. The first two
// tests look at the built objects: triangle count, colliders, the link from each wheel to its
// tyre, and how the tyres move while driving. The last one drives the same kart twice, with and
// without the body, and compares where it ends up.
TEST_F(KartTest, TheBodyIsSmallHasNoCollidersAndItsTyresAreTheWheelsVisualModels) {
    Kart* kart = makeKart();
    // Counted before the body is built, so that the same count afterwards shows that the build
    // added no collider anywhere under the kart.
    const size_t colliders = kart->gameObject()->getComponentsInChildren<engine::Collider>(true).size();
    engine::GameObject* body = KartBody::build(kart->gameObject(), KartBody::colorOfModel(30102));
    ASSERT_NE(body, nullptr);
    EXPECT_LE(KartBody::triangleCount(kart->gameObject()), 1000);
    EXPECT_GT(KartBody::triangleCount(kart->gameObject()), 100);
    EXPECT_EQ(kart->gameObject()->getComponentsInChildren<engine::Collider>(true).size(), colliders);
    for (KartWheel* wheel : kart->gameObject()->getComponentsInChildren<KartWheel>()) {
        ASSERT_TRUE(wheel->visualWheel);
        // The tyre has to be a direct child of its wheel, since the next test measures its motion
        // in the wheel's own space.
        EXPECT_EQ(wheel->visualWheel->parent(), wheel->transform());
    }
    auto* chassis = body->transform()->find("Chassis")->gameObject()->getComponent<engine::MeshRenderer>();
    EXPECT_FLOAT_EQ(chassis->sharedMaterial()->color().b, KartBody::colorOfModel(30102).b);
    // The plane carries no kart, so the build must refuse it and return null.
    EXPECT_EQ(KartBody::build(plane, KartBody::colorOfKart(0)), nullptr) << "no kart, no body";
}

TEST_F(KartTest, DrivingSpinsTheTyresAndSteeringTurnsTheFrontOnes) {
    Kart* kart = makeKart();
    KartBody::build(kart->gameObject(), KartBody::colorOfKart(0));
    steps(10);
    KartWheel* front = nullptr;
    for (KartWheel* w : kart->gameObject()->getComponentsInChildren<KartWheel>()) {
        // A positive steerAmount marks a wheel that steers; if several do, the last one found is
        // used.
        if (w->steerAmount > 0.0f) front = w;
    }
    ASSERT_NE(front, nullptr);
    engine::Transform* hub = front->visualWheel->find("Hub");
    ASSERT_NE(hub, nullptr);
    // Measured in the wheel's local space, so that the kart's own travel during the drive drops
    // out and only the tyre's spin and steer remain.
    const Vector3 hubBefore = front->transform()->inverseTransformPoint(hub->position());
    const Vector3 axleBefore = front->transform()->inverseTransformDirection(front->visualWheel->forward());
    kart->SetAccel(1.0f);
    kart->SetSteer(1.0f);
    seconds(0.7f);
    const Vector3 hubAfter = front->transform()->inverseTransformPoint(hub->position());
    const Vector3 axleAfter = front->transform()->inverseTransformDirection(front->visualWheel->forward());
    EXPECT_GT(glm::length(hubAfter - hubBefore), 0.05f) << "the hub goes round with the tyre";
    // A dot product of 0.99 between unit vectors is an angle of about 8 degrees, so the axle must
    // have turned by more than that.
    EXPECT_LT(glm::dot(axleAfter, axleBefore), 0.99f) << "the front tyre steers";
}

TEST(KartBodyDeterminism, ABodyDoesNotChangeHowTheKartDrives) {
    auto drive = [](bool withBody) {
        // Both runs start from a freshly reset runtime, so nothing left by the first can influence
        // the second.
        engine::Runtime::instance().reset();
        engine::GameObject* plane = engine::GameObject::create("Plane");
        plane->transform()->setPosition({0, kPlaneTop, 0});
        const float e = 3000.0f;
        // Two triangles make a square 6000 units wide; their index order gives both an upward
        // facing normal.
        plane->addComponent<engine::MeshCollider>()->setMesh({{-e, 0, -e}, {e, 0, -e}, {e, 0, e}, {-e, 0, e}}, {0, 2, 1, 0, 3, 2});
        engine::GameObject* go = buildDefaultKart(nullptr, false);
        go->transform()->setPosition({0, kPlaneTop + kRestCompression - KartTemplateDims::kWheelHeight, 0});
        if (withBody) KartBody::build(go, KartBody::colorOfKart(1));
        Kart* kart = go->getComponent<Kart>();
        kart->SetAccel(1.0f);
        kart->SetSteer(0.4f);
        for (int i = 0; i < 200; ++i) engine::Runtime::instance().step(engine::Time::fixedDeltaTime());
        const Vector3 p = kart->tr->position();
        engine::Runtime::instance().reset();
        return p;
    };
    const Vector3 a = drive(false);
    const Vector3 b = drive(true);
    // Compared exactly, without a tolerance: even a tiny effect of the body on the physics has to
    // fail here.
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace kart_physics_test
