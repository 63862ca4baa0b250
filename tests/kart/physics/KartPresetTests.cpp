/*
 * Checks the tuning presets in three ways: as shipped assets, as JSON text and as records copied
 * to and from a kart. The assets are loaded by name from the default folder and compared with
 * default-constructed records, so a default changed in code has to be changed in its asset too.
 * The JSON test uses plain records and needs no kart. The last test moves values between a live
 * kart and records through KartPresetControl.
 */
#include "kart/physics/KartPresetControl.h"
#include "tests/kart/physics/KartFixture.h"

#include <cmath>
#include <limits>

namespace kart_physics_test {
namespace {

// Both sides are compared as JSON text, so a mismatch prints the differing fields.
template <class Preset>
void expectAssetMatchesDefaults(const char* name) {
    auto loaded = KartPresetControl::loadPresetAsset<Preset>(std::string(kDefaultPresetFolder) + name);
    // Stops before a null result is dereferenced. It returns only from this helper, so the caller
    // goes on to the remaining presets.
    ASSERT_TRUE(loaded) << name;
    EXPECT_EQ(presetToJson(*loaded), presetToJson(Preset{})) << name;
}

TEST_F(KartTest, ShippedPresetAssetsAreTheCodeDefaults) {
    expectAssetMatchesDefaults<KartDimensionsPreset>("DefaultDimensions");
    expectAssetMatchesDefaults<KartSpeedPreset>("DefaultSpeed");
    expectAssetMatchesDefaults<KartSteerPreset>("DefaultSteer");
    expectAssetMatchesDefaults<KartSuspensionPreset>("DefaultSuspension");
    expectAssetMatchesDefaults<KartWheelsPreset>("DefaultWheels");
    expectAssetMatchesDefaults<KartJumpPreset>("DefaultJump");
    expectAssetMatchesDefaults<KartDriftPreset>("DefaultDrift");
    expectAssetMatchesDefaults<KartBoostPreset>("DefaultBoost");
    expectAssetMatchesDefaults<KartWallsPreset>("DefaultWalls");
}

TEST(KartPresetJson, AbsentKeysKeepDefaultsAndInfinityIsLeftOut) {
    KartBoostPreset p;
    ASSERT_TRUE(presetFromJson(R"({"maxBoosts": 5, "boostType": 2, "unknown": 1})", p));
    EXPECT_EQ(p.maxBoosts, 5);
    EXPECT_EQ(p.boostType, KartBoostType::Manual);
    EXPECT_TRUE(std::isinf(p.boostReserveLimit));
    // JSON has no number for infinity, so the key is left out, and reading the text back restores
    // the infinite default.
    EXPECT_EQ(presetToJson(p).find("boostReserveLimit"), std::string::npos);
    KartSpeedPreset s;
    EXPECT_FALSE(presetFromJson("{not json", s));
    // The valid acceleration of 3 must be dropped along with the bad maxSpeed: a record is taken
    // whole or not at all.
    EXPECT_FALSE(presetFromJson(R"({"maxSpeed": "fast", "acceleration": 3})", s));
    EXPECT_FLOAT_EQ(s.maxSpeed, 30.0f) << "a bad field leaves the record whole";
    EXPECT_FLOAT_EQ(s.acceleration, 1.0f);
}

TEST_F(KartTest, MissingPresetLeavesItsGroupAndWallsKeepTheWallTest) {
    Kart* k = makeKart();
    auto* control = k->getComponent<KartPresetControl>();
    // 55 differs from the preset default of 30, so a null load that wrote defaults would show.
    k->maxSpeed = 55.0f;
    control->LoadSpeedPreset(nullptr);
    EXPECT_FLOAT_EQ(k->maxSpeed, 55.0f);
    KartWallsPreset walls;
    walls.wallCollisionProps.wallDetectionType = WallCollision::CollisionType::Tag;
    walls.wallFriction = 2.0f;
    control->LoadWallsPreset(&walls);
    EXPECT_EQ(k->wallCollisionProps.wallDetectionType, WallCollision::CollisionType::Tag);
    EXPECT_FLOAT_EQ(k->wallFriction, 2.0f);
    // Loading changes the kart's wall properties but does not replace the detector object that
    // already exists.
    EXPECT_EQ(k->wallDetector->type(), WallCollision::CollisionType::Normal) << "chosen on waking";
    KartSpeedPreset saved;
    control->SaveSpeedPreset(&saved);
    EXPECT_FLOAT_EQ(saved.maxSpeed, 55.0f);
}

}  // namespace
}  // namespace kart_physics_test
